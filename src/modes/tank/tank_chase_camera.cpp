/*
 * Follows playerCar from behind in two steps a frame. onFrame smooths the vehicle's speed, lets
 * the impact wobble fade and applies the field of view; onAfterFrame then uses that speed to place
 * and aim the camera, compute the next field of view and move the pivot for shake and impacts.
 * Collision leaves its kick in collisionPos, collisionRot and index, which the frame steps let die
 * away. Following starts only once GetPlayerCar has found a RigidBody at or above the vehicle.
 */
#include "modes/tank/tank_chase_camera.hpp"

#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"

namespace {
bool isZero(plat::Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }
}  // namespace

void Tank_CameraNew::describe(plat::TypeInfo<Tank_CameraNew>& t) {
    using T = Tank_CameraNew;
    t.field("playerCar", &T::playerCar)
        .field("pivot", &T::pivot)
        .field("boundCenter", &T::boundCenter)
        .field("distance", &T::distance)
        .field("height", &T::height)
        .field("heightDamping", &T::heightDamping)
        .field("rotationDamping", &T::rotationDamping)
        .field("targetFieldOfView", &T::targetFieldOfView)
        .field("minimumFOV", &T::minimumFOV)
        .field("maximumFOV", &T::maximumFOV)
        .field("maximumTilt", &T::maximumTilt)
        .field("cameraSwitchCount", &T::cameraSwitchCount)
        .field("maxShakeAmount", &T::maxShakeAmount);
    t.method("SetPlayerCar", &T::SetPlayerCar).method("GetPlayerCar", &T::GetPlayerCar);
}

void Tank_CameraNew::onCreate() {
    // Without a camera the follow still works; the field of view is then computed from
    // targetFieldOfView alone.
    if (auto* c = object().getComponentInChildren<plat::Camera>()) cam = c->ref<plat::Camera>();
}

void Tank_CameraNew::GetPlayerCar() {
    if (!playerCar) return;
    if (auto* body = playerCar->getComponentInParent<plat::RigidBody>())
        playerRigid = body->ref<plat::RigidBody>();
    object().setPose(playerCar->position(), playerCar->rotation() * plat::fromEuler({10, 0, 0}));
}

void Tank_CameraNew::SetPlayerCar(plat::Object* car) {
    playerCar = car ? car->ref() : plat::Ref<plat::Object>();
    GetPlayerCar();
}

void Tank_CameraNew::onFrame() {
    if (!playerCar || !playerRigid) {
        GetPlayerCar();
        return;
    }
    const float dt = static_cast<float>(time().delta());
    // Metres per second times 3.6 gives km/h: 20 becomes 72. Each frame takes up 0.5 * dt of the
    // difference, so sudden changes reach the camera slowly.
    speed = plat::lerp(speed, playerRigid->velocity().length() * 3.6f, 0.5f * dt);
    if (index > 0) index -= 5 * dt;
    if (cam) cam->fieldOfView = targetFieldOfView;
}

plat::Vec3 Tank_CameraNew::smoothApproach(plat::Vec3 current, plat::Vec3 P, plat::Vec3 Q,
                                          plat::Vec3 T, float k, float dt) {
    if (!std::isfinite(k) || isZero(P) || isZero(Q) || isZero(T)) return current;
    const float t = dt * k;
    // A zero step must stop here, since it is the divisor below.
    if (t <= 0) return current;
    // The exponential lets the follower trail a target moving evenly from Q to T. With P = Q = -6
    // and T = -5 on one axis, k = 0.1 and dt = 1/60, t is 1/600 and v is 600, and the result is
    // about -5.9992.
    const plat::Vec3 v = (T - Q) / t;
    return T - v + (P - Q + v) * std::exp(-t);
}

