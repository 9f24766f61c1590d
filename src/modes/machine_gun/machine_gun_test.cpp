// The machine-gun train's rules on a small mission scene: the gun's stream and the jeeps'
// health bars, the trigger points that end the mission, and the revive.

#include <gtest/gtest.h>

#include "camera_input/shake_camera.hpp"
#include "modes/machine_gun/junctions.hpp"
#include "modes/machine_gun/machine_gun_mode.hpp"
#include "modes/machine_gun/machine_gun_shooting.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/layers.hpp"
#include "support/game_tables.hpp"
#include "support/mission_fixture.hpp"
#include "triggers/parking_collision.hpp"

namespace {

using mission_test::MissionScene;

struct GunScene : MissionScene {
    MachineGunMode* mode = nullptr;
    plat::Path* path = nullptr;

    GunScene() : MissionScene(7) {
        app_test::loadGameTables(*rt);
        plat::Object& p = rt->createObject("JeepPath");
        path = &p.addComponent<plat::Path>();
        path->setPoints({{0, 0, 20}, {200, 0, 20}});
        mode = level->getComponent<MachineGunMode>();  // the scene's mode
        MachineGunMode::instance = mode->ref<MachineGunMode>();
        mode->carColor = {0.5f, 0.5f, 0.3f, 1};
    }

    // A released jeep as the mission lays them out: root (follower, kinematic body), child 0
    // the "enemy" body with its bar (child 0 -> child 0), child 1 the carTrain point.
    plat::Object& jeep(const char* name, plat::Vec3 at) {
        plat::Object& root = rt->createObject(name, level);
        root.setPosition(at);
        auto& f = root.addComponent<plat::PathFollower>();
        f.path = path->ref<plat::Path>();
        f.setEnabled(false);
        root.addComponent<plat::RigidBody>().setKinematic(true);
        plat::Object& body = rt->createObject("Body", &root);
        body.setTag("enemy");
        box(body, {2, 1.2f, 4});
        body.addComponent<plat::MeshRenderer>();
        plat::Object& bar = rt->createObject("HealthBar", &body);
        rt->createObject("Fill", &bar).addComponent<plat::Image>().fillAmount = 1;
        plat::Object& point = rt->createObject("CarTrain", &root);
        point.setLayer(rt->find<plat::Layers>()->index("Trigger"));
        auto& pc = point.addComponent<ParkingCollision>();
        pc.PPoint = point::machineGunLevel;
        pc.SublevelPPoint = sublevelPoint::carTrain;
        box(point, {3, 4, 6}, true);
        mode->enemyCars.push_back(f.ref<plat::PathFollower>());
        return root;
    }

    static plat::Color colourOf(plat::Object& jeepRoot) {
        return jeepRoot.child(0)->getComponent<plat::MeshRenderer>()->color;
    }
    static float health(plat::Object& jeepRoot) {
        return jeepRoot.child(0)->child(0)->child(0)->getComponent<plat::Image>()->fillAmount;
    }

