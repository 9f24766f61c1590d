/*
 * Orbits a camera round the player's vehicle with a turn that builds up and fades out. onEnable
 * picks the centre and start angles, onFirstFrame moves the camera to the start point, and
 * onAfterFrame adds the axes to the velocities, the velocities to the angles, and builds the pose
 * from those. With swipe off the last step is skipped and the pose is left alone.
 */
#include "camera_input/orbital_mouse.hpp"

#include <algorithm>

#include "mission/player_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"

void OrbitalMouse::describe(plat::TypeInfo<OrbitalMouse>& t) {
    using T = OrbitalMouse;
    t.field("target", &T::target)
        .field("camera_point", &T::camera_point)
        .field("distance", &T::distance)
        .field("xSpeed", &T::xSpeed)
        .field("ySpeed", &T::ySpeed)
        .field("yMinLimit", &T::yMinLimit)
        .field("yMaxLimit", &T::yMaxLimit)
        .field("smoothTime", &T::smoothTime)
        .field("turnButtons", &T::turnButtons)
        .field("rotationYAxis", &T::rotationYAxis)
        .field("rotationXAxis", &T::rotationXAxis)
        .field("velocityX", &T::velocityX)
        .field("velocityY", &T::velocityY)
        .field("swipe", &T::swipe);
}

// Wraps by one turn at most before clamping: 370 becomes 10, while -400 becomes -40 and is then
// held at a lower limit of -30.
float OrbitalMouse::clampPitch(float pitch, float lo, float hi) {
    if (pitch < -360) pitch += 360;
    if (pitch > 360) pitch -= 360;
    return std::clamp(pitch, lo, hi);
}

namespace {
// Euler x as a signed angle (-180..180): the camera looks down at positive pitch.
float signedAngle(float a) { return a > 180 ? a - 360 : a; }
}  // namespace

void OrbitalMouse::onEnable() {
    // The orbit centre: the player's vehicle, else the vehicle this camera rides on.
    target = {};
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->player) target = pm->player;
    if (!target && object().parent()) target = object().parent()->ref();
    // Depends on the target chosen just above; a vehicle without children leaves camera_point
    // empty, and onFirstFrame then keeps the camera's present pose.
    camera_point = target && target->child(0) ? target->child(0)->ref() : plat::Ref<plat::Object>{};
    velocityX = velocityY = 0;
    const plat::Vec3 e = object().eulerAngles();
    rotationXAxis = signedAngle(e.x);
    rotationYAxis = e.y;
}

void OrbitalMouse::onFirstFrame() {
    if (plat::Object* p = camera_point.get()) {
        object().setPosition(p->position());
        object().setRotation(p->rotation());
    }
    // The angles are read again because the pose may just have changed; the older ones would make
    // the view jump when the orbit starts.
    const plat::Vec3 e = object().eulerAngles();
    rotationXAxis = signedAngle(e.x);
    rotationYAxis = e.y;
}

void OrbitalMouse::onAfterFrame() {
    // This stands before the early return so that the buttons also disappear when swipe goes off
    // or there is no centre.
    if (plat::Object* b = turnButtons.get(); b && b->activeSelf() != swipe) b->setActive(swipe);
    plat::Object* centre = target.get();
    if (!centre || !swipe) return;
    float mx = 0, my = 0;
    if (const auto* vi = runtime().find<plat::VirtualInput>()) {
        mx = vi->axis("Mouse X");
        my = vi->axis("Mouse Y");
    }
    // Input adds to the velocity rather than replacing it, so a held axis speeds the turn up. At
    // distance 18 and xSpeed 1, a full axis adds 0.36 degrees per frame to the yaw velocity, but
    // only 0.02 to the pitch velocity.
    velocityX += xSpeed * mx * distance * 0.02f;
    velocityY += ySpeed * my * 0.02f;
    rotationYAxis += velocityX;
    rotationXAxis = clampPitch(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    const plat::Quat rot = plat::fromEuler({rotationXAxis, rotationYAxis, 0});
    object().setRotation(rot);
    object().setPosition(centre->position() + rot * plat::Vec3{0, 0, -distance});
    // The share of velocity lost this frame: a 0.02 s frame with smoothTime 2 removes 4 %. The cap
    // at 1 makes a very long frame stop the turn instead of reversing it.
    const float k = std::clamp(static_cast<float>(time().gameFrameTime) * smoothTime, 0.0f, 1.0f);
    velocityX += (0 - velocityX) * k;
    velocityY += (0 - velocityY) * k;
}

void OrbitalMouse::onDisable() {
    rotationYAxis = rotationXAxis = velocityX = velocityY = 0;
    // onAfterFrame does not run while the component is disabled, so the buttons have to be hidden
    // here.
    if (plat::Object* b = turnButtons.get()) b->setActive(false);
}
