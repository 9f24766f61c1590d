/*
 * Turns pointer and wheel input into the pose of an orbit camera and pulls it in at walls. The
 * first frame takes yaw and pitch from the camera's own rotation. Each later update runs in a
 * fixed order: pointer into x and y, wheel into distance, wall check into distance, then the pose.
 * Zoom and walls write the same distance field, which is why a pull-in lasts.
 */
#include "camera_input/custom_cam_orbit.hpp"

#include <algorithm>

#include "camera_input/orbital_mouse.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

// Maps 0..360 to a signed angle, for example 350 to -10. Without it a slightly raised view would
// be clamped to yMaxLimit instead of staying near zero.
float signedAngle(float a) { return a > 180 ? a - 360 : a; }

bool partOf(const plat::Object* o, const plat::Object& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

}  // namespace

void CustomCamOrbit::describe(plat::TypeInfo<CustomCamOrbit>& t) {
    using T = CustomCamOrbit;
    t.field("target", &T::target)
        .field("distance", &T::distance)
        .field("xSpeed", &T::xSpeed)
        .field("ySpeed", &T::ySpeed)
        .field("yMinLimit", &T::yMinLimit)
        .field("yMaxLimit", &T::yMaxLimit)
        .field("distanceMin", &T::distanceMin)
        .field("distanceMax", &T::distanceMax)
        .field("x", &T::x)
        .field("y", &T::y);
}

void CustomCamOrbit::onFirstFrame() {
    const plat::Vec3 e = object().eulerAngles();
    x = e.y;
    y = signedAngle(e.x);
}

float CustomCamOrbit::obstacleDistance(plat::Object& centre, plat::Vec3 to) const {
    auto* physics = runtime().find<plat::PhysicsSystem>();
    if (!physics) return -1;
    plat::Vec3 from = centre.position();
    const plat::Vec3 line = to - from;
    const float length = line.length();
    if (length < 1e-4f) return -1;
    const plat::Vec3 dir = line * (1 / length);
    // The target's own colliders are skipped: cast again from just past each of them.
    float travelled = 0;
    // Each collider of the target on the line uses up one cast. After eight of them the line
    // counts as clear, which bounds the work per frame.
    for (int i = 0; i < 8; ++i) {
        auto hit = physics->lineCast(from, to);
        if (!hit) return -1;
        const float at = travelled + hit->distance;
        if (!partOf(hit->object, centre)) return at;
        // The small step past the hit keeps the next cast from starting on the same surface.
        // travelled counts from the target's centre, while hit->distance counts from the latest
        // start point.
        travelled = at + 0.01f;
        if (travelled >= length) return -1;
        from = centre.position() + dir * travelled;
    }
    return -1;
}

void CustomCamOrbit::onAfterFrame() {
    plat::Object* centre = target.get();
    if (!centre) return;
    float mx = 0, my = 0, wheel = 0;
    if (const auto* in = runtime().find<plat::Input>()) {
        const auto* ui = runtime().find<plat::UiSystem>();
        if (!ui || !ui->pointerOverUi()) {
            mx = in->axis("Mouse X");
            my = in->axis("Mouse Y");
        }
        // The wheel is read even over the HUD; only turning is held back there.
        wheel = in->axis("Mouse ScrollWheel");
    }
    const auto dt = static_cast<float>(time().gameFrameTime);
    // Yaw speed grows with distance, pitch speed does not. With xSpeed 120, distance 5 and an axis
    // value of 1, a 0.02 s frame turns the yaw by 6 degrees.
    x += dt * (mx * xSpeed * distance * kPointerScale);
    y = OrbitalMouse::clampPitch(y - dt * (my * ySpeed * kPointerScale), yMinLimit, yMaxLimit);
    const plat::Quat rot = plat::fromEuler({y, x, 0});

    distance = std::clamp(distance + wheel * kWheelZoom, distanceMin, distanceMax);
    // The line is tested to where the camera stands before this update moves it.
    if (const float wall = obstacleDistance(*centre, object().position()); wall >= 0) {
        // The hit lies on the line to the camera, which stands kHeight over the orbit line:
        // the camera comes in to the hit's depth behind the target, just in front of it.
        const plat::Vec3 line = (object().position() - centre->position()).normalized();
        // The dot product turns the slanted hit distance into depth along the view. With the
        // camera at (0, 3, -5) and no rotation, a hit at 3.5 lies 3.0 deep, so distance becomes
        // 2.8.
        const float depth = plat::dot(line * wall, rot * plat::Vec3::back()) - kWallMargin;
        // The inner min lets a wall only shorten the distance; the outer max gives distanceMin the
        // last word, even if the wall is nearer.
        distance = std::max(distanceMin, std::min(distance, depth));
    }

    object().setRotation(rot);
    object().setPosition(centre->position() + rot * plat::Vec3{0, kHeight, -distance});
}
