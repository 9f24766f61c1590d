// The oil-tanker cut-scene: a trigger point stops the car, the tanker drives its path and
// its waypoint handlers fire in order with their speeds; the last one hands the car and the
// chase camera back. Also the fly-in camera and the wheels.

#include "triggers/oil_tanker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/register.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/render/register.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/template.hpp"
#include "support/game_tables.hpp"
#include "support/mission_fixture.hpp"
#include "triggers/parking_collision.hpp"
#include "triggers/register_convoy.hpp"

namespace {

using mission_test::MissionScene;

plat::Call call(plat::Object& target, const char* method, std::vector<plat::Value> args = {}) {
    return plat::Call{target.ref(), "Tanker_Speed", method, std::move(args)};
}

struct OilTanker : ::testing::Test {
    MissionScene s{29};
    plat::Material normal{.name = "Paint"}, black{.name = "Burnt"};
    plat::Object* tanker = nullptr;
    Tanker_Speed* speed = nullptr;
    plat::PathFollower* follower = nullptr;
    plat::MeshRenderer* container = nullptr;
    plat::MeshRenderer* cab = nullptr;
    plat::AudioSource* engine = nullptr;
    plat::Camera* inner = nullptr;
    plat::Object* cameraPose = nullptr;  // child 4 of the player vehicle
    plat::Object* point = nullptr;
    plat::Object* p0 = nullptr;
    plat::Object* p1 = nullptr;
    // What the trace said, with the path speed each handler found when it ran.
    std::vector<std::pair<std::string, float>> handlers;

