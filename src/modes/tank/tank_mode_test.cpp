// The tank convoy's rules on a small scene: the walls (each falls once and counts once),
// the convoy's chain of explosions (also after FollowJeep cleared the leader), the tank's
// way back to the player at the tunnel, the shelter and the jets' final run, drowning on
// the last life, and a rocket volley's timing.

#include "modes/tank/tank_mode.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "camera_input/convoy_follow.hpp"
#include "combat/tank_guns.hpp"
#include "modes/tank/jets.hpp"
#include "modes/tank/tank_camera.hpp"
#include "modes/tank/tank_control.hpp"
#include "modes/tank/tank_hud.hpp"
#include "platform/scene/template.hpp"
#include "platform/scene/template_data.hpp"
#include "support/mission_fixture.hpp"
#include "triggers/parking_collision.hpp"

namespace {

using mission_test::MissionScene;

// A template of a bare object named `name` (the explosions and rocks of the mission).
plat::Template marker(const char* name) {
    auto data = std::make_shared<plat::TemplateData>();
    data->name = name;
    data->object = {{"name", name}};
    return plat::Template(data);
}

int count(plat::Runtime& rt, const std::string& name) {
    int n = 0;
    rt.forEachObject([&](plat::Object& o) { n += o.name() == name && !o.isDestroying(); });
    return n;
}

// Mission 4 on the fixture's scene: the player's vehicle becomes the tank (turret, muzzle
// with its gun), with the convoy, the walls, the tank panel, the cut-scene camera and the
// points of the mission.
struct Convoy : ::testing::Test {
    MissionScene s{4};
    TankHud* hud = nullptr;  // on the hub, beside UiManager
    TankControl* tank = nullptr;
    Tank_Camera* camera = nullptr;
    plat::Object* walls = nullptr;
    plat::Object* jets = nullptr;
    plat::Object* leader = nullptr;

    Convoy() {
        registerTankGunTypes(s.rt->types());
        s.vehicle->setName("PlayerTank");
        plat::Object& turret = s.rt->createObject("Turret", s.vehicle);
        plat::Object& muzzle = s.rt->createObject("Muzzle", &turret);
        muzzle.addComponent<Shooting_Script>();
        tank = &s.vehicle->addComponent<TankControl>();
        tank->tank_Gun = turret.ref();
        tank->Explosion = marker("Boom");
        s.vehicle->addComponent<Conway_Movement>().setEnabled(false);

        plat::Object& cam = s.rt->createObject("TankCamera", s.level);
        camera = &cam.addComponent<Tank_Camera>();
        tank->TankCamera = cam.ref();
        jets = &s.rt->createObject("Jets", s.level, false);
        tank->jets = jets->ref();
        leader = &s.rt->createObject("Tank_1", s.level);
        leader->setTag("Tank_1");
        tank->Tank_1 = leader->ref();
        for (const char* name : {"Jeep", "Truck_2", "Tank_3", "Tank_2", "Truck"})
            s.rt->createObject(name, s.level);

        walls = &s.rt->createObject("Walls", s.level);
        for (int i = 0; i < TankControl::kWalls; ++i)
            s.rt->createObject("Wall" + std::to_string(i + 1), walls, i == 0);
        s.data->walls = walls->ref();
        s.data->Stones = marker("Rocks");
        s.data->FinalStone = s.panel("FinalStone", s.level, false);

        plat::Object& canvas = *s.ui->RCC_Canvas;
        hud = &s.ui->object().addComponent<TankHud>();
        hud->tank_panel = s.panel("tank_panel", &canvas, false);
        hud->tankFireBtn = s.panel("tankFireBtn", hud->tank_panel.get());
        hud->tankGunControl = s.panel("tankGunControl", hud->tank_panel.get());
        hud->Remainwalltext = s.rt->createObject("Remainwalltext", hud->tank_panel.get())
                                  .addComponent<plat::Text>()
                                  .ref<plat::Text>();
        s.frames(2);  // the tank's first frame: muzzle found, five walls, camera off
    }

