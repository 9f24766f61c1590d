/*
 * Plays a pose between two vectors and converts the tween's enums to and from JSON. The play
 * methods set direction_, and advance moves point_ by that sign until it reaches 0 or 1. writePose
 * then eases point_ and writes the result to the target, and it clears direction_ if that target
 * is gone. setProgress uses the same path without starting a run.
 */
#include "platform/anim/tween.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/object.hpp"

namespace plat {

namespace {
constexpr std::pair<const char*, Easing> kEasings[] = {{"linear", Easing::Linear},
                                                       {"easeIn", Easing::EaseIn},
                                                       {"easeOut", Easing::EaseOut},
                                                       {"easeInOut", Easing::EaseInOut},
                                                       {"easeOutBack", Easing::EaseOutBack}};
}

// Clamps its input but not its result: EaseOutBack at t = 0.5 gives about 1.09, past the end,
// before settling at 1.
float ease(Easing e, float t) {
    t = clamp01(t);
    switch (e) {
        case Easing::Linear: return t;
        case Easing::EaseIn: return t * t;
        case Easing::EaseOut: return 1 - (1 - t) * (1 - t);
        case Easing::EaseInOut:
            // Both halves meet at 0.5 when t is 0.5, so the curve has no jump.
            return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Easing::EaseOutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// A match returns an empty message; on failure out keeps its old value.
std::string FieldCodec<Easing>::decode(const nlohmann::json& j, Easing& out, LoadContext&) {
    if (j.is_string())
        for (auto& [name, e] : kEasings)
            if (j.get<std::string>() == name) return out = e, std::string();
    return "expected one of linear, easeIn, easeOut, easeInOut, easeOutBack";
}

void FieldCodec<Easing>::encode(const Easing& e, nlohmann::json& out) {
    for (auto& [name, v] : kEasings)
        if (v == e) {
            out = name;
            return;
        }
    out = "linear";
}

std::string FieldCodec<TweenProperty>::decode(const nlohmann::json& j, TweenProperty& out,
                                              LoadContext&) {
    if (j == "position") return out = TweenProperty::Position, std::string();
    if (j == "rotation") return out = TweenProperty::Rotation, std::string();
    return "expected \"position\" or \"rotation\"";
}

void FieldCodec<TweenProperty>::encode(const TweenProperty& p, nlohmann::json& out) {
    out = p == TweenProperty::Rotation ? "rotation" : "position";
}

void Tween::describe(TypeInfo<Tween>& t) {
    t.field("target", &Tween::target);
    t.field("property", &Tween::property);
    t.field("from", &Tween::from);
    t.field("to", &Tween::to);
    t.field("duration", &Tween::duration);
    t.field("easing", &Tween::easing);
    t.field("playOnEnable", &Tween::playOnEnable);
    t.field("onFinished", &Tween::onFinished);
    t.method("playForward", &Tween::playForward);
    t.method("playBackward", &Tween::playBackward);
    t.method("restart", &Tween::restart);
    t.method("stop", &Tween::stop);
}

void Tween::onEnable() {
    AnimatedComponent::onEnable();
    if (playOnEnable) restart();
}

// Only the sign changes here, so a tween already at 1 finishes again on the next advance and calls
// onFinished once more.
void Tween::playForward() { direction_ = 1; }
void Tween::playBackward() { direction_ = -1; }
void Tween::restart() {
    // Writes the `from` pose at once instead of waiting for the next advance. It comes before
    // direction_ is set because writePose may clear that.
    setProgress(0);
    direction_ = 1;
}
void Tween::stop() { direction_ = 0; }

void Tween::setProgress(float p) {
    point_ = clamp01(p);
    writePose();
}

void Tween::writePose() {
    // A target that was set and has since been destroyed moves nothing (not this object).
    Object* o = target.anchor() ? target.get() : &object();
    if (!o) {
        direction_ = 0;
        return;
    }
    // The unclamped lerp lets an eased value above 1 carry the pose beyond `to`.
    const Vec3 v = lerpUnclamped(from, to, ease(easing, point_));
    if (property == TweenProperty::Position) o->setLocalPosition(v);
    else o->setLocalEulerAngles(v);
}

void Tween::advance(double gameDt, double) {
    if (direction_ == 0) return;
    // With duration 2 and gameDt 0.5 the step is 0.25, so a full run takes four calls. A duration
    // of zero or less finishes in one.
    const float step = duration > 0 ? static_cast<float>(gameDt / duration) : 1.0f;
    point_ = clamp01(point_ + static_cast<float>(direction_) * step);
    writePose();
    if (direction_ == 0) return;  // its target is gone
    // point_ is clamped, so an overshooting step lands exactly on the end.
    const bool done = direction_ > 0 ? point_ >= 1 : point_ <= 0;
    if (!done) return;
    // Cleared before the call so that onFinished can start another run on this tween without
    // having it cancelled here.
    direction_ = 0;
    if (!onFinished.method.empty()) runtime().invokeCall(onFinished);
}

}  // namespace plat
