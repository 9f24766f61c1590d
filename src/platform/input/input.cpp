/*
 * Queues fed key, pointer, touch, scroll and acceleration events and turns them into state that
 * holds still for one frame. A feed call tells the listeners and appends to the pending queue;
 * onFrameBegin moves that queue into the frame list and applies it in order, and the read methods
 * then answer from the resulting state. onFrameEnd clears the one-frame edges, deltas and event
 * list, so the two hooks must run as a pair around each frame. Key names are also converted here,
 * and installInput registers the input systems.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/input/bindings.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"

namespace plat {

namespace {

constexpr int kKeyCount = static_cast<int>(Key::Count);
// kHeld lasts until a key-up; kDown and kUp mark edges and last until onFrameEnd.
constexpr std::uint8_t kHeld = 1, kDown = 2, kUp = 4;

// One table of key names, indexed by Key.
// clang-format off
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q",
    "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "left", "right", "up", "down",
    "space", "escape", "enter", "tab", "backspace", "delete", "insert", "home", "end",
    "pageup", "pagedown",
    "shift", "ctrl", "alt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
};

struct Alias {
    std::string_view name;
    Key key;
};
// Names here are lower-case without spaces, because keyFromName compares them after that clean-up.
// Left and right modifiers share one Key.
constexpr Alias kAliases[] = {
    {"esc", Key::Escape},       {"return", Key::Enter},     {"control", Key::Ctrl},
    {"arrowleft", Key::Left},   {"arrowright", Key::Right}, {"arrowup", Key::Up},
    {"arrowdown", Key::Down},   {"leftarrow", Key::Left},   {"rightarrow", Key::Right},
    {"uparrow", Key::Up},       {"downarrow", Key::Down},   {"del", Key::Delete},
    {"lshift", Key::Shift},     {"rshift", Key::Shift},     {"lctrl", Key::Ctrl},
    {"rctrl", Key::Ctrl},       {"lalt", Key::Alt},         {"ralt", Key::Alt},
    // The longer names the window's key names use (stored key choices keep them).
    {"leftshift", Key::Shift},  {"rightshift", Key::Shift}, {"leftctrl", Key::Ctrl},
    {"rightctrl", Key::Ctrl},   {"leftalt", Key::Alt},      {"rightalt", Key::Alt},
    {"keypadenter", Key::Enter},
};
// clang-format on

int idx(Key k) { return static_cast<int>(k); }
// Guards the keys_ array: only indexes 1 to kKeyCount - 1 pass.
bool validKey(Key k) { return k != Key::None && idx(k) < kKeyCount; }

}  // namespace

std::string_view keyName(Key k) { return idx(k) < kKeyCount ? kKeyNames[idx(k)] : ""; }

std::optional<Key> keyFromName(std::string_view name) {
    std::string lower(name);
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Spaces go wherever they stand, so "Left Shift" becomes "leftshift" and matches an alias, and
    // "Page Up" matches "pageup".
    lower.erase(std::remove(lower.begin(), lower.end(), ' '), lower.end());
    if (lower.empty()) return std::nullopt;
    // Starts at 1 because entry 0 is the empty name of Key::None.
    for (int i = 1; i < kKeyCount; ++i)
        if (kKeyNames[i] == lower) return static_cast<Key>(i);
    for (const auto& a : kAliases)
        if (a.name == lower) return a.key;
    return std::nullopt;
}

// --- listeners ---------------------------------------------------------------------

int InputListeners::add(InputListener fn) {
    // Ids start at 1 and count on after a removal, so an old id does not hit a newer listener.
    items_.emplace_back(++next_, std::move(fn));
    return next_;
}

void InputListeners::remove(int id) {
    std::erase_if(items_, [id](const auto& p) { return p.first == id; });
}

void InputListeners::notify(const InputEvent& e) const {
    if (items_.empty()) return;
    auto copy = items_;  // a listener may remove itself
    // Running over the copy means a listener removed during this loop is still called for this
    // event, and one added waits for the next.
    for (const auto& [id, fn] : copy) fn(e);
}

// --- feed ----------------------------------------------------------------------------

void Input::feed(InputEvent e) {
    e.duringFrame = inFrame_;
    // Listeners run before the event is queued, so anything a listener feeds from here lands ahead
    // of this event.
    listeners_.notify(e);
    pending_.push_back(std::move(e));
}

void Input::keyDown(Key k) {
    // Dropped before the listeners and the queue, which lets apply index keys_ without a check.
    if (!validKey(k)) return;
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = k;
    feed(std::move(e));
}

void Input::keyUp(Key k) {
    if (!validKey(k)) return;
    InputEvent e;
    e.kind = InputEvent::Kind::KeyUp;
    e.key = k;
    feed(std::move(e));
}

void Input::pointerMove(float x, float y) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerMove;
    e.position = {x, y};
    feed(std::move(e));
}

void Input::pointerDown() {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerDown;
    feed(std::move(e));
}

void Input::pointerUp() {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerUp;
    feed(std::move(e));
}

void Input::touchBegin(int id, float x, float y) {
    InputEvent e;
    e.kind = InputEvent::Kind::TouchBegin;
    e.touchId = id;
    e.position = {x, y};
    feed(std::move(e));
}

void Input::touchMove(int id, float x, float y) {
    InputEvent e;
    e.kind = InputEvent::Kind::TouchMove;
    e.touchId = id;
    e.position = {x, y};
    feed(std::move(e));
}

void Input::touchEnd(int id) {
    InputEvent e;
    e.kind = InputEvent::Kind::TouchEnd;
    e.touchId = id;
    feed(std::move(e));
}

void Input::scroll(float steps) {
    InputEvent e;
    e.kind = InputEvent::Kind::Scroll;
    e.value = steps;
    feed(std::move(e));
}

void Input::setAcceleration(Vec3 a) {
    InputEvent e;
    e.kind = InputEvent::Kind::Acceleration;
    e.acceleration = a;
    feed(std::move(e));
}

// --- frame ---------------------------------------------------------------------------

void Input::apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    // Ended touches stay listed until onFrameEnd; skipping them lets an id that ends and begins
    // again in one frame get a fresh entry.
    auto findTouch = [&](int id) -> Touch* {
        for (auto& t : touches_)
            if (t.id == id && t.phase != TouchPhase::Ended) return &t;
        return nullptr;
    };
    auto movePointer = [&](Vec2 p) {
        pointerDelta_ = pointerDelta_ + (p - pointerPos_);
        pointerPos_ = p;
    };
    // Mouse and touch share one held state, so pressing one while the other holds gives no second
    // went-down.
    auto press = [&] {
        if (!pointerHeld_) pointerWentDown_ = true;
        pointerHeld_ = true;
    };
    auto releasePointer = [&] {
        if (pointerHeld_) pointerWentUp_ = true;
        pointerHeld_ = false;
    };
    switch (e.kind) {
        case K::KeyDown: {
            auto& s = keys_[idx(e.key)];
            // Only a key not yet held gets the down edge, so key repeat adds none. Down then up in
            // one frame goes 0, 3, 6: both edges set, held clear.
            if (!(s & kHeld)) s |= kDown;
            s |= kHeld;
            break;
        }
        case K::KeyUp: {
            auto& s = keys_[idx(e.key)];
            if (s & kHeld) s |= kUp;
            s &= static_cast<std::uint8_t>(~kHeld);
            break;
        }
        case K::PointerMove:
            movePointer(e.position);
            break;
        case K::PointerDown:
            mouseHeld_ = true;
            press();
            break;
        case K::PointerUp:
            mouseHeld_ = false;
            // While a touch drives the pointer, letting go of the mouse must not release it;
            // TouchEnd does the same check through mouseHeld_.
            if (pointerTouch_ < 0) releasePointer();
            break;
        case K::TouchBegin: {
            if (findTouch(e.touchId)) break;  // a repeated begin is ignored
            touches_.push_back(Touch{e.touchId, e.position, {}, TouchPhase::Began});
            if (pointerTouch_ < 0) {
                // The first touch acts as the pointer: jump there without counting movement.
                pointerTouch_ = e.touchId;
                pointerPos_ = e.position;
                press();
            }
            break;
        }
        case K::TouchMove: {
            Touch* t = findTouch(e.touchId);
            if (!t) break;
            t->delta = t->delta + (e.position - t->position);
            t->position = e.position;
            // A touch that moves in the frame it began keeps Began, so readers do not miss its
            // start.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            if (e.touchId == pointerTouch_) movePointer(e.position);
            break;
        }
        case K::TouchEnd: {
            Touch* t = findTouch(e.touchId);
            if (!t) break;
            t->phase = TouchPhase::Ended;
            if (e.touchId == pointerTouch_) {
                // Other fingers still down do not take the pointer over; the next TouchBegin does.
                pointerTouch_ = -1;
                if (!mouseHeld_) releasePointer();
            }
            break;
        }
        case K::Scroll:
            scroll_ += e.value;
            break;
        case K::Acceleration:
            acceleration_ = e.acceleration;
            break;
        default:
            break;
    }
}

void Input::onFrameBegin(Runtime&) {
    inFrame_ = true;
    // Events fed from here on go to the emptied pending queue and wait for the next frame, so
    // frame_ does not grow while it is applied.
    frame_.swap(pending_);
    pending_.clear();
    for (const auto& e : frame_) apply(e);
}

void Input::onFrameEnd(Runtime&) {
    inFrame_ = false;
    // Keeps the held bit and drops both edges: 3 becomes 1, 6 becomes 0.
    for (auto& s : keys_) s &= kHeld;
    pointerWentDown_ = pointerWentUp_ = false;
    pointerDelta_ = {};
    scroll_ = 0;
    // Must come before the loop below, which would turn an Ended touch into a Stationary one that
    // never leaves the list.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    frame_.clear();
}

// --- reads ---------------------------------------------------------------------------

bool Input::keyWentDown(Key k) const { return validKey(k) && (keys_[idx(k)] & kDown); }
bool Input::keyHeld(Key k) const { return validKey(k) && (keys_[idx(k)] & kHeld); }
bool Input::keyWentUp(Key k) const { return validKey(k) && (keys_[idx(k)] & kUp); }

bool Input::anyKeyHeld() const {
    return std::any_of(std::begin(keys_), std::end(keys_), [](auto s) { return s & kHeld; });
}

float Input::axis(std::string_view name) const {
    // Two keys on one side count once, and opposite sides cancel: Right and A held give 1 - 1 = 0.
    auto held = [&](Key a, Key b) { return keyHeld(a) || keyHeld(b); };
    if (name == "Horizontal")
        return (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (held(Key::Up, Key::W) ? 1.0f : 0.0f) - (held(Key::Down, Key::S) ? 1.0f : 0.0f);
    // With the default scale of 0.1, a move of 10 pixels reads as 1.
    if (name == "Mouse X") return pointerDelta_.x * pointerAxisScale_;
    if (name == "Mouse Y") return -pointerDelta_.y * pointerAxisScale_;  // screen y is down
    if (name == "Mouse ScrollWheel") return scroll_ * 0.1f;
    return 0;
}

// --- registration ----------------------------------------------------------------------

void registerInputTypes(TypeRegistry&) {}

// Systems already present are kept, so a second call adds nothing. Input is added before
// InputBindings, which reads the key events Input has latched for the frame.
void installInput(Runtime& rt) {
    if (!rt.find<Input>()) rt.emplace<Input>();
    if (!rt.find<VirtualInput>()) rt.emplace<VirtualInput>();
    if (!rt.find<InputBindings>()) rt.emplace<InputBindings>();
}

}  // namespace plat
