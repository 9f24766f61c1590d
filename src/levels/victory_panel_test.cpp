// The victory panel: steps revealed in order on real time, and the one switch to the
// mission-complete panels after the eighth step.

#include <gtest/gtest.h>

#include <vector>

#include "levels/victory_panel.hpp"
#include "platform/core/runtime.hpp"

namespace {

struct Victory : ::testing::Test {
    plat::Runtime rt;
    plat::Object* panel = nullptr;
    VictoryPanel* victory = nullptr;
    std::vector<plat::Object*> steps;

    void SetUp() override {
        plat::Object& canvas = rt.createObject("RCC_Canvas");
        panel = &rt.createObject("victory_Panel", &canvas, false);
        victory = &panel->addComponent<VictoryPanel>();
        victory->timeToWait = 0.5f;
        victory->completepaneltime = 2;
        for (int i = 0; i < 14; ++i) {
            plat::Object& s = rt.createObject("step" + std::to_string(i), panel, false);
            steps.push_back(&s);
            victory->animations.push_back({{s.ref()}});
        }
    }
    void frame() { rt.frame(1.0 / 60); }
    int revealed() const {
        int n = 0;
        for (auto* s : steps) n += s->activeSelf();
        return n;
    }
    // Frames until `done` holds, at most `limit`.
    int framesUntil(const std::function<bool()>& done, int limit = 2000) {
        int n = 0;
        while (!done() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
};

TEST_F(Victory, RevealsStepsInOrderOnRealTimeThenSwitchesOnceAfterTheEighth) {
    rt.setTimeScale(0);  // a completion under a frozen game: the panel still runs
    panel->setActive(true);
    frame();  // the first frame reveals step 0 at once
    EXPECT_EQ(revealed(), 1);
    std::vector<int> revealFrame{0};
    for (int i = 1; i < 8; ++i) {
        revealFrame.push_back(revealFrame.back() + framesUntil([&] { return revealed() > i; }));
        EXPECT_EQ(revealed(), i + 1) << "one step at a time";
        EXPECT_FALSE(steps[static_cast<std::size_t>(i) + 1]->activeSelf());
    }
    // Step i shows i * 0.5 s after step 0 (30 frames a step, give or take one).
    for (int i = 1; i < 8; ++i) EXPECT_NEAR(revealFrame[static_cast<std::size_t>(i)], 30 * i, 1);
    EXPECT_FALSE(victory->a) << "the trigger check runs in the next frame";
    frame();
    EXPECT_TRUE(victory->a) << "step 7 active starts the switch";
    EXPECT_TRUE(panel->activeSelf());
    const int toSwitch = framesUntil([&] { return !panel->activeSelf(); });
    EXPECT_NEAR(toSwitch, 119, 2) << "2 s of real time after the check";
    // Later steps went on revealing meanwhile (up to about 5.5 s), and stop with the panel.
    EXPECT_GE(revealed(), 11);
    const int atSwitch = revealed();
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(revealed(), atSwitch);
    EXPECT_LT(atSwitch, 14);
    // TODO(UiManager): assert the mission-complete panels shown, pauseBtn and RCC_Timer hidden.
}

TEST_F(Victory, SwitchHappensOnceEvenWhenTheTriggerStepStaysActive) {
    victory->animations.resize(8);
    panel->setActive(true);
    steps[7]->setActive(true);  // the trigger object already showing
    frame();
    EXPECT_TRUE(victory->a);
    // Deactivating and showing the trigger again must not start a second switch.
    steps[7]->setActive(false);
    frame();
    steps[7]->setActive(true);
    frame();
    const int toSwitch = framesUntil([&] { return !panel->activeSelf(); });
    EXPECT_NEAR(toSwitch, 118, 2);
}

TEST_F(Victory, FewerThanEightStepsNeverSwitches) {
    victory->animations.resize(5);
    panel->setActive(true);
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_FALSE(victory->a);
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
