/*
 * Keeps a camera behind a target jet. Both ways of moving it take their goal from wanted: snap
 * jumps there at once, while onAfterFrame closes part of the gap and falls back on snap when the
 * goal is too far away.
 */
#include "combat/jet_chase_camera.hpp"

#include <cmath>

#include "platform/core/object.hpp"

plat::Vec3 JetChaseCamera::wanted(const plat::Object& jet) const {
    plat::Vec3 back = jet.forward();
    back.y = 0;
    // A jet pointing straight up or down has no level heading, so world forward stands in before
    // the vector is normalized.
    if (back.length() < 1e-3f) back = plat::Vec3::forward();
    back = back.normalized();
    return jet.position() - back * distance + plat::Vec3::up() * height;
}

void JetChaseCamera::onEnable() { snap(); }

void JetChaseCamera::snap() {
    const plat::Object* jet = target.get();
    if (!jet) return;
    object().setPosition(wanted(*jet));
    object().lookAt(jet->position() + jet->forward() * lookAhead);
}

void JetChaseCamera::onAfterFrame() {
    const plat::Object* jet = target.get();
    if (!jet) return;
    const auto dt = static_cast<float>(time().delta());
    if (dt <= 0) return;
    const plat::Vec3 goal = wanted(*jet);
    if (plat::distance(goal, object().position()) > kSnapDistance) {
        snap();
        return;
    }
    // Exponential easing keeps the pace independent of frame rate: at 9 per second and a dt of
    // 1/60, k is 1 - exp(-0.15), about 0.14.
    const float k = 1 - std::exp(-positionSmoothing * dt);
    object().setPosition(plat::lerp(object().position(), goal, k));
    const plat::Vec3 aim = jet->position() + jet->forward() * lookAhead - object().position();
    if (aim.length() < 1e-3f) return;
    const plat::Quat look = plat::lookRotation(aim.normalized());
    object().setRotation(
        plat::slerp(object().rotation(), look, 1 - std::exp(-rotationSmoothing * dt)));
}

void JetChaseCamera::describe(plat::TypeInfo<JetChaseCamera>& t) {
    using T = JetChaseCamera;
    t.field("target", &T::target)
        .field("distance", &T::distance)
        .field("height", &T::height)
        .field("lookAhead", &T::lookAhead)
        .field("positionSmoothing", &T::positionSmoothing)
        .field("rotationSmoothing", &T::rotationSmoothing);
}
