#pragma once
// A tween moves a target's local position or local rotation (Euler degrees) from `from`
// to `to` over `duration` seconds of game time with an easing curve. It keeps its point
// between 0 and 1: playForward runs from the current point to the end, playBackward from
// the current point to the start, restart jumps to the start and plays forward. When a
// run reaches its end, the bound onFinished call (if any) runs once.

#include <string>

#include "platform/anim/anim_system.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

enum class Easing { Linear, EaseIn, EaseOut, EaseInOut, EaseOutBack };
enum class TweenProperty { Position, Rotation };

[[nodiscard]] float ease(Easing e, float t);

class Tween : public AnimatedComponent {
public:
    Ref<Object> target;  // empty: the tween's own object
    TweenProperty property = TweenProperty::Position;  // scene: "position" / "rotation"
    Vec3 from{};
    Vec3 to{};
    float duration = 1;
    Easing easing = Easing::Linear;  // scene: "linear", "easeIn", "easeOut", "easeInOut", "easeOutBack"
    bool playOnEnable = false;       // restart whenever enabled / activated
    Call onFinished;                 // optional

    void playForward();
    void playBackward();
    void restart();
    void stop();  // halts where it is
    [[nodiscard]] bool isPlaying() const { return direction_ != 0; }
    [[nodiscard]] float progress() const { return point_; }  // 0 = from, 1 = to
    // Jumps to a point (0..1) and writes the pose, without playing.
    void setProgress(float p);

    void onEnable() override;
    void advance(double gameDt, double realDt) override;

    static void describe(TypeInfo<Tween>& t);

private:
    void writePose();
    float point_ = 0;
    int direction_ = 0;  // +1 forward, -1 backward, 0 still
};

template <>
struct FieldCodec<Easing> {
    static std::string decode(const nlohmann::json& j, Easing& out, LoadContext& ctx);
    static void encode(const Easing& e, nlohmann::json& out);
};
template <>
struct FieldCodec<TweenProperty> {
    static std::string decode(const nlohmann::json& j, TweenProperty& out, LoadContext& ctx);
    static void encode(const TweenProperty& p, nlohmann::json& out);
};

}  // namespace plat
