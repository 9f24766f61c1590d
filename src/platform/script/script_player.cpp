/*
 * Steps a parsed script through a running game. At the start of each frame the current action is
 * tried; finished ones are passed over until one has to wait, the script ends or something fails.
 * The clocks noted when an action starts carry its wait across frames. Meanwhile a trace listener
 * queues events of the kinds the script names, and the event actions use that queue up from the
 * oldest end. Status is the one switch: once it leaves Running, no action runs and no event is
 * queued. A key-tap's release and a quit are put off through pending flags.
 */
#include "platform/script/script_player.hpp"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

namespace plat {

namespace {

// Waits compare clocks that are sums of frame times; a wait of exactly N frames' worth
// must not slip a frame on rounding.
constexpr double kTimeEps = 1e-9;

// Writes the shortest text that reads back as the same double, so 0.5 shows as "0.5" and not
// "0.500000". That form needs at most 24 characters, so 32 are enough.
std::string seconds(double s) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, s);
    return ec == std::errc() ? std::string(buf, p) : std::string("?");
}

// A field of a trace event against the text the script wrote.
bool fieldMatches(const Trace::Json& v, const std::string& want) {
    // The event's own type picks the comparison: the text "3" matches both the string "3" and the
    // number 3.
    if (v.is_string()) return v.get<std::string>() == want;
    if (v.is_boolean()) return want == (v.get<bool>() ? "true" : "false");
    if (v.is_null()) return want == "null";
    // Numbers compare by value, so "3" and "3.0" both match 3. The whole text must be a number:
    // "3x" stops the parse before the end, and an empty text fails to parse, so neither matches.
    if (v.is_number()) {
        double w = 0;
        const char* end = want.data() + want.size();
        auto [p, ec] = std::from_chars(want.data(), end, w);
        if (ec == std::errc() && p == end) return v.get<double>() == w;
        return false;
    }
    // Arrays and objects compare with their compact JSON text, so a script must write [1,2]
    // without spaces.
    return v.dump() == want;
}

// A subset match: each field the script lists must be present and equal, while extra fields of the
// event are ignored. With no fields listed, the kind alone decides.
bool eventMatches(const Trace::Json& e, const Action& a) {
    auto kind = e.find("kind");
    if (kind == e.end() || !kind->is_string() || kind->get<std::string>() != a.name) return false;
    for (const auto& [k, want] : a.fields) {
        auto it = e.find(k);
        if (it == e.end() || !fieldMatches(*it, want)) return false;
    }
    return true;
}

// Gives texts such as: event 'mission' outcome=complete. Used in the timeout and expectation
// messages.
std::string describeEvent(const Action& a) {
    std::string s = "event '" + a.name + "'";
    for (const auto& [k, v] : a.fields) s += " " + k + "=" + v;
    return s;
}

}  // namespace

// The listener is added here, before any frame, so events traced between installing the player and
// its first frame can still satisfy a wait.
ScriptPlayer::ScriptPlayer(Runtime& rt, Script script) : rt_(rt), script_(std::move(script)) {
    // Frame times at the top of the script are the first frame's: they must be known
    // before the first frame, which is before any action runs.
    while (pc_ < script_.actions.size() && script_.actions[pc_].kind == ActionKind::FrameTime)
        frameTime_ = script_.actions[pc_++].seconds;
    // Collects each awaited kind once. The list is fixed from here on, and the listener drops
    // other kinds so that the queue doesn't grow with events no action could use.
    for (const auto& a : script_.actions)
        if (a.kind == ActionKind::WaitEvent || a.kind == ActionKind::ExpectEvent)
            if (std::find(wantedKinds_.begin(), wantedKinds_.end(), a.name) == wantedKinds_.end())
                wantedKinds_.push_back(a.name);
    // Without event actions no listener is added and traceListener_ stays 0, which the destructor
    // reads as nothing to remove.
    if (wantedKinds_.empty()) return;
    // The listener holds this, so it must be removed before the player goes away; the destructor
    // does that through the runtime, which must therefore outlive the player.
    traceListener_ = rt_.trace().addListener([this](const Trace::Json& e) {
        if (status_ != Status::Running) return;
        auto kind = e.find("kind");
        if (kind == e.end() || !kind->is_string()) return;
        const auto& k = kind->get_ref<const std::string&>();
        if (std::find(wantedKinds_.begin(), wantedKinds_.end(), k) != wantedKinds_.end())
            events_.push_back(e);
    });
}

