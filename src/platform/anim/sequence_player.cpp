/*
 * Plays timed activations, pose tracks and calls along one clock. play resets the clock and
 * applies the tracks at time 0; each advance then fires the cues between the cursor and the new
 * time, moves the cursor and applies the tracks there. A cue may stop, disable or restart the
 * player while the batch is being fired, so playing_ is checked after each cue and plays_ after
 * the batch. advance writes the new time and cursor only once both checks pass.
 */
#include "platform/anim/sequence_player.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <span>

#include "platform/core/object.hpp"

namespace plat {

std::string FieldCodec<TimedActivation>::decode(const nlohmann::json& j, TimedActivation& out,
                                                LoadContext&) {
    if (auto e = detail::checkAnimMembers(j, {"time", "target", "active"}); !e.empty()) return e;
    if (!j.contains("time") || !j["time"].is_number()) return "time: expected seconds";
    if (auto e = codec::readFloat(j["time"], out.time); !e.empty()) return "time: " + e;
    if (out.time < 0) return "time: must not be negative";
    if (!j.contains("target") || !j["target"].is_string()) return "target: expected a path";
    out.target = j["target"].get<std::string>();
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) return "active: expected true or false";
        out.active = j["active"].get<bool>();
    }
    return {};
}

void FieldCodec<TimedActivation>::encode(const TimedActivation& a, nlohmann::json& out) {
    out = {{"time", a.time}, {"target", a.target}, {"active", a.active}};
}

void SequencePlayer::describe(TypeInfo<SequencePlayer>& t) {
    t.field("duration", &SequencePlayer::duration);
    t.field("loop", &SequencePlayer::loop);
    t.field("useRealTime", &SequencePlayer::useRealTime);
    t.field("activations", &SequencePlayer::activations);
    t.field("tracks", &SequencePlayer::tracks);
    t.field("events", &SequencePlayer::events);
    t.method("play", &SequencePlayer::play);
    t.method("stop", &SequencePlayer::stop);
    t.validate([](const SequencePlayer& c, Validation& v) {
        for (std::size_t i = 0; i < c.activations.size(); ++i)
            checkAnimPath(c.object(), c.activations[i].target, v,
                          fmt::format("activations/{}/target", i));
        for (std::size_t i = 0; i < c.tracks.size(); ++i)
            checkAnimPath(c.object(), c.tracks[i].target, v, fmt::format("tracks/{}/target", i));
    });
}

// A positive duration wins even over later cues: with duration 6 a call at 7 does not fire,
// because advance stops at this length. Otherwise the latest cue or key decides, and an empty
// sequence has length 0.
double SequencePlayer::length() const {
    if (duration > 0) return duration;
    double l = 0;
    for (auto& a : activations) l = std::max(l, static_cast<double>(a.time));
    for (auto& tr : tracks) l = std::max(l, static_cast<double>(tr.endTime()));
    for (auto& e : events) l = std::max(l, static_cast<double>(e.time));
    return l;
}

void SequencePlayer::onEnable() {
    AnimatedComponent::onEnable();
    play();
}

// Clearing playing_ also ends a fireCues in progress, right after the cue that disabled the
// player.
void SequencePlayer::onDisable() {
    AnimatedComponent::onDisable();
    playing_ = false;
}

void SequencePlayer::play() {
    time_ = 0;
    cursor_ = -1;  // cues at time 0 fire on the first step
    playing_ = true;
    ++plays_;
    auto* sys = runtime().find<AnimSystem>();
    for (auto& tr : tracks) tr.apply(object(), 0, sys);
}

void SequencePlayer::stop() { playing_ = false; }

Object* SequencePlayer::resolve(const std::string& path) const {
    return resolveAnimPath(object(), path);
}

// Fires the cues later than from and not later than to, so a cue exactly where two steps meet
// fires once. Returns false when a cue stopped or disabled the player; the rest of the window is
// then skipped.
bool SequencePlayer::fireCues(double from, double to) {
    // Activations before calls at equal times; authored order otherwise.
    struct Due {
        float time;
        int kind;  // 0 activation, 1 call
        std::size_t index;
    };
    // A frame seldom brings more than a few cues: they are gathered on the stack (a longer
    // list goes to the heap), in authored order, then sorted by time keeping that order.
    constexpr std::size_t kOnStack = 16;
    const auto inWindow = [&](float time) { return time > from && time <= to; };
    // This count sizes due, so it must use the same test as the loops that fill it below.
    std::size_t count = 0;
    for (const auto& a : activations) count += inWindow(a.time);
    for (const auto& e : events) count += inWindow(e.time);
    if (count == 0) return true;
    std::array<Due, kOnStack> onStack;
    std::vector<Due> onHeap;
    if (count > kOnStack) onHeap.resize(count);
    const std::span<Due> due(count > kOnStack ? onHeap.data() : onStack.data(), count);
    std::size_t n = 0;
    for (std::size_t i = 0; i < activations.size(); ++i)
        if (inWindow(activations[i].time)) due[n++] = {activations[i].time, 0, i};
    for (std::size_t i = 0; i < events.size(); ++i)
        if (inWindow(events[i].time)) due[n++] = {events[i].time, 1, i};
    // An activation at 2 with calls at 2 and 1 gives the call at 1, the activation, then the call
    // at 2. Full ties compare false both ways, which lets the stable sorts keep authored order.
    const auto before = [](const Due& a, const Due& b) {
        return a.time != b.time ? a.time < b.time : a.kind < b.kind;
    };
    if (n > kOnStack) {
        std::stable_sort(due.begin(), due.end(), before);
    } else {
        for (std::size_t i = 1; i < n; ++i)  // insertion sort: stable, and allocates nothing
            for (std::size_t j = i; j > 0 && before(due[j], due[j - 1]); --j)
                std::swap(due[j], due[j - 1]);
    }
    for (const Due& d : due) {
        if (d.kind == 0) {
            const auto& a = activations[d.index];
            if (Object* o = resolve(a.target))
                o->setActive(a.active);
            else
                logError(fmt::format("sequence on '{}': activation target '{}' not found",
                                     object().path(), a.target));
        } else if (!events[d.index].call.method.empty()) {
            runtime().invokeCall(events[d.index].call);
        }
        if (!isActiveAndEnabled() || !playing_) return false;
    }
    return true;
}

void SequencePlayer::advance(double gameDt, double realDt) {
    if (!playing_) return;
    const double len = length();
    const double t = time_ + (useRealTime ? realDt : gameDt);
    // With len 6, time_ 5.98 and a step of 0.05, t is 6.03 but upTo is 6, so the tracks end
    // exactly on the last moment.
    const double upTo = std::min(t, len);
    const std::uint64_t plays = plays_;
    if (!fireCues(cursor_, upTo)) return;
    if (plays_ != plays) return;  // a call restarted it
    cursor_ = time_ = upTo;
    auto* sys = runtime().find<AnimSystem>();
    // The tracks come after the cues, so an object activated in this step also gets its pose in
    // it.
    for (auto& tr : tracks) tr.apply(object(), static_cast<float>(time_), sys);
    if (t < len) return;
    // A looping sequence of length 0 would start over on every frame, so it ends after one step
    // instead. The cursor at -1 lets cues at time 0 fire again in the next round.
    if (loop && len > 0) {
        time_ = 0;
        cursor_ = -1;
    } else {
        playing_ = false;
    }
}

}  // namespace plat
