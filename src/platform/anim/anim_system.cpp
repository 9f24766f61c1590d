/*
 * Keeps a list of enabled animated components, advances them once per frame, and turns keyframes
 * and timed calls into changes on objects. A component joins the list when enabled and leaves it
 * when disabled or destroyed; leaving only blanks its slot, and the frame pass sweeps the blanks
 * at its end. A pose track finds its object by path, interpolates its keys at the given time and
 * writes one channel. The JSON codecs check key count and time order while loading, and the
 * interpolation relies on both.
 */
#include "platform/anim/anim_system.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "platform/core/field_codec_json.hpp"
#include "platform/core/object.hpp"

namespace plat {

// --- the system ------------------------------------------------------------------------

void AnimatedComponent::onEnable() {
    // The pointer is kept so that later removal reaches the same system. Without an AnimSystem in
    // the runtime it stays null and the component is not advanced.
    system_ = runtime().find<AnimSystem>();
    if (system_) system_->add(*this);
}

void AnimatedComponent::onDisable() {
    if (system_) system_->remove(*this);
    system_ = nullptr;
}

AnimatedComponent::~AnimatedComponent() {
    // Covers a component destroyed while still registered, which would leave a dangling pointer in
    // the list. After onDisable the pointer is already null and nothing happens here.
    if (system_) system_->remove(*this);
}

void AnimSystem::add(AnimatedComponent& c) {
    // A component listed twice would be advanced twice per frame, so a repeated add is ignored.
    if (std::find(live_.begin(), live_.end(), &c) == live_.end()) live_.push_back(&c);
}

void AnimSystem::remove(AnimatedComponent& c) {
    auto it = std::find(live_.begin(), live_.end(), &c);
    if (it == live_.end()) return;
    *it = nullptr;  // compacted after the pass, so removal is safe while advancing
    compact_ = true;
}

void AnimSystem::onMovers(Runtime&, double gameDt, double realDt) {
    // Components enabled during this pass start moving next frame.
    const std::size_t n = live_.size();
    // The loop uses an index because advance may enable other components, and the push_back in add
    // can then reallocate the list and invalidate iterators.
    for (std::size_t i = 0; i < n; ++i) {
        AnimatedComponent* c = live_[i];
        // The slot is null when an earlier component in this pass caused the removal of this one.
        if (c && c->isActiveAndEnabled()) c->advance(gameDt, realDt);
    }
    if (compact_) {
        std::erase(live_, nullptr);
        compact_ = false;
    }
}

// --- paths and calls -------------------------------------------------------------------

Object* resolveAnimPath(Object& self, std::string_view path) {
    if (path.empty()) return &self;
    if (path.front() == '/') return self.runtime().findPath(path);
    return self.find(path);
}

void checkAnimPath(Object& self, const std::string& path, Validation& v, const std::string& field) {
    if (path.empty() || path.front() == '/') return;
    if (!resolveAnimPath(self, path))
        v.error(field, fmt::format("no object '{}' from '{}'", path, self.name()));
}

// The window is open at `from` and closed at `to`, so consecutive windows such as (0, 0.2] and
// (0.2, 0.3] fire a call at 0.2 once. A call at time 0 needs a `from` below zero.
bool fireTimedCalls(Runtime& rt, const std::vector<TimedCall>& calls, double from, double to,
                    const Component& owner) {
    // Few calls per track: a small index sort keeps authored order among equal times.
    std::size_t due[32];
    std::size_t count = 0;
    for (std::size_t i = 0; i < calls.size() && count < 32; ++i)
        if (calls[i].time > from && calls[i].time <= to) due[count++] = i;
    std::stable_sort(due, due + count,
                     [&](std::size_t a, std::size_t b) { return calls[a].time < calls[b].time; });
    for (std::size_t k = 0; k < count; ++k) {
        const Call& c = calls[due[k]].call;
        // An entry without a method makes no call, but the owner is still checked after it.
        if (!c.method.empty()) rt.invokeCall(c);
        if (!owner.isActiveAndEnabled()) return false;
    }
    return true;
}

// --- pose tracks -----------------------------------------------------------------------

namespace {

// The number of floats a channel uses in a key's `v`. Interpolation, decoding and encoding all
// size their loops by it, so a new channel needs its width here and its name in kChannels.
int dims(PoseChannel c) {
    switch (c) {
        case PoseChannel::Alpha:
            return 1;
        case PoseChannel::Pose:
            return 6;
        default:
            return 3;
    }
}

// Read in both directions: decode goes from name to channel, encode from channel to name.
constexpr std::pair<const char*, PoseChannel> kChannels[] = {{"position", PoseChannel::Position},
                                                             {"rotation", PoseChannel::Rotation},
                                                             {"scale", PoseChannel::Scale},
                                                             {"alpha", PoseChannel::Alpha},
                                                             {"pose", PoseChannel::Pose}};

}  // namespace

std::string detail::checkAnimMembers(const nlohmann::json& j,
                                     std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return "expected an object";
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) return "unknown field \"" + it.key() + "\"";
    }
    return {};
}