ScriptPlayer::~ScriptPlayer() {
    if (traceListener_) rt_.trace().removeListener(traceListener_);
}

std::string ScriptPlayer::waitingFor() const {
    if (status_ != Status::Running || pc_ >= script_.actions.size()) return {};
    const Action& a = script_.actions[pc_];
    return script_.fileName + ":" + std::to_string(a.line) + ": " + formatAction(a);
}

// The status changes before the event is traced, so the player's own listener ignores that event.
// Callers still return normally from step(); the loop in onFrameBegin stops on the status.
void ScriptPlayer::fail(const Action& a, const std::string& cause) {
    status_ = Status::Failed;
    failure_ = script_.fileName + ":" + std::to_string(a.line) + ": " + cause;
    // The trace says why the run stops here.
    rt_.trace().event("script", {{"failed", failure_}});
    events_.clear();
}

// Without a timeout the wait has no limit. With 1/60 s frames, a 0.5 s timeout that starts on
// frame 1 expires on frame 31, and the tolerance keeps rounding from moving it to frame 32.
bool ScriptPlayer::timedOut(const Runtime& rt, const Action& a) const {
    return a.timeout && rt.time().realTime - startReal_ + kTimeEps >= *a.timeout;
}

// Looks for a match from the oldest unmatched event; a match and everything before it
// are used up.
bool ScriptPlayer::findEvent(const Action& a) {
    // With ping n=2 and ping n=1 queued, a wait for n=1 matches at index 1 and erases both.
    // Without a match the queue stays whole for the next try.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (!eventMatches(events_[i], a)) continue;
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return true;
    }
    return false;
}

// Several actions can run in one call: those that only feed input or check state finish at once,
// so the loop goes on to the next until a wait isn't met.
void ScriptPlayer::onFrameBegin(Runtime& rt) {
    if (tapUpPending_) {
        // The previous action was a key-tap; its key goes up now, before anything else.
        tapUpPending_ = false;
        // pc_ already moved past the tap when it ran, so the tap sits at pc_ - 1, and pc_ is at
        // least 1 whenever the flag is set.
        const Action& prev = script_.actions[pc_ - 1];
        if (Input* in = rt.find<Input>()) in->keyUp(prev.key);
    }
    while (status_ == Status::Running && pc_ < script_.actions.size()) {
        const Action& a = script_.actions[pc_];
        // The start is noted once per action. An unmet wait leaves started_ set, so later frames
        // measure from the first try and not from the last one.
        if (!started_) {
            started_ = true;
            startGame_ = rt.time().gameTime;
            startReal_ = rt.time().realTime;
            startFrame_ = rt.time().frameCount;
        }
        if (!step(rt, a)) return;
        started_ = false;
        ++pc_;
        // This also holds for a tap on the last line: the script stays Running for one more frame,
        // so the key is released before it counts as finished.
        if (tapUpPending_) return;  // the rest waits for the key to go up
    }
    // Reached with Running only when the actions have run out, so a failure or a quit keeps its
    // own status. An empty script finishes on its first frame.
    if (status_ == Status::Running && !tapUpPending_) {
        status_ = Status::Finished;
        events_.clear();
    }
}

void ScriptPlayer::onFrameEnd(Runtime& rt) {
    if (!quitPending_) return;
    quitPending_ = false;
    rt.requestQuit();
}

