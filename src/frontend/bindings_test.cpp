// SDL events in, platform keys, pointer and (through the bindings) virtual axes / buttons
// out; no window needed.

#include "frontend/bindings.hpp"

#include <gtest/gtest.h>

#include "platform/core/runtime.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/virtual_input.hpp"

namespace plat::frontend {
namespace {

// Only the scancode is filled in, not the keycode, so the tests built on this pass only when the
// mapper goes by the key's physical place.
SDL_Event key(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// The value is SDL's raw reading: -32768 to 32767 for a stick, 0 to 32767 for a trigger. Turning
// it into -1 to 1 is left to the mapper under test.
SDL_Event padAxis(SDL_GameControllerAxis a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = v;
    return e;
}
SDL_Event padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// Joins the mapper, both input objects and the bindings the way a running game does, but without a
// window. GoogleTest builds a new fixture for each TEST_F, so held keys last through one test and
// never reach the next. The mapper is given a pointer to bindings, which is declared before it and
// so is destroyed after it.
struct MapperFixture : ::testing::Test {
    Runtime rt;
    Input in;
    VirtualInput vin;
    InputBindings bindings;
    InputMapper mapper;
    // True between frame() and the next endFrame(). It keeps onFrameEnd paired with onFrameBegin
    // when several events are fed in a row.
    bool inFrame = false;
    MapperFixture() { mapper.setBindings(&bindings); }
    // Events arrive between frames, as the window feeds them; checks run inside a frame.
    void endFrame() {
        if (!inFrame) return;
        in.onFrameEnd(rt);
        vin.onFrameEnd(rt);
        inFrame = false;
    }
    // Closes the open frame first, so the event lands between frames. Several calls before one
    // frame() therefore count as input for that same frame.
    void feed(const SDL_Event& e) {
        endFrame();
        mapper.handle(e, &in, &vin);
    }
    // latch() comes last because it takes both input objects, and these must have begun the new
    // frame before bindings are worked out from them.
    void frame() {
        endFrame();
        in.onFrameBegin(rt);
        vin.onFrameBegin(rt);
        bindings.latch(in, vin);
        inFrame = true;
    }
};

// One continuous story: each step starts with the keys the steps before left down. Up and D, for
// example, stay held until releaseAll() near the end, so moving a step changes what the later ones
// expect.
TEST_F(MapperFixture, KeysDriveKeysAndVirtualAxesThatAddUp) {
    feed(key(SDL_SCANCODE_W, true));
    frame();
    EXPECT_TRUE(in.keyHeld(Key::W));
    EXPECT_FLOAT_EQ(vin.axis("Throttle"), 1);
    EXPECT_FLOAT_EQ(vin.axis("Vertical"), 1);
    EXPECT_FLOAT_EQ(vin.axis("Brake"), 0);

    // W and Up on one axis stay at 1; releasing one keeps it held by the other.
    feed(key(SDL_SCANCODE_UP, true));
    feed(key(SDL_SCANCODE_W, false));
    frame();
    EXPECT_FLOAT_EQ(vin.axis("Vertical"), 1);
    EXPECT_FALSE(in.keyHeld(Key::W));
    EXPECT_TRUE(in.keyHeld(Key::Up));

    // Opposite keys cancel; a key repeat changes nothing.
    feed(key(SDL_SCANCODE_A, true));
    feed(key(SDL_SCANCODE_D, true));
    // A adds -1 and D adds +1, which gives 0. Were the repeat counted as a second press, D would
    // add 2 and the axis would no longer rest at 0.
    feed(key(SDL_SCANCODE_D, true, /*repeat=*/true));
    frame();
    EXPECT_FLOAT_EQ(vin.axis("Steer"), 0);
    // With A gone only D's +1 is left. Steer and Horizontal both follow it, since one key may
    // drive several axes.
    feed(key(SDL_SCANCODE_A, false));
    frame();
    EXPECT_FLOAT_EQ(vin.axis("Steer"), 1);
    EXPECT_FLOAT_EQ(vin.axis("Horizontal"), 1);

    // Space is both the game's key and the "Fire" button; Escape is "Pause".
    feed(key(SDL_SCANCODE_SPACE, true));
    feed(key(SDL_SCANCODE_ESCAPE, true));
    frame();
    EXPECT_TRUE(in.keyWentDown(Key::Space));
    EXPECT_TRUE(vin.wentDown("Fire"));
    EXPECT_TRUE(vin.isHeld("Pause"));

    // Losing the focus lets go of everything.
    endFrame();
    // This call does not go through feed(), so the frame is ended by hand just before it. At this
    // point Up, D, Space and Escape are still down.
    mapper.releaseAll(&in, &vin);
    frame();
    EXPECT_FALSE(in.keyHeld(Key::Up));
    EXPECT_FALSE(in.keyHeld(Key::Space));
    EXPECT_FALSE(vin.isHeld("Fire"));
    EXPECT_FLOAT_EQ(vin.axis("Vertical"), 0);
    EXPECT_FLOAT_EQ(vin.axis("Steer"), 0);
}

TEST_F(MapperFixture, ControllerSticksTriggersAndButtons) {
    // One axis event per row, each checked in a frame of its own. Values stay set from row to row
    // until the same axis is fed again, which is why the third row has to bring LEFTX back to rest
    // itself.
    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 value;
        const char* name;
        float expected;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, "Steer", 1},
        {SDL_CONTROLLER_AXIS_LEFTX, -16384, "Horizontal", -0.5f},
        {SDL_CONTROLLER_AXIS_LEFTX, 3000, "Steer", 0},       // inside the dead zone
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, "Vertical", 1},  // stick pushed away: up
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, "Throttle", 1},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384, "Brake", 0.5f},
        {SDL_CONTROLLER_AXIS_RIGHTX, -32767, "Mouse X", -1},
    };
    for (const Case& c : cases) {
        feed(padAxis(c.axis, c.value));
        frame();
        // The tolerance is needed because the raw range is uneven: -16384 / 32767 is -0.50002, not
        // -0.5. The expected half also shows that readings past the dead zone are not stretched to
        // make up for it.
        EXPECT_NEAR(vin.axis(c.name), c.expected, 1e-3f) << c.name << " " << c.value;
    }
    // A stick and a key on one axis add up, clamped.
    feed(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384));
    feed(key(SDL_SCANCODE_D, true));
    // The stick gives about 0.5 and the key 1; the sum of 1.5 is held to 1. Once the key is
    // released the stick's 0.5 shows again, so the clamp must not have overwritten the stick's own
    // share.
    frame();
    EXPECT_FLOAT_EQ(vin.axis("Steer"), 1);
    feed(key(SDL_SCANCODE_D, false));
    frame();
    EXPECT_NEAR(vin.axis("Steer"), 0.5f, 1e-3f);

    feed(padButton(SDL_CONTROLLER_BUTTON_A, true));
    frame();
    EXPECT_TRUE(vin.wentDown("Fire"));
    feed(padButton(SDL_CONTROLLER_BUTTON_A, false));
    frame();
    EXPECT_TRUE(vin.wentUp("Fire"));
    EXPECT_FALSE(vin.isHeld("Fire"));
}

