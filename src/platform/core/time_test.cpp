// Clocks, physics steps, delayed calls and timed sequences under a changing time scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"

using namespace plat;

namespace {

// Counts hook and method calls, and logs the progress of its sequences in events, so tests can
// check both what ran and in which order.
struct Counter : Component {
    int physicsSteps = 0, frames = 0, calls = 0, ticks = 0;
    std::vector<std::string> events;
    void onPhysicsStep() override { ++physicsSteps; }
    void onFrame() override { ++frames; }
    void ping() { ++calls; }
    void tick() { ++ticks; }
    void named(std::string s, int n) { events.push_back(s + std::to_string(n)); }

    Sequence gameWait(double s) {
        events.push_back("begin");
        co_await GameSeconds(s);
        events.push_back("game");
    }
    Sequence realWait(double s) {
        co_await RealSeconds(s);
        events.push_back("real");
    }
    Sequence child() {
        events.push_back("child-begin");
        co_await nextFrame();
        events.push_back("child-end");
    }
    Sequence parent() {
        co_await child();
        events.push_back("parent-end");
    }
    // Delayed calls find their method by these names, so a method left out here cannot be invoked
    // by a test.
    static void describe(TypeInfo<Counter>& t) {
        t.method("ping", &Counter::ping);
        t.method("tick", &Counter::tick);
        t.method("named", &Counter::named);
    }
};

struct Clock : ::testing::Test {
    Runtime rt;
    Counter* c = nullptr;
    void SetUp() override {
        rt.types().add<Counter>("Counter");
        c = &rt.createObject("o").addComponent<Counter>();
    }
    // Sixty of these frames make one second of real time, and one of game time at scale 1.
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
};

// One second of game time holds 1 / 0.02 = 50 physics steps. The paused second adds 60 frame hooks
// but no step.
TEST_F(Clock, FiftyPhysicsStepsPerGameSecondAndNoneAtTimeScaleZero) {
    frames(60);
    EXPECT_EQ(c->physicsSteps, 50);
    rt.setTimeScale(0);
    frames(60);
    EXPECT_EQ(c->physicsSteps, 50);
    EXPECT_EQ(c->frames, 120) << "frame hooks keep running under a pause";
}

TEST_F(Clock, FrameTimeIsClampedToAThirdOfASecond) {
    rt.frame(5.0);
    EXPECT_DOUBLE_EQ(rt.time().realFrameTime, 1.0 / 3);
}

// The first 20 frames reach 0.333 s, short of 0.5, and the paused 100 add nothing. Eleven more
// make 31 / 60 = 0.517 s, one frame past the deadline. Two calls of the same method must both run,
// not merge into one.
TEST_F(Clock, DelayedCallsFreezeAtTimeScaleZeroAndEachScheduleRuns) {
    c->invoke("ping", 0.5);
    c->invoke("ping", 0.5);
    frames(20);
    rt.setTimeScale(0);
    frames(100);
    EXPECT_EQ(c->calls, 0);
    rt.setTimeScale(1);
    frames(11);
    EXPECT_EQ(c->calls, 2);
}

TEST_F(Clock, DelayedCallsSurviveDeactivationAndEndWithCancel) {
    c->invoke("ping", 0.1);
    c->invokeRepeating("tick", 0.1, 0.1);
    c->object().setActive(false);
    frames(30);
    EXPECT_EQ(c->calls, 1);
    // Thirty frames are 0.5 s, so ticks fall due at 0.1, 0.2, 0.3 and 0.4. A fifth would land
    // right on the last frame, where rounding could decide, hence the lower bound.
    EXPECT_GE(c->ticks, 4);
    c->cancelInvoke();
    EXPECT_FALSE(c->isInvoking());
    int ticks = c->ticks;
    frames(30);
    EXPECT_EQ(c->ticks, ticks);
}

// The unknown name only has to leave the runtime able to go on, which the direct call then shows,
// along with the passing of a string and an integer argument.
TEST_F(Clock, UnknownMethodIsLoggedNotFatal) {
    c->invoke("noSuchMethod", 0);
    frames(2);
    Value args[] = {std::string("x"), 3};
    EXPECT_TRUE(rt.callMethod(*c, "named", args));
    EXPECT_EQ(c->events.back(), "x3");
}

TEST_F(Clock, GameWaitsFreezeUnderPauseRealWaitsDoNot) {
    c->startSequence(c->gameWait(0.5));
    c->startSequence(c->realWait(0.5));
    EXPECT_EQ(c->events, (std::vector<std::string>{"begin"})) << "first segment runs at once";
    rt.setTimeScale(0);
    // Forty frames are 0.667 s of real time, enough for the real wait, while game time stands
    // still. The game wait then needs its full 0.5 s after the pause, covered by 31 frames.
    frames(40);
    EXPECT_EQ(c->events, (std::vector<std::string>{"begin", "real"}));
    rt.setTimeScale(1);
    frames(31);
    EXPECT_EQ(c->events.back(), "game");
}

TEST_F(Clock, SequencesStopWithDeactivationButNotWithDisable) {
    c->setEnabled(false);
    c->startSequence(c->gameWait(0.1));
    frames(10);
    EXPECT_EQ(c->events.back(), "game") << "a disabled owner keeps its sequences";
    c->setEnabled(true);
    c->startSequence(c->gameWait(0.1));
    // Going inactive ends the sequence for good; reactivating must not revive it, so the second
    // "begin" never gets its "game".
    c->object().setActive(false);
    c->object().setActive(true);
    frames(20);
    EXPECT_EQ(c->events, (std::vector<std::string>{"begin", "game", "begin"}));
}

TEST_F(Clock, AwaitingASequenceRunsItToItsEnd) {
    c->startSequence(c->parent());
    EXPECT_EQ(c->events, (std::vector<std::string>{"child-begin"}));
    // One frame is enough for both events: when the child ends, control passes straight to the
    // parent without another wait.
    frames(1);
    EXPECT_EQ(c->events, (std::vector<std::string>{"child-begin", "child-end", "parent-end"}));
}

}  // namespace