void Tank_CameraNew::onAfterFrame() {
    if (!playerCar || !playerRigid || !playerCar->activeInHierarchy()) return;
    if (cameraSwitchCount == 0) cameraMode = CameraMode::TPS;
    plat::Object& self = object();
    pastFollowerPosition = self.position();
    pastTargetPosition = targetPosition;
    if (cameraMode != CameraMode::TPS) return;
    const float dt = static_cast<float>(time().delta());
    if (self.parent()) self.setParent(nullptr, true);
    const plat::Vec3 car = playerCar->position();
    plat::Vec3 f = self.forward();
    // A zero targetPosition marks a camera not yet placed: it is put straight at its distance from
    // the vehicle, and the past positions are set to match, so the first approach starts without a
    // lag.
    if (isZero(targetPosition)) {
        targetPosition = car - f * distance;
        self.setPosition(targetPosition);
        pastFollowerPosition = self.position();
        pastTargetPosition = targetPosition;
    }
    const float fov = cam ? cam->fieldOfView : targetFieldOfView;
    // The cosine term adds 5 when index is 0 and swings while an impact fades. At 75 km/h the
    // inner blend gives 62.5, so the aim is 67.5 degrees. onFrame applies the result on the next
    // frame.
    targetFieldOfView = plat::lerp(
        fov, plat::lerp(minimumFOV, maximumFOV, speed / kFullSpeedKmh) + 5 * std::cos(index),
        60 * dt);
    const float h = plat::lerp(targetPosition.y, car.y + height, heightDamping * dt);
    f = self.forward();
    // The offset uses the camera's own forward direction, not the vehicle's, so a turning vehicle
    // draws the camera round gradually.
    targetPosition = {car.x - f.x * distance, h, car.z - f.z * distance};
    // The floor of 0.1 keeps the rate above zero for a standing vehicle, so the camera still
    // closes in.
    self.setPosition(smoothApproach(self.position(), pastFollowerPosition, pastTargetPosition,
                                    targetPosition, std::max(speed, 0.1f), dt));
    pastFollowerPosition = self.position();
    pastTargetPosition = targetPosition;
    self.lookAt(car + plat::Vec3{0, 1, 0});
    if (plat::Object* p = pivot.get()) {
        plat::Random& r = runtime().random();
        const plat::Vec3 r1 = r.insideUnitSphere(), r2 = r.insideUnitSphere(),
                         r3 = r.insideUnitSphere();
        // At 100 km/h and the default 0.01 the scale is 1 unit, halved on x; the pivot then moves
        // only a dt share toward it, so the shake stays slight.
        const plat::Vec3 shake = plat::Vec3{r1.x * 0.5f, r2.y, r3.z} * (speed * maxShakeAmount);
        const plat::Vec3 lp = p->localPosition();
        p->setLocalPosition(lp + (shake - lp) * plat::clamp01(dt));
        collisionPos = collisionPos + (plat::Vec3{} - collisionPos) * plat::clamp01(5 * dt);
        collisionRot = plat::slerp(collisionRot, plat::Quat{}, plat::clamp01(5 * dt));
        const plat::Vec3 lp2 = p->localPosition();
        p->setLocalPosition(lp2 + (collisionPos - lp2) * plat::clamp01(5 * dt));
        p->setLocalRotation(plat::slerp(p->localRotation(), collisionRot, plat::clamp01(5 * dt)));
    }
}

void Tank_CameraNew::Collision(const plat::Collision& c) {
    plat::Object& self = object();
    const plat::Vec3 n = c.normal;
    // An impact along the camera's up axis is scaled to nothing, while one at right angles to it
    // counts in full.
    const plat::Vec3 r = c.relativeVelocity * (1 - std::fabs(plat::dot(self.up(), n)));
    const float len = r.length();
    if (len <= 0 || len * std::fabs(plat::dot(n, r / len)) < kKickThreshold) return;
    localVector = self.inverseTransformDirection(r) / 50;
    // Offsets of repeated impacts add up, whereas the rotation is replaced by the latest one. A
    // head-on 50 gives a local vector of length 1 and an offset of 5.
    collisionPos = collisionPos - localVector * 5;
    collisionRot = plat::fromEuler({-5 * localVector.z, 0, -50 * localVector.x});
    const float rel = c.relativeVelocity.length();
    if (cam) cam->fieldOfView -= std::clamp(rel, 0.0f, 30.0f);
    index = std::clamp(rel / 5, 0.0f, 10.0f);
}