    // A stream fired from `from` towards `to`; it flies until it has hit something.
    MachineGunBullet& fire(plat::Vec3 from, plat::Vec3 to) {
        plat::Object& s = rt->createObject("Stream");
        s.setPosition(from);
        s.lookAt(to);
        auto& b = s.addComponent<MachineGunBullet>();
        for (int i = 0; i < 30 && !b.spent(); ++i) physicsStep();
        return b;
    }
};

TEST(MachineGunTrain, AJeepFallsToItsFourteenthHitAloneAndTheStreamNeverCountsThroughItsPoint) {
    GunScene s;
    plat::Object& a = s.jeep("JeepA", {0, 1, 20});
    plat::Object& b = s.jeep("JeepB", {20, 1, 20});
    s.frames(2);  // the mode paints the jeeps before its first frame
    EXPECT_EQ(s.colourOf(a), s.mode->carColor);
    EXPECT_EQ(s.colourOf(b), s.mode->carColor);

    // A stream through JeepA's carTrain point (a trigger volume around the body) hits the
    // body's bar, not the point: one hit, nothing counted.
    MachineGunBullet& first = s.fire({0, 1, 0}, {0, 1, 20});
    ASSERT_TRUE(first.spent());
    EXPECT_FLOAT_EQ(s.health(a), 1 - MachineGunBullet::kHitDamage);
    EXPECT_EQ(s.mode->totaldestroycars, 0);

    // Twelve more hits leave it standing at 0.22; the fourteenth destroys it.
    auto& hitter = s.rt->createObject("Hitter").addComponent<MachineGunBullet>();
    for (int i = 0; i < 12; ++i) hitter.onParticleHit(*a.child(0));
    EXPECT_NEAR(s.health(a), 0.22f, 1e-4f);
    EXPECT_EQ(s.mode->totaldestroycars, 0);
    hitter.onParticleHit(*a.child(0));
    EXPECT_EQ(s.mode->totaldestroycars, 1);
    EXPECT_FALSE(a.child(0)->getComponent<plat::BoxCollider>()->enabled());  // no more hits
    EXPECT_FALSE(a.child(0)->child(0)->activeSelf());                        // bar hidden
    // Only the destroyed jeep changes colour.
    EXPECT_EQ(s.colourOf(a), hitter.carDestroyed);
    EXPECT_EQ(s.colourOf(b), s.mode->carColor);
    EXPECT_FLOAT_EQ(s.health(b), 1);
    s.seconds(MachineGunBullet::kRemoveDelay + 0.1);
    EXPECT_EQ(s.rt->findPath("/Mission/JeepA"), nullptr);
}

TEST(MachineGunTrain, OnlyATrainCarCountsAJeepAtItsPoint) {
    GunScene s;
    plat::Object& a = s.jeep("JeepA", {0, 1, 20});
    plat::Object& other = s.jeep("JeepB", {60, 1, 20});
    auto* point = a.child(1)->getComponent<ParkingCollision>();
    // Another jeep's body driving through does nothing.
    point->Other = other.child(0)->ref();
    point->AfterTrigger();
    EXPECT_EQ(s.mode->totaldestroycars, 0);
    EXPECT_TRUE(a.activeSelf());
    // A train car counts the jeep once and removes it.
    plat::Object& car = s.rt->createObject("Car");
    car.setTag("trainchild");
    point->Other = car.ref();
    point->AfterTrigger();
    point->AfterTrigger();
    EXPECT_EQ(s.mode->totaldestroycars, 1);
    EXPECT_FALSE(a.activeSelf());
}

TEST(MachineGunTrain, HoldingFireShootsEverySpawnTimeAndShakesTheCameraInExactlyThoseFrames) {
    GunScene s;
    plat::Object& cam = s.rt->createObject("GunCamera");
    auto& shake = cam.addComponent<ShakeCamera>();
    plat::Object& muzzle = s.rt->createObject("Muzzle");
    auto& gun = muzzle.addComponent<MachineGunShooting>();
    gun.spwantime = 0.1f;
    gun.shakeCamera = shake.ref<ShakeCamera>();
    s.frames(10);  // a pause longer than the spawn time
    EXPECT_FALSE(shake.shake);
    gun.OnFirePress();
    // After the pause the first stream leaves at once; then one every 0.1 s (6 frames).
    std::vector<int> shots;
    for (int f = 0; f < 20; ++f) {
        s.frames(1);
        if (shake.shake) shots.push_back(f);
    }
    EXPECT_EQ(shots, (std::vector<int>{0, 6, 12, 18}));
    gun.OnFireRelease();
    s.frames(1);
    EXPECT_FALSE(shake.shake);
    EXPECT_FALSE(MachineGunShooting::isfire);
}

struct StationCase {
    int destroyed;
    bool wins;
};

class MachineGunStation : public ::testing::TestWithParam<StationCase> {};

TEST_P(MachineGunStation, TheLastStationEndsTheMissionOnceAndARevivePutsTheTrainBackOnItsWay) {
    GunScene s;
    s.gm->setEnabled(true);
    plat::Object& loco = s.rt->createObject("Locomotive", s.level);
    auto& follower = loco.addComponent<plat::PathFollower>();
    follower.path = s.path->ref<plat::Path>();
    s.mode->trainSpline.push_back(follower.ref<plat::PathFollower>());
    s.mode->totaldestroycars = GetParam().destroyed;
    plat::Object& end = s.rt->createObject("LevelCompleted", s.level);
    auto& point = end.addComponent<ParkingCollision>();
    point.PPoint = point::machineGunLevel;
    point.SublevelPPoint = sublevelPoint::levelCompleted;
    s.box(end, {4, 4, 4}, true);
    s.frames(2);

    std::vector<std::string> outcomes;
    const int listener = s.rt->trace().addListener([&](const plat::Trace::Json& e) {
        if (e.value("kind", "") == "mission") outcomes.push_back(e.value("event", ""));
    });
    for (int car = 0; car < 3; ++car) point.AfterTrigger();  // three cars pass the point
    s.rt->trace().removeListener(listener);
    EXPECT_TRUE(follower.isPaused());
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "last-station"), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "complete"), GetParam().wins ? 1 : 0);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "fail"), GetParam().wins ? 0 : 1);
    if (GetParam().wins) return;

    // The failure hid the player object; the revive brings it back and the train moves on.
    EXPECT_FALSE(s.vehicle->activeSelf());
    s.mode->respawn();
    EXPECT_TRUE(s.vehicle->activeSelf());
    EXPECT_FALSE(follower.isPaused());
    EXPECT_EQ(s.rt->time().timeScale, 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, MachineGunStation,
                         ::testing::Values(StationCase{10, false}, StationCase{11, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.destroyed) + "Destroyed";
                         });

}  // namespace
