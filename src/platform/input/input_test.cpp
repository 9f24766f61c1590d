// Per-frame sampling of keys, pointer, touches and axes; the virtual buttons and axes; the
// record hook.

#include "platform/input/input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"

using namespace plat;

namespace {

// Steps a Runtime one frame at a time and checks what Input and VirtualInput report. A test feeds
// events, calls frame(), then compares what a watcher component collected from its own onFrame.
// Watchers are needed because press and release flags and pointer movement end with the frame, so
// the test body would read them too late; held keys and positions can be read from outside. Which
// side of a frame() call a feed stands on decides the expected sequence, so keep that order when
// editing.
struct InputFixture : ::testing::Test {
    Runtime rt;
    Input* in = nullptr;
    VirtualInput* vi = nullptr;
    void SetUp() override {
        // Has to come before the two get calls, which fetch the services it installs.
        installInput(rt);
        in = &rt.get<Input>();
        vi = &rt.get<VirtualInput>();
    }
    void frame() { rt.frame(1.0 / 60); }
};

// Reads input from inside a frame, as game components do.
struct KeyWatcher : Component {
    // Gets one entry per frame, even when nothing happened, so an index is the number of frames
    // since the watcher was added.
    std::vector<std::string> seen;
    void onFrame() override {
        auto& in = runtime().get<Input>();
        std::string s;
        if (in.keyWentDown(Key::Space)) s += "down ";
        if (in.keyHeld(Key::Space)) s += "held ";
        if (in.keyWentUp(Key::Space)) s += "up ";
        seen.push_back(s);
    }
};

using InputTest = InputFixture;

TEST_F(InputTest, KeyWentDownAndUpLastExactlyOneFrame) {
    auto& w = rt.createObject("w").addComponent<KeyWatcher>();
    in->keyDown(Key::Space);
    frame();
    frame();
    in->keyUp(Key::Space);
    frame();
    frame();
    EXPECT_EQ(w.seen, (std::vector<std::string>{"down held ", "held ", "up ", ""}));
}

// Both events arrive before the frame samples them, so the key is already up when it runs. The two
// edges must still be reported, or a tap shorter than a frame would be lost.
TEST_F(InputTest, TapWithinOneFrameIsSeenAsDownAndUpButNotHeld) {
    auto& w = rt.createObject("w").addComponent<KeyWatcher>();
    in->keyDown(Key::Space);
    in->keyUp(Key::Space);
    frame();
    frame();
    EXPECT_EQ(w.seen, (std::vector<std::string>{"down up ", ""}));
}

TEST_F(InputTest, RepeatedKeyDownWhileHeldIsNotANewPress) {
    in->keyDown(Key::W);
    frame();
    in->keyDown(Key::W);  // the window's auto-repeat
    frame();
    EXPECT_FALSE(in->keyWentDown(Key::W)) << "read after the frame ended";
    // The read above happens after the frame, when the flag has ended in any case. Repeating the
    // sequence with a watcher reads the flag inside the frame, where a repeat taken for a new
    // press would show as "down held " in the second entry.
    auto& w = rt.createObject("w").addComponent<KeyWatcher>();
    in->keyDown(Key::Space);
    frame();
    in->keyDown(Key::Space);
    frame();
    EXPECT_EQ(w.seen, (std::vector<std::string>{"down held ", "held "}));
}

TEST_F(InputTest, InputFedDuringAFrameIsSeenFromTheNextFrame) {
    struct Feeder : Component {
        int frames = 0;
        // Starts as true so the check below also fails if onFrame never runs.
        bool sawDuringFeedFrame = true;
        void onFrame() override {
            auto& in = runtime().get<Input>();
            if (frames++ == 0) {
                in.keyDown(Key::E);
                sawDuringFeedFrame = in.keyHeld(Key::E);
            }
        }
    };
    auto& f = rt.createObject("f").addComponent<Feeder>();
    frame();
    EXPECT_FALSE(f.sawDuringFeedFrame) << "a frame's input does not change while it runs";
    frame();
    // Held state outlives the frame, so unlike the went-down flag it can be read here.
    EXPECT_TRUE(in->keyHeld(Key::E));
}

TEST(KeyNames, RoundTripAndAliases) {
    // Value 0 is left out and Count is the exclusive end. A key added to the enum without a name
    // stops the test at the ASSERT.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        auto k = static_cast<Key>(i);
        ASSERT_FALSE(keyName(k).empty()) << i;
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    struct Case {
        const char* name;
        std::optional<Key> key;
    };
    // Covers letter case, short aliases and a name with a space in it. A name one past the last
    // accepted function key, or with a stray character at the end, must give no key rather than a
    // near match.
    for (const Case& c : std::initializer_list<Case>{{"Space", Key::Space},
                                                     {"ESCAPE", Key::Escape},
                                                     {"esc", Key::Escape},
                                                     {"return", Key::Enter},
                                                     {"F12", Key::F12},
                                                     {"page up", Key::PageUp},
                                                     {"", std::nullopt},
                                                     {"f13", std::nullopt},
                                                     {"spacebar!", std::nullopt}})
        EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
}

// Reads the axes inside the frame (they reset at its end).
struct AxisWatcher : Component {
    // The first index is the frame, the second the axis in the order pushed below: 2 and 3 are
    // pointer movement, 4 is the wheel, and 5 is a name that no axis has, which reads 0.
    std::vector<std::vector<float>> seen;
    void onFrame() override {
        auto& in = runtime().get<Input>();
        seen.push_back({in.axis("Horizontal"), in.axis("Vertical"), in.axis("Mouse X"),
                        in.axis("Mouse Y"), in.axis("Mouse ScrollWheel"), in.axis("Nope")});
    }
};

TEST_F(InputTest, KeyboardAxesCombineArrowsAndLetters) {
    auto& w = rt.createObject("w").addComponent<AxisWatcher>();
    in->keyDown(Key::Left);
    in->keyDown(Key::W);
    frame();
    // Left was never released, so the second frame has -1 from the arrow and +1 from the letter,
    // which gives 0.
    in->keyDown(Key::D);  // left and right together cancel
    frame();
    EXPECT_EQ(w.seen[0][0], -1);
    EXPECT_EQ(w.seen[0][1], 1);
    EXPECT_EQ(w.seen[1][0], 0);
}

TEST_F(InputTest, PointerAxesReportMovementPerFrameWithYUp) {
    auto& w = rt.createObject("w").addComponent<AxisWatcher>();
    // Places the pointer so that the next frame has a known start; this first frame's movement is
    // not checked.
    in->pointerMove(100, 100);
    frame();
    in->pointerMove(110, 100);
    // Across the frame x goes from 100 to 130, which is 30, and y from 100 to 80, which counts as
    // +20 because screen y grows downwards.
    in->pointerMove(130, 80);  // two moves in one frame add up
    in->scroll(2);
    frame();
    frame();  // no movement: back to zero
    // An ASSERT, since the lines below index into the vector and must not run if it is too short.
    ASSERT_EQ(w.seen.size(), 3u);
    EXPECT_FLOAT_EQ(w.seen[1][2], 30 * in->pointerAxisScale());
    EXPECT_FLOAT_EQ(w.seen[1][3], 20 * in->pointerAxisScale()) << "moving up the screen is +";
    EXPECT_FLOAT_EQ(w.seen[1][4], 0.2f);
    EXPECT_EQ(w.seen[2], (std::vector<float>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(in->pointerPosition(), (Vec2{130, 80}));
}

TEST_F(InputTest, FirstTouchActsAsPointerAndFeedsMouseAxes) {
    auto& w = rt.createObject("w").addComponent<AxisWatcher>();
    // Puts the pointer far from where the finger lands, so a landing wrongly counted as movement
    // would show up as 500 units on Mouse X.
    in->pointerMove(0, 0);
    frame();
    in->touchBegin(7, 500, 300);
    frame();
    EXPECT_TRUE(in->pointerHeld());
    EXPECT_EQ(in->pointerPosition(), (Vec2{500, 300}));
    EXPECT_EQ(w.seen[1][2], 0) << "landing a finger is not movement";

    in->touchBegin(8, 10, 10);  // a second finger does not move the pointer
    // Finger 7 moves by 20 and finger 8 by 40, so a result of 20 shows that only the first touch
    // feeds the axis.
    in->touchMove(7, 520, 300);
    in->touchMove(8, 50, 10);
    frame();
    EXPECT_FLOAT_EQ(w.seen[2][2], 20 * in->pointerAxisScale());
    EXPECT_EQ(in->touchCount(), 2);

    // Finger 8 is still down, yet the pointer counts as released: it does not pass on to the
    // remaining touch.
    in->touchEnd(7);
    frame();
    EXPECT_FALSE(in->pointerHeld());
    EXPECT_EQ(in->touchCount(), 1) << "the ended touch is gone after its frame";
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    std::vector<TouchPhase> phases;
    struct PhaseWatcher : Component {
        std::vector<TouchPhase>* out = nullptr;
        void onFrame() override {
            auto& in = runtime().get<Input>();
            // A touch is still listed in the frame that reports Ended and is gone in the next one.
            // The test therefore runs five frames but collects four phases.
            if (in.touchCount() > 0) out->push_back(in.touch(0).phase);
        }
    };
    rt.createObject("w").addComponent<PhaseWatcher>().out = &phases;
    in->touchBegin(1, 5, 5);
    frame();
    frame();
    in->touchMove(1, 9, 5);
    frame();
    in->touchEnd(1);
    frame();
    frame();
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary,
                                               TouchPhase::Moved, TouchPhase::Ended}));
}