TEST_F(MapperFixture, MouseAndTouchFeedThePointerOnce) {
    // Finger positions come as fractions of the window, so the mapper needs its size to make
    // pixels of them: 0.5 * 800 = 400 and 0.25 * 600 = 150, the touch position expected below.
    mapper.setWindowSize({800, 600});
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 120;
    move.motion.y = 45;
    feed(move);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 120;
    down.button.y = 45;
    feed(down);
    frame();
    EXPECT_TRUE(in.pointerWentDown());
    EXPECT_EQ(in.pointerPosition(), (Vec2{120, 45}));

    // A finger is fed as a touch at window pixels; SDL's mouse copy of it is ignored.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    feed(finger);
    SDL_Event synthetic = down;
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    // feed() drops the result of handle(), and here the result is the point, so the frame is ended
    // by hand and handle() is called directly. The touch count of 1 afterwards shows that the
    // finger was not counted twice.
    endFrame();
    EXPECT_FALSE(mapper.handle(synthetic, &in, &vin));
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).position, (Vec2{400, 150}));
}

// Each mode's actions, from the keyboard and from the pad alone: the virtual input the
// mode reads and the value it sees.
TEST_F(MapperFixture, EveryModeActionHasAKeyAndAPadInput) {
    // How code is read depends on the two flags: a scancode when pad is false, a controller axis
    // when both are true, a controller button when only pad is true. A wrong flag would still
    // compile and feed some unrelated input.
    struct In {
        bool pad;
        int code;  // scancode, or pad button (axes are fed full on)
        bool padAxis = false;
    };
    struct Case {
        const char* mode;
        const char* action;
        In input;
        const char* name;
        float expected;  // axis value, or 1 for a held button
    } cases[] = {
        {"ground / bus", "accelerate", {false, SDL_SCANCODE_W}, "Throttle", 1},
        {"ground / bus",
         "accelerate",
         {true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true},
         "Throttle",
         1},
        {"ground / bus", "brake", {false, SDL_SCANCODE_S}, "Brake", 1},
        {"ground / bus", "brake", {true, SDL_CONTROLLER_AXIS_TRIGGERLEFT, true}, "Brake", 1},
        {"ground / bus", "steer", {false, SDL_SCANCODE_D}, "Steer", 1},
        {"ground / bus", "steer", {true, SDL_CONTROLLER_AXIS_LEFTX, true}, "Steer", 1},
        {"ground / bus", "handbrake", {false, SDL_SCANCODE_LSHIFT}, "Handbrake", 1},
        {"ground / bus", "handbrake", {true, SDL_CONTROLLER_BUTTON_B}, "Handbrake", 1},
        {"helicopter", "climb", {false, SDL_SCANCODE_R}, "Lift", 1},
        {"helicopter", "climb", {true, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, "Lift", 1},
        {"helicopter / jets", "pitch", {false, SDL_SCANCODE_UP}, "Pitch", 1},
        {"helicopter / jets", "roll", {true, SDL_CONTROLLER_AXIS_LEFTX, true}, "Roll", 1},
        {"helicopter", "turn", {false, SDL_SCANCODE_E}, "Yaw", 1},
        {"helicopter", "turn", {true, SDL_CONTROLLER_AXIS_RIGHTX, true}, "Yaw", 1},
        {"jets", "top speed", {false, SDL_SCANCODE_X}, "Fast", 1},
        {"jets", "top speed", {true, SDL_CONTROLLER_BUTTON_DPAD_UP}, "Fast", 1},
        {"jets", "start speed", {false, SDL_SCANCODE_Z}, "Slow", 1},
        {"jets", "start speed", {true, SDL_CONTROLLER_BUTTON_DPAD_DOWN}, "Slow", 1},
        {"tank / jets / ship / gun", "fire", {false, SDL_SCANCODE_SPACE}, "Fire", 1},
        {"tank / jets / ship / gun", "fire", {true, SDL_CONTROLLER_BUTTON_A}, "Fire", 1},
        {"ship", "ahead", {true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true}, "Throttle", 1},
        {"ship", "rudder", {false, SDL_SCANCODE_A}, "Steer", -1},
        {"machine gun / train", "aim across", {false, SDL_SCANCODE_D}, "Horizontal", 1},
        {"machine gun / train",
         "aim across",
         {true, SDL_CONTROLLER_AXIS_RIGHTX, true},
         "Mouse X",
         1},
        {"machine gun / train", "aim up", {true, SDL_CONTROLLER_BUTTON_DPAD_UP}, "Vertical", 1},
        {"orbit cameras", "orbit", {true, SDL_CONTROLLER_AXIS_RIGHTY, true}, "Mouse Y", -1},
        {"every mode", "pause", {true, SDL_CONTROLLER_BUTTON_START}, "Pause", 1},
        {"every mode", "camera", {false, SDL_SCANCODE_C}, "Camera", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.action + " -> " + c.name);
        // A pad axis is pushed to its positive end even where -1 is expected. That is the RIGHTY
        // row: the stick reads +32767 when pulled down, and Mouse Y must then be -1. Keys and
        // buttons ignore this value.
        const float axisValue = c.expected < 0 && c.input.padAxis ? 1 : c.expected;
        auto press = [&](bool down) {
            if (!c.input.pad)
                feed(key(static_cast<SDL_Scancode>(c.input.code), down));
            else if (c.input.padAxis)
                feed(padAxis(static_cast<SDL_GameControllerAxis>(c.input.code),
                             down ? static_cast<Sint16>(32767 * axisValue) : 0));
            else
                feed(padButton(static_cast<SDL_GameControllerButton>(c.input.code), down));
        };
        press(true);
        frame();
        // The same name is asked for first as a button, then as an axis. A held button has no sign
        // or size, so its row must expect exactly 1; whatever is not held is compared as an axis
        // value.
        if (vin.isHeld(c.name))
            EXPECT_EQ(c.expected, 1);
        else
            EXPECT_NEAR(vin.axis(c.name), c.expected, 1e-3f);
        // All rows share one fixture, so each must leave its input at rest. Checking the button
        // and the axis here also stops a stuck value from making a later row pass by chance.
        press(false);
        frame();
        EXPECT_FALSE(vin.isHeld(c.name));
        EXPECT_FLOAT_EQ(vin.axis(c.name), 0);
    }
}

}  // namespace
}  // namespace plat::frontend
