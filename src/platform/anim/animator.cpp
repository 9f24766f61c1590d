/*
 * Keeps a current state on a clock and converts states and transitions from and to JSON. Entering
 * a state always goes through enter, which resets its time and event cursor, counts the entry and
 * applies the pose at time 0. The setters and play check transitions at once; advance checks them
 * again, then steps time, fires timed calls and applies the tracks. Such a call may come back into
 * setTrigger, setBool or play, so advance compares the entry count afterwards and stops if it
 * changed. Until a state is entered current_ is -1 and advance does nothing.
 */
#include "platform/anim/animator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/field_codec_json.hpp"
#include "platform/core/object.hpp"

namespace plat {

namespace {
const std::string kNoState;

bool anyState(const std::string& from) { return from.empty() || from == "*"; }
}  // namespace

// --- scene data ------------------------------------------------------------------------

std::string FieldCodec<AnimState>::decode(const nlohmann::json& j, AnimState& out,
                                          LoadContext& ctx) {
    if (auto e = detail::checkAnimMembers(
            j, {"name", "length", "loop", "speed", "next", "tracks", "events"});
        !e.empty())
        return e;
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return "name: expected the state's name";
    out.name = j["name"].get<std::string>();
    // A missing key keeps the struct's default. Zero passes for both length and speed, so later
    // code has to guard its divisions.
    auto number = [&](const char* key, float& v, float min) -> std::string {
        if (!j.contains(key)) return {};
        if (auto e = codec::readFloat(j[key], v); !e.empty()) return std::string(key) + ": " + e;
        if (v < min) return std::string(key) + ": must be at least " + fmt::format("{}", min);
        return {};
    };
    if (auto e = number("length", out.length, 0); !e.empty()) return e;
    if (auto e = number("speed", out.speed, 0); !e.empty()) return e;
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return "loop: expected true or false";
        out.loop = j["loop"].get<bool>();
    }
    if (j.contains("next")) {
        if (!j["next"].is_string()) return "next: expected a state name";
        out.next = j["next"].get<std::string>();
    }
    if (j.contains("tracks"))
        if (auto e = FieldCodec<std::vector<PoseTrack>>::decode(j["tracks"], out.tracks, ctx);
            !e.empty())
            return "tracks" + (e.front() == '[' ? e : ": " + e);
    if (j.contains("events"))
        if (auto e = FieldCodec<std::vector<TimedCall>>::decode(j["events"], out.events, ctx);
            !e.empty())
            return "events" + (e.front() == '[' ? e : ": " + e);
    return {};
}

void FieldCodec<AnimState>::encode(const AnimState& s, nlohmann::json& out) {
    out = {{"name", s.name},
           {"length", s.length},
           {"loop", s.loop},
           {"speed", s.speed},
           {"next", s.next},
           {"tracks", encoded(s.tracks)},
           {"events", encoded(s.events)}};
}

std::string FieldCodec<AnimTransition>::decode(const nlohmann::json& j, AnimTransition& out,
                                               LoadContext&) {
    if (auto e = detail::checkAnimMembers(j, {"from", "to", "trigger", "bool", "value"});
        !e.empty())
        return e;
    auto str = [&](const char* key, std::string& v) -> std::string {
        if (!j.contains(key)) return {};
        if (!j[key].is_string()) return std::string(key) + ": expected a string";
        v = j[key].get<std::string>();
        return {};
    };
    for (auto [key, slot] : {std::pair{"from", &out.from}, std::pair{"to", &out.to},
                             std::pair{"trigger", &out.trigger}, std::pair{"bool", &out.boolean}})
        if (auto e = str(key, *slot); !e.empty()) return e;
    if (out.to.empty()) return "to: expected the target state";
    // Both empty or both set makes the two sides equal, so exactly one condition must be given.
    // checkTransitions relies on this: it tests the trigger first and would never look at the
    // boolean of a transition that had both.
    if (out.trigger.empty() == out.boolean.empty())
        return "expected either \"trigger\" or \"bool\"";
    if (j.contains("value")) {
        if (!j["value"].is_boolean()) return "value: expected true or false";
        out.value = j["value"].get<bool>();
    }
    return {};
}