    ParkingCollision& point(const char* name, sublevelPoint sub, plat::Vec3 at) {
        plat::Object& o = s.triggerBox(name, at, s.level);
        auto& p = o.addComponent<ParkingCollision>();
        p.PPoint = point::TankLevel;
        p.SublevelPPoint = sub;
        return p;
    }
};

TEST_F(Convoy, EachWallFallsOnceAndCountsOnceEvenWhenTwoShellsLandTogether) {
    ASSERT_EQ(tank->Count, 5);
    ParkingCollision& wall = point("WallPoint", sublevelPoint::TankLevelcutscene2, {0, 2, 60});
    wall.AfterTrigger();
    wall.AfterTrigger();  // a second shell in the same frame
    EXPECT_EQ(tank->Count, 3);
    EXPECT_EQ(s.data->abc, 2);
    EXPECT_EQ(hud->Remainwalltext->text, "3");
    EXPECT_TRUE(jets->activeSelf()) << "the jets appear at the first hit";
    ASSERT_EQ(walls->childCount(), 3u) << "the two hit walls left the stack at once";
    EXPECT_EQ(walls->child(0)->name(), "Wall3");
    EXPECT_TRUE(walls->child(0)->activeSelf()) << "the next wall stands";
    EXPECT_FALSE(walls->child(1)->activeSelf());
    EXPECT_EQ(count(*s.rt, "Wall1"), 1) << "still there for half a second";
    s.seconds(TankMode::kWallDestroyDelay + 0.05);
    EXPECT_EQ(count(*s.rt, "Wall1") + count(*s.rt, "Wall2"), 0);
    EXPECT_EQ(count(*s.rt, "Rocks"), 2);

    for (int i = 0; i < 3; ++i) wall.AfterTrigger();
    EXPECT_EQ(tank->Count, 0);
    EXPECT_TRUE(camera->cutScene2) << "the last wall starts the convoy's cut-scene";
    EXPECT_TRUE(s.body->isKinematic());
    wall.AfterTrigger();  // a shell after the last wall
    EXPECT_EQ(tank->Count, 0);
    EXPECT_EQ(s.data->abc, 5);
}

TEST_F(Convoy, ARocketOnTheTargetBlowsTheConvoyUpOnceAndFailsAfterFollowJeepToo) {
    tank->FollowJeep();  // clears Tank_1
    ASSERT_FALSE(tank->Tank_1);
    plat::Object* target = s.rt->findObject("Truck_2");
    auto& blast = target->addComponent<VehicleBlast>();
    blast.Explosion = marker("Boom");
    blast.rocketHit(s.rt->createObject("Rocket1"));
    blast.rocketHit(s.rt->createObject("Rocket2"));  // a second rocket: the chain runs once
    EXPECT_EQ(target->tag(), "Truck_1");
    s.seconds(1.55);
    // The target, then Jeep, then Truck_2 and Tank_3, then Tank_2, Truck and the leader.
    EXPECT_EQ(count(*s.rt, "Boom"), 7);
    EXPECT_EQ(count(*s.rt, "Tank_1"), 0) << "the leader, found by its tag, is destroyed";
    s.seconds(VehicleBlast::kFailDelay - 0.2);
    EXPECT_FALSE(s.ui->levelFail_Anim->activeSelf());
    s.seconds(0.3);
    EXPECT_TRUE(s.ui->levelFail_Anim->activeSelf()) << "5 s after the last explosions";
}

TEST_F(Convoy, AfterFollowJeepLeaveJeepGivesTheTankBackToThePlayerAtTheTunnel) {
    plat::Object& pos = s.rt->createObject("TunnelPlayerPos", s.level);
    pos.setPosition({5, 1.3f, 128});
    plat::Object& cube = s.rt->createObject("TunelCube", s.level, false);
    tank->tunnel_Player_Pos = pos.ref();
    tank->TunelCube = cube.ref();
    tank->FollowJeep();
    EXPECT_FALSE(s.car->isActiveAndEnabled()) << "the convoy drives the tank";
    EXPECT_TRUE(s.vehicle->getComponent<Conway_Movement>()->enabled());
    tank->LeaveJeep();
    EXPECT_TRUE(s.car->isActiveAndEnabled());
    EXPECT_TRUE(s.car->canControl) << "the player drives the last stretch into the shelter";
    EXPECT_FALSE(s.vehicle->getComponent<Conway_Movement>()->enabled());
    EXPECT_TRUE(cube.activeSelf());
    EXPECT_LT(plat::distance(s.vehicle->position(), pos.position()), 1e-3f);
    EXPECT_TRUE(hud->tank_panel->activeSelf());
}

// Who reaches the shelter point, and what the jets' final run then does.
TEST_F(Convoy, OnlyTheTankOrItsShellSheltersItAndTheFinalRunWinsOnlyThen) {
    struct Case {
        const char* entrant;
        bool sheltered;
    };
    for (Case c : {Case{"jet", false}, Case{"shell", true}, Case{"tank", true}}) {
        SCOPED_TRACE(c.entrant);
        TankControl::isplayerin = false;
        s.ui->levelFail_Anim->setActive(false);
        ParkingCollision& shelter =
            point("Shelter", sublevelPoint::TankLevelcutscene3, {40, 0, 40});
        ParkingCollision& finalRun =
            point("FinalRun", sublevelPoint::afterTankLevelcutscene3, {-40, 30, 40});
        plat::Object* entrant = s.vehicle;
        if (std::string(c.entrant) == "jet") entrant = &s.rt->createObject("Jet");
        if (std::string(c.entrant) == "shell") {
            entrant = &s.rt->createObject("Shell");
            entrant->addComponent<TankBulletNew>();
        }
        shelter.Other = entrant->ref();
        shelter.AfterTrigger();
        EXPECT_EQ(TankControl::isplayerin, c.sheltered);
        EXPECT_EQ(s.data->FinalStone->activeSelf(), c.sheltered);
        finalRun.AfterTrigger();
        EXPECT_EQ(s.ui->levelFail_Anim->activeSelf(), !c.sheltered);
        s.data->FinalStone->setActive(false);
    }
}

TEST_F(Convoy, TheCutSceneClockWaitsForTheWallsAndHandsTheTankToTheConvoyOnce) {
    tank->gameStart();  // the player drives: the convoy-ride shots are over
    camera->object().setActive(true);
    camera->setEnabled(true);
    s.seconds(1);
    EXPECT_EQ(camera->timer, 0) << "no clock between the hand-over and the last wall";
    tank->Count = 0;
    tank->wallsDestroyed();
    s.seconds(Tank_Camera::kTunnel1Until - 0.1);
    EXPECT_TRUE(tank->Tank_1) << "still filming the convoy";
    s.seconds(0.2);
    EXPECT_FALSE(tank->Tank_1) << "FollowJeep ran";
    EXPECT_TRUE(s.vehicle->getComponent<Conway_Movement>()->enabled());
    EXPECT_GE(camera->timer, Tank_Camera::kFollowJeepClock) << "on to the tunnel shot";
    EXPECT_FALSE(camera->a);
    s.vehicle->getComponent<Conway_Movement>()->setEnabled(false);
    s.seconds(1);
    EXPECT_FALSE(s.vehicle->getComponent<Conway_Movement>()->enabled()) << "once only";
}

TEST_F(Convoy, TheTurretTurnsWhileItsButtonIsHeldAndThePauseButtonStopsIt) {
    tank->setEnabled(true);
    plat::Object& turret = *tank->tank_Gun;
    tank->OnGunRightDown();
    s.seconds(1);
    const float turned = turret.localEulerAngles().y;
    EXPECT_NEAR(turned, tank->tSpeed, 1.0f) << "tSpeed degrees a second";
    tank->TankLevelPauseBtn();  // paused with the button still held
    s.seconds(1);
    EXPECT_NEAR(turret.localEulerAngles().y, turned, 1e-3f);
    EXPECT_FALSE(turret.child(0)->activeSelf()) << "the gun is off while paused";
    tank->OnGunRightUp();  // released afterwards: nothing changes
    EXPECT_FALSE(tank->isgunright);
}

TEST_F(Convoy, DrowningOnTheLastLifeExplodesTheTankAndFailsAFewTenthsLater) {
    Preferences::instance(*s.rt).Life(0);
    tank->watertrigger();
    tank->watertrigger();  // the water's second contact changes nothing
    EXPECT_EQ(count(*s.rt, "Boom"), 1);
    s.seconds(TankControl::kDrownFailDelay - 0.1);
    EXPECT_FALSE(s.ui->levelFail_Anim->activeSelf());
    s.seconds(0.15);
    EXPECT_TRUE(s.ui->levelFail_Anim->activeSelf());
}

TEST_F(Convoy, AVolleyFiresFromEachLaunchPointInOrderOnRealTimeEvenWhilePaused) {
    jets->setActive(true);
    auto& jet = jets->addComponent<JeetsController>();
    jet.Rocket = marker("Rocket");  // what is fired is counted, not how it flies
    for (int i = 0; i < 4; ++i) {
        plat::Object& p = s.rt->createObject("Launch" + std::to_string(i), jets);
        p.setPosition({static_cast<float>(i), 80, 0});
        jet.RocketPoint.push_back(p.ref());
    }
    s.frames(1);
    jet.JetsShot();
    EXPECT_EQ(count(*s.rt, "Rocket"), 1) << "the first at once";
    s.rt->setTimeScale(0);
    for (int i = 0; i < 36; ++i) s.rt->frame(1.0 / 60);  // 0.6 s of real time
    EXPECT_EQ(count(*s.rt, "Rocket"), 2) << "the waits are real time";
    for (int i = 0; i < 74; ++i) s.rt->frame(1.0 / 60);
    EXPECT_EQ(count(*s.rt, "Rocket"), 4) << "four launch points: four rockets in 1.8 s";
    s.rt->setTimeScale(1);
}

}  // namespace