void PoseTrack::apply(Object& self, float t, AnimSystem* system) const {
    if (keys.empty()) return;
    Object* o = resolved_.get();
    if (!o) {
        o = resolveAnimPath(self, target);
        if (!o) {
            // The path is tried again on later calls, so a target created afterwards is still
            // picked up, while the error is logged once per track.
            if (!reported_)
                self.runtime().log().error(fmt::format(
                    "animation on '{}': track target '{}' not found", self.path(), target));
            reported_ = true;
            return;
        }
        resolved_ = o->ref();
    }
    float v[6];
    const int n = dims(channel);
    // Times outside the keys hold the nearest end key, and a single key holds at any time. The
    // last branch therefore has a key on both sides of t.
    if (t <= keys.front().time || keys.size() == 1) {
        std::copy_n(keys.front().v, n, v);
    } else if (t >= keys.back().time) {
        std::copy_n(keys.back().v, n, v);
    } else {
        // Finds the first key later than t. With keys x = 0 at 0 s and x = 2 at 0.5 s, t = 0.2
        // gives f = 0.4 and x = 0.8. Two inner keys at the same time make a jump, because the
        // later of the two becomes `lo`.
        auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                                   [](float x, const Key& k) { return x < k.time; });
        auto lo = hi - 1;
        const float span = hi->time - lo->time;
        const float f = span > 0 ? (t - lo->time) / span : 1.0f;
        for (int i = 0; i < n; ++i) v[i] = lo->v[i] + (hi->v[i] - lo->v[i]) * f;
    }
    switch (channel) {
        case PoseChannel::Position:
            o->setLocalPosition({v[0], v[1], v[2]});
            break;
        case PoseChannel::Rotation:
            o->setLocalEulerAngles({v[0], v[1], v[2]});
            break;
        case PoseChannel::Scale:
            o->setLocalScale({v[0], v[1], v[2]});
            break;
        case PoseChannel::Pose:
            o->setPose({v[0], v[1], v[2]}, fromEuler({v[3], v[4], v[5]}));
            break;
        case PoseChannel::Alpha:
            // A missing writer and a writer that finds nothing to fade both fall through to the
            // error. It shares reported_ with the missing-target error, so a track logs only one
            // of the two.
            if (system && system->alphaWriter() && system->alphaWriter()(*o, v[0])) break;
            if (!reported_)
                self.runtime().log().error(fmt::format(
                    "animation on '{}': no image to fade on '{}'", self.path(), o->path()));
            reported_ = true;
            break;
    }
}

// Returns an empty string on success, otherwise a message that names the faulty place. `out` may
// already be partly filled when an error is returned.
std::string FieldCodec<PoseTrack>::decode(const nlohmann::json& j, PoseTrack& out, LoadContext&) {
    if (auto e = detail::checkAnimMembers(j, {"target", "channel", "keys"}); !e.empty()) return e;
    if (j.contains("target")) {
        if (!j["target"].is_string()) return "target: expected a path";
        out.target = j["target"].get<std::string>();
    }
    if (!j.contains("channel") || !j["channel"].is_string())
        return "channel: expected one of position, rotation, scale, alpha, pose";
    const auto ch = j["channel"].get<std::string>();
    bool found = false;
    for (auto& [name, c] : kChannels)
        if (ch == name) out.channel = c, found = true;
    if (!found)
        return "channel: unknown channel \"" + ch + "\" (position, rotation, scale, alpha, pose)";
    if (!j.contains("keys") || !j["keys"].is_array()) return "keys: expected an array of keys";
    // The channel has to be decoded before the keys, since it decides how many numbers each key
    // must hold.
    const int n = dims(out.channel);
    // Decoding replaces earlier keys instead of adding to them.
    out.keys.clear();
    for (std::size_t i = 0; i < j["keys"].size(); ++i) {
        const auto& k = j["keys"][i];
        const std::string where = "keys[" + std::to_string(i) + "]: ";
        // The extra entry is the time: a rotation key has 4 numbers, an alpha key 2 and a pose key
        // 7.
        if (!k.is_array() || static_cast<int>(k.size()) != n + 1)
            return where + "expected [time" +
                   (n == 1   ? ", value"
                    : n == 3 ? ", x, y, z"
                             : ", px, py, pz, rx, ry, rz") +
                   "]";
        PoseTrack::Key key;
        for (int d = 0; d <= n; ++d) {
            if (!k[d].is_number()) return where + "expected numbers";
            float x = 0;
            if (auto e = codec::readFloat(k[d], x); !e.empty()) return where + e;
            if (d == 0)
                key.time = x;
            else
                key.v[d - 1] = x;
        }
        if (key.time < 0) return where + "time must not be negative";
        // Equal times are accepted, but a decreasing one would break the binary search in
        // PoseTrack::apply.
        if (!out.keys.empty() && key.time < out.keys.back().time)
            return where + "times must not decrease";
        out.keys.push_back(key);
    }
    return {};
}

void FieldCodec<PoseTrack>::encode(const PoseTrack& t, nlohmann::json& out) {
    nlohmann::json keys = nlohmann::json::array();
    const int n = dims(t.channel);
    for (auto& k : t.keys) {
        nlohmann::json a = {k.time};
        for (int d = 0; d < n; ++d) a.push_back(k.v[d]);
        keys.push_back(a);
    }
    const char* ch = "position";
    for (auto& [name, c] : kChannels)
        if (c == t.channel) ch = name;
    out = {{"target", t.target}, {"channel", ch}, {"keys", keys}};
}

std::string FieldCodec<TimedCall>::decode(const nlohmann::json& j, TimedCall& out,
                                          LoadContext& ctx) {
    if (auto e = detail::checkAnimMembers(j, {"time", "call"}); !e.empty()) return e;
    if (!j.contains("time") || !j["time"].is_number()) return "time: expected seconds";
    if (auto e = codec::readFloat(j["time"], out.time); !e.empty()) return "time: " + e;
    if (out.time < 0) return "time: must not be negative";
    if (!j.contains("call")) return "call: missing";
    auto e = FieldCodec<Call>::decode(j["call"], out.call, ctx);
    // The nested error gains the member's name in front, so the final message reads as a path to
    // the fault.
    return e.empty() ? e : "call: " + e;
}

void FieldCodec<TimedCall>::encode(const TimedCall& t, nlohmann::json& out) {
    out = {{"time", t.time}, {"call", encoded(t.call)}};
}

}  // namespace plat
