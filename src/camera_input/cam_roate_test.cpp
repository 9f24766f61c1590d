// The drag-to-look-around camera: drags that begin on the HUD never turn it, drags in the
// open turn it about the vehicle, and the field of view stays inside [20, 60].

#include "camera_input/cam_roate.hpp"

#include <gtest/gtest.h>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

namespace {

struct LookAroundScene {
    plat::Runtime rt;
    plat::Object* vehicle = nullptr;
    plat::Object* camera = nullptr;
    plat::Camera* cam = nullptr;
    CamRoate* rig = nullptr;

    LookAroundScene() {
        plat::installInput(rt);
        plat::installUi(rt);
        // A HUD button in the bottom-left corner: screen x 0..200, y 620..720.
        plat::Object& canvasObj = rt.createObject("HUD");
        auto& canvas = canvasObj.addComponent<plat::Canvas>();
        canvas.referenceWidth = canvas.referenceHeight = 0;
        plat::Object& button = rt.createObject("Gas", &canvasObj);
        auto& r = button.addComponent<plat::UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = {100, 50};
        r.sizeDelta = {200, 100};
        button.addComponent<plat::Image>();
        button.addComponent<plat::Button>();

        vehicle = &rt.createObject("DisplayTank");
        vehicle->setPosition({5, 0, 5});
        camera = &rt.createObject("LookCamera");
        camera->setPosition({5, 2, -5});
        cam = &camera->addComponent<plat::Camera>();
        rig = &camera->addComponent<CamRoate>();
        rig->vehicleRoot = vehicle->ref();
    }
    plat::Input& input() { return rt.get<plat::Input>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
    // Presses at `from` and drags 8 pixels right a frame for `n` frames.
    void drag(plat::Vec2 from, int n) {
        input().pointerMove(from.x, from.y);
        input().pointerDown();
        frames(1);
        for (int i = 1; i <= n; ++i) {
            input().pointerMove(from.x + 8.0f * i, from.y);
            frames(1);
        }
        input().pointerUp();
        frames(1);
    }
    [[nodiscard]] float radius() const {
        plat::Vec3 d = camera->position() - vehicle->position();
        d.y = 0;
        return d.length();
    }
};

TEST(CamRoate, ADragThatStartsOnTheHudNeverTurnsTheCamera) {
    LookAroundScene s;
    s.frames(2);
    const plat::Vec3 before = s.camera->position();
    s.drag({100, 670}, 40);  // begins on the button, runs on over the open screen
    EXPECT_LT(plat::distance(s.camera->position(), before), 1e-4f);

    s.drag({640, 300}, 40);  // begins in the open
    EXPECT_GT(plat::distance(s.camera->position(), before), 1.0f);
    EXPECT_NEAR(s.radius(), 10, 1e-3) << "turns about the vehicle, at the same distance";
    EXPECT_NEAR(s.camera->position().y, 2, 1e-4);
}

TEST(CamRoate, TheFieldOfViewStaysInsideItsRangeAndEasesBackToSixty) {
    for (float start : {5.0f, 20.0f, 45.0f, 90.0f}) {
        LookAroundScene s;
        s.cam->fieldOfView = start;
        s.input().pointerMove(640, 300);
        s.input().pointerDown();
        s.frames(1);
        for (int i = 1; i <= 30; ++i) {
            s.input().pointerMove(640 + 8.0f * i, 300);
            s.frames(1);
            EXPECT_GE(s.cam->fieldOfView, CamRoate::kFovMin) << start;
            EXPECT_LE(s.cam->fieldOfView, CamRoate::kFovMax) << start;
        }
        s.input().pointerUp();
        s.frames(600);
        EXPECT_NEAR(s.cam->fieldOfView, 60, 0.01f) << start;
    }
}

TEST(CamRoate, LettingGoStopsTheTurnAndTheStepEasesToTheIdleRate) {
    LookAroundScene s;
    s.drag({640, 300}, 20);
    const plat::Vec3 after = s.camera->position();
    s.frames(300);
    EXPECT_LT(plat::distance(s.camera->position(), after), 1e-4f) << "no turn while let go";
    EXPECT_NEAR(s.rig->x, s.rig->cameraRotateSpeed * 0.05f, 1e-3);
}

}  // namespace
