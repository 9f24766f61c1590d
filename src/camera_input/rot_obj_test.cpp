// Turning a display vehicle by dragging on it, and its slow turn on the stand by itself.

#include "camera_input/rot_obj.hpp"

#include <gtest/gtest.h>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/widgets.hpp"

namespace {

struct DisplayScene {
    plat::Runtime rt;
    plat::Object* vehicle = nullptr;
    rotObj* rot = nullptr;

    DisplayScene() {
        plat::installInput(rt);
        plat::installPhysics(rt);
        plat::installUi(rt);
        plat::Object& camera = rt.createObject("Camera");
        camera.setPosition({0, 0, -10});
        camera.addComponent<plat::Camera>();
        // An inset map camera drawn on top must not be the one the drag is seen through.
        plat::Object& map = rt.createObject("MapCamera");
        map.setPosition({0, 50, 0});
        map.setEulerAngles({90, 0, 0});
        auto& mapCam = map.addComponent<plat::Camera>();
        mapCam.orthographic = true;
        mapCam.depth = 1;

        vehicle = &rt.createObject("DisplayJeep");
        auto& c = vehicle->addComponent<plat::BoxCollider>();
        c.size = {3, 2, 3};
        c.refreshShape();
        rot = &vehicle->addComponent<rotObj>();

        // A HUD button in the screen's middle column, below the vehicle.
        plat::Object& canvasObj = rt.createObject("HUD");
        auto& canvas = canvasObj.addComponent<plat::Canvas>();
        canvas.referenceWidth = canvas.referenceHeight = 0;
        plat::Object& b = rt.createObject("Select", &canvasObj);
        auto& r = b.addComponent<plat::UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = {640, 60};
        r.sizeDelta = {300, 100};
        b.addComponent<plat::Image>();
        b.addComponent<plat::Button>();
    }
    plat::Input& input() { return rt.get<plat::Input>(); }
    void frame() { rt.frame(1.0 / 60); }
    // Presses at `from`, then moves the pointer by `step` pixels a frame for `n` frames.
    void drag(plat::Vec2 from, plat::Vec2 step, int n) {
        input().pointerMove(from.x, from.y);
        frame();
        input().pointerDown();
        frame();
        for (int i = 1; i <= n; ++i) {
            input().pointerMove(from.x + step.x * i, from.y + step.y * i);
            frame();
        }
        input().pointerUp();
        frame();
    }
};

TEST(rotObj, ADragOnTheVehicleTurnsItAboutItsOwnVerticalAndRightAxes) {
    struct Case {
        plat::Vec2 step;  // pixels a frame
        plat::Quat turn;  // what 5 frames of it do
    } cases[] = {
        // "Mouse X" is 0.1 a pixel: 10 pixels right is -20 degrees about the vertical.
        {{10, 0}, plat::angleAxis(-100, plat::Vec3::up())},
        {{-4, 0}, plat::angleAxis(40, plat::Vec3::up())},
        // Up the screen is "Mouse Y" positive: a turn about the world right axis.
        {{0, -5}, plat::angleAxis(50, plat::Vec3::right())},
    };
    for (const auto& c : cases) {
        DisplayScene s;
        s.drag({640, 360}, c.step, 5);
        EXPECT_LT(plat::angleBetween(s.vehicle->rotation(), c.turn), 0.05f)
            << c.step.x << ", " << c.step.y;
        EXPECT_LT(s.vehicle->position().length(), 1e-4f) << "turns in place";
        EXPECT_FALSE(s.rot->dragging());
    }
}

TEST(rotObj, PressesBesideTheVehicleOrOnTheHudDoNotTurnIt) {
    struct Case {
        const char* where;
        plat::Vec2 at;
    } cases[] = {{"beside the vehicle", {100, 360}}, {"on the HUD", {640, 660}}};
    for (const auto& c : cases) {
        DisplayScene s;
        // The drag runs across the vehicle, but it did not begin on it.
        s.drag(c.at, {10, c.at.y > 360 ? -20.0f : 0.0f}, 30);
        EXPECT_LT(plat::angleBetween(s.vehicle->rotation(), plat::Quat{}), 1e-3f) << c.where;
    }
}

// On its stand the model turns by itself at turnSpeed degrees a second of game time: the
// frame rate does not change how far it turns, a slowed game turns it slower, a paused one
// not at all, and a drag takes over from the turn while it lasts.
TEST(rotObj, TurnsByItselfAtItsRateByGameTime) {
    struct Case {
        const char* what;
        double frameTime, timeScale;
        float degrees;  // after 2 s of frames
    } cases[] = {
        {"60 frames a second", 1.0 / 60, 1, 60},
        {"20 frames a second", 1.0 / 20, 1, 60},
        {"half speed", 1.0 / 60, 0.5, 30},
        {"paused", 1.0 / 60, 0, 0},
    };
    for (const auto& c : cases) {
        DisplayScene s;
        s.rot->turnSpeed = 30;
        s.rt.time().timeScale = c.timeScale;
        const int frames = static_cast<int>(2 / c.frameTime + 0.5);
        for (int i = 0; i < frames; ++i) s.rt.frame(c.frameTime);
        EXPECT_LT(
            plat::angleBetween(s.vehicle->rotation(), plat::angleAxis(c.degrees, plat::Vec3::up())),
            0.05f)
            << c.what;
        EXPECT_LT(s.vehicle->position().length(), 1e-4f) << c.what;
    }

    // A drag of 5 frames of 10 pixels turns it by the drag alone (-100 degrees), then the
    // turn goes on from there.
    DisplayScene s;
    s.rot->turnSpeed = 30;
    s.drag({640, 360}, {10, 0}, 5);
    const plat::Quat afterDrag = s.vehicle->rotation();
    // The frames of the press before the drag and of the release after it turn by the rate.
    EXPECT_LT(plat::angleBetween(afterDrag, plat::angleAxis(-100, plat::Vec3::up())), 2.0f);
    for (int i = 0; i < 60; ++i) s.frame();
    EXPECT_LT(plat::angleBetween(s.vehicle->rotation(),
                                 plat::angleAxis(30, plat::Vec3::up()) * afterDrag),
              0.05f);
}

}  // namespace
