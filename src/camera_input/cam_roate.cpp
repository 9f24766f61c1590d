/*
 * Each frame eases the turn step x toward the drag or the idle rate, turns the camera while the
 * pointer is held off the HUD, and eases the field of view. The turn comes before the touch step,
 * so what a touch adds to x is used from the next frame on.
 */
#include "camera_input/cam_roate.hpp"

#include <algorithm>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui_system.hpp"

void CamRoate::describe(plat::TypeInfo<CamRoate>& t) {
    using T = CamRoate;
    t.field("TouchRotateSpeed", &T::TouchRotateSpeed)
        .field("cameraRotateSpeed", &T::cameraRotateSpeed)
        .field("vehicleRoot", &T::vehicleRoot)
        .field("x", &T::x)
        .field("mainCamera", &T::mainCamera);
}

void CamRoate::onCreate() {
    if (!mainCamera)
        if (auto* cam = object().getComponent<plat::Camera>())
            mainCamera = cam->ref<plat::Camera>();
}

void CamRoate::easeFov(float dt) const {
    plat::Camera* cam = mainCamera.get();
    if (!cam) return;
    // Clamping first brings an outside value into range at once: 90 becomes 60, while 5 becomes 20
    // and then eases upward.
    cam->fieldOfView = std::clamp(cam->fieldOfView, kFovMin, kFovMax);
    cam->fieldOfView = plat::lerp(cam->fieldOfView, kFovMax, plat::clamp01(dt));
}

void CamRoate::onFrame() {
    const auto* in = runtime().find<plat::Input>();
    if (!in) return;
    const auto* ui = runtime().find<plat::UiSystem>();
    const bool hudSelected = ui && ui->hasSelection();
    const auto dt = static_cast<float>(time().gameFrameTime);
    const float idle = cameraRotateSpeed * 0.05f;

    if (!in->pointerHeld()) {
        x = plat::lerp(x, idle, plat::clamp01(dt * 5));
        easeFov(dt);
    } else if (!hudSelected) {
        const float drag = std::clamp(in->axis("Mouse X"), -2.0f, 2.0f) * TouchRotateSpeed;
        // A full drag of 2 at speed 5 aims for 10 degrees; from 0, a 1/60 s frame covers 1/12 of
        // that, about 0.83.
        x = plat::lerp(x, drag, plat::clamp01(dt * 5));
        easeFov(dt);
        const plat::Vec3 centre = vehicleRoot ? vehicleRoot->position() : object().position();
        object().rotateAround(centre, plat::Vec3::up(), x);
    }

    if (in->touchCount() == 1) {
        const plat::Touch& t = in->touch(0);
        // Returning here leaves x as the pointer step set it, with no pull toward idle.
        if (hudSelected || t.phase != plat::TouchPhase::Moved) return;
        const float drag = std::clamp(t.delta.x, -2.0f, 2.0f) * TouchRotateSpeed;
        x = plat::lerp(x, drag, plat::clamp01(dt * 3));
        easeFov(dt);
    } else {
        x = plat::lerp(x, idle, plat::clamp01(dt * 3));
        easeFov(dt);
    }
}
