// Keys fed to Input (as the window, a script or a test feeds them) drive the virtual
// buttons and axes through the one bindings table; the player's key choices are stored,
// reloaded and used.

#include "platform/input/bindings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/services/settings_store.hpp"

namespace plat {
namespace {

struct BindingsFixture : ::testing::Test {
    Runtime rt;
    Input* in = nullptr;
    VirtualInput* vin = nullptr;
    InputBindings* bindings = nullptr;
    bool inFrame = false;
    void SetUp() override {
        installInput(rt);
        in = rt.find<Input>();
        vin = rt.find<VirtualInput>();
        bindings = rt.find<InputBindings>();
        ASSERT_TRUE(in && vin && bindings);
    }
    void endFrame() {
        if (!inFrame) return;
        in->onFrameEnd(rt);
        vin->onFrameEnd(rt);
        inFrame = false;
    }
    // The frame-begin hooks in the order installInput put them in.
    void frame() {
        endFrame();
        in->onFrameBegin(rt);
        vin->onFrameBegin(rt);
        bindings->onFrameBegin(rt);
        inFrame = true;
    }
    void down(Key k) {
        endFrame();
        in->keyDown(k);
    }
    void up(Key k) {
        endFrame();
        in->keyUp(k);
    }
};

TEST_F(BindingsFixture, KeysFedToInputDriveTheVirtualInputInTheSameFrame) {
    down(Key::W);
    down(Key::Space);
    frame();
    EXPECT_TRUE(in->keyHeld(Key::W));
    EXPECT_FLOAT_EQ(vin->axis("Throttle"), 1);
    EXPECT_FLOAT_EQ(vin->axis("Vertical"), 1);
    EXPECT_FLOAT_EQ(vin->axis("Pitch"), 1);
    EXPECT_TRUE(vin->wentDown("Fire"));

    // Held: still there next frame, but no longer "went down"; a second key-down of a held
    // key changes nothing.
    down(Key::W);
    frame();
    EXPECT_FLOAT_EQ(vin->axis("Throttle"), 1);
    EXPECT_TRUE(vin->isHeld("Fire"));
    EXPECT_FALSE(vin->wentDown("Fire"));

    // A and D cancel; a stick and a key add up, clamped; letting go of all leaves 0.
    down(Key::A);
    down(Key::D);
    frame();
    EXPECT_FLOAT_EQ(vin->axis("Steer"), 0);
    up(Key::A);
    endFrame();
    bindings->padAxis(PadAxis::LeftX, 0.5f, *vin);
    frame();
    EXPECT_FLOAT_EQ(vin->axis("Steer"), 1);
    up(Key::D);
    frame();
    EXPECT_FLOAT_EQ(vin->axis("Steer"), 0.5f);
    endFrame();
    bindings->padAxis(PadAxis::LeftX, 0.1f, *vin);  // inside the dead zone
    frame();
    EXPECT_FLOAT_EQ(vin->axis("Steer"), 0);

    // A key pressed and released between two frames is still seen going down and up.
    up(Key::Space);
    frame();
    down(Key::G);
    up(Key::G);
    frame();
    EXPECT_TRUE(vin->wentDown("Action"));
    EXPECT_FALSE(vin->isHeld("Action"));

    up(Key::W);
    frame();
    EXPECT_FLOAT_EQ(vin->axis("Throttle"), 0);
    EXPECT_FALSE(vin->isHeld("Fire"));
}

// The pad's buttons shared by a mode and the menus, and the keys that act in both.
TEST_F(BindingsFixture, BackPauseCameraAndActionFromKeysAndPad) {
    struct Case {
        std::optional<Key> key;
        std::optional<PadButton> pad;
        std::vector<const char*> buttons;
    } cases[] = {
        {Key::Escape, {}, {"Pause", "Back"}},
        {Key::P, {}, {"Pause"}},
        {Key::C, {}, {"Camera"}},
        {Key::G, {}, {"Action"}},
        {{}, PadButton::Start, {"Pause"}},
        {{}, PadButton::Back, {"Back"}},
        {{}, PadButton::B, {"Back", "Handbrake"}},
        {{}, PadButton::Y, {"Camera"}},
        {{}, PadButton::X, {"Action"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? std::string(keyName(*c.key)) : std::string(padButtonName(*c.pad)));
        auto press = [&](bool isDown) {
            endFrame();
            if (c.key)
                isDown ? in->keyDown(*c.key) : in->keyUp(*c.key);
            else
                bindings->padButton(*c.pad, isDown, *vin);
        };
        press(true);
        frame();
        for (const char* b : c.buttons) EXPECT_TRUE(vin->wentDown(b)) << b;
        press(false);
        frame();
        for (const char* b : c.buttons) EXPECT_FALSE(vin->isHeld(b)) << b;
    }
}

struct RebindFixture : BindingsFixture {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("bk_rebind_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        BindingsFixture::SetUp();
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(RebindFixture, AChosenKeyIsStoredReloadedAndDrives) {
    {
        SettingsStore store(dir);
        (void)store.load();
        ASSERT_TRUE(bindings->storeKeys(store, "controls.key.Throttle+", "I"));
        EXPECT_FALSE(bindings->storeKeys(store, "controls.key.Throttle+", "NoSuchKey"));
        EXPECT_FALSE(bindings->storeKeys(store, "controls.key.Nothing", "I"));
    }
    bindings->reset();
    // A restart: a fresh store from the same file.
    SettingsStore store(dir);
    (void)store.load();
    EXPECT_TRUE(bindings->applyStored(store).empty());
    const KeyAction* throttle = InputBindings::findAction("controls.key.Throttle+");
    ASSERT_NE(throttle, nullptr);
    EXPECT_EQ(bindings->keysOf(*throttle), "I");
    down(Key::I);
    frame();
    EXPECT_FLOAT_EQ(vin->axis("Throttle"), 1);
    // W no longer throttles, but still drives the other axes it was bound to.
    up(Key::I);
    down(Key::W);
    frame();
    EXPECT_FLOAT_EQ(vin->axis("Throttle"), 0);
    EXPECT_FLOAT_EQ(vin->axis("Vertical"), 1);
    up(Key::W);
    frame();

    // The defaults again, stored so, and W throttles after the next restart too.
    bindings->restoreDefaults(store);
    EXPECT_EQ(bindings->keysOf(*throttle), "W,Up");
    SettingsStore again(dir);
    (void)again.load();
    EXPECT_TRUE(bindings->applyStored(again).empty());
    EXPECT_EQ(bindings->keysOf(*throttle), "W,Up");
}

// A controller button chosen for an action replaces its buttons, not its stick or trigger,
// is stored, read back after a restart, and DEFAULTS bring the shipped buttons back.
TEST_F(RebindFixture, AChosenPadButtonIsStoredReloadedAndReplacesOnlyTheButtons) {
    const KeyAction* throttle = InputBindings::findAction("controls.key.Throttle+");
    const KeyAction* fire = InputBindings::findAction("controls.key.Fire");
    ASSERT_TRUE(throttle && fire);
    {
        SettingsStore store(dir);
        (void)store.load();
        ASSERT_TRUE(bindings->storePadButtons(store, "controls.key.Throttle+", "RightShoulder"));
        ASSERT_TRUE(bindings->storePadButtons(store, "controls.key.Fire", "x,Y"));
        EXPECT_FALSE(bindings->storePadButtons(store, "controls.key.Fire", "Z"));
        EXPECT_FALSE(bindings->storePadButtons(store, "controls.key.Nothing", "A"));
        EXPECT_EQ(store.find("controls.pad.Fire")
                      ? std::get<std::string>(*store.find("controls.pad.Fire"))
                      : "",
                  "x,Y");
    }
    bindings->reset();
    SettingsStore store(dir);
    (void)store.load();
    EXPECT_TRUE(bindings->applyStored(store).empty());
    EXPECT_EQ(bindings->padButtonsOf(*throttle), "RightShoulder");
    EXPECT_EQ(bindings->padButtonsOf(*fire), "X,Y");
    struct Case {
        PadButton button;
        const char* held;     // virtual button held by it, or null
        const char* axis;     // virtual axis it moves, or null
        const char* notHeld;  // no longer held by it, or null
    };
    const Case cases[] = {
        {PadButton::RightShoulder, nullptr, "Throttle", nullptr},
        {PadButton::Y, "Fire", nullptr, nullptr},
        {PadButton::A, "Submit", nullptr, "Fire"},  // A still clicks in menus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(padButtonName(c.button)));
        bindings->padButton(c.button, true, *vin);
        frame();
        if (c.held) {
            EXPECT_TRUE(vin->isHeld(c.held));
        }
        if (c.axis) {
            EXPECT_FLOAT_EQ(vin->axis(c.axis), 1);
        }
        if (c.notHeld) {
            EXPECT_FALSE(vin->isHeld(c.notHeld));
        }
        bindings->padButton(c.button, false, *vin);
        frame();
    }
    // The trigger still accelerates.
    bindings->padAxis(PadAxis::TriggerRight, 1, *vin);
    EXPECT_FLOAT_EQ(vin->axis("Throttle"), 1);
    bindings->padAxis(PadAxis::TriggerRight, 0, *vin);

    bindings->restoreDefaults(store);
    EXPECT_EQ(bindings->padButtonsOf(*fire), "A");
    EXPECT_EQ(bindings->padButtonsOf(*throttle), "");
    SettingsStore again(dir);
    (void)again.load();
    EXPECT_TRUE(bindings->applyStored(again).empty()) << "the cleared entries read as defaults";
    EXPECT_EQ(bindings->padButtonsOf(*fire), "A");
}

TEST_F(RebindFixture, StoredNamesInTheWindowsSpellingStillRead) {
    SettingsStore store(dir);
    (void)store.load();
    ASSERT_TRUE(store.setString("controls.key.Handbrake", "Left Shift"));
    ASSERT_TRUE(store.setString("controls.key.Fire", "Space, Left Ctrl"));
    ASSERT_TRUE(store.setString("controls.key.Action", "Return"));
    EXPECT_TRUE(bindings->applyStored(store).empty());
    EXPECT_EQ(bindings->keysOf(*InputBindings::findAction("controls.key.Handbrake")), "Shift");
    EXPECT_EQ(bindings->keysOf(*InputBindings::findAction("controls.key.Fire")), "Space,Ctrl");
    EXPECT_EQ(bindings->keysOf(*InputBindings::findAction("controls.key.Action")), "Return");
}

TEST_F(RebindFixture, ADamagedEntryKeepsItsDefaultWithOneLine) {
    SettingsStore store(dir);
    (void)store.load();
    ASSERT_TRUE(store.setString("controls.key.Fire", "Space,Bogus Key"));
    ASSERT_TRUE(store.setInt("controls.key.Pause", 3));
    ASSERT_TRUE(store.setString("controls.key.Camera", "V"));
    ASSERT_TRUE(store.setString("controls.pad.Camera", "Y,Trigger"));
    const auto lines = bindings->applyStored(store);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("controls.key.Fire"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("controls.key.Pause"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("controls.pad.Camera"), std::string::npos) << lines[2];
    EXPECT_EQ(bindings->padButtonsOf(*InputBindings::findAction("controls.key.Camera")), "Y");
    EXPECT_EQ(bindings->keysOf(*InputBindings::findAction("controls.key.Fire")), "Space,Ctrl");
    EXPECT_EQ(bindings->keysOf(*InputBindings::findAction("controls.key.Pause")), "Escape,P");
    EXPECT_EQ(bindings->keysOf(*InputBindings::findAction("controls.key.Camera")), "V");
}

// docs/controls.md lists every row of the bindings table (it is the player's copy).
TEST(BindingsDoc, ControlsPageNamesEveryBoundInput) {
    const char* root = std::getenv("BK_SOURCE_DIR");
    std::filesystem::path doc =
        std::filesystem::path(root ? root : BK_SOURCE_DIR) / "docs/controls.md";
    std::ifstream file(doc);
    ASSERT_TRUE(file) << doc;
    std::stringstream ss;
    ss << file.rdbuf();
    const std::string text = ss.str();
    for (const Binding& b : InputBindings::defaults()) {
        std::string name = b.name;
        EXPECT_NE(text.find("\"" + name + "\""), std::string::npos)
            << name << " missing from " << doc;
    }
}

}  // namespace
}  // namespace plat