void FieldCodec<AnimTransition>::encode(const AnimTransition& t, nlohmann::json& out) {
    nlohmann::json j = {{"from", t.from}, {"to", t.to}};
    if (!t.trigger.empty())
        j["trigger"] = t.trigger;
    else
        j["bool"] = t.boolean, j["value"] = t.value;
    out = j;
}

void Animator::describe(TypeInfo<Animator>& t) {
    t.field("states", &Animator::states);
    t.field("transitions", &Animator::transitions);
    t.field("defaultState", &Animator::defaultState);
    t.field("useRealTime", &Animator::useRealTime);
    t.method("setTrigger", &Animator::setTrigger);
    t.method("resetTrigger", &Animator::resetTrigger);
    t.method("setBool", &Animator::setBool);
    t.method("play", &Animator::play);
    // Every state named (the default, a state's next, a transition's ends) exists.
    t.validate([](const Animator& c, Validation& v) {
        auto known = [&](const std::string& n) {
            return std::any_of(c.states.begin(), c.states.end(),
                               [&](const AnimState& s) { return s.name == n; });
        };
        auto check = [&](const std::string& field, const std::string& name) {
            if (!known(name)) v.error(field, fmt::format("no state '{}'", name));
        };
        if (!c.defaultState.empty()) check("defaultState", c.defaultState);
        for (std::size_t i = 0; i < c.states.size(); ++i)
            if (!c.states[i].next.empty())
                check(fmt::format("states/{}/next", i), c.states[i].next);
        for (std::size_t i = 0; i < c.transitions.size(); ++i) {
            const AnimTransition& tr = c.transitions[i];
            if (!tr.from.empty() && tr.from != "*")
                check(fmt::format("transitions/{}/from", i), tr.from);
            check(fmt::format("transitions/{}/to", i), tr.to);
        }
        for (std::size_t i = 0; i < c.states.size(); ++i)
            for (std::size_t k = 0; k < c.states[i].tracks.size(); ++k)
                checkAnimPath(c.object(), c.states[i].tracks[k].target, v,
                              fmt::format("states/{}/tracks/{}/target", i, k));
    });
}

// --- the state machine -----------------------------------------------------------------

int Animator::findState(std::string_view name) const {
    // With duplicate names the first state wins.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::onEnable() {
    AnimatedComponent::onEnable();
    // Triggers set while disabled stay queued, because checkTransitions does nothing then. They
    // have to go before the check below, or an old one could move the machine straight out of the
    // default state.
    triggers_.clear();
    current_ = -1;
    if (states.empty()) return;
    int s = defaultState.empty() ? 0 : findState(defaultState);
    if (s < 0) {
        logError(fmt::format("animator on '{}': default state '{}' does not exist", object().path(),
                             defaultState));
        s = 0;
    }
    enter(s);
    checkTransitions();
}

// Also used to restart the state already playing. entries_ goes up even then, which is how advance
// notices a restart that leaves current_ unchanged.
void Animator::enter(int state) {
    current_ = state;
    stateTime_ = 0;
    eventCursor_ = -1;  // so that events at time 0 fire on the first step
    ++entries_;
    applyPose();
}

void Animator::applyPose() {
    if (current_ < 0) return;
    auto* sys = runtime().find<AnimSystem>();
    for (const auto& tr : states[current_].tracks)
        tr.apply(object(), static_cast<float>(stateTime_), sys);
}

bool Animator::goTo(const std::string& name) {
    int s = findState(name);
    if (s < 0) {
        logError(fmt::format("animator on '{}': no state '{}'", object().path(), name));
        return false;
    }
    enter(s);
    return true;
}

