// The train transport's rules on a small mission scene: the throttle and the engine sound,
// and the last station's bar.

#include <gtest/gtest.h>

#include "modes/train_transport/train_transport_mode.hpp"
#include "platform/packages/path_follower.hpp"
#include "support/mission_fixture.hpp"

namespace {

using mission_test::MissionScene;

// Three followers share one straight path, and a throttle slider sits under Train_Panel. The mode
// comes from the level object and gets the followers and the slider by reference, so the tests can
// drive it through the same fields a scene would fill.
struct TrainScene : MissionScene {
    TrainTransportMode* mode = nullptr;
    plat::Slider* throttle = nullptr;
    std::vector<plat::PathFollower*> cars;

    TrainScene() : MissionScene(6) {
        plat::Object& p = rt->createObject("TrackPath");
        auto& path = p.addComponent<plat::Path>();
        path.setPoints({{0, 0, 0}, {0, 0, 500}});
        for (int i = 0; i < 3; ++i) {
            plat::Object& car = rt->createObject("Car" + std::to_string(i), level);
            auto& f = car.addComponent<plat::PathFollower>();
            f.path = path.ref<plat::Path>();
            // The cars start at 30, 17 and 4 along the path, front car first, so neighbours are 13
            // apart.
            f.startDistance = 30.0f - 13.0f * i;
            cars.push_back(&f);
        }
        mode = level->getComponent<TrainTransportMode>();  // the scene's mode
        for (auto* f : cars) mode->TrainParts.push_back(f->ref<plat::PathFollower>());
        plat::Object& slider = rt->createObject("trainSlid", trainHud->Train_Panel.get());
        throttle = &slider.addComponent<plat::Slider>();
        // The range must reach past 6, the value the throttle test sets.
        throttle->maxValue = 12;
        trainHud->trainSlid = throttle->ref<plat::Slider>();
        trainHud->trainSlidFill =
            rt->createObject("Fill", &slider).addComponent<plat::Image>().ref<plat::Image>();
        frames(2);
    }
};

TEST(TrainTransport, TheThrottleDrivesEveryCarAndTheEngineFollowsItsFill) {
    TrainScene s;
    s.trainHud->Train_Panel->setActive(true);
    // Setting the flag by hand puts the mode straight into the train drive, without parking four
    // jeeps first.
    s.mode->followTrain = true;
    s.throttle->setValue(6);
    s.frames(30);
    for (auto* f : s.cars) {
        EXPECT_FALSE(f->isPaused());
        EXPECT_FLOAT_EQ(f->speed, 6);
    }
    // All cars run at the same speed, so the starting difference of 30 - 17 = 13 has to survive
    // the drive.
    const float gap = s.cars[0]->distanceAlongPath() - s.cars[1]->distanceAlongPath();
    EXPECT_NEAR(gap, 13, 1e-3);  // the cars keep their spacing

    // Zero pauses every car; the engine then mutes only once the throttle is off screen.
    s.throttle->setValue(0);
    // The zero reaches the followers through the mode's frame work, so the position is read only
    // after these frames and must then stay exactly the same.
    s.frames(2);
    const float at = s.cars[0]->distanceAlongPath();
    s.frames(30);
    for (auto* f : s.cars) EXPECT_TRUE(f->isPaused());
    EXPECT_FLOAT_EQ(s.cars[0]->distanceAlongPath(), at);

    // The fill is written directly, so the expected volume and pitch of 1 belong to a half-full
    // slider. The panel is still active here, which keeps the engine audible although the cars
    // stand still.
    s.trainHud->trainSlidFill->fillAmount = 0.5f;
    s.physicsStep();
    plat::AudioSource& engine = *s.sm->transportCarTrainEngine;
    EXPECT_FALSE(engine.mute);
    EXPECT_FLOAT_EQ(engine.volume, 1.0f);
    EXPECT_FLOAT_EQ(engine.pitch, 1.0f);
    s.trainHud->Train_Panel->setActive(false);
    s.physicsStep();
    EXPECT_TRUE(engine.mute);
}

struct StationCase {
    int jeeps;
    bool completes;
};

class TrainStation : public ::testing::TestWithParam<StationCase> {};

TEST_P(TrainStation, TheStationBarFillsIn201StepsAndCompletesOnlyWithFourJeeps) {
    TrainScene s;
    s.gm->setEnabled(true);
    // The count is set before FinalStation so that the bar's end finds either four jeeps, which
    // completes the mission, or two, which does not.
    s.mode->transportcarcount = GetParam().jeeps;
    s.mode->followTrain = true;
    s.mode->FinalStation();
    for (auto* f : s.cars) EXPECT_TRUE(f->isPaused());
    EXPECT_TRUE(s.ui->rcc_Parking_Slider->activeSelf());
    EXPECT_FLOAT_EQ(s.throttle->value(), TrainTransportMode::kStationThrottle);

    bool completed = false;
    const int listener = s.rt->trace().addListener([&](const plat::Trace::Json& e) {
        // The |= latches the result, so events traced after the completion cannot clear it.
        completed |= e.value("kind", "") == "mission" && e.value("event", "") == "complete";
    });
    int steps = 0;
    // The cap of 400 ends the loop if trainParked never clears; the check for 201 steps then fails
    // instead of the test hanging.
    while (s.mode->trainParked && steps < 400) {
        s.physicsStep();
        ++steps;
    }
    // The listener holds a reference to the local flag, so it has to go before that flag does.
    s.rt->trace().removeListener(listener);
    EXPECT_EQ(steps, 201);
    EXPECT_EQ(completed, GetParam().completes);
    EXPECT_EQ(s.mode->transportcarcount,
              GetParam().completes ? TrainTransportMode::kCompleted : GetParam().jeeps);
}

INSTANTIATE_TEST_SUITE_P(Jeeps, TrainStation,
                         ::testing::Values(StationCase{4, true}, StationCase{2, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.jeeps) + "Jeeps";
                         });

TEST(TrainTransport, ARespawnDuringTheRideLeavesTheJeepHiddenOnTheTrain) {
    TrainScene s;
    s.gm->setEnabled(true);
    // The two respawn calls differ in this stored value: with 1 the jeep stays hidden, with 0 it
    // is shown again.
    Preferences::instance(*s.rt).trainLevel(1);  // the jeeps are on the train
    s.vehicle->setActive(false);
    s.mode->respawn();
    EXPECT_FALSE(s.vehicle->activeSelf());
    // In the jeep phase the same call puts the jeep back in the world.
    Preferences::instance(*s.rt).trainLevel(0);
    s.mode->respawn();
    EXPECT_TRUE(s.vehicle->activeSelf());
}

}  // namespace
