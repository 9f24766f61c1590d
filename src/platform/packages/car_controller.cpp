/*
 * Drives a wheeled physics vehicle from player input and moves a camera with it. On a physics step
 * CarController makes sure the vehicle exists, merges virtual axes and on-screen pedals, applies
 * the hold set by stop(), then writes engine force, brake and steering to the wheels and damps
 * excess yaw. Frames only present the result: wheel models take the simulated poses and the engine
 * sound follows speed and throttle. CarPedal ramps its value in frames, and the physics step reads
 * whatever it has reached. CarCamera either sits at a marker on the car or trails behind it with
 * smoothing.
 */
#include "platform/packages/car_controller.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/render/render.hpp"

namespace plat {

namespace {

constexpr float kIdleBrake = 0.05f;    // fraction of the brake force while coasting
constexpr float kReverseBelowKmh = 2;  // brake input reverses below this speed
constexpr float kSteerRate = 150;      // degrees per second the wheels turn at most
constexpr float kGravity = 9.81f;
// The share of the tyres' grip the steering may ask for sideways at speed; the rest is left
// for braking and bumps.
constexpr float kCornerGripShare = 0.6f;
// Yaw steadying: the body may turn this much faster (rad/s) than its front wheels and its
// grip turn it; an excess is taken out at this rate (1/s).
constexpr float kYawMargin = 0.15f;
constexpr float kYawSteadyRate = 30;
constexpr float kYawSteadyAboveMs = 2;  // below this the car turns as the wheels let it

// Picks by size and keeps the sign: -1 and 0.8 give -1. Two steering sources therefore never add
// up, and an idle one at 0 cannot mask the other.
float larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

}  // namespace

// Falls back from the car's own kind to the first row of the table and then to a default-built
// tuning, so callers always get a usable reference. The default is static because a reference to
// it leaves the function.
const VehicleTuning& CarController::tuning() const {
    if (kind) return *kind.get();
    static const VehicleTuning kNeutral;
    const auto* table = runtime().find<VehicleTunings>();
    const VehicleTuning* first = table ? table->first() : nullptr;
    return first ? *first : kNeutral;
}

// --- CarPedal ------------------------------------------------------------------------------

void CarPedal::onFrame() {
    // Real time: the pedals answer even while the game is paused.
    float step = sensitivity * static_cast<float>(time().unscaledDelta());
    // Ramps instead of switching: with a sensitivity of 3 at 60 frames a second the step is 0.05,
    // so a full press takes 20 frames. The min and max keep the value within 0 to 1.
    input = pressed ? std::min(1.0f, input + step) : std::max(0.0f, input - step);
}

void CarPedal::describe(TypeInfo<CarPedal>& t) {
    t.field("role", &CarPedal::role);
    t.field("sensitivity", &CarPedal::sensitivity);
    t.method("press", &CarPedal::press);
    t.method("release", &CarPedal::release);
    t.method("clear", &CarPedal::clear);
}

// --- CarController -------------------------------------------------------------------------

void CarController::describe(TypeInfo<CarController>& t) {
    t.field("kind", &CarController::kind);
    t.field("canControl", &CarController::canControl);
    t.field("maxEngineSoundVolume", &CarController::maxEngineSoundVolume);
    t.field("maxEngineSoundPitch", &CarController::maxEngineSoundPitch);
    t.field("engineSound", &CarController::engineSound);
    t.field("gasPedal", &CarController::gasPedal);
    t.field("brakePedal", &CarController::brakePedal);
    t.field("leftButton", &CarController::leftButton);
    t.field("rightButton", &CarController::rightButton);
    t.field("wheelModels", &CarController::wheelModels);
    t.method("stop", &CarController::stop);
    t.validate([](const CarController& c, Validation& v) {
        if (!c.object().getComponentInParent<RigidBody>())
            v.error("needs a RigidBody on its object or above it (the body it drives)");
    });
}

void CarController::onEnable() {
    // Set before anything else, since ensureVehicle does nothing without it.
    system_ = &runtime().get<PhysicsSystem>();
    // Settled before the mass is set, because tuning() reads kind.
    if (!kind)
        if (const auto* table = runtime().find<VehicleTunings>()) kind.ptr = table->first();
    if (RigidBody* b = object().getComponentInParent<RigidBody>()) {
        body_ = b->ref<RigidBody>();
        b->setMass(tuning().mass);
    } else {
        logError(fmt::format("CarController on \"{}\": no RigidBody on it or above it",
                             object().path()));
    }
    ensureVehicle();
}

void CarController::onDisable() {
    // A disabled controller neither drives nor brakes; the wheels keep carrying the car.
    if (system_ && vehicle_) {
        PhysicsWorld& w = system_->world();
        for (int i = 0; i < w.wheelCount(vehicle_); ++i) {
            w.setEngineForce(vehicle_, i, 0);
            w.setBrake(vehicle_, i, 0);
        }
    }
    // steerAngle_ is left as it is, matching the angle the wheels still have, so steering goes on
    // from there after enabling.
    throttle_ = brake_ = steer_ = 0;
}

CarController::~CarController() { dropVehicle(); }

// Can be called repeatedly, as the handles are cleared afterwards. The destructor comes through
// here, so the physics system has to outlive its controllers.
void CarController::dropVehicle() {
    if (system_ && vehicle_) system_->world().destroyVehicle(vehicle_);
    vehicle_ = {};
    vehicleBody_ = {};
}

// Called on enabling and again at each physics step, so a vehicle whose body was replaced or which
// vanished from the world is rebuilt without further calls. When all is in place it returns at the
// handle check.
void CarController::ensureVehicle() {
    RigidBody* b = body_.get();
    if (!b || !system_) return;
    PhysicsWorld& w = system_->world();
    if (vehicle_ && vehicleBody_ == b->id() && w.exists(vehicle_)) return;
    // Reached when the body has a new id: the old vehicle goes first, or two would exist for one
    // car.
    if (w.exists(vehicle_)) w.destroyVehicle(vehicle_);
    vehicle_ = {};
    vehicleBody_ = b->id();
    // The body has no physics id yet; the next physics step tries again.
    if (!vehicleBody_) return;
    const VehicleTuning& t = tuning();
    VehicleDesc d;
    // At least two, because the spacing below divides by axles - 1.
    int axles = std::max(2, t.axles);
    // Wheels are in the body's space; the controller may sit below the body's object.
    Object& bo = b->object();
    Vec3 base = bo.inverseTransformPoint(object().position());
    for (int a = 0; a < axles; ++a) {
        // Spreads the axles evenly from front to rear: with frontZ 1.5, rearZ -1.5 and three
        // axles, z is 1.5, 0 and -1.5.
        float z =
            t.frontZ + (t.rearZ - t.frontZ) * static_cast<float>(a) / static_cast<float>(axles - 1);
        // Wheels are added in pairs, the -x side first, so wheel i belongs to axle i / 2.
        // applyDrive relies on this, and wheelModels has to be listed in the same order.
        for (int side = 0; side < 2; ++side) {
            WheelDesc wd;
            wd.connection = base + Vec3{side == 0 ? -t.halfTrack : t.halfTrack, t.wheelY, z};
            wd.radius = t.wheelRadius;
            wd.suspensionRestLength = t.suspensionRest;
            wd.maxSuspensionTravel = t.suspensionTravel;
            wd.suspensionStiffness = t.suspensionStiffness;
            wd.dampingCompression = t.dampingCompression;
            wd.dampingRelaxation = t.dampingRelaxation;
            wd.frictionSlip = t.frictionSlip;
            wd.rollInfluence = t.rollInfluence;
            wd.front = a == 0;
            d.wheels.push_back(wd);
        }
    }
    vehicle_ = w.createVehicle(vehicleBody_, d);
}

// Halts the car at once and holds it with full brakes until onPhysicsStep lets go. If the player
// has control now, the hold ends with the next throttle; otherwise it ends when control is given.
void CarController::stop() {
    if (RigidBody* b = body_.get()) {
        b->setVelocity({});
        b->setAngularVelocity({});
    }
    stopped_ = true;
    releaseOnThrottle_ = canControl;
}

float CarController::speed() const {
    if (!system_ || !vehicle_) return 0;
    return system_->world().speedKmh(vehicle_);
}

// Each source can only raise throttle and brake, so a key and a pedal used together do not add up.
// Missing services or pedals simply contribute nothing.
void CarController::readInput(float& throttle, float& brake, float& steer, bool& handbrake) const {
    throttle = brake = steer = 0;
    handbrake = false;
    if (const auto* vi = runtime().find<VirtualInput>()) {
        handbrake = vi->isHeld("Handbrake");
        // One axis serves both pedals: 0.7 gives throttle 0.7, and -0.7 gives brake 0.7.
        float vertical = vi->axis("Vertical");
        throttle = std::max(vi->axis("Throttle"), vertical);
        brake = std::max(vi->axis("Brake"), -vertical);
        steer = larger(vi->axis("Steer"), vi->axis("Horizontal"));
        const auto* mode = runtime().find<CarInputMode>();
        if (mode && mode->mode == 2) steer = larger(steer, vi->axis("SteeringWheel"));
    }
    if (const CarPedal* p = gasPedal.get()) throttle = std::max(throttle, p->input);
    if (const CarPedal* p = brakePedal.get()) brake = std::max(brake, p->input);
    const auto* mode = runtime().find<CarInputMode>();
    // Mode 2 steers by the wheel axis, so the buttons are ignored there. Otherwise left and right
    // pressed equally cancel to 0.
    if (!mode || mode->mode != 2) {
        float buttons = 0;
        if (const CarPedal* p = leftButton.get()) buttons -= p->input;
        if (const CarPedal* p = rightButton.get()) buttons += p->input;
        steer = larger(steer, buttons);
    }
    throttle = std::clamp(throttle, 0.0f, 1.0f);
    brake = std::clamp(brake, 0.0f, 1.0f);
    steer = std::clamp(steer, -1.0f, 1.0f);
}

void CarController::onPhysicsStep() {
    ensureVehicle();
    if (!vehicle_) return;
    float throttle = 0, brake = 0, steer = 0;
    bool handbrake = false;
    // Without control the inputs stay 0 and the car coasts to rest under the light idle brake.
    if (canControl) readInput(throttle, brake, steer, handbrake);
    if (stopped_) {
        // Taking control away during a hold clears releaseOnThrottle_, so the hold then ends as
        // soon as control returns, with no throttle needed.
        bool release = releaseOnThrottle_ ? (canControl && throttle > 0) : canControl;
        if (release) {
            stopped_ = false;
        } else {
            if (!canControl) releaseOnThrottle_ = false;  // now wait for control to return
            throttle = 0;
            brake = 1;
            steer = 0;
            handbrake = false;
        }
    }
    applyDrive(throttle, brake, steer, handbrake);
}

void CarController::applyDrive(float throttle, float brake, float steer, bool handbrake) {
    PhysicsWorld& w = system_->world();
    const VehicleTuning& t = tuning();
    const float kmh = w.speedKmh(vehicle_);
    const int wheels = w.wheelCount(vehicle_);
    const float dt = static_cast<float>(time().fixedStep);

    float engine = 0;  // per driven wheel, signed
    float brakeN = 0;  // per wheel
    // Comes first because the hold passes brake = 1 with no throttle, which at low speed would
    // otherwise reach the reverse case and drive the car backwards.
    if (stopped_) {
        brakeN = t.brakeForce;
    } else if (brake > 0 && (kmh > kReverseBelowKmh || throttle > 0)) {
        // The brake beats the gas: held together (two keys, a foot rolling from one pedal
        // to the other) the car brakes and never drives on.
        brakeN = t.brakeForce * brake;
    } else if (throttle > 0 && kmh < -kReverseBelowKmh) {
        brakeN = t.brakeForce * throttle;  // rolling backwards: brake before driving on
    } else if (throttle > 0) {
        // Top speed is kept by cutting the engine, not by braking, so a car going faster downhill
        // just rolls on.
        if (kmh < t.topSpeedKmh) engine = t.engineForce * throttle;
    } else if (brake > 0) {
        // Reached with the brake alone at 2 km/h or less, including while already rolling
        // backwards. Reverse gets 60% of the engine force.
        if (kmh > -t.reverseSpeedKmh) engine = -t.engineForce * 0.6f * brake;
    } else {
        brakeN = t.brakeForce * kIdleBrake;
    }

    // The wheels turn gradually: with a fixed step of 1/60 s they move 2.5 degrees at most, so 30
    // degrees take 12 steps.
    steerAngle_ = moveTowards(steerAngle_, steer * steerLock(kmh), kSteerRate * dt);

    const int axles = wheels / 2;
    for (int i = 0; i < wheels; ++i) {
        int axle = i / 2;
        // The front axle drives only with all-wheel drive, or when it is the only axle. On a
        // three-axle car the two rear ones drive.
        bool driven = t.allWheelDrive || axle > 0 || axles <= 1;
        bool locked = handbrake && axle == axles - 1;  // the handbrake holds the last axle
        // A locked wheel gets no engine force, which would work against its brake.
        w.setEngineForce(vehicle_, i, driven && !locked ? engine : 0.0f);
        w.setBrake(vehicle_, i, locked ? t.brakeForce : brakeN);
        w.setSteering(vehicle_, i, axle == 0 ? steerAngle_ : 0.0f);
    }
    // Follows the steering update, since the permitted turn rate comes from the new steerAngle_.
    steadyYaw(kmh);
    throttle_ = throttle;
    brake_ = brake;
    steer_ = steer;
}

float CarController::steerLock(float kmh) const {
    const VehicleTuning& t = tuning();
    // Less lock at speed keeps fast cars from spinning out ...
    const float f = std::clamp(std::fabs(kmh) / t.topSpeedKmh, 0.0f, 1.0f);
    // With maxSteerAngle 30 and highSpeedSteer 0.4, half the top speed gives 30 * (1 - 0.6 * 0.5)
    // = 21 degrees.
    float lock = t.maxSteerAngle * (1.0f - (1.0f - t.highSpeedSteer) * f);
    // ... and never more than the tyres hold sideways at this speed: on a circle of radius
    // wheelbase / tan(lock) the car needs v*v*tan(lock)/wheelbase of grip.
    const float v = kmh / 3.6f;
    // Avoids dividing by zero at a standstill, where grip sets no limit.
    if (v * v > 1e-4f) {
        const float grip = kCornerGripShare * t.frictionSlip * kGravity;
        // With frictionSlip 2 the grip is 0.6 * 2 * 9.81 = 11.8; at 72 km/h (20 m/s) and a
        // wheelbase of 2.5 that allows about 4.2 degrees.
        lock = std::min(lock, std::atan(grip * wheelbase(t) / (v * v)) * kRad2Deg);
    }
    return lock;
}

float CarController::wheelbase(const VehicleTuning& t) {
    // Never below 1, so the divisions by it hold even when both axles share a z.
    return std::max(1.0f, t.frontZ - t.rearZ);
}

void CarController::steadyYaw(float kmh) {
    // The car turns no faster than its front wheels steer it and its grip holds it, plus a
    // margin: a rear that lets go under braking or after a tap is caught before it spins.
    RigidBody* b = body_.get();
    const float v = kmh / 3.6f;
    if (!b || std::fabs(v) < kYawSteadyAboveMs) return;
    PhysicsWorld& w = system_->world();
    bool grounded = false;
    for (int i = 0, n = w.wheelCount(vehicle_); i < n && !grounded; ++i)
        grounded = w.wheelState(vehicle_, i).grounded;
    // In the air the tyres have no say, so the spin is left alone. One wheel on the ground is
    // enough to go on.
    if (!grounded) return;
    const VehicleTuning& t = tuning();
    const float steered = std::fabs(v * std::tan(steerAngle_ * kDeg2Rad)) / wheelbase(t);
    // Turning at a given rate needs speed times rate of sideways acceleration, so grip divided by
    // speed is the fastest turn it can hold.
    const float held = kCornerGripShare * t.frictionSlip * kGravity / std::fabs(v);
    const float allowed = std::min(steered, held) + kYawMargin;
    const Vec3 up = b->object().up();
    const Vec3 spin = b->angularVelocity();
    const float yaw = dot(spin, up);
    if (std::fabs(yaw) <= allowed) return;
    const float k = 1.0f - std::exp(-kYawSteadyRate * static_cast<float>(time().fixedStep));
    // Changes only the part of the spin about the car's up axis, leaving pitch and roll. With 0.5
    // allowed and a yaw of -1.5 the full correction is +1.0; at a step of 1/60 s about 39% of it
    // is applied.
    b->setAngularVelocity(spin + up * ((std::copysign(allowed, yaw) - yaw) * k));
}

void CarController::onFrame() {
    placeWheels();
    if (AudioSource* s = engineSound.get()) {
        float f = std::clamp(std::fabs(speed()) / tuning().topSpeedKmh, 0.0f, 1.0f);
        // Throttle counts for up to half, so revving at a standstill is heard: full gas gives load
        // 0.5, which is 0.7 of the volume and 0.8 of the pitch.
        float load = std::max(f, throttle_ * 0.5f);
        s->volume = maxEngineSoundVolume * (0.4f + 0.6f * load);
        s->pitch = maxEngineSoundPitch * (0.6f + 0.4f * load);
    }
}

void CarController::placeWheels() {
    if (wheelModels.empty() || !system_ || !vehicle_) return;
    PhysicsWorld& w = system_->world();
    // Surplus models or wheels are ignored. An empty entry is skipped but keeps its index, so the
    // later models still match their wheels.
    int n = std::min(static_cast<int>(wheelModels.size()), w.wheelCount(vehicle_));
    for (int i = 0; i < n; ++i)
        if (Object* o = wheelModels[static_cast<std::size_t>(i)].get()) {
            WheelState s = w.wheelState(vehicle_, i);
            o->setPose(s.pose.position, s.pose.rotation);
        }
}

// --- CarCamera -----------------------------------------------------------------------------

void CarCamera::describe(TypeInfo<CarCamera>& t) {
    t.field("targetCar", &CarCamera::targetCar);
    t.field("targetBody", &CarCamera::targetBody);
    t.field("distance", &CarCamera::distance);
    t.field("height", &CarCamera::height);
    t.field("lookHeight", &CarCamera::lookHeight);
    t.field("positionSmoothing", &CarCamera::positionSmoothing);
    t.field("rotationSmoothing", &CarCamera::rotationSmoothing);
    t.field("lookPad", &CarCamera::lookPad);
    t.field("lookSpeed", &CarCamera::lookSpeed);
    t.field("lookReturn", &CarCamera::lookReturn);
    t.field("mode", &CarCamera::mode_);
    t.method("setMode", &CarCamera::setMode);
    t.method("setFarClip", &CarCamera::setFarClip);
    t.method("snap", &CarCamera::snap);
}

void CarCamera::setMode(int m) {
    mode_ = std::clamp(m, 0, 3);
    lookYaw_ = 0;
    snap();
}

void CarCamera::setTarget(CarController* car, RigidBody* body) {
    targetCar = car ? car->ref<CarController>() : Ref<CarController>();
    targetBody = body ? body->ref<RigidBody>() : Ref<RigidBody>();
    lookYaw_ = 0;
    snap();
}

// Gives null without a car, for mode 0 and when the car has no such marker.
Object* CarCamera::marker(int m) const {
    CarController* car = targetCar.get();
    if (!car) return nullptr;
    Component* c = nullptr;
    Object& o = car->object();
    switch (m) {
        case 1:
            c = o.getComponentInChildren<CarHoodCamera>();
            break;
        case 2:
            c = o.getComponentInChildren<CarWheelCamera>();
            break;
        case 3:
            c = o.getComponentInChildren<CarFixedCamera>();
            break;
        default:
            break;
    }
    return c ? &c->object() : nullptr;
}

// Falls back to the trailing view when the marker is missing but leaves mode_ alone, so a later
// car that has one gets the chosen view. follow relies on this check when it uses marker(m)
// without testing it.
int CarCamera::effectiveMode() const { return mode_ != 0 && marker(mode_) ? mode_ : 0; }

Camera* CarCamera::innerCamera() const { return object().getComponentInChildren<Camera>(); }

void CarCamera::setFarClip(float d) {
    if (Camera* c = innerCamera()) c->farClip = d;
}

void CarCamera::snap() { follow(1.0f); }

void CarCamera::onAfterFrame() {
    float dt = static_cast<float>(time().delta());
    // While game time stands still the camera stays put, and the look angle neither turns nor
    // returns.
    if (dt <= 0) return;
    const TouchPad* pad = lookPad.get();
    const auto* vin = runtime().find<VirtualInput>();
    if (pad && vin && pad->isActiveAndEnabled() && pad->isPressed() && effectiveMode() == 0) {
        lookYaw_ += vin->axis(pad->horizontalAxis) * lookSpeed;
        // Wraps into -180 to 180: 200 becomes -160, so the decay to 0 takes the short way round.
        lookYaw_ = std::remainder(lookYaw_, 360.0f);  // the shorter way back
    } else if (lookYaw_ != 0) {
        lookYaw_ *= std::exp(-lookReturn * dt);
        // The decay alone would only creep towards 0; this ends it.
        if (std::abs(lookYaw_) < 0.05f) lookYaw_ = 0;
    }
    // The exponential makes smoothing independent of the frame rate: two frames of half the length
    // close the same share of the gap as one whole frame.
    follow(1.0f - std::exp(-positionSmoothing * dt));
}

void CarCamera::follow(float blend) {
    CarController* car = targetCar.get();
    if (!car) return;  // no target car: the game owns the pose
    Object& me = object();
    Object& target = car->object();
    Vec3 carPos = target.position();
    int m = effectiveMode();
    // These views copy the marker's pose without smoothing, as any lag would show against the car.
    if (m == 1 || m == 2) {
        Object* mk = marker(m);
        me.setPose(mk->position(), mk->rotation());
        return;
    }
    Vec3 look = carPos + Vec3{0, lookHeight, 0};
    if (m == 3) {
        Vec3 p = marker(3)->position();
        Vec3 d = look - p;
        me.setPose(p, d.lengthSquared() > 1e-8f ? lookRotation(d) : me.rotation());
        return;
    }
    Vec3 fwd = target.forward();
    // Flattened so that hills and bumps do not swing the camera. A car pointing straight up or
    // down leaves no direction, so a fixed one is used.
    fwd.y = 0;
    fwd = fwd.lengthSquared() > 1e-8f ? fwd.normalized() : Vec3::forward();
    if (lookYaw_ != 0) fwd = angleAxis(lookYaw_, Vec3::up()) * fwd;
    Vec3 desired = carPos - fwd * distance + Vec3{0, height, 0};
    Vec3 pos = blend >= 1 ? desired : lerp(me.position(), desired, blend);
    // Aims from the smoothed position, not the desired one, so the car stays in view while the
    // camera catches up.
    Vec3 d = look - pos;
    Quat want = d.lengthSquared() > 1e-8f ? lookRotation(d) : me.rotation();
    float rotBlend = blend >= 1
                         ? 1.0f
                         : 1.0f - std::exp(-rotationSmoothing * static_cast<float>(time().delta()));
    me.setPose(pos, rotBlend >= 1 ? want : slerp(me.rotation(), want, rotBlend));
}

}  // namespace plat
