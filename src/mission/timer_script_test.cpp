// The mission countdown: its minutes:seconds display, the time-out with the failure panel
// 5 seconds later, and the tank mission's gate.

#include "mission/timer_script.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "levels/level_selection.hpp"
#include "mission/mission_record.hpp"
#include "mission/register_timer.hpp"
#include "mission/ui_manager.hpp"
#include "modes/tank/tank_control.hpp"
#include "modes/tank/tank_mode.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/mover_system.hpp"
#include "platform/ui/widgets.hpp"

namespace {

// A bare runtime with one countdown and both displays, of which only the car's is on at first. No
// mission root is made here, so the countdown has no mode to ask until a test calls tankMission.
struct Countdown : ::testing::Test {
    plat::Runtime rt;
    plat::Object* carTimer = nullptr;
    plat::Object* heliTimer = nullptr;
    plat::Text* carText = nullptr;
    plat::Text* heliText = nullptr;
    Timer_Script* timer = nullptr;

    void SetUp() override {
        registerMissionTimerTypes(rt.types());  // the delayed panel is called by name
        LevelSelection::levelNumber = 18;
        carTimer = &rt.createObject("RCC_Timer");
        carText = &carTimer->addComponent<plat::Text>();
        heliTimer = &rt.createObject("Heli_Timer", nullptr, false);
        heliText = &heliTimer->addComponent<plat::Text>();
        // Kept inactive while its references are filled in and switched on last, so no step of the
        // countdown sees it half set up.
        plat::Object& o = rt.createObject("Countdown", nullptr, false);
        timer = &o.addComponent<Timer_Script>();
        timer->Rcc_Timer = carTimer->ref();
        timer->Heli_Timer = heliTimer->ref();
        timer->Rcc_Timer_Text = carText->ref<plat::Text>();
        timer->Heli_Timer_Text = heliText->ref<plat::Text>();
        o.setActive(true);
    }
    // The level number is static and outlives the runtime; without this the next test would
    // inherit it.
    void TearDown() override { LevelSelection::levelNumber = 1; }
    // The tank convoy's mission root: its record and its mode.
    void tankMission() {
        // The record and the selected level must carry the same number for this to be the running
        // mission. The root is left inactive.
        plat::Object& root = rt.createObject("Convoy", nullptr, false);
        auto& rec = root.addComponent<MissionRecord>();
        rec.number = 4;
        root.addComponent<TankMode>();
        LevelSelection::levelNumber = rec.number;
    }
    void frame() { rt.frame(1.0 / 60); }
    // Shows `count`, then starts counting (as closing the objective panel does).
    void start(float count) {
        timer->Count = count;
        // This idle frame brings `abc` up to date. Without it the initial 0 would make the first
        // counting frame a time-out, whatever `count` is.
        frame();
        timer->timerStart = true;
    }
};

TEST(CountdownFormat, MinutesAndTwoDigitSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    // For -1 the minutes are 0 and the sign goes with the seconds, which gives "0:-01".
    for (const Case& c : {Case{125, "2:05"}, Case{59, "0:59"}, Case{0, "0:00"}, Case{600, "10:00"},
                          Case{61, "1:01"}, Case{-1, "0:-01"}})
        EXPECT_EQ(Timer_Script::formatTime(c.seconds), c.text) << c.seconds;
}

TEST_F(Countdown, ShowsTheTimeLeftTruncatedToWholeSeconds) {
    struct Case {
        float count;
        const char* text;
        int abc;
    };
    for (const Case& c :
         {Case{125.7f, "2:05", 125}, Case{59.99f, "0:59", 59}, Case{0.4f, "0:00", 0}}) {
        // timerStart is still off, so the frame only refreshes the display: 125.7 is cut to 125,
        // which is 2 minutes and 5 seconds.
        timer->Count = c.count;
        frame();
        EXPECT_EQ(carText->text, c.text) << c.count;
        EXPECT_EQ(timer->abc, c.abc);
        EXPECT_EQ(timer->Count, c.count) << "idle: the time left does not fall";
    }
}

TEST_F(Countdown, FallsByGameTimeOnTheShownDisplay) {
    carTimer->setActive(false);
    heliTimer->setActive(true);
    start(125.7f);
    // Sixty frames make one second: 125.7 falls to 124.7, is cut to 124 and reads "2:04" on the
    // helicopter's display.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(timer->Count, 124.7f, 1e-3);
    EXPECT_EQ(heliText->text, "2:04");
    rt.setTimeScale(0);
    // With the time scale at 0 a frame's game delta is 0, so even two seconds' worth of frames
    // take nothing off.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_NEAR(timer->Count, 124.7f, 1e-3) << "stopped while paused";
}

TEST_F(Countdown, WithNoDisplayShownNothingIsWrittenButTheSecondsFollow) {
    carTimer->setActive(false);
    carText->text = "untouched";
    timer->Count = 42.5f;
    frame();
    EXPECT_EQ(carText->text, "untouched");
    EXPECT_EQ(heliText->text, "");
    // `abc` is computed before a display is looked for, so the time-out test keeps working with
    // none on screen.
    EXPECT_EQ(timer->abc, 42);
}

TEST_F(Countdown, TimesOutInTheFrameAfterTheShownSecondsReachZero) {
    start(1.03f);
    // Below 1 s after the second frame, which shows 0:00; the third frame times out.
    int frames = 0;
    while (timer->timerStart && frames < 200) {
        frame();
        ++frames;
    }
    // 1.03 falls to about 1.013 and shows 1 s, then to 0.997 and shows 0 s; the third frame finds
    // `abc` at 0 and runs out at about 0.98.
    EXPECT_EQ(frames, 3);
    EXPECT_LT(timer->Count, 1.0f);
    EXPECT_GT(timer->Count, 0.9f) << "the time-out does not wait for 0";
    EXPECT_EQ(carText->text, "0:00");
    EXPECT_TRUE(timer->timedOut);
    EXPECT_TRUE(Timer_Script::countdownRanOut());
}

TEST_F(Countdown, TimeOutOpensTheFailurePanelFiveSecondsOfGameTimeLater) {
    // 0.5 is already cut to 0 by the idle frame in start, so the very next frame is the time-out.
    start(0.5f);
    frame();
    ASSERT_FALSE(timer->timerStart);
    EXPECT_TRUE(timer->isInvoking()) << "levelFailPanel pending";
    // Five seconds are 300 frames. Checking after 299 and again two frames later leaves room for
    // rounding in the summed frame times.
    for (int i = 0; i < 299; ++i) frame();
    EXPECT_TRUE(timer->isInvoking());
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_FALSE(timer->isInvoking());
}

// The HUD hub with only the panels the time-out touches; its own steps do not run.
struct HudPanels {
    // The mini map starts on and the other three off, so each later check sees a real change.
    plat::Object *miniMap, *canvas, *failAnim, *failPanel;
    explicit HudPanels(plat::Runtime& rt) {
        plat::Object& hub = rt.createObject("Hub", nullptr, false);
        auto& ui = hub.addComponent<UiManager>();
        ui.setEnabled(false);
        miniMap = &rt.createObject("miniMap");
        canvas = &rt.createObject("RCC_Canvas", nullptr, false);
        failAnim = &rt.createObject("levelFail_Anim", nullptr, false);
        failPanel = &rt.createObject("levelfail_panel", nullptr, false);
        ui.miniMap = miniMap->ref();
        ui.RCC_Canvas = canvas->ref();
        ui.levelFail_Anim = failAnim->ref();
        ui.levelfail_panel = failPanel->ref();
        hub.setActive(true);
        // Assigned directly, because the hub's own onCreate would leave an instance that is
        // already set in place.
        UiManager::instance = ui.ref<UiManager>();
    }
};

TEST_F(Countdown, TimeOutShowsTheFailureAnimationAtOnceAndThePanelFiveSecondsLater) {
    HudPanels hud(rt);
    std::vector<std::string> events;
    // Each mission event becomes "event:panel", or "event:cause" when it names no panel, so the
    // loss reads "fail:countdown".
    rt.trace().addListener([&](const plat::Trace::Json& e) {
        if (e.value("kind", "") == "mission")
            events.push_back(e.value("event", "") + ":" + e.value("panel", e.value("cause", "")));
    });
    start(0.5f);
    frame();
    // The time-out frame itself swaps the mini map for the canvas and the animation; only the
    // panel waits.
    EXPECT_FALSE(hud.miniMap->activeSelf());
    EXPECT_TRUE(hud.canvas->activeSelf());
    EXPECT_TRUE(hud.failAnim->activeSelf());
    EXPECT_FALSE(hud.failPanel->activeSelf());
    for (int i = 0; i < 299; ++i) frame();
    EXPECT_FALSE(hud.failPanel->activeSelf());
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_TRUE(hud.failPanel->activeSelf());
    // Comparing the whole list also proves that the loss and the panel are each recorded once, in
    // this order.
    EXPECT_EQ(events, (std::vector<std::string>{"fail:countdown", "panel:failure"}));
}

TEST_F(Countdown, RestartAfterATimeOutTimesOutAgainAtOnce) {
    start(0.5f);
    frame();
    ASSERT_FALSE(timer->timerStart);
    // Setting the flag alone leaves Count under a second and `abc` at 0, so the next frame runs
    // out again. giveTimeBack is what raises both.
    timer->timerStart = true;  // a revive
    frame();
    EXPECT_FALSE(timer->timerStart);
    EXPECT_TRUE(Timer_Script::countdownRanOut());
}

TEST_F(Countdown, StoppedCountdownNeverTimesOut) {
    start(30);
    for (int i = 0; i < 30; ++i) frame();
    timer->timerStart = false;  // completion or the end trigger
    // 3000 frames are 50 s, well over the 29.5 s that were left when the countdown was stopped.
    for (int i = 0; i < 3000; ++i) frame();
    EXPECT_FALSE(timer->timedOut);
    EXPECT_FALSE(Timer_Script::countdownRanOut());
    EXPECT_FALSE(timer->isInvoking());
}

TEST_F(Countdown, TankMissionHoldsTheTimeWhileItsGateIsClosedButStillTimesOutAtZero) {
    tankMission();
    start(10);
    for (int i = 0; i < 60; ++i) frame();
    // Exact equality is meant: while the mode holds the time nothing is subtracted, so no rounding
    // can creep in.
    EXPECT_EQ(timer->Count, 10.0f);
    EXPECT_TRUE(timer->timerStart);
    // Stopped before start sets a new count, so that its idle frame does not count.
    timer->timerStart = false;
    // Holding the time keeps Count from falling but does not skip the test of `abc`, which is 0
    // for half a second.
    start(0.5f);
    frame();
    EXPECT_FALSE(timer->timerStart);
    EXPECT_TRUE(timer->timedOut);
}

TEST_F(Countdown, TankMissionCountsOnlyThroughItsGateAndItsTimeOutStopsTheConvoyShot) {
    tankMission();
    rt.emplace<plat::MoverSystem>();
    plat::Object& tankObject = rt.createObject("Tank");
    auto& tank = tankObject.addComponent<TankControl>();
    plat::Object& camera = rt.createObject("TankCamera");
    plat::Object& convoy = rt.createObject("Tank_1");
    // The convoy's path must be running before the time-out for the pause checked at the end to
    // mean anything.
    auto& path = convoy.addComponent<plat::PathFollower>();
    tank.TankCamera = camera.ref();
    tank.Tank_1 = convoy.ref();
    timer->level4Spline = path.ref<plat::PathFollower>();
    carText->text = "before";

    start(2);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(timer->Count, 2.0f) << "gate closed";
    // Setting TimerStop is what lets the time run on this mission.
    tank.TimerStop = true;
    for (int i = 0; i < 30; ++i) frame();
    // Thirty frames take half a second, from 2 down to 1.5.
    EXPECT_NEAR(timer->Count, 1.5f, 1e-3) << "gate open";
    int frames = 0;
    while (timer->timerStart && frames < 100) {
        frame();
        ++frames;
    }
    // From 1.5, thirty frames lead to about 1.0, the 31st goes below it and the 32nd runs out. The
    // tolerance of one covers rounding around exactly 1.
    EXPECT_NEAR(frames, 32, 1) << "below 1 s after about 31 frames, out in the next";
    EXPECT_FALSE(camera.activeSelf());
    EXPECT_TRUE(path.isPaused());
    EXPECT_EQ(carText->text, "0:00") << "only the display step writes on the tank mission";
}

// The fixture's countdown was created first and must not be displaced by a second one. This also
// relies on a reference left by an earlier test reading as empty once that test's runtime is gone.
TEST_F(Countdown, FirstCountdownCreatedIsTheInstance) {
    plat::Object& other = rt.createObject("Other");
    other.addComponent<Timer_Script>();
    EXPECT_EQ(Timer_Script::instance.get(), timer);
}

}  // namespace
