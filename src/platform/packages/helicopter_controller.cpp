#include "platform/packages/helicopter_controller.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/physics/physics.hpp"

namespace plat {

HelicopterController* HelicopterController::current(const Runtime& rt) {
    const auto* slot = rt.find<CurrentHelicopter>();
    return slot ? slot->get() : nullptr;
}

void HelicopterController::describe(TypeInfo<HelicopterController>& t) {
    t.field("IsOnGround", &HelicopterController::IsOnGround);
    t.field("engineForce", &HelicopterController::engineForce);
    t.field("maxEngineForce", &HelicopterController::maxEngineForce);
    t.field("maxClimbSpeed", &HelicopterController::maxClimbSpeed);
    t.field("hoverTrimPerStep", &HelicopterController::hoverTrimPerStep);
    t.field("maxTilt", &HelicopterController::maxTilt);
    t.field("tiltResponse", &HelicopterController::tiltResponse);
    t.field("yawRate", &HelicopterController::yawRate);
    t.field("horizontalDrag", &HelicopterController::horizontalDrag);
    t.field("climbResponse", &HelicopterController::climbResponse);
    t.field("rotorSound", &HelicopterController::rotorSound);
    t.field("groundLayers", &HelicopterController::groundLayers);
    t.field("softLandingHeight", &HelicopterController::softLandingHeight);
    t.field("touchdownSpeed", &HelicopterController::touchdownSpeed);
    t.method("muteRotorSound", &HelicopterController::muteRotorSound);
    t.validate([](const HelicopterController& c, Validation& v) {
        if (!c.object().getComponentInParent<RigidBody>())
            v.error("needs a RigidBody on its object or above it (the body it flies)");
    });
}

void HelicopterController::onEnable() {
    if (auto* slot = runtime().find<CurrentHelicopter>())
        slot->current_ = ref<HelicopterController>();
    // Placed in the air with no force set, it starts out hovering rather than dropping.
    if (!IsOnGround && engineForce <= 0) engineForce = 9.81f;
    if (RigidBody* b = object().getComponentInParent<RigidBody>()) {
        body_ = b->ref<RigidBody>();
    } else {
        logError(fmt::format("HelicopterController on \"{}\": no RigidBody on it or above it",
                             object().path()));
    }
}

void HelicopterController::onDisable() {
    if (auto* slot = runtime().find<CurrentHelicopter>(); slot && slot->get() == this)
        slot->current_ = {};
}

void HelicopterController::muteRotorSound(bool mute) {
    if (AudioSource* s = rotorSound.get()) s->mute = mute;
}

float HelicopterController::wantedClimbRate(float lift, float groundDistance) const {
    float rate = lift * maxClimbSpeed;
    if (rate < 0 && groundDistance >= 0 && groundDistance < softLandingHeight) {
        // Squared in the height, so most of the slowing is done well before the ground
        // (the climb rate follows the stick with a lag of 1 / climbResponse).
        const float k = std::clamp(groundDistance / std::max(softLandingHeight, 0.1f), 0.0f, 1.0f);
        rate = std::max(rate, -(touchdownSpeed + k * k * (maxClimbSpeed - touchdownSpeed)));
    }
    return rate;
}

void HelicopterController::onPhysicsStep() {
    RigidBody* b = body_.get();
    if (!b || b->isKinematic()) return;  // carried by the game (airlift end): nothing to fly
    float lift = 0, pitch = 0, roll = 0, yaw = 0;
    if (const auto* vi = runtime().find<VirtualInput>()) {
        lift = std::clamp(vi->axis("Lift"), -1.0f, 1.0f);
        pitch = std::clamp(vi->axis("Pitch"), -1.0f, 1.0f);
        roll = std::clamp(vi->axis("Roll"), -1.0f, 1.0f);
        yaw = std::clamp(vi->axis("Yaw"), -1.0f, 1.0f);
    }
    if (lift > 0) IsOnGround = false;  // take-off

    Object& o = object();
    const Vec3 up = b->object().up();
    const Vec3 v = b->velocity();
    const float g = 9.81f;
    if (IsOnGround && lift <= 0) {
        engineForce -= hoverTrimPerStep;  // the rotor idles down on the ground
    } else {
        // Trim towards the thrust that gives the asked climb rate at this tilt, by a
        // bounded amount per step, so a game lowering the force faster wins.
        float ground = -1;
        if (lift < 0 && groundLayers.bits != 0)
            if (auto hit = runtime().get<PhysicsSystem>().rayCast(
                    b->object().position() + Vec3{0, 0.1f, 0}, Vec3{0, -1, 0}, softLandingHeight,
                    groundLayers.bits))
                ground = hit->distance;
        float want =
            g / std::max(up.y, 0.5f) + climbResponse * (wantedClimbRate(lift, ground) - v.y);
        engineForce += std::clamp(want - engineForce, -hoverTrimPerStep, hoverTrimPerStep);
    }
    engineForce = std::clamp(engineForce, 0.0f, maxEngineForce);
    b->addForce(up * engineForce, ForceMode::Acceleration);

    // Attitude: follow the stick's tilt and yaw rate by setting the angular velocity, which
    // keeps the hover level without input and does not oscillate.
    Vec3 fwd = o.forward();
    float heading = std::atan2(fwd.x, fwd.z) * kRad2Deg;
    Quat target = fromEuler({pitch * maxTilt, heading, -roll * maxTilt});
    Quat current = b->object().rotation();
    Quat delta = (target * current.inverse()).normalized();
    if (delta.w < 0) delta = {-delta.x, -delta.y, -delta.z, -delta.w};
    // Small-angle axis * angle of delta.
    Vec3 axis{delta.x, delta.y, delta.z};
    float s = axis.length();
    Vec3 w{};
    if (s > 1e-6f) {
        float angle = 2.0f * std::atan2(s, delta.w);
        w = axis / s * (angle * tiltResponse);
    }
    w.y = yaw * yawRate * kDeg2Rad;
    b->setAngularVelocity(w);

    // Horizontal drag, so a released stick brings it to a stop.
    Vec3 h{v.x, 0, v.z};
    if (!IsOnGround) b->addForce(h * -horizontalDrag, ForceMode::Acceleration);
}

void HelicopterController::onFrame() {
    if (AudioSource* s = rotorSound.get()) {
        float load = std::clamp(engineForce / std::max(maxEngineForce, 1.0f), 0.0f, 1.0f);
        s->pitch = 0.7f + 0.5f * load;
    }
}

void RotorSpin::describe(TypeInfo<RotorSpin>& t) {
    t.field("rotorSpeed", &RotorSpin::rotorSpeed);
    t.field("axis", &RotorSpin::axis);
}

void RotorSpin::onFrame() {
    float deg = rotorSpeed * static_cast<float>(time().delta());
    if (deg == 0) return;
    Object& o = object();
    o.setLocalRotation(o.localRotation() * angleAxis(deg, axis));
}

}  // namespace plat
