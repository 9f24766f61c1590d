// Scene effects: the flicker pattern's boundaries, self-disabling and self-destroying
// objects, staggered activation in real time, and the arrow-guided checkpoint run.

#include "mission/scene_effects.hpp"

#include <gtest/gtest.h>

#include "mission/checkpoint_sequence.hpp"
#include "support/mission_fixture.hpp"

namespace {

using mission_test::MissionScene;

TEST(Flicker, IntensityStepsTakeTheLaterValueOnABoundary) {
    struct Case {
        float t, intensity;
    };
    // 1.49 and 6.49 lie just below a limit and keep the earlier value. The values from 1.5 to 5.5
    // lie exactly on one and must already give the next step's value.
    for (Case c : {Case{0, 1.5f}, Case{1.49f, 1.5f}, Case{1.5f, 0.6f}, Case{2.5f, 1.5f},
                   Case{3.5f, 0.6f}, Case{4.5f, 1.5f}, Case{5.5f, 0.9f}, Case{6.49f, 0.9f}})
        EXPECT_FLOAT_EQ(lowlightintensity::intensityAt(c.t), c.intensity) << c.t;
    EXPECT_LT(lowlightintensity::intensityAt(6.5f), 0) << "from 6.5 s it is left unchanged";
}

TEST(Flicker, TheCycleRestartsAtEightSeconds) {
    MissionScene s;
    plat::Object& lamp = s.rt->createObject("Lamp");
    auto& light = lamp.addComponent<plat::Light>();
    auto& f = lamp.addComponent<lowlightintensity>();
    f.lights.push_back(light.ref<plat::Light>());
    // At 7 s intensityAt returns -1, so the light still holds the 0.9 it was given before 6.5 s.
    s.seconds(7);
    EXPECT_FLOAT_EQ(light.intensity, 0.9f) << "unchanged after 6.5 s";
    // 8.1 s in all: the timer has passed 8, gone back to 0 and run for about 0.1 s, which is the
    // first step again.
    s.seconds(1.1);
    EXPECT_LT(f.timerone, 0.2f);
    EXPECT_FLOAT_EQ(light.intensity, 1.5f);
}

TEST(SelfRemoving, TurnOffCountsPhysicsStepsAndParticlesGoAfterTwoSeconds) {
    MissionScene s;
    plat::Object& flash = s.rt->createObject("Flash");
    flash.addComponent<TurnOff>().timer = 0.1f;  // 0.01 per step: off at the 11th step
    // The comparison with `timer` is strict, so ten steps are not yet enough.
    for (int i = 0; i < 10; ++i) s.physicsStep();
    EXPECT_TRUE(flash.activeSelf());
    s.physicsStep();
    EXPECT_FALSE(flash.activeSelf());
    // The count is cleared as the object goes off, ready for another activation.
    EXPECT_EQ(flash.getComponent<TurnOff>()->value, 0.0f);

    plat::Object& smoke = s.rt->createObject("Smoke");
    smoke.addComponent<ParticlesDestroy>();
    // After the destruction `smoke` would refer to an object that is gone, so the checks use a
    // handle, which then turns false.
    plat::Ref<plat::Object> handle = smoke.ref();
    s.seconds(1.9);
    EXPECT_TRUE(handle);
    // 2.1 s in all, just past kLifetime.
    s.seconds(0.2);
    EXPECT_FALSE(handle);
}

TEST(Staggered, ActivationRunsInRealTimeAndWinsOverDeactivation) {
    MissionScene s;
    // Inactive until its fields are filled, because the first frame reads the flags and the list
    // size once and starts the sequences from them.
    plat::Object& holder = s.rt->createObject("Holder", nullptr, false);
    auto& act = holder.addComponent<ActivationObjects>();
    std::vector<plat::Object*> objs;
    for (int i = 0; i < 3; ++i) {
        objs.push_back(&s.rt->createObject("O" + std::to_string(i), nullptr, false));
        act.objects.push_back(objs.back()->ref());
    }
    act.delay = 0.5f;
    act.activation = true;
    act.deactivation = true;
    s.rt->setTimeScale(0);  // real time runs on under a pause
    holder.setActive(true);
    // Steps frames until the real clock has moved on by t; game time stands still here and could
    // not end the loop.
    auto realFor = [&](double t) {
        const double until = s.rt->time().realTime + t;
        while (s.rt->time().realTime < until) s.rt->frame(mission_test::kFrame);
    };
    // The checks fall at about 0.45, 0.55 and 1.55 s, against due times of 0.5, 1.5 and 2.5 s for
    // the three objects.
    realFor(0.45);
    EXPECT_FALSE(objs[0]->activeSelf());
    realFor(0.1);
    EXPECT_TRUE(objs[0]->activeSelf()) << "object 0 after delay";
    EXPECT_FALSE(objs[1]->activeSelf());
    realFor(1.0);
    EXPECT_TRUE(objs[1]->activeSelf()) << "object 1 after delay + 1";
    EXPECT_FALSE(objs[2]->activeSelf());
}

TEST(ArrowRun, EachEnteredCheckpointHandsOnToTheNextAndTheArrowLeavesAtTheEnd) {
    MissionScene s;
    plat::Object& arrowObj = s.rt->createObject("Arrow");
    auto& arrow = arrowObj.addComponent<LookAtTargetController>();
    arrow.smooth = false;
    // Kept inactive until the list and the arrow are set, so the controller starts with the whole
    // run in place.
    plat::Object& run = s.rt->createObject("Run", nullptr, false);
    auto& ctl = run.addComponent<CheckpointController>();
    ctl.Arrow = arrow.ref<LookAtTargetController>();
    std::vector<plat::Object*> cps;
    for (int i = 0; i < 3; ++i) {
        // The gates stand at x = 20, 40 and 60, the same places the loop below drives to.
        plat::Object& cp = s.triggerBox(("Gate" + std::to_string(i)).c_str(),
                                        {20.0f * static_cast<float>(i + 1), 0, 0});
        ctl.CheckpointsList.push_back(cp.addComponent<Checkpoint>().ref<Checkpoint>());
        cps.push_back(&cp);
    }
    run.setActive(true);
    s.physicsStep();
    EXPECT_TRUE(cps[0]->activeSelf());
    EXPECT_FALSE(cps[1]->activeSelf());
    EXPECT_EQ(arrow.Target.get(), cps[0]);
    // Entering gate i must switch it off, raise CheckpointId to i + 1 and show and target the next
    // gate. Gate 2 has no successor, so after it only the arrow's own state is left to check.
    for (int i = 0; i < 3; ++i) {
        s.driveTo({20.0f * static_cast<float>(i + 1), 0.6f, 0});
        EXPECT_FALSE(cps[i]->activeSelf()) << "gate " << i << " done";
        EXPECT_EQ(ctl.CheckpointId, i + 1);
        if (i < 2) {
            EXPECT_TRUE(cps[i + 1]->activeSelf());
            EXPECT_EQ(arrow.Target.get(), cps[i + 1]);
        }
    }
    EXPECT_FALSE(arrowObj.activeSelf()) << "the arrow goes after the last";
}

}  // namespace
