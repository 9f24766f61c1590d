#pragma once
// A drag-to-look-around camera: while the primary pointer button is held (and the press did
// not land on the HUD), the camera turns about the vertical axis through `vehicleRoot` by
// `x` degrees a frame, `x` easing toward the pointer's horizontal movement (clamped to
// -2..2) x `TouchRotateSpeed`. Let go and `x` eases back to a slow idle step
// (`cameraRotateSpeed` x 0.05) without turning. A single moving touch eases `x` the same
// way from the touch's movement. `mainCamera`'s field of view is kept in [20, 60] and eases
// toward 60.
//
// "The HUD has the selection" means the last press went to a widget (UiSystem::hasSelection):
// a drag that starts on a button never turns the camera.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/render.hpp"

class CamRoate : public plat::Component {
public:
    static constexpr float kFovMin = 20, kFovMax = 60;

    float TouchRotateSpeed = 5;
    float cameraRotateSpeed = 5;
    plat::Ref<plat::Object> vehicleRoot;  // the rotation centre
    float x = 0;                          // this frame's turn, degrees
    plat::Ref<plat::Camera> mainCamera;   // default: the camera on this object

    void onCreate() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<CamRoate>& t);

private:
    void easeFov(float dt) const;
};
