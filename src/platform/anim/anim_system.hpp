#pragma once
// The animation system advances animators, tweens and sequence players in step 6 of the
// frame (movers and animators), each with the clock it asks for. Pose tracks, shared by
// animators and sequence players, are keyframed channels of a named object.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

class AnimSystem;

// A component the animation system advances while it is enabled and active.
class AnimatedComponent : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    ~AnimatedComponent() override;
    // Called once per frame with the game and the real frame time.
    virtual void advance(double gameDt, double realDt) = 0;

private:
    AnimSystem* system_ = nullptr;
};

enum class PoseChannel { Position, Rotation, Scale, Alpha, Pose };

// Keys of one channel of one object. Scene file:
//   {"target": "Door/Left", "channel": "rotation", "keys": [[0, 0,0,0], [0.5, 0,90,0]]}
// target: "" = the animating object itself; "/Abs/Path" from the scene root; else a path
// below the animating object. channel: "position", "rotation" (local Euler degrees, linear
// per angle, so 0 -> 360 spins a full turn), "scale", "alpha" (UI image alpha: [t, a]),
// "pose" (world position and Euler rotation: [t, px,py,pz, rx,ry,rz]; camera moves).
struct PoseTrack {
    struct Key {
        float time = 0;
        float v[6] = {0, 0, 0, 0, 0, 0};
    };
    std::string target;
    PoseChannel channel = PoseChannel::Position;
    std::vector<Key> keys;  // sorted by time

    // Applies the value at `t` (clamped to the keys) to the track's object.
    void apply(Object& self, float t, AnimSystem* system) const;
    [[nodiscard]] float endTime() const { return keys.empty() ? 0 : keys.back().time; }

private:
    mutable Ref<Object> resolved_;  // cached target
    mutable bool reported_ = false;
};

// An authored moment that calls a handler: {"time": 1.5, "call": {bound call}}.
struct TimedCall {
    float time = 0;
    Call call;
};

template <>
struct FieldCodec<PoseTrack> {
    static std::string decode(const nlohmann::json& j, PoseTrack& out, LoadContext& ctx);
    static void encode(const PoseTrack& t, nlohmann::json& out);
};
template <>
struct FieldCodec<TimedCall> {
    static std::string decode(const nlohmann::json& j, TimedCall& out, LoadContext& ctx);
    static void encode(const TimedCall& t, nlohmann::json& out);
};

class AnimSystem : public System {
public:
    void onMovers(Runtime& rt, double gameDt, double realDt) override;

    // How an "alpha" track writes a widget's alpha; installAnim sets one for the UI
    // widgets. Returns false when the object has nothing to fade.
    using AlphaWriter = std::function<bool(Object&, float)>;
    void setAlphaWriter(AlphaWriter w) { alphaWriter_ = std::move(w); }
    [[nodiscard]] const AlphaWriter& alphaWriter() const { return alphaWriter_; }

    // Internal: AnimatedComponent registers while live.
    void add(AnimatedComponent& c);
    void remove(AnimatedComponent& c);

private:
    std::vector<AnimatedComponent*> live_;
    bool compact_ = false;
    AlphaWriter alphaWriter_;
};

namespace detail {
// "" when `j` is an object with only the allowed members, else the error.
std::string checkAnimMembers(const nlohmann::json& j, std::initializer_list<const char*> allowed);
}  // namespace detail

// "" = `self`; "/Abs/Path" from the scene root; else relative to `self` ("Child", "../X").
[[nodiscard]] Object* resolveAnimPath(Object& self, std::string_view path);
// For validation hooks: an error at `field` when a relative path names no object from
// `self` (an absolute path may name what is built later; it is looked up when used).
void checkAnimPath(Object& self, const std::string& path, Validation& v, const std::string& field);

// Fires, in time order, the calls with from < time <= to. Stops early (returns false) when
// a call leaves `owner` no longer active and enabled (a handler deactivated it).
bool fireTimedCalls(Runtime& rt, const std::vector<TimedCall>& calls, double from, double to,
                    const Component& owner);

}  // namespace plat