namespace {

// The window's game frames come at 60 a second whatever the display's rate: a 144 Hz
// display gets a frame on some draws only, a 30 Hz one two a draw, and after a long stall
// the game catches up by a few frames at most instead of racing.
TEST(FixedFramePacer, GivesSixtyFramesASecondOnEveryDisplay) {
    struct Case {
        double hz;
        int seconds;
    };
    for (Case c : {Case{60, 10}, Case{144, 10}, Case{30, 10}, Case{75, 10}, Case{240, 10}}) {
        SCOPED_TRACE(c.hz);
        plat::FixedFramePacer pacer;
        int frames = 0, most = 0;
        const int draws = static_cast<int>(c.hz) * c.seconds;
        for (int i = 0; i < draws; ++i) {
            const int n = pacer.framesDue(1.0 / c.hz);
            frames += n;
            most = std::max(most, n);
        }
        // Rounding in the running sum may leave the last frame just short of due, so one frame of
        // difference is allowed.
        EXPECT_NEAR(frames, 60 * c.seconds, 1);
        EXPECT_LE(most, c.hz < 60 ? 2 : 1);
    }
    plat::FixedFramePacer pacer;
    // A quarter of a second is worth 15 frames. Five are given and the remaining ten are
    // forgotten, so the next draw yields 1 rather than another burst.
    EXPECT_EQ(pacer.framesDue(0.25), 5) << "a stall: five frames, the rest dropped";
    EXPECT_EQ(pacer.framesDue(1.0 / 60), 1);
    EXPECT_EQ(pacer.framesDue(0), 0);
    EXPECT_EQ(pacer.framesDue(-1), 0) << "a clock that went back owes nothing";
}

}  // namespace
