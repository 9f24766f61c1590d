// The drag-to-look-around camera: drags that begin on the HUD never turn it, drags in the
// open turn it about the vehicle, and the field of view stays inside [20, 60]; in mission
// 18 the ending camera looks around the jeep at the finish.

#include "camera_input/cam_roate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "support/autopilot_mission.hpp"
#include "support/mission_fixture.hpp"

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
    // Presses at `from` and drags 8 pixels right a frame for `n` frames, with the mouse or
    // with one finger.
    void drag(plat::Vec2 from, int n, bool finger = false) {
        if (finger) {
            input().touchBegin(1, from.x, from.y);
        } else {
            input().pointerMove(from.x, from.y);
            input().pointerDown();
        }
        frames(1);
        for (int i = 1; i <= n; ++i) {
            if (finger)
                input().touchMove(1, from.x + 8.0f * i, from.y);
            else
                input().pointerMove(from.x + 8.0f * i, from.y);
            frames(1);
        }
        if (finger)
            input().touchEnd(1);
        else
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
    for (bool finger : {false, true}) {
        LookAroundScene s;
        s.frames(2);
        const plat::Vec3 before = s.camera->position();
        s.drag({100, 670}, 40, finger);  // begins on the button, runs on over the open screen
        EXPECT_LT(plat::distance(s.camera->position(), before), 1e-4f) << "finger " << finger;

        s.drag({640, 300}, 40, finger);  // begins in the open
        EXPECT_GT(plat::distance(s.camera->position(), before), 1.0f) << "finger " << finger;
        EXPECT_NEAR(s.radius(), 10, 1e-3) << "turns about the vehicle, at the same distance";
        EXPECT_NEAR(s.camera->position().y, 2, 1e-4);
    }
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

// --- in a mission ------------------------------------------------------------------------

namespace {

// Mission 18's finish: once the jeep is over the line the ending camera comes on, and until
// the victory panel a drag in the open looks around the jeep from the same distance.
TEST(CamRoateInAMission, TheEndingCameraOfMission18LooksAroundTheJeepWhenDragged) {
    app_test::AutopilotMission mission(18);
    ASSERT_TRUE(mission.started());
    app_test::Shell& shell = mission.shell();
    const std::string camPath = "/Level18/Finish/EndingCamera";
    shell.framesUntil([&] { return shell.active(camPath); }, 60 * 240);
    ASSERT_TRUE(shell.active(camPath)) << "the autopilot reached the finish line";
    ASSERT_EQ(shell.count("mission", "event", "complete"), 0) << "before the victory";
    plat::Object& camera = *shell.find(camPath);
    plat::Object& jeep = *shell.find("/Vehicles/ArmyJeep");
    shell.frames(10);  // the jeep has stopped
    const auto flat = [&] {
        plat::Vec3 d = camera.position() - jeep.position();
        d.y = 0;
        return d;
    };
    const plat::Vec3 before = flat();

    auto& in = shell.rt->get<plat::Input>();
    in.pointerMove(640, 300);
    in.pointerDown();
    shell.frames(1);
    for (int i = 1; i <= 30; ++i) {
        in.pointerMove(640 + 8.0f * i, 300);
        shell.frames(1);
    }
    in.pointerUp();
    shell.frames(1);

    const plat::Vec3 after = flat();
    EXPECT_NEAR(after.length(), before.length(), 0.05f) << "the same distance from the jeep";
    const float turned =
        std::acos(std::clamp(plat::dot(before.normalized(), after.normalized()), -1.0f, 1.0f)) *
        plat::kRad2Deg;
    EXPECT_GT(turned, 20) << "a drag to the right looks around the jeep";
    EXPECT_GT(plat::dot(camera.forward(), (jeep.position() - camera.position()).normalized()), 0.8f)
        << "still facing the jeep";

    shell.framesUntil([&] { return shell.count("mission", "event", "complete") == 1; }, 60 * 10);
    EXPECT_EQ(shell.count("mission", "event", "complete"), 1);
}

}  // namespace
