#pragma once
// Wheeled (and tracked) vehicles on the physics world's ray-cast vehicle, and the chase
// camera that follows them.
//
// CarController sits on an object with a RigidBody (its own or an ancestor's) and a solid
// collider for the chassis. Its vehicle kind is one row of the runtime's VehicleTunings
// (vehicle_tuning.hpp): mass, engine force, brakes, steering, wheel layout, suspension and
// top speed; with no kind named it drives the table's first row. The controller sets the
// body's mass from it. Each physics step it reads the
// driver's input and drives the wheels:
//   throttle  the larger of virtual axes "Throttle" (0..1) and "Vertical" (> 0), and the
//             gas pedal;
//   brake     the larger of "Brake" (0..1) and "Vertical" (< 0), and the brake pedal;
//             below 2 km/h it reverses instead; held together with the throttle it
//             brakes (the brake beats the gas);
//   steering  the larger in size of "Steer" and "Horizontal" (-1..1), and, by the mobile
//             input mode, the left/right buttons (mode 0) or the steering wheel's axis
//             "SteeringWheel" (mode 2); full steering turns the front wheels to
//             steerLock(), which narrows with speed;
//   handbrake virtual button "Handbrake": full brake on the last axle.
// On the ground above 2 m/s the body turns no faster than its wheels and grip turn it (plus
// a small margin): a rear that lets go under braking or after a tap is caught, not spun.
// With canControl false or the component disabled the input is ignored (a disabled
// controller neither drives nor brakes). stop() zeroes the body's velocities and holds the
// brakes until control is allowed again (if control is allowed at the call, until the
// driver next gives throttle). Pose writes teleport the car (the physics system handles
// them); the controller rebuilds its vehicle when the body is rebuilt.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/vehicle_tuning.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/widgets.hpp"

namespace plat {

class AudioSource;
class Camera;

// The global mobile input mode of the car controls: 0 on-screen buttons (arrows and
// pedals), 2 steering wheel. A service; installPackages emplaces it.
struct CarInputMode {
    int mode = 0;
};

// An on-screen driving button (gas, brake, left, right). The HUD presses and releases it;
// while pressed its input rises towards 1 (at `sensitivity` per second), else it falls.
class CarPedal : public Component {
public:
    enum class Role : std::uint8_t { Gas, Brake, Left, Right };
    Role role = Role::Gas;
    float sensitivity = 5;
    bool pressed = false;
    float input = 0;

    void press() { pressed = true; }
    void release() { pressed = false; }
    // Drops the pressed state and the input at once (cut-scenes, fades).
    void clear() {
        pressed = false;
        input = 0;
    }

    void onFrame() override;
    static void describe(TypeInfo<CarPedal>& t);
};

// Markers for the chase camera's other modes, placed in a vehicle's children.
class CarHoodCamera : public Component {
public:
    static void describe(TypeInfo<CarHoodCamera>&) {}
};
class CarWheelCamera : public Component {
public:
    static void describe(TypeInfo<CarWheelCamera>&) {}
};
class CarFixedCamera : public Component {
public:
    static void describe(TypeInfo<CarFixedCamera>&) {}
};

class CarController : public Component {
public:
    VehicleKindRef kind;  // none: the table's first row
    bool canControl = true;
    float maxEngineSoundVolume = 1;
    float maxEngineSoundPitch = 1.6f;
    Ref<AudioSource> engineSound;  // optional: volume and pitch follow the engine
    Ref<CarPedal> gasPedal, brakePedal, leftButton, rightButton;  // optional
    // Visual wheels (optional), in the order of the tuning's wheels: front left, front
    // right, then each further axle left, right. Their poses follow the wheel states.
    std::vector<Ref<Object>> wheelModels;

    void stop();
    [[nodiscard]] float speed() const;  // signed km/h, + forward
    [[nodiscard]] bool isStopped() const { return stopped_; }
    // The row it drives (a neutral one, which barely moves, when no table is loaded).
    [[nodiscard]] const VehicleTuning& tuning() const;
    [[nodiscard]] RigidBody* body() const { return body_.get(); }
    // What the controller applied in the last step (tests, HUD).
    [[nodiscard]] float throttleInput() const { return throttle_; }
    [[nodiscard]] float brakeInput() const { return brake_; }
    [[nodiscard]] float steerInput() const { return steer_; }
    // Degrees the front wheels turn at full steering at `kmh`: the kind's maxSteerAngle,
    // narrowed towards highSpeedSteer at top speed, and never more sideways grip than 0.6
    // of what the tyres hold (frictionSlip g) on the circle that angle drives.
    [[nodiscard]] float steerLock(float kmh) const;

    void onEnable() override;
    void onDisable() override;
    void onPhysicsStep() override;
    void onFrame() override;
    ~CarController() override;

    static void describe(TypeInfo<CarController>& t);

private:
    void ensureVehicle();
    void dropVehicle();
    void readInput(float& throttle, float& brake, float& steer, bool& handbrake) const;
    void applyDrive(float throttle, float brake, float steer, bool handbrake);
    void placeWheels();
    void steadyYaw(float kmh);
    static float wheelbase(const VehicleTuning& t);

    Ref<RigidBody> body_;
    PhysicsSystem* system_ = nullptr;
    VehicleId vehicle_;
    BodyId vehicleBody_;
    bool stopped_ = false;
    bool releaseOnThrottle_ = false;
    float steerAngle_ = 0;
    float throttle_ = 0, brake_ = 0, steer_ = 0;
};

// The chase camera. With a target car it follows in onAfterFrame by its mode:
//   0 behind the car at `distance` (horizontal) and `height`, smoothed, looking at the car;
//   1 at the car's CarHoodCamera marker; 2 at its CarWheelCamera marker; 3 at its
//   CarFixedCamera marker, looking at the car. A mode whose marker is missing acts as 0.
// Setting the mode or the target places the camera at once. With no target car it does not
// move by itself, so the game may write its pose.
//
// Look-around (mode 0): while `lookPad` is held, its horizontal axis swings the camera round
// the car (lookSpeed degrees per unit of the axis, a drag to the right turns the view to
// the right); let go, it swings back behind the car (lookReturn: 1/s). A new target or mode
// starts behind the car again.
class CarCamera : public Component {
public:
    Ref<CarController> targetCar;
    Ref<RigidBody> targetBody;
    float distance = 6;
    float height = 2;
    float lookHeight = 1;         // the point looked at, above the car's origin
    float positionSmoothing = 6;  // 1/s; higher follows tighter
    float rotationSmoothing = 8;
    Ref<TouchPad> lookPad;  // the drag area of the look-around; none: no look-around
    float lookSpeed = 4;    // degrees per unit of the pad's horizontal axis
    float lookReturn = 3;   // 1/s: how fast it swings back behind the car once let go

    // Degrees the view is swung round the car from behind it (0: behind).
    [[nodiscard]] float lookYaw() const { return lookYaw_; }

    [[nodiscard]] int mode() const { return mode_; }
    void setMode(int m);  // 0..3, others are clamped
    // The mode actually used (0 when the marker of mode() is missing).
    [[nodiscard]] int effectiveMode() const;
    void setTarget(CarController* car, RigidBody* body);
    // Jumps to the followed pose now.
    void snap();

    // The rendering camera among the children (or on this object); null if none.
    [[nodiscard]] Camera* innerCamera() const;
    void setFarClip(float distance);

    void onAfterFrame() override;
    static void describe(TypeInfo<CarCamera>& t);

private:
    [[nodiscard]] Object* marker(int mode) const;
    void follow(float blend);

    int mode_ = 0;
    float lookYaw_ = 0;
};

}  // namespace plat