TEST_F(InputTest, InputIsSampledWhileTimeScaleIsZero) {
    rt.setTimeScale(0);
    auto& w = rt.createObject("w").addComponent<KeyWatcher>();
    in->keyDown(Key::Space);
    frame();
    EXPECT_EQ(w.seen, (std::vector<std::string>{"down held "}));
    in->setAcceleration({0.1f, -0.5f, 0});
    frame();
    EXPECT_EQ(in->acceleration(), (Vec3{0.1f, -0.5f, 0}));
}

TEST_F(InputTest, RecordHookSeesEveryFeedAndWhetherItCameFromInsideAFrame) {
    std::vector<InputEvent> log;
    // Both services write to the same log, so the entries show the order of feeds across the two
    // of them.
    int id = in->addListener([&](const InputEvent& e) { log.push_back(e); });
    vi->addListener([&](const InputEvent& e) { log.push_back(e); });
    in->keyDown(Key::K);  // bound to nothing: no virtual input follows it
    in->pointerMove(3, 4);
    vi->setAxis("Horizontal", -1);
    struct Pressing : Component {
        // Would press again in each frame; the test runs a single frame, so the log gets one entry
        // from here.
        void onFrame() override { runtime().get<VirtualInput>().press("Fire"); }
    };
    rt.createObject("p").addComponent<Pressing>();
    frame();
    in->removeListener(id);
    in->keyUp(Key::K);  // no longer observed by the first listener

    // Key down, pointer move, axis and button press make four; a fifth entry would mean that the
    // removed listener still heard the key up.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(log[0].key, Key::K);
    EXPECT_EQ(log[1].position, (Vec2{3, 4}));
    EXPECT_EQ(log[2].kind, InputEvent::Kind::AxisSet);
    EXPECT_EQ(log[2].name, "Horizontal");
    EXPECT_EQ(log[2].value, -1);
    EXPECT_FALSE(log[2].duringFrame);
    EXPECT_EQ(log[3].kind, InputEvent::Kind::ButtonPress);
    EXPECT_TRUE(log[3].duringFrame) << "fed by game code: a recorder leaves it out";
}

