// The respawn fade: 0.051 of alpha per frame whatever the frame time, a clear that waits
// game time, and a fade that keeps stepping under a pause.

#include "app/fade_in_out.hpp"

#include <gtest/gtest.h>

#include "platform/core/runtime.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/ui/widgets.hpp"

namespace {

struct Fade : ::testing::Test {
    plat::Runtime rt;
    plat::Image* image = nullptr;
    fadeInOut* fade = nullptr;

    void SetUp() override {
        plat::Object& o = rt.createObject("Fader");
        image = &o.addComponent<plat::Image>();
        image->color = {0.1f, 0.2f, 0.3f, 0};
        fade = &o.addComponent<fadeInOut>();
        fade->FadeImage = image->ref<plat::Image>();
        // One frame runs here so that onFirstFrame has set instance before a test begins. Neither
        // flag is set, so alpha is still 0 afterwards.
        frame();
    }
    void frame(double dt = 1.0 / 60) { rt.frame(dt); }
    float alpha() const { return image->color.a; }
};

TEST_F(Fade, RegistersItselfBeforeTheFirstFrameAndSitsStillUntilAsked) {
    EXPECT_EQ(fadeInOut::instance.get(), fade);
    frame();
    EXPECT_EQ(alpha(), 0.0f);
}

TEST_F(Fade, DarkensBy0051PerFrameWhateverTheFrameTimeAndStopsJustAboveOne) {
    fade->FadeOut();
    float want = 0;
    for (int i = 1; i <= 19; ++i) {
        frame(i % 2 ? 1.0 / 60 : 1.0 / 20);  // uneven frames: same step
        // Adds up in the same way as the fader, so float rounding builds up alike on both sides;
        // after 19 steps both are near 0.969.
        want += 0.051f;
        ASSERT_FLOAT_EQ(alpha(), want) << "frame " << i;
    }
    frame();  // 0.969 is still at most 1: one more step
    EXPECT_NEAR(alpha(), 1.02f, 1e-5);
    // At 1.02 the test for at most 1 fails, so further frames must add nothing.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_NEAR(alpha(), 1.02f, 1e-5) << "stays slightly above 1";
    EXPECT_EQ(fade->fadeColor, image->color);
    EXPECT_EQ(image->color.r, 0.1f) << "colour kept, only alpha changes";
    EXPECT_EQ(image->color.b, 0.3f);
}

TEST_F(Fade, FadeOutThenFadeInStaysDarkForTheDelayOfGameTimeThenClears) {
    fade->FadeOut();
    fade->FadeIn(0.6f);
    EXPECT_EQ(fade->time, 0.6f);
    // 0.6 s at 1/60 s a frame: still darkening through frame 35, the clear starts after.
    for (int i = 0; i < 34; ++i) frame();
    EXPECT_TRUE(fade->fadeout);
    EXPECT_FALSE(fade->fadein);
    EXPECT_NEAR(alpha(), 1.02f, 1e-5);
    // 34 frames are about 0.567 s, short of the 0.6 s delay; three more make about 0.617 s and
    // pass it.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(fade->fadein);
    EXPECT_FALSE(fade->fadeout);
    for (int i = 0; i < 30; ++i) frame();
    // Twenty steps down from 1.02 land almost exactly on 0. Rounding decides whether one more step
    // follows, so the end lies anywhere between just under 0 and about -0.051.
    EXPECT_LT(alpha(), 0.0f) << "ends slightly below 0";
    EXPECT_GT(alpha(), -0.052f);
}

TEST_F(Fade, UnderAPauseTheRunningFadeStepsButAPendingClearNeverStarts) {
    fade->FadeOut();
    fade->FadeIn(0.6f);
    rt.setTimeScale(0);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_NEAR(alpha(), 5 * 0.051f, 1e-5) << "counts frames, not time";
    // At normal speed 200 frames would be over 3 s, far beyond the 0.6 s delay.
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_TRUE(fade->fadeout) << "the clear waits game time";
    EXPECT_NEAR(alpha(), 1.02f, 1e-5);
    rt.setTimeScale(1);
    // 40 frames give about 0.667 s of game time, enough for the whole delay, since none of it
    // passed during the pause.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_TRUE(fade->fadein);
}

TEST_F(Fade, FadeOutReleasesAHeldPedalSoItDoesNotDriveThroughTheRespawn) {
    auto& gas = rt.createObject("Gas").addComponent<plat::CarPedal>();
    gas.press();
    // The pedal's input builds up over frames, so it needs some before there is anything to
    // release.
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_GT(gas.input, 0.0f);
    fade->FadeOut();
    // No frame runs after FadeOut, so the release must happen within the call itself.
    EXPECT_FALSE(gas.pressed);
    EXPECT_EQ(gas.input, 0.0f);
}

}  // namespace
