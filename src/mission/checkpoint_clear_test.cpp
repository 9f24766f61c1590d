// Checkpoints count once each; re-armed ones count again; other entrants only sound.

#include "mission/checkpoint_clear.hpp"

#include <gtest/gtest.h>

#include "support/mission_fixture.hpp"

namespace {

using mission_test::MissionScene;

// Two trigger boxes at z 10 and z 30, built anew for each test. Both are listed in the mission
// record, since resetCheckPoints finds them through it.
struct Checkpoints : ::testing::Test {
    MissionScene s;
    std::vector<plat::Object*> cps;

    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            plat::Object& cp = s.triggerBox(("CP" + std::to_string(i)).c_str(),
                                            {0, 0, 10.0f + 20.0f * static_cast<float>(i)}, s.level);
            cp.addComponent<CheckPointClear>();
            // The order matters: clearing looks the marks up by index, so Arch has to be child 0
            // and Flag child 1.
            s.rt->createObject("Arch", &cp);
            s.rt->createObject("Flag", &cp);
            cps.push_back(&cp);
            s.record->checkpoints.push_back(cp.ref());
        }
        s.gm->rcc_wayPoints_Particles = s.rt->createObject("Markers", nullptr, false).ref();
        s.physicsStep();
    }
    bool armed(int i) const { return cps[i]->getComponent<plat::BoxCollider>()->enabled(); }
};

TEST_F(Checkpoints, EachCountsOnceAndReArmedOnesCountAgain) {
    s.driveTo({0, 0.6f, 10});
    EXPECT_EQ(s.gm->checkpoint, 1);
    EXPECT_FALSE(armed(0));
    EXPECT_FALSE(cps[0]->child(0)->activeSelf());
    EXPECT_FALSE(cps[0]->child(1)->activeSelf());
    EXPECT_TRUE(s.ui->rcc_RespawnBtn->activeSelf());
    EXPECT_TRUE(s.gm->rcc_wayPoints_Particles->activeSelf());

    // Driving back to z 0 leaves the box, so the next drive is a fresh entry. It is the disabled
    // collider that keeps the count at 1.
    s.driveTo({0, 0.6f, 0});
    s.driveTo({0, 0.6f, 10});
    EXPECT_EQ(s.gm->checkpoint, 1) << "a cleared checkpoint does not count twice";
    s.driveTo({0, 0.6f, 30});
    EXPECT_EQ(s.gm->checkpoint, 2);

    s.gm->resetCheckPoints();
    EXPECT_EQ(s.gm->checkpoint, 0);
    EXPECT_TRUE(armed(0));
    EXPECT_TRUE(cps[0]->child(0)->activeSelf());
    // Out and in again, because only an entry is counted.
    s.driveTo({0, 0.6f, 0});
    s.driveTo({0, 0.6f, 10});
    EXPECT_EQ(s.gm->checkpoint, 1) << "re-armed, it counts again";
}

TEST_F(Checkpoints, HelicopterCountsItsOwnCheckpoints) {
    // onTriggerEnter goes by the tag alone, so the same test vehicle can stand in for the
    // helicopter.
    s.vehicle->setTag("Heli");
    s.driveTo({0, 0.6f, 10});
    EXPECT_EQ(s.gm->heliCheckPoint, 1);
    EXPECT_EQ(s.gm->checkpoint, 0);
    EXPECT_TRUE(s.heliHud->heli_RespawnBtn->activeSelf());
    EXPECT_FALSE(cps[0]->child(0)->activeSelf());
    EXPECT_TRUE(cps[0]->child(1)->activeSelf()) << "helicopter checkpoints hide child 0 only";
}

TEST_F(Checkpoints, AnUntaggedEntrantPlaysTheParkedSoundAndLeavesItArmed) {
    auto clip = std::make_shared<plat::AudioClip>();
    clip->name = "carParked";
    clip->samples.assign(44100, 0.1f);
    s.sm->carParked = plat::ClipRef(clip);
    // Neither tag matches, so the handler returns right after the sound, before it touches the box
    // or the counts.
    s.vehicle->setTag("untagged");
    s.driveTo({0, 0.6f, 10});
    EXPECT_EQ(s.sm->soundObject->voiceCount(), 1);
    EXPECT_TRUE(armed(0));
    EXPECT_EQ(s.gm->checkpoint, 0);
}

}  // namespace
