// Scenery hazards: the landslide, gates, and the wheels that spin by themselves.

#include <gtest/gtest.h>

#include "triggers/gates_traffic.hpp"
#include "triggers/landslide.hpp"
#include "support/mission_fixture.hpp"
#include "triggers/spinning_parts.hpp"

namespace {

using mission_test::MissionScene;

// Two rocks hang beside the zone with physics held off, so any release seen in a test comes from
// the zone itself.
struct Landslide : ::testing::Test {
    MissionScene s;
    Rock_Trigger* zone = nullptr;
    std::vector<plat::RigidBody*> rocks;

    void SetUp() override {
        zone = &s.triggerBox("SlideZone", {0, 0, 40}).addComponent<Rock_Trigger>();
        for (int i = 0; i < 2; ++i) {
            plat::Object& rock = s.rt->createObject("Rock" + std::to_string(i));
            rock.setTag("stones");
            rock.setPosition({-10.0f - 3.0f * static_cast<float>(i), 8, 40});
            auto& rb = rock.addComponent<plat::RigidBody>();
            // Kinematic and without gravity, so released() starts out false and the rocks hold
            // still at height 8 until the zone lets go.
            rb.setKinematic(true);
            rb.setUseGravity(false);
            MissionScene::box(rock, {1, 1, 1});
            rocks.push_back(&rb);
            zone->Stones.push_back(rock.ref());
        }
        s.physicsStep();
    }
    // True only when both switches are flipped on every rock; one rock still kinematic or still
    // weightless makes it false.
    bool released() const {
        for (auto* rb : rocks)
            if (rb->isKinematic() || !rb->useGravity()) return false;
        return true;
    }
};

TEST_F(Landslide, ThePlayerSetsItOff) {
    s.driveTo({0, 0.6f, 40});
    EXPECT_TRUE(released());
    EXPECT_EQ(s.ui->instructionsString, "WARNING !!!! LAND SLIDING AREA.");
}

TEST_F(Landslide, ABulletStreamSetsItOffWithoutTheMessageAndOthersDoNot) {
    // The hits are handed to the zone directly, without a particle system. The refused tag goes
    // first on the same zone, so the second hit also shows that a refusal does not use the zone
    // up.
    plat::Object& gun = s.rt->createObject("Gun");
    gun.setTag("jetbullet");
    zone->onParticleHit(gun);
    EXPECT_FALSE(released());
    gun.setTag("Bullet");
    zone->onParticleHit(gun);
    EXPECT_TRUE(released());
    EXPECT_EQ(s.ui->instructionsString, "");
}

TEST(Gate, OpensForThePlayerAndClosesBehindWithAFreshSourceEachEnable) {
    MissionScene s;
    plat::Object& gate = s.triggerBox("Gate", {0, 0, 40});
    auto& tween = gate.addComponent<plat::Tween>();
    tween.to = {0, 90, 0};
    tween.property = plat::TweenProperty::Rotation;
    auto& g = gate.addComponent<GateAnimations>();
    g.gateTween = tween.ref<plat::Tween>();
    std::vector<plat::AudioSource*> sources;
    gate.getComponents(sources);
    EXPECT_EQ(sources.size(), 1u);
    // The gate already has one source from being added, so a single off and on must bring the
    // count to two.
    g.setEnabled(false);
    g.setEnabled(true);
    sources.clear();
    gate.getComponents(sources);
    EXPECT_EQ(sources.size(), 2u) << "one more source per enable";
    EXPECT_EQ(g.audioSource.get(), sources.back()) << "the newest is used";

    s.physicsStep();
    s.driveTo({0, 0.6f, 40});
    EXPECT_TRUE(tween.isPlaying());
    s.seconds(1.5);
    EXPECT_FLOAT_EQ(tween.progress(), 1);
    // Back at z = 0 the car has left the trigger box at z = 40, which plays the tween back to its
    // start.
    s.driveTo({0, 0.6f, 0});
    s.seconds(1.5);
    EXPECT_FLOAT_EQ(tween.progress(), 0) << "closed behind the player";
}

TEST(Spinning, TyreAnglesWrapKeepingTheSignAndAutoRotationStepsPerPhysicsStep) {
    MissionScene s;
    plat::Object& wheel = s.rt->createObject("Wheel");
    auto& tyre = wheel.addComponent<EnemyCarTyreRotation>();
    tyre.RotateSpeed = -500;
    tyre.RotateAxis = EnemyCarTyreRotation::Axis::Y;
    float lowest = 0;
    for (int i = 0; i < 120; ++i) {
        s.frames(1);
        // The wrap must keep a negative speed's angle above -360 and at most 0.
        lowest = std::min(lowest, tyre.rotateDegree);
        EXPECT_LE(tyre.rotateDegree, 0);
        EXPECT_GT(tyre.rotateDegree, -360);
    }
    // The two bounds would also hold for a wheel that never turned, so the lowest angle must pass
    // -300 too.
    EXPECT_LT(lowest, -300) << "it went round";

    plat::Object& rotor = s.rt->createObject("Rotor");
    auto& spin = rotor.addComponent<Auto_Rotation>();
    spin.axis = Auto_Rotation::Axis::Y;
    spin.speed = 2;
    for (int i = 0; i < 10; ++i) s.physicsStep();
    // The speed is degrees per physics step, not per second: 10 steps x 2 = 20.
    EXPECT_FLOAT_EQ(spin.i, 20);
    EXPECT_NEAR(rotor.eulerAngles().y, 20, 1e-3);
}

}  // namespace