    void SetUp() override {
        registerConvoyTypes(s.rt->types());
        plat::Object& tankerPath = s.rt->createObject("TankerPath");
        auto& path = tankerPath.addComponent<plat::Path>();

        tanker = &s.rt->createObject("OilTanker", nullptr, false);
        tanker->setTag("oiltanker");
        auto& body = s.rt->createObject("Container", tanker);
        container = &body.addComponent<plat::MeshRenderer>();
        s.rt->createObject("CameraAim", tanker).setLocalPosition({0, 4, 0});
        s.rt->createObject("Fire", tanker, false);
        cab = &s.rt->createObject("Cab", tanker).addComponent<plat::MeshRenderer>();
        engine = &tanker->addComponent<plat::AudioSource>();
        engine->mute = true;
        speed = &tanker->addComponent<Tanker_Speed>();
        speed->container = container->ref<plat::MeshRenderer>();
        speed->truck = cab->ref<plat::MeshRenderer>();
        speed->Black = plat::MaterialRef{&black};
        speed->current_Mat = plat::MaterialRef{&normal};
        speed->oilTankerEngine = engine->ref<plat::AudioSource>();
        follower = &tanker->addComponent<plat::PathFollower>();
        follower->path = path.ref<plat::Path>();
        follower->speed = 4;
        follower->setEnabled(false);

        // The path 60 m along x, 70 m east of the road; a waypoint every 10 m. The handler
        // after OnWP_5 must never run: the tanker stops there.
        path.waypoints = {
            {{70, 0, 0}, {}},
            {{70, 0, 10}, {call(*tanker, "OnWP_1")}},
            {{70, 0, 20}, {call(*tanker, "OnWP_2", {8.0f})}},
            {{70, 0, 30}, {call(*tanker, "OnWP_4", {3})}},
            {{70, 0, 40}, {call(*tanker, "OnWP_6", {6.5f})}},
            {{70, 0, 50}, {call(*tanker, "OnWP_5")}},
            {{70, 0, 60}, {call(*tanker, "OnWP_7", {20.0f})}},
        };
        tanker->setActive(true);

        plat::Object& camPos = s.rt->createObject("Oiltanker_camera_pos");
        s.rt->createObject("Pose", &camPos).setPosition({40, 8, 20});
        speed->Oiltanker_camera_pos = camPos.ref();

        for (int k = 0; k < 4; ++k) s.rt->createObject("Part" + std::to_string(k), s.vehicle);
        cameraPose = &s.rt->createObject("CameraPose", s.vehicle);
        cameraPose->setLocalPosition({0, 3, -8});
        cameraPose->setLocalEulerAngles({12, 0, 0});

        auto& cam = s.gm->RCC_MainCamera->object();
        inner = &s.rt->createObject("Inner", &cam).addComponent<plat::Camera>();
        inner->farClip = 600;
        // No smoothing: the pose tankerStop gives the camera stays for the test to read.
        s.gm->RCC_MainCamera->positionSmoothing = 0;
        s.gm->RCC_MainCamera->rotationSmoothing = 0;
        s.gm->RCC_MainCamera->setTarget(s.car, s.body);
        s.body->setKinematic(false);

        p0 = &s.rt->createObject("RoadMarker", s.level);
        p1 = &s.rt->createObject("AfterTanker", s.level, false);
        point = &s.triggerBox("TankerPoint", {0, 0, 0}, s.level);
        auto& pc = point->addComponent<ParkingCollision>();
        pc.PPoint = point::cutscene;
        pc.SublevelPPoint = sublevelPoint::oilTanker;
        pc.ParkingPoints = {p0->ref(), p1->ref()};
        pc.text = "An oil tanker is crossing";

        s.rt->trace().addListener([this](const plat::Trace::Json& e) {
            if (e.value("kind", "") == "mission" && e.value("event", "") == "tanker")
                handlers.emplace_back(e["handler"].get<std::string>(), follower->speed);
        });
        s.frames(2);
    }
};

TEST_F(OilTanker, WaypointHandlersRunInOrderWithTheirSpeedsAndHandControlBack) {
    EXPECT_EQ(container->material.get(), &normal) << "the normal look before the first frame";
    EXPECT_FALSE(follower->enabled());

    s.driveTo({0, 0.6f, 0});
    EXPECT_TRUE(s.gm->iscutscene);
    EXPECT_TRUE(follower->enabled()) << "the tanker starts";
    EXPECT_TRUE(s.body->isKinematic());
    EXPECT_FALSE(s.car->canControl);
    EXPECT_FALSE(s.gm->RCC_MainCamera->targetCar) << "the chase camera is the tanker's";
    EXPECT_FALSE(point->activeSelf());
    EXPECT_TRUE(p1->activeSelf());
    EXPECT_FALSE(p0->activeSelf());
    EXPECT_FALSE(s.ui->RCC_Canvas->activeSelf());
    EXPECT_FALSE(s.ui->miniMap->activeSelf());

    // Partway: the engine sounds and the fire burns; the cut-scene is still running.
    while (handlers.size() < 2) s.frames(1);
    EXPECT_FALSE(engine->mute);
    EXPECT_TRUE(tanker->child(Tanker_Speed::kFireChild)->activeSelf());
    EXPECT_TRUE(s.gm->iscutscene);
    EXPECT_FALSE(s.car->canControl);

    // Up to the frame of the hand-back, then on: the path beyond the stop must stay quiet.
    for (int f = 0; f < 60 * 30 && s.gm->iscutscene; ++f) s.frames(1);
    ASSERT_FALSE(s.gm->iscutscene);
    const plat::Vec3 camAtHandBack = s.gm->RCC_MainCamera->object().position();
    const plat::Quat camTurnAtHandBack = s.gm->RCC_MainCamera->object().rotation();
    const plat::Vec3 poseAtHandBack = cameraPose->position();
    const plat::Quat poseTurnAtHandBack = cameraPose->rotation();
    s.seconds(10);
    const std::vector<std::pair<std::string, float>> expected = {
        {"OnWP_1", 4}, {"OnWP_2", 4}, {"OnWP_4", 8}, {"OnWP_6", 3}, {"OnWP_5", 6.5f}};
    EXPECT_EQ(handlers, expected) << "OnWP_7 lies beyond the stop";
    EXPECT_TRUE(follower->isStopped());
    EXPECT_NEAR(tanker->position().z, 50, 1e-3) << "stopped at the waypoint of OnWP_5";
    EXPECT_TRUE(engine->mute);
    EXPECT_EQ(container->material.get(), &black);
    EXPECT_EQ(cab->material.get(), &black);

    // Handed back.
    EXPECT_FALSE(s.gm->iscutscene);
    EXPECT_EQ(s.gm->RCC_MainCamera->targetCar.get(), s.car);
    EXPECT_FLOAT_EQ(inner->farClip, Tanker_Speed::kCarCameraFarClip);
    EXPECT_LT(plat::distance(camAtHandBack, poseAtHandBack), 1e-3f);
    EXPECT_LT(plat::angleBetween(camTurnAtHandBack, poseTurnAtHandBack), 0.1f);
    EXPECT_FALSE(s.body->isKinematic());
    EXPECT_TRUE(s.car->canControl);
    EXPECT_TRUE(s.ui->RCC_Canvas->activeSelf());
    EXPECT_TRUE(s.ui->Gameplay_panel->activeSelf());
    EXPECT_TRUE(s.ui->miniMap->activeSelf());
    EXPECT_FALSE(s.ui->cutScene_Canvas->activeSelf()) << "the caption is closed";
}

TEST_F(OilTanker, FireStaysOnWhenLitTwiceAndFireoffPutsItOut) {
    plat::Object* fire = tanker->child(Tanker_Speed::kFireChild);
    speed->OnWP_2(5);
    speed->OnWP_2(5);
    EXPECT_TRUE(fire->activeSelf());
    EXPECT_FLOAT_EQ(follower->speed, 5);
    speed->Fireoff();
    EXPECT_FALSE(fire->activeSelf());
    speed->OnWP_10();
    EXPECT_TRUE(follower->isStopped());
}

TEST_F(OilTanker, HandBackSetsTheFarClipTo90WhateverItWas) {
    for (float before : {20.0f, 90.0f, 5000.0f}) {
        inner->farClip = before;
        speed->tankerStop();
        EXPECT_FLOAT_EQ(inner->farClip, 90) << "from " << before;
    }
}

// The set a mission file drops in: the point on the road, the tanker with its path and
// waypoint calls, the camera start pose. Read from its template file.
TEST(OilTankerTemplate, TheSetRunsTheCutSceneAndHandsTheCarBack) {
    MissionScene s{29};
    registerConvoyTypes(s.rt->types());
    installRender(*s.rt);
    installAudio(*s.rt);
    app_test::loadGameTables(*s.rt);
    auto& templates =
        s.rt->emplace<plat::TemplateLibrary>(std::string(BK_SOURCE_DIR) + "/data/templates");
    std::vector<std::string> errors;
    const plat::Template set = templates.find("oil_tanker", &errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    plat::Object* root = plat::instantiate(*s.rt, set, {0, 0, 40}, {}, s.level);
    ASSERT_NE(root, nullptr);
    // The template's tanker knows its camera pose.
    ASSERT_EQ(root->find("Tanker")->getComponent<Tanker_Speed>()->Oiltanker_camera_pos.get(),
              root->find("CameraPos"));
    for (int k = 0; k < 5; ++k) s.rt->createObject("Part" + std::to_string(k), s.vehicle);
    s.gm->RCC_MainCamera->setTarget(s.car, s.body);
    std::vector<std::string> handlers;
    s.rt->trace().addListener([&](const plat::Trace::Json& e) {
        if (e.value("kind", "") == "mission" && e.value("event", "") == "tanker")
            handlers.push_back(e["handler"].get<std::string>());
    });
    s.frames(2);

    plat::Object* tanker = root->find("Tanker");
    auto* speed = tanker->getComponent<Tanker_Speed>();
    EXPECT_EQ(speed->container->material.get()->name, "Grey");
    s.driveTo({0, 0.6f, 40});
    EXPECT_TRUE(s.gm->iscutscene);
    EXPECT_FALSE(root->find("Marker")->activeSelf());
    EXPECT_TRUE(root->find("Clear")->activeSelf());
    s.seconds(1);
    // The camera glides toward a point on the player's side of the crossing tanker.
    EXPECT_LT(tanker->child(1)->position().z, tanker->position().z - 5);
    EXPECT_GT(tanker->child(1)->position().z, 40);
    s.seconds(40);
    EXPECT_EQ(handlers,
              (std::vector<std::string>{"OnWP_1", "OnWP_2", "OnWP_4", "OnWP_6", "OnWP_5"}));
    EXPECT_FALSE(s.gm->iscutscene);
    EXPECT_TRUE(s.car->canControl);
    EXPECT_EQ(speed->container->material.get()->name, "Black");
    EXPECT_FALSE(tanker->child(Tanker_Speed::kFireChild)->activeSelf()) << "put out at the stop";
    // It stopped off the road (the road runs along z through the point).
    EXPECT_GT(std::abs(tanker->position().x), 20);
}

TEST(TankerCameraRig, StartsFarAndClosesTwoPercentOfTheOffsetPerFrame) {
    MissionScene s;
    plat::Object& far = s.rt->createObject("Far");
    far.setPosition({0, 10, 100});
    plat::Object& near = s.rt->createObject("Near");
    near.setPosition({0, 2, 0});
    plat::Object& cam = s.rt->createObject("FlyIn", nullptr, false);
    auto& rig = cam.addComponent<TankerCamera>();
    rig.Position_far = far.ref();
    rig.Position_near = near.ref();
    cam.setActive(true);
    // Per frame, whatever the frame time: one long and one short frame close 2 % each.
    s.rt->frame(0.2);
    const float afterOne = 100 * 0.98f;
    EXPECT_NEAR(cam.position().z, afterOne, 1e-3);
    s.rt->frame(0.001);
    EXPECT_NEAR(cam.position().z, afterOne * 0.98f, 1e-3);
    EXPECT_NEAR(cam.position().y, 2 + 8 * 0.98f * 0.98f, 1e-3);
}

TEST(TankerWheels, SpinUpStopsAboveFiftyAndAFastStartKeepsItsSpeed) {
    struct Case {
        float start;
        float seconds;
        float expectedSpeed;
    };
    const Case cases[] = {
        {0, 1, 3},           // 3 degrees per second per second
        {49.5f, 1, 50.05f},  // stops growing at the first value above 50
        {120, 2, 120},       // a scene speed above 50 stays constant
    };
    for (const Case& c : cases) {
        MissionScene s;
        plat::Object& wheel = s.rt->createObject("Wheel");
        auto& tyres = wheel.addComponent<TankerTyres>();
        tyres.speed = c.start;
        s.seconds(c.seconds);
        EXPECT_NEAR(tyres.speed, c.expectedSpeed, 0.06f) << "from " << c.start;
        // The wheel turns about its right axis only.
        EXPECT_NEAR(wheel.right().x, 1, 1e-4) << "from " << c.start;
        if (c.start > 50) {
            const float turned = std::fmod(c.start * c.seconds, 360.0f);  // degrees
            EXPECT_NEAR(plat::angleBetween(plat::Quat{}, wheel.rotation()),
                        turned > 180 ? 360 - turned : turned, 1.0f);
        }
    }
}

}  // namespace
