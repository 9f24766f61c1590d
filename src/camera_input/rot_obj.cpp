/*
 * Turns an object by pointer drag, or slowly by itself when nobody drags it. onFrame decides at
 * the moment of the press whether a drag begins, using a ray through the camera that camera()
 * picks, and dragging_ carries that answer through the following frames until release.
 */
#include "camera_input/rot_obj.hpp"

#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui_system.hpp"

plat::Camera* rotObj::camera() const {
    if (plat::Camera* c = viewCamera.get(); c && c->isActiveAndEnabled()) return c;
    // The perspective camera drawn first (an inset map is drawn over it).
    std::vector<plat::Camera*> cams;
    runtime().findComponents<plat::Camera>(cams);
    // The lowest depth wins and a tie keeps the first one found. With no enabled perspective
    // camera the result is null, and no press can start a drag.
    plat::Camera* best = nullptr;
    for (plat::Camera* c : cams)
        if (c->isActiveAndEnabled() && !c->orthographic && (!best || c->depth < best->depth))
            best = c;
    return best;
}

bool rotObj::pressedOnMe() const {
    auto* physics = runtime().find<plat::PhysicsSystem>();
    const auto* in = runtime().find<plat::Input>();
    const auto* ui = runtime().find<plat::UiSystem>();
    const plat::Camera* cam = camera();
    if (!physics || !in || !cam) return false;
    const plat::Vec2 screen = ui ? ui->screenSize() : plat::Vec2{1280, 720};
    const plat::Ray ray = cam->screenPointToRay(in->pointerPosition(), screen);
    // Only the nearest hit counts, so a collider in front of the object blocks the press.
    const auto hit = physics->rayCast(ray.origin, ray.direction, cam->farClip);
    if (!hit) return false;
    // Walking up the parents lets a collider on a child part count as the object itself.
    for (const plat::Object* o = hit->object; o; o = o->parent())
        if (o == &object()) return true;
    return false;
}

void rotObj::onFrame() {
    const auto* in = runtime().find<plat::Input>();
    if (!in) return;
    if (in->pointerWentDown()) {
        const auto* ui = runtime().find<plat::UiSystem>();
        dragging_ = !(ui && ui->pointerOverUi()) && pressedOnMe();
    }
    // Checked after the press, so a press and release within one frame leaves no drag running.
    if (!in->pointerHeld()) dragging_ = false;
    plat::Object& self = object();
    const plat::Vec3 at = self.position();
    if (!dragging_) {
        const auto dt = static_cast<float>(time().delta());
        if (turnSpeed != 0 && dt > 0) self.rotateAround(at, plat::Vec3::up(), turnSpeed * dt);
        return;
    }
    // No frame time here: the axis is already the movement of this frame. An axis value of 1 at
    // rotSpeed 20 turns the object by -20 degrees.
    self.rotateAround(at, plat::Vec3::up(), -in->axis("Mouse X") * rotSpeed);
    self.rotateAround(at, plat::Vec3::right(), in->axis("Mouse Y") * rotSpeed);
}
