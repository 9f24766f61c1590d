// The on-screen button handler: names to virtual buttons and axes, and the aircraft's turn
// buttons with their delayed turn.

#include "camera_input/button_handler.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "camera_input/orbital_mouse.hpp"
#include "camera_input/register.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "support/autopilot_mission.hpp"
#include "support/mission_fixture.hpp"

namespace {

// A runtime with input, UI and one handler, but no aircraft or camera, so the tests read the
// virtual axes directly.
struct HandlerScene {
    plat::Runtime rt;
    myButtonHandler* handler = nullptr;

    HandlerScene() {
        registerCameraInputTypes(rt.types());
        plat::registerUiTypes(rt.types());
        plat::installInput(rt);
        plat::installUi(rt);
        // The flag is static and outlives a scene, so a test that ended mid-turn would otherwise
        // leak into the next.
        myButtonHandler::turning = false;
        handler = &rt.createObject("Controls").addComponent<myButtonHandler>();
    }
    plat::VirtualInput& vi() { return rt.get<plat::VirtualInput>(); }
    // Runs whole 60 Hz frames, rounded to the nearest: 0.25 s is 15 frames and 0.1 s is 6. Adding
    // 0.5 keeps a product just under a whole number from losing a frame.
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) rt.frame(1.0 / 60);
    }
};

// Each case gets a fresh scene and is checked against both "Fire" and "Yaw", so a button call that
// moved the axis, or an axis call that held the button, would fail too.
TEST(myButtonHandler, EachOperationDrivesItsNamedButtonOrAxis) {
    struct Case {
        const char* what;
        std::function<void(myButtonHandler&)> call;
        bool held;
        float axis;
    } cases[] = {
        {"down", [](myButtonHandler& h) { h.SetDownState("Fire"); }, true, 0},
        {"down, up",
         [](myButtonHandler& h) {
             h.SetDownState("Fire");
             h.SetUpState("Fire");
         },
         false, 0},
        {"positive", [](myButtonHandler& h) { h.SetAxisPositiveState("Yaw"); }, false, 1},
        {"negative", [](myButtonHandler& h) { h.SetAxisNegativeState("Yaw"); }, false, -1},
        {"negative, neutral",
         [](myButtonHandler& h) {
             h.SetAxisNegativeState("Yaw");
             h.SetAxisNeutralState("Yaw");
         },
         false, 0},
    };
    for (const auto& c : cases) {
        HandlerScene s;
        c.call(*s.handler);
        // Running frames before the checks shows that the state lasts without being set again.
        s.seconds(0.1);
        EXPECT_EQ(s.vi().isHeld("Fire"), c.held) << c.what;
        EXPECT_FLOAT_EQ(s.vi().axis("Yaw"), c.axis) << c.what;
        EXPECT_FALSE(s.vi().isHeld("Yaw")) << "an axis name is no button";
    }
}

TEST(myButtonHandler, ATurnButtonTurnsAtOnceAndPitchesAfterThreeTenthsOfASecond) {
    struct Case {
        void (myButtonHandler::*press)();
        float mouseX;
    } cases[] = {{&myButtonHandler::rightBtn, 1}, {&myButtonHandler::leftBtn, -1}};
    for (const auto& c : cases) {
        HandlerScene s;
        (s.handler->*c.press)();
        EXPECT_FLOAT_EQ(s.vi().axis("Mouse X"), c.mouseX);
        s.seconds(0.25);
        EXPECT_FLOAT_EQ(s.vi().axis("Mouse Y"), 0) << "not before 0.3 s";
        EXPECT_FALSE(myButtonHandler::turning);
        s.seconds(0.1);
        EXPECT_FLOAT_EQ(s.vi().axis("Mouse Y"), -1);
        EXPECT_TRUE(myButtonHandler::turning);
        // The delayed step adds the pitch and must leave the turn axis as the press set it.
        EXPECT_FLOAT_EQ(s.vi().axis("Mouse X"), c.mouseX);

        s.handler->neutral();
        EXPECT_FLOAT_EQ(s.vi().axis("Mouse X"), 0);
        EXPECT_FLOAT_EQ(s.vi().axis("Mouse Y"), 0);
        EXPECT_FALSE(myButtonHandler::turning);
    }
}

// Covers both ways a waiting turn is overtaken: by a release alone, and by a release followed at
// once by a new press.
TEST(myButtonHandler, ATapShorterThanTheDelayLeavesNothingHeld) {
    HandlerScene s;
    s.handler->rightBtn();
    s.seconds(0.1);
    s.handler->neutral();
    // One second is well past the delay, so a sequence that had not been cancelled would have
    // shown itself by now.
    s.seconds(1);
    EXPECT_FLOAT_EQ(s.vi().axis("Mouse Y"), 0) << "the released turn does not pitch later";
    EXPECT_FALSE(myButtonHandler::turning);

    // Tap, then press again: the pitch comes 0.3 s after the second press, not the first.
    s.handler->leftBtn();
    s.seconds(0.2);
    s.handler->neutral();
    // No frame runs between the release and this press, so only the serial tells the two turns
    // apart: the left turn waits with 3 while turnSerial_ is already 5.
    s.handler->rightBtn();
    s.seconds(0.2);
    // This is 0.4 s after the left press but only 0.2 s after the right one, so a pitch here would
    // come from the cancelled turn. The next 0.15 s brings the right turn to 0.35 s.
    EXPECT_FLOAT_EQ(s.vi().axis("Mouse Y"), 0);
    s.seconds(0.15);
    EXPECT_FLOAT_EQ(s.vi().axis("Mouse Y"), -1);
    EXPECT_FLOAT_EQ(s.vi().axis("Mouse X"), 1);
}