// --- virtual input ---

TEST_F(InputTest, VirtualAxisHoldsItsValueUntilSetAgain) {
    EXPECT_EQ(vi->axis("Mouse X"), 0);
    EXPECT_FALSE(vi->hasAxis("Mouse X"));
    vi->setAxis("Mouse X", 1);
    // Several frames pass without a feed to show that the end of a frame clears button flags but
    // leaves axis values alone.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(vi->axis("Mouse X"), 1);
    vi->setAxis("Mouse X", -0.25f);
    frame();
    EXPECT_EQ(vi->axis("Mouse X"), -0.25f);
    EXPECT_EQ(vi->axis("mouse x"), 0) << "names are exact";
}

TEST_F(InputTest, VirtualButtonWentDownLastsOneFrameWhetherSetBetweenOrInsideFrames) {
    struct Reader : Component {
        std::vector<std::string> seen;
        void onFrame() override {
            auto& v = runtime().get<VirtualInput>();
            seen.push_back(std::string(v.wentDown("Jump") ? "D" : "") +
                           (v.isHeld("Jump") ? "H" : "") + (v.wentUp("Jump") ? "U" : ""));
        }
    };
    auto& r = rt.createObject("r").addComponent<Reader>();
    vi->press("Jump");  // between frames: the next frame sees it
    frame();
    frame();
    vi->release("Jump");
    frame();
    frame();
    vi->press("Jump");
    vi->press("Jump");  // a second press while held is not a new press
    frame();
    // The press made before the first frame shows D there and H alone in the second. The last
    // entry has D once more because the button was released in between, not because press was
    // called twice.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"DH", "H", "U", "", "DH"}));
    vi->release("Never");  // releasing an unknown button is harmless
    EXPECT_FALSE(vi->isHeld("Never"));
}

}  // namespace
