#pragma once
// The helicopter's flight controller and its rotor visuals.
//
// HelicopterController sits on an object with a dynamic RigidBody. Each physics step it
// pushes the body up along its own up axis with `engineForce` (m/s^2, whatever the mass),
// and steers its attitude from the virtual axes "Lift" (collective), "Pitch" (nose down
// forward, +1), "Roll" (+1 right), "Yaw" (+1 right):
//   - Lift asks for a climb rate of Lift * maxClimbSpeed (0: hold height). The controller
//     trims engineForce towards the thrust that gives it, by at most hoverTrimPerStep per
//     step (0..maxEngineForce), so it hovers steadily without input; a game that lowers
//     the force faster than that (a pull lowers it 0.6 per step) makes it sink.
//   - Pitch and roll tilt it up to maxTilt degrees; without input it levels itself. Yaw
//     turns it at up to yawRate degrees per second.
// Enabled in the air with no engine force set, it starts at the hover force.
// IsOnGround: the rotor idles on the ground; the controller lets engineForce run down and
// does not trim towards hover. Positive lift input clears it (take-off).
// Soft landing: with `groundLayers` set, a descent slows near the ground below (a ray down,
// against colliders of those layers only) so that it touches down at touchdownSpeed, from
// the full rate at softLandingHeight metres and above.
// A kinematic body (airlift end: kinematic, no gravity, capsule disabled) is left alone;
// pose writes every step are fine (the physics system teleports the body).
// The current helicopter is the controller last enabled, until it is disabled; the runtime
// holds it (the CurrentHelicopter service, which installPackages emplaces).

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/render.hpp"

namespace plat {

class AudioSource;
class RigidBody;
class Runtime;

class HelicopterController : public Component {
public:
    bool IsOnGround = false;
    float engineForce = 0;  // upward thrust, m/s^2
    float maxEngineForce = 20;
    float maxClimbSpeed = 6;  // m/s at full lift input
    float hoverTrimPerStep = 0.25f;
    float maxTilt = 20;            // degrees
    float tiltResponse = 4;        // 1/s: how fast the attitude follows the stick
    float yawRate = 60;            // degrees per second at full input
    float horizontalDrag = 0.4f;   // 1/s, keeps it from sliding forever
    float climbResponse = 1.5f;    // 1/s: how fast the climb rate follows the stick
    Ref<AudioSource> rotorSound;   // optional
    LayerMask groundLayers{0};     // the ground for the soft landing; none: off
    float softLandingHeight = 12;  // m
    float touchdownSpeed = 1.2f;   // m/s

    // The runtime's current helicopter; null when none flies (or no CurrentHelicopter).
    [[nodiscard]] static HelicopterController* current(const Runtime& rt);
    void muteRotorSound(bool mute);
    [[nodiscard]] RigidBody* body() const { return body_.get(); }
    // The climb rate asked for (m/s, + up) at full `lift` input -1..1 with the ground
    // `groundDistance` metres below (negative: none seen).
    [[nodiscard]] float wantedClimbRate(float lift, float groundDistance) const;

    void onEnable() override;
    void onDisable() override;
    void onPhysicsStep() override;
    void onFrame() override;

    static void describe(TypeInfo<HelicopterController>& t);

private:
    Ref<RigidBody> body_;
};

// The helicopter that flies now (one at a time): a runtime service. The handle turns empty
// when its controller dies.
class CurrentHelicopter {
public:
    [[nodiscard]] HelicopterController* get() const { return current_.get(); }

private:
    friend class HelicopterController;
    Ref<HelicopterController> current_;
};

// Spins its object about a local axis at rotorSpeed degrees per second (game time).
class RotorSpin : public Component {
public:
    float rotorSpeed = 0;
    Vec3 axis = Vec3::up();

    void onFrame() override;
    static void describe(TypeInfo<RotorSpin>& t);
};

}  // namespace plat