void Animator::checkTransitions() {
    if (current_ < 0 || !isActiveAndEnabled()) return;
    const std::string& now = states[current_].name;
    for (const auto& t : transitions) {
        if (!anyState(t.from) && t.from != now) continue;
        // The trigger is used up before the move, so one setTrigger gives one transition, and
        // later entries waiting for the same trigger find it gone.
        if (!t.trigger.empty()) {
            auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
            if (it == triggers_.end()) continue;
            triggers_.erase(it);
            goTo(t.to);
            return;
        }
        // A boolean never set counts as false, so a transition with value false can fit from the
        // start. Booleans stay set after a move, so without the test against the current state a
        // "*" transition would restart its own target every frame.
        auto b = bools_.find(t.boolean);
        const bool v = b != bools_.end() && b->second;
        if (v == t.value && t.to != now) {
            goTo(t.to);
            return;
        }
    }
}

// A trigger already pending is not added twice, so two calls before it is used still give one
// transition.
void Animator::setTrigger(std::string name) {
    if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end())
        triggers_.push_back(std::move(name));
    checkTransitions();
}

void Animator::resetTrigger(std::string name) { std::erase(triggers_, name); }

void Animator::setBool(std::string name, bool value) {
    bools_[std::move(name)] = value;
    checkTransitions();
}

bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::play(std::string state) {
    if (goTo(state)) checkTransitions();
}

// Playing time at the state's speed: length 0.5 at speed 2 gives 0.25. Speed 0 would divide by
// zero, so the plain length is returned.
float Animator::currentStateLength() const {
    if (current_ < 0) return 0;
    const auto& s = states[current_];
    return s.speed > 0 ? s.length / s.speed : s.length;
}

const std::string& Animator::currentStateName() const {
    return current_ < 0 ? kNoState : states[current_].name;
}

float Animator::normalizedTime() const {
    if (current_ < 0 || states[current_].length <= 0) return 0;
    return static_cast<float>(stateTime_ / states[current_].length);
}

// Steps the current state and carries the time left past its end into the next pass. With length
// 0.5, speed 2, stateTime_ 0.4 and dt 0.1, t is 0.6, which is 0.1 past the end; divided by the
// speed, that leaves a dt of 0.05 for the next state. Time still left after 16 passes is dropped,
// which bounds chains of zero-length states that lead to each other.
void Animator::advance(double gameDt, double realDt) {
    checkTransitions();
    double dt = useRealTime ? realDt : gameDt;
    // A few passes: a state may end and hand over to its next state within one frame.
    for (int pass = 0; pass < 16 && current_ >= 0; ++pass) {
        const AnimState& s = states[current_];
        const double len = s.length;
        const double t = stateTime_ + dt * s.speed;
        const std::uint64_t entry = entries_;
        // A looping state of length 0 has no end to reach. Treating it as still running keeps it
        // from wrapping on every pass without using up dt.
        if (t < len || (s.loop && len <= 0)) {
            if (!fireTimedCalls(runtime(), s.events, eventCursor_, t, *this)) return;
            if (entries_ != entry) return;  // an event moved the machine
            stateTime_ = eventCursor_ = t;
            applyPose();
            return;
        }
        // Reached the end of the state.
        if (!fireTimedCalls(runtime(), s.events, eventCursor_, len, *this)) return;
        if (entries_ != entry) return;
        dt = s.speed > 0 ? (t - len) / s.speed : 0;
        // Wrapping does not go through enter, so entries_ keeps its value. The cursor returns to
        // -1 so that events at time 0 fire again each round.
        if (s.loop) {
            stateTime_ = 0;
            eventCursor_ = -1;
            continue;
        }
        // Time is pinned to the end, so a state without a next one holds its last pose, and the
        // cursor at len keeps its events from firing again on later frames.
        stateTime_ = eventCursor_ = len;
        applyPose();
        if (s.next.empty() || !goTo(s.next)) return;
        // A parameter set earlier may already fit the state just entered, so this is checked
        // before the remaining dt is spent.
        checkTransitions();
    }
}

}  // namespace plat