// Goes through a real widget instead of calling the handler, so it also covers the names
// registered in describe and the press and release wiring.
TEST(myButtonHandler, OnScreenButtonsCallItByName) {
    HandlerScene s;
    plat::Object& canvasObj = s.rt.createObject("HUD");
    auto& canvas = canvasObj.addComponent<plat::Canvas>();
    canvas.referenceWidth = canvas.referenceHeight = 0;
    plat::Object& b = s.rt.createObject("TurnRight", &canvasObj);
    auto& r = b.addComponent<plat::UiRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.anchoredPosition = {100, 100};
    r.sizeDelta = {100, 100};
    b.addComponent<plat::Image>();
    auto& pe = b.addComponent<plat::PointerEvents>();
    // The call holds a reference to the handler's object plus the component and method names as
    // text; a misspelt name would only show up when the test runs.
    pe.onPress.calls.push_back({s.handler->object().ref(), "myButtonHandler", "rightBtn", {}});
    pe.onRelease.calls.push_back({s.handler->object().ref(), "myButtonHandler", "neutral", {}});
    auto& ui = s.rt.get<plat::UiSystem>();

    ui.pressAt(b);
    // Long enough for the delayed pitch, so the release has both axes and the flag to undo.
    s.seconds(0.5);
    EXPECT_FLOAT_EQ(s.vi().axis("Mouse X"), 1);
    EXPECT_FLOAT_EQ(s.vi().axis("Mouse Y"), -1);
    ui.releasePointer();
    s.seconds(0.1);
    EXPECT_FLOAT_EQ(s.vi().axis("Mouse X"), 0);
    EXPECT_FALSE(myButtonHandler::turning);
}

}  // namespace

namespace {

// Mission 3 once the swipe camera is on: the helicopter canvas shows the camera's turn
// buttons (myButtonHandler's left and right turns); holding CAM > sweeps the camera round
// the helicopter, and after the turn delay up over it as well; let go, it settles.
TEST(myButtonHandlerInAMission, TheHelicopterCameraTurnButtonsSweepTheOrbit) {
    app_test::AutopilotMission mission(3);
    ASSERT_TRUE(mission.started());
    app_test::Shell& shell = mission.shell();
    const std::string buttons = "/HUD/Heli_Canvas/CameraTurn";
    // The wait gives up after 12000 frames, so the assertion below checks the condition again
    // before the instance is dereferenced.
    shell.framesUntil([&] { return OrbitalMouse::instance && OrbitalMouse::instance->swipe; },
                      60 * 200);
    ASSERT_TRUE(OrbitalMouse::instance && OrbitalMouse::instance->swipe)
        << "the mission turned the swipe camera on";
    shell.frames(2);
    ASSERT_TRUE(shell.active(buttons)) << "shown with the swipe camera";
    // The autopilot flies on (by the helicopter's axes) while the test holds the button.
    OrbitalMouse& orbit = *OrbitalMouse::instance;
    auto& ui = shell.rt->get<plat::UiSystem>();
    // Angles are compared with these starting values because the orbit's position at this moment
    // depends on how the mission went.
    const float yaw0 = orbit.rotationYAxis, pitch0 = orbit.rotationXAxis;
    ASSERT_TRUE(ui.pressAt(*shell.find(buttons + "/Right")));
    // Still inside the 0.3 s delay, so only the yaw may have moved; the next 0.5 s brings the hold
    // to 0.7 s.
    shell.seconds(0.2);
    EXPECT_GT(orbit.rotationYAxis, yaw0 + 1) << "round at once";
    EXPECT_NEAR(orbit.rotationXAxis, pitch0, 0.01f) << "not up before the turn delay";
    shell.seconds(0.5);
    EXPECT_TRUE(myButtonHandler::turning);
    // Only a change is required, not a direction.
    EXPECT_NE(orbit.rotationXAxis, pitch0) << "and up once the turn runs";
    ui.releasePointer();
    // The axes go to zero on release, but the orbit needs time to lose its speed, so the settled
    // yaw is read after 3 s and compared again half a second later.
    shell.seconds(3);
    EXPECT_FALSE(myButtonHandler::turning);
    EXPECT_EQ(shell.rt->get<plat::VirtualInput>().axis("Mouse X"), 0);
    const float settled = orbit.rotationYAxis;
    shell.seconds(0.5);
    EXPECT_NEAR(orbit.rotationYAxis, settled, 0.5f) << "let go, the sweep dies down";

    // Switching the flag off by hand checks that the buttons follow it in both directions.
    OrbitalMouse::instance->swipe = false;
    shell.frames(1);
    EXPECT_FALSE(shell.active(buttons)) << "hidden with the swipe camera";
}

}  // namespace