// The result only says whether to move on, not whether the action succeeded. A failed check
// returns true and a timed-out wait returns false; in both cases the status ends the loop.
bool ScriptPlayer::step(Runtime& rt, const Action& a) {
    using K = ActionKind;
    const Time& t = rt.time();
    // These helpers fail the action themselves and return null, so callers only have to skip their
    // work.
    auto input = [&]() -> Input* {
        Input* in = rt.find<Input>();
        if (!in) fail(a, "no input system to feed");
        return in;
    };
    auto virtualInput = [&]() -> VirtualInput* {
        VirtualInput* in = rt.find<VirtualInput>();
        if (!in) fail(a, "no virtual input to feed");
        return in;
    };
    // An object a player could see and touch: present and active in the hierarchy.
    auto liveObject = [&](std::string_view verb) -> Object* {
        Object* o = rt.findPath(a.name);
        if (!o)
            fail(a, std::string(verb) + " " + a.name + ": no such object");
        else if (!o->activeInHierarchy())
            fail(a, std::string(verb) + " " + a.name + ": not active");
        else
            return o;
        return nullptr;
    };

    switch (a.kind) {
        case K::Wait:
            return t.gameTime - startGame_ + kTimeEps >= a.seconds;
        case K::WaitReal:
            return t.realTime - startReal_ + kTimeEps >= a.seconds;
        // Frame counts are whole numbers and need no tolerance: a wait of 2 that starts on frame 3
        // ends on frame 5, and a wait of 0 ends at once.
        case K::WaitFrames:
            return t.frameCount - startFrame_ >= a.frames;
        // An absolute frame: if the counter is already past it, the action is done at once.
        case K::AtFrame:
            return t.frameCount >= a.frames;
        // A missing object counts as not active yet, so a script can wait for one that is created
        // later. The path is looked up again on each try.
        case K::WaitActive: {
            const Object* o = rt.findPath(a.name);
            if (o && o->activeInHierarchy()) return true;
            if (timedOut(rt, a))
                fail(a, "timed out after " + seconds(*a.timeout) + " s waiting for " + a.name +
                            " to become active");
            return false;
        }
        // The queue is searched before the clock is checked, so an event that is there on the
        // deadline frame still counts.
        case K::WaitEvent:
            if (findEvent(a)) return true;
            if (timedOut(rt, a))
                fail(a, "timed out after " + seconds(*a.timeout) + " s waiting for " +
                            describeEvent(a));
            return false;
        case K::ExpectEvent:
            if (!findEvent(a)) fail(a, "expected " + describeEvent(a) + ", none seen");
            return true;
        case K::ExpectActive:
        case K::ExpectInactive: {
            const Object* o = rt.findPath(a.name);
            const bool want = a.kind == K::ExpectActive;
            // A missing object fails expect-inactive too; otherwise a mistyped path would pass as
            // inactive.
            if (!o)
                fail(a, "expected " + a.name + " to be " + (want ? "active" : "inactive") +
                            ": no such object");
            else if (o->activeInHierarchy() != want)
                fail(a, "expected " + a.name + " to be " + (want ? "active" : "inactive"));
            return true;
        }
        case K::KeyDown:
            if (Input* in = input()) in->keyDown(a.key);
            return true;
        case K::KeyUp:
            if (Input* in = input()) in->keyUp(a.key);
            return true;
        case K::KeyTap:
            // Only the press happens here. The flag makes onFrameBegin stop after this action and
            // release the key at the start of the next frame, so the game sees it held for one
            // frame.
            if (Input* in = input()) {
                in->keyDown(a.key);
                tapUpPending_ = true;
            }
            return true;
        case K::ButtonDown:
            if (VirtualInput* in = virtualInput()) in->press(a.name);
            return true;
        case K::ButtonUp:
            if (VirtualInput* in = virtualInput()) in->release(a.name);
            return true;
        case K::Axis:
            if (VirtualInput* in = virtualInput()) in->setAxis(a.name, a.value);
            return true;
        case K::PadDown:
        case K::PadUp:
            // As the window feeds a controller: through the bindings.
            if (auto* b = rt.find<InputBindings>(); b && virtualInput())
                if (auto button = padButtonFromName(a.name))
                    b->padButton(*button, a.kind == K::PadDown, *virtualInput());
            return true;
        case K::PadAxis:
            if (auto* b = rt.find<InputBindings>(); b && virtualInput())
                if (auto axis = padAxisFromName(a.name))
                    b->padAxis(*axis, a.value, *virtualInput());
            return true;
        case K::PointerMove:
            if (Input* in = input()) in->pointerMove(a.vec.x, a.vec.y);
            return true;
        case K::PointerDown:
            if (Input* in = input()) in->pointerDown();
            return true;
        case K::PointerUp:
            if (Input* in = input()) in->pointerUp();
            return true;
        case K::TouchBegin:
            if (Input* in = input()) in->touchBegin(a.touchId, a.vec.x, a.vec.y);
            return true;
        case K::TouchMove:
            if (Input* in = input()) in->touchMove(a.touchId, a.vec.x, a.vec.y);
            return true;
        case K::TouchEnd:
            if (Input* in = input()) in->touchEnd(a.touchId);
            return true;
        case K::Scroll:
            if (Input* in = input()) in->scroll(a.value);
            return true;
        case K::Acceleration:
            if (Input* in = input()) in->setAcceleration(a.vec);
            return true;
        case K::Click: {
            UiSystem* ui = rt.find<UiSystem>();
            if (!ui) {
                fail(a, "cannot click " + a.name + ": no UI system");
                return true;
            }
            if (!input()) return true;
            Object* o = liveObject("cannot click");
            if (!o) return true;
            // Fed like a finger either way; a covered centre is a script mistake worth a stop.
            if (!ui->clickButton(*o))
                fail(a, "cannot click " + a.name + ": its centre is covered by another widget");
            return true;
        }
        case K::DragSlider: {
            UiSystem* ui = rt.find<UiSystem>();
            Input* in = input();
            if (!in) return true;
            if (!ui) {
                fail(a, "cannot drag " + a.name + ": no UI system");
                return true;
            }
            Object* o = liveObject("cannot drag");
            if (!o) return true;
            const Slider* s = o->getComponent<Slider>();
            if (!s) {
                fail(a, "cannot drag " + a.name + ": no Slider on it");
                return true;
            }
            // The value becomes a fraction of the track: 2.5 on 0..10 gives 0.25. Values outside
            // the range end up at 0 or 1, and an empty range gives 0 instead of a division by
            // zero.
            const float range = s->maxValue - s->minValue;
            const float f =
                range != 0 ? std::clamp((a.value - s->minValue) / range, 0.0f, 1.0f) : 0;
            const Rect r = ui->screenRect(*o);
            const Vec2 c = r.center();
            Vec2 p = c;
            // Only the coordinate along the track moves; the other stays at the centre. On a rect
            // with x 440 and width 400, 0.25 gives 540 left to right and 740 right to left. Screen
            // y grows downwards, so BottomToTop counts back from r.y + r.h.
            switch (s->direction) {
                case SliderDirection::LeftToRight:
                    p.x = r.x + f * r.w;
                    break;
                case SliderDirection::RightToLeft:
                    p.x = r.x + r.w - f * r.w;
                    break;
                case SliderDirection::BottomToTop:
                    p.y = r.y + r.h - f * r.h;
                    break;
                case SliderDirection::TopToBottom:
                    p.y = r.y + f * r.h;
                    break;
            }
            // Press on the track at the value's place; an end of the track is reached by
            // pressing just inside and dragging a pixel past it, so the value clamps exactly.
            Vec2 press = {std::clamp(p.x, r.x + 0.5f, r.x + r.w - 0.5f),
                          std::clamp(p.y, r.y + 0.5f, r.y + r.h - 0.5f)};
            // Checked before any input is fed, so a refused drag leaves the pointer where it was
            // and not pressed.
            if (ui->widgetAt(press) != o) {
                fail(a, "cannot drag " + a.name + ": it is covered by another widget");
                return true;
            }
            in->pointerMove(press.x, press.y);
            in->pointerDown();
            // True only when the clamp moved the press, which is near an end. On that same rect
            // the value's place at the far end is 840, the press 839.5 and the drag goes to 841.
            // The coordinate at the centre isn't shifted.
            if (press.x != p.x || press.y != p.y) {
                const Vec2 out = {p.x + (p.x < c.x   ? -1.0f
                                         : p.x > c.x ? 1.0f
                                                     : 0.0f),
                                  p.y + (p.y < c.y   ? -1.0f
                                         : p.y > c.y ? 1.0f
                                                     : 0.0f)};
                in->pointerMove(out.x, out.y);
            }
            in->pointerUp();
            return true;
        }
        case K::Quit:
            // Finished ends the loop, so actions after the quit don't run, but the current frame
            // still completes before onFrameEnd asks the runtime to stop.
            quitPending_ = true;
            status_ = Status::Finished;
            events_.clear();
            return true;
        case K::FrameTime:
            frameTime_ = a.seconds;
            return true;
    }
    return true;
}

}  // namespace plat
