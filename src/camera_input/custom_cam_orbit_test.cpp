// The orbit camera: the wheel's zoom stays inside its limits, walls pull the camera in and
// the pull-in lasts until the wheel moves it out, the target's own body is no wall; in
// mission 28 the ending camera orbits the missile launcher at the finish.

#include "camera_input/custom_cam_orbit.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/widgets.hpp"
#include "support/autopilot_mission.hpp"
#include "support/mission_fixture.hpp"

namespace {

struct OrbitScene {
    plat::Runtime rt;
    plat::Object* target = nullptr;
    plat::Object* camera = nullptr;
    CustomCamOrbit* orbit = nullptr;

    OrbitScene() {
        plat::installInput(rt);
        plat::installPhysics(rt);
        plat::installUi(rt);
        target = &rt.createObject("Vehicle");
        box(*target, {2, 1.5f, 4});  // the target's own body
        camera = &rt.createObject("OrbitCamera");
        camera->setPosition({0, 3, -5});
        orbit = &camera->addComponent<CustomCamOrbit>();
        orbit->target = target->ref();
    }
    static void box(plat::Object& o, plat::Vec3 size) {
        auto& c = o.addComponent<plat::BoxCollider>();
        c.size = size;
        c.refreshShape();
    }
    plat::Input& input() { return rt.get<plat::Input>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
    void wheel(float steps) {
        input().scroll(steps);
        frames(1);
    }
};

TEST(CustomCamOrbit, TheWheelZoomStaysBetweenTheDistanceLimits) {
    // "Mouse ScrollWheel" is 0.1 a wheel step and moves the camera 5 units per unit.
    struct Case {
        float steps;
        float distance;
    } cases[] = {{0, 5}, {-6, 8}, {-30, 15}, {-300, 15}, {4, 3}, {10, 0.5f}, {300, 0.5f}};
    for (const auto& c : cases) {
        OrbitScene s;
        s.wheel(c.steps);
        EXPECT_FLOAT_EQ(s.orbit->distance, c.distance) << c.steps << " steps";
        // Yaw and pitch 0: the camera stands behind the target, 3 units up.
        EXPECT_NEAR(s.camera->position().z, -c.distance, 1e-3) << c.steps << " steps";
        EXPECT_NEAR(s.camera->position().y, CustomCamOrbit::kHeight, 1e-3);
    }
}

TEST(CustomCamOrbit, AWallPullsTheCameraInUntilTheWheelTakesItOutAgain) {
    OrbitScene s;
    s.orbit->distance = 12;
    s.camera->setPosition({0, 3, -12});
    s.frames(3);
    EXPECT_FLOAT_EQ(s.orbit->distance, 12) << "the target's own collider is no wall";

    plat::Object& wall = s.rt.createObject("Wall");
    wall.setPosition({0, 0, -6});
    OrbitScene::box(wall, {20, 20, 0.5f});
    s.frames(10);
    EXPECT_LT(s.orbit->distance, 6) << "in front of the wall";
    EXPECT_GE(s.orbit->distance, s.orbit->distanceMin);
    EXPECT_GT(s.camera->position().z, -5.75f) << "on the target's side of the wall";

    // The wall goes: the camera stays in until the wheel moves it out.
    const float pulled = s.orbit->distance;
    wall.setActive(false);
    s.frames(10);
    EXPECT_FLOAT_EQ(s.orbit->distance, pulled);
    s.wheel(-10);
    EXPECT_FLOAT_EQ(s.orbit->distance, pulled + 5);
}

TEST(CustomCamOrbit, AWallCloserThanTheMinimumLeavesTheMinimum) {
    OrbitScene s;
    plat::Object& wall = s.rt.createObject("Wall");
    wall.setPosition({0, 0, -2.3f});
    OrbitScene::box(wall, {20, 20, 0.5f});
    s.orbit->distanceMin = 3;
    s.frames(10);
    EXPECT_FLOAT_EQ(s.orbit->distance, 3) << "never below distanceMin, never negative";
}

TEST(CustomCamOrbit, PointerDragTurnsYawAndHoldsThePitchInsideItsLimits) {
    OrbitScene s;
    s.frames(1);
    s.input().pointerMove(640, 360);
    s.frames(1);
    // A long drag down the screen ("Mouse Y" negative) raises the pitch up to yMaxLimit.
    for (int i = 0; i < 60; ++i) {
        s.input().pointerMove(640 + 10.0f * i, 360 + 20.0f * i);
        s.frames(1);
    }
    EXPECT_FLOAT_EQ(s.orbit->y, s.orbit->yMaxLimit);
    EXPECT_GT(s.orbit->x, 0) << "a drag to the right turns the yaw";
    // The camera looks at the orbit line from its distance.
    const plat::Vec3 offset = s.camera->position() - s.target->position();
    EXPECT_NEAR(offset.length(), std::sqrt(s.orbit->distance * s.orbit->distance + 9.0f), 1e-3);
    // A drag back up the screen lowers it to yMinLimit.
    for (int i = 0; i < 120; ++i) {
        s.input().pointerMove(640, 1500 - 20.0f * i);
        s.frames(1);
    }
    EXPECT_FLOAT_EQ(s.orbit->y, s.orbit->yMinLimit);
}

TEST(CustomCamOrbit, PointerMovementOverTheHudLeavesTheOrbitAlone) {
    OrbitScene s;
    plat::Object& canvasObj = s.rt.createObject("HUD");
    auto& canvas = canvasObj.addComponent<plat::Canvas>();
    canvas.referenceWidth = canvas.referenceHeight = 0;
    plat::Object& bar = s.rt.createObject("Buttons", &canvasObj);
    auto& r = bar.addComponent<plat::UiRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.anchoredPosition = {640, 60};  // a strip along the bottom: screen y 660..720
    r.sizeDelta = {1280, 120};
    bar.addComponent<plat::Image>();
    bar.addComponent<plat::Button>();
    s.input().pointerMove(100, 690);
    s.frames(2);
    const float yaw = s.orbit->x;
    for (int i = 1; i <= 30; ++i) {
        s.input().pointerMove(100 + 20.0f * i, 690);
        s.frames(1);
    }
    EXPECT_FLOAT_EQ(s.orbit->x, yaw) << "moving along the buttons";
    for (int i = 1; i <= 10; ++i) {
        s.input().pointerMove(700 + 20.0f * i, 300);
        s.frames(1);
    }
    EXPECT_NE(s.orbit->x, yaw) << "moving over the open screen";
}

// Mission 28's finish: the ending camera orbits the missile launcher at its distance, the
// mouse turns it round the vehicle and the wheel zooms only as far as the mission allows.
TEST(CustomCamOrbitInAMission, TheEndingCameraOfMission28OrbitsTheVehicleAndZoomsWithTheWheel) {
    app_test::AutopilotMission mission(28);
    ASSERT_TRUE(mission.started());
    app_test::Shell& shell = mission.shell();
    const std::string camPath = "/Level28/Finish/EndingCamera";
    shell.framesUntil([&] { return shell.active(camPath); }, 60 * 300);
    ASSERT_TRUE(shell.active(camPath)) << "the autopilot reached the finish line";
    plat::Object& camera = *shell.find(camPath);
    plat::Object& vehicle = *shell.find("/Vehicles/MissileLauncher");
    ASSERT_TRUE(camera.getComponent<CustomCamOrbit>()) << "the mission's ending camera orbits";
    auto& orbit = *camera.getComponent<CustomCamOrbit>();
    shell.frames(10);
    const auto offset = [&] { return camera.position() - vehicle.position(); };
    EXPECT_NEAR(offset().length(), std::sqrt(12.0f * 12.0f + 9.0f), 0.05f)
        << "12 m behind the vehicle, 3 m up";

    auto& in = shell.rt->get<plat::Input>();
    const plat::Vec3 before = offset();
    for (int i = 0; i < 20; ++i) {
        in.pointerMove(400 + 12.0f * i, 400);
        shell.frames(1);
    }
    const plat::Vec3 after = offset();
    EXPECT_GT(plat::distance(before, after), 1.0f) << "the mouse turns it round the vehicle";
    EXPECT_NEAR(after.length(), before.length(), 0.05f);

    in.scroll(-40);  // far out: held to the mission's 20 m
    shell.frames(2);
    EXPECT_FLOAT_EQ(orbit.distance, 20);
    in.scroll(40);
    shell.frames(2);
    EXPECT_FLOAT_EQ(orbit.distance, 5);
}

}  // namespace
