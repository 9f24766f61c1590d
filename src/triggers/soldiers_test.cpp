// People on foot: eight soldiers walk from their group to the stopped bus, the walk-in point
// hands each to the path into the bus, the seat point counts them and the eighth hands the
// bus back; the waypoint walker; the bailed-out driver.

#include "triggers/soldiers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/packages/path_follower.hpp"
#include "platform/render/register.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/template.hpp"
#include "support/game_tables.hpp"
#include "support/mission_fixture.hpp"
#include "triggers/parking_collision.hpp"
#include "triggers/register_convoy.hpp"

namespace {

using mission_test::MissionScene;

const std::string kTemplates = std::string(BK_SOURCE_DIR) + "/data/templates";

// A complete boarding scene: the bus with its points, the stop and eight waiting soldiers.
// Children are addressed by their index, so the order of the createObject and triggerBox calls
// below is part of the setup.
struct SoldierBus : ::testing::Test {
    MissionScene s{1};
    plat::Object* walkIn = nullptr;
    plat::Object* seatedVisual = nullptr;  // child 0 of bus child 4
    plat::Object* soldiers = nullptr;
    plat::Object* dropOff = nullptr;
    std::vector<plat::Object*> soldier;

    // Makes an object a mission point of the given kind; the point is returned so the caller can
    // fill in its list.
    ParkingCollision& point(plat::Object& o, point category, sublevelPoint sub) {
        auto& pc = o.addComponent<ParkingCollision>();
        pc.PPoint = category;
        pc.SublevelPPoint = sub;
        return pc;
    }

    void SetUp() override {
        registerConvoyTypes(s.rt->types());
        plat::Object& bus = *s.vehicle;
        // Bus children: 0 walk-in point beside the door, 1 seat point inside, 2 and 3 gear,
        // 4 with the seated-soldiers visual, then the path from the door to the seat.
        walkIn = &s.triggerBox("WalkIn", {0, 0, 0}, &bus, {1.2f, 3, 1.2f});
        walkIn->setLocalPosition({3, 0.3f, 0});
        point(*walkIn, point::cutscene, sublevelPoint::passengerPickup);
        plat::Object& seat = s.triggerBox("Seat", {0, 0, 0}, &bus, {1.2f, 3, 1.2f});
        seat.setLocalPosition({0, 0.3f, 1.2f});
        point(seat, point::cutscene, sublevelPoint::passengerSeated);
        s.rt->createObject("Gear", &bus);
        s.rt->createObject("OnBoard", &bus);
        plat::Object& seated = s.rt->createObject("Seated", &bus);
        // Hidden from the start, so finding it active later proves that the boarding showed it.
        seatedVisual = &s.rt->createObject("SeatedSoldiers", &seated, false);
        // Children 0 to 3 start inactive. Child 4 stays active, as only the visual below it is
        // hidden.
        for (std::size_t k = 0; k < 4; ++k) bus.child(k)->setActive(false);
        plat::Object& boarding = s.rt->createObject("BoardingPath", &bus);
        auto& path = boarding.addComponent<plat::Path>();
        // The first and last entries repeat the local positions of the walk-in and seat points, so
        // the path begins where the agent's walk ends and finishes inside the seat's box. Moving
        // either point means moving its path end too.
        path.setPoints({{3, 0.3f, 0}, {1.2f, 0.3f, 0}, {0, 0.3f, 1.2f}});

        // The stop: 0 the soldiers (inactive), 1 the boarding camera, 2 the approach marker,
        // then the stop point itself; the drop-off objective is the group's child 1.
        plat::Object& stop = s.rt->createObject("Stop", s.level);
        // Created straight after the stop and before the marker, which keeps its index in the
        // group.
        dropOff = &s.rt->createObject("DropOff", s.level, false);
        soldiers = &s.rt->createObject("Soldiers", &stop, false);
        s.rt->createObject("BoardingCamera", &stop, false);
        s.rt->createObject("Approach", &stop);
        plat::Object& marker = s.rt->createObject("StopMarker", s.level);
        plat::Object& stopPoint = s.triggerBox("StopPoint", {0, 0, 0}, &stop);
        point(stopPoint, point::startingPoint, sublevelPoint::cameraSwipe).ParkingPoints = {
            marker.ref()};

        // Eight soldiers from their template, standing in two files 12 to 20 m from the stop.
        installRender(*s.rt);
        auto& templates = s.rt->emplace<plat::TemplateLibrary>(kTemplates);
        app_test::loadGameTables(*s.rt);
        std::vector<std::string> errors;
        const plat::Template soldierTemplate = templates.find("soldier", &errors);
        // A fatal failure in SetUp keeps the test body from running, so a broken template is
        // reported here and not as soldiers who fail to board.
        ASSERT_TRUE(errors.empty()) << errors.front();
        for (int i = 0; i < ParkingCollision::kSoldiersToBoard; ++i) {
            plat::Object* o = plat::instantiate(*s.rt, soldierTemplate, soldiers);
            ASSERT_NE(o, nullptr);
            o->setName("Soldier" + std::to_string(i));
            // i / 2 picks the rank and i % 2 the file: soldier 5 stands at x = 12 + 2 x 2.5 = 17
            // and z = 1 x 2 - 1 = 1.
            o->setPosition({12.0f + static_cast<float>(i / 2) * 2.5f, 0.9f,
                            static_cast<float>(i % 2) * 2 - 1});
            // Path and target are set while the group is inactive, before the soldier's first
            // frame reads the target.
            o->getComponent<plat::PathFollower>()->path = path.ref<plat::Path>();
            o->getComponent<Officers>()->target = walkIn->ref();
            soldier.push_back(o);
        }
        s.car->canControl = true;
        s.body->setKinematic(false);  // the bus is driven, and stays dynamic at the stop
        s.frames(2);
    }
};

TEST_F(SoldierBus, EightSoldiersWalkToTheBusAndIntoItThenTheBusDrivesOn) {
    s.driveTo({0, 0.6f, 0});
    EXPECT_FALSE(s.car->canControl) << "the bus waits at the stop";
    s.seconds(0.5);
    // Taken half a second after the stop, so the bus coming to rest does not count as being
    // shoved.
    const plat::Vec3 parked = s.vehicle->position();
    // A tenth of a second beyond the delay, so the check does not fall on the very frame the
    // soldiers appear.
    s.seconds(ParkingCollision::kRccLevelDelay + 0.1);
    ASSERT_TRUE(soldiers->activeSelf()) << "the soldiers come out 2 s after the stop";
    EXPECT_EQ(Officers::instance.get(), soldier[0]->getComponent<Officers>());

    // They walk (agent), then board (path) one after another.
    s.seconds(1);
    // One second in, the soldiers are still on their way, so each must still be led by his agent.
    for (plat::Object* o : soldier) {
        EXPECT_TRUE(o->getComponent<plat::NavigationAgent>()->enabled());
        EXPECT_TRUE(o->getComponent<plat::NavigationAgent>()->hasDestination());
    }
    int lastCount = 0;
    // At most 60 x 40 frames. If a soldier gets stuck the loop ends and the count check below
    // fails, instead of the test hanging.
    for (int t = 0; t < 60 * 40 && s.gm->passengerPicked < 8; ++t) {
        s.frames(1);
        ASSERT_GE(s.gm->passengerPicked, lastCount);
        lastCount = s.gm->passengerPicked;
        // The visual has to be there from the first soldier seated, not only once all are in.
        if (lastCount == 1) {
            EXPECT_TRUE(seatedVisual->activeSelf());
        }
    }
    EXPECT_EQ(s.gm->passengerPicked, 8);
    for (plat::Object* o : soldier) {
        EXPECT_FALSE(o->activeSelf()) << o->name() << " is inside the bus";
        EXPECT_FALSE(o->getComponent<plat::NavigationAgent>()->enabled())
            << o->name() << " was handed from the agent to the boarding path";
        // The path is about 3.5 long (1.8 to the door, then 1.7 to the seat), so more than 1
        // travelled shows he walked it and was not hidden at the door.
        EXPECT_GT(o->getComponent<plat::PathFollower>()->distanceTravelled(), 1) << o->name();
    }
    EXPECT_TRUE(seatedVisual->activeSelf());
    EXPECT_LT(plat::distance(s.vehicle->position(), parked), 0.25f)
        << "soldiers walking into the bus do not shove it";
    EXPECT_TRUE(dropOff->activeSelf()) << "the drop-off objective";
    EXPECT_TRUE(s.car->canControl);
    EXPECT_FALSE(s.body->isKinematic());
    // Further frames give a repeated trigger the chance to raise the count beyond eight.
    s.frames(60);
    EXPECT_EQ(s.gm->passengerPicked, 8) << "nobody is counted twice";
}

TEST_F(SoldierBus, ASoldierWithoutTargetOrAgentStaysWhereHeIsAndSaysWhy) {
    std::vector<std::string> warnings;
    s.rt->trace().addListener([&](const plat::Trace::Json& e) {
        if (e.value("kind", "") == "log") warnings.push_back(e.dump());
    });
    // Still in time: the group is inactive, so no soldier has had the first frame that reads the
    // target.
    soldier[0]->getComponent<Officers>()->target.reset();
    // The opposite case to Soldier0: a target but no navigation agent.
    plat::Object& lone = s.rt->createObject("Lone", soldiers);
    lone.setPosition({30, 0.9f, 0});
    lone.addComponent<Officers>().target = walkIn->ref();
    soldiers->setActive(true);
    s.seconds(3);
    EXPECT_NEAR(soldier[0]->position().x, 12, 1e-4);
    EXPECT_NEAR(lone.position().x, 30, 1e-4);
    EXPECT_LT(soldier[1]->position().x, 11) << "the others walk";
    int mentions = 0;
    for (const auto& w : warnings)
        if (w.find("Soldier0") != std::string::npos || w.find("Lone") != std::string::npos)
            ++mentions;
    // One warning each: the check is made on the first frame only, so three seconds of standing
    // must not repeat it.
    EXPECT_EQ(mentions, 2);
}

// --- the waypoint walker -------------------------------------------------------------------

struct Walker : ::testing::Test {
    MissionScene s;
    plat::Object* person = nullptr;
    personmovemnttwo* walk = nullptr;
    std::vector<plat::Object*> points;

    // Places a walker and its waypoints. Positions fill pointw, pointx, pointy and pointz in turn;
    // fewer than four leave the rest empty, and more than four would run past the slot array.
    void build(std::vector<plat::Vec3> at, plat::Vec3 start, float speed = 2) {
        // Inactive until speed and waypoints are set, so its first frame already sees the finished
        // setup.
        person = &s.rt->createObject("Person", nullptr, false);
        person->setPosition(start);
        walk = &person->addComponent<personmovemnttwo>();
        walk->speed = speed;
        plat::Ref<plat::Object>* slot[] = {&walk->pointw, &walk->pointx, &walk->pointy,
                                           &walk->pointz};
        for (std::size_t i = 0; i < at.size(); ++i) {
            plat::Object& p = s.rt->createObject("P" + std::to_string(i));
            p.setPosition(at[i]);
            *slot[i] = p.ref();
            points.push_back(&p);
        }
        person->setActive(true);
    }
    // The raised goals as letters, "-" for none. Two letters would mean two goals raised at once.
    [[nodiscard]] std::string goal() const {
        std::string g;
        if (walk->Pw) g += "w";
        if (walk->Px) g += "x";
        if (walk->Py) g += "y";
        if (walk->Pz) g += "z";
        return g.empty() ? "-" : g;
    }
};

TEST_F(Walker, GoalsAfterTheFirstFrame) {
    struct Case {
        const char* what;
        std::vector<plat::Vec3> points;
        plat::Vec3 start;
        const char* goal;
    };
    // Each case needs only one frame, as arrival is tested right after the move. Starting at (0.5,
    // 3, 0) counts as being at pointw, since 0.5 is below 1 and height is ignored. With pointx at
    // (0.6, 5, -0.6) both tests pass in that frame, so the goal lands on y.
    const Case cases[] = {
        {"away from pointw: walks to it",
         {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 20}},
         {0, 0, 0},
         "w"},
        {"placed at pointw: takes pointx at once",
         {{0, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 20}},
         {0.5f, 3, 0},
         "x"},
        {"pointx within 1 in x and z of pointw: skipped",
         {{0, 0, 0}, {0.6f, 5, -0.6f}, {0, 0, 10}, {0, 0, 20}},
         {0, 0, 0},
         "y"},
        {"all four on one spot: stands",
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {0, 0, 0},
         "-"},
    };
    for (const Case& c : cases) {
        s.rt->destroy(person);
        for (plat::Object* p : points) s.rt->destroy(p);
        points.clear();
        s.frames(1);
        build(c.points, c.start);
        s.frames(1);
        EXPECT_EQ(goal(), c.goal) << c.what;
        EXPECT_EQ(personmovemnttwo::Instance().get(), walk) << "the latest walker";
    }
}

TEST_F(Walker, WalksTheFourWaypointsInOrderAtItsSpeedAndStandsAtTheLast) {
    build({{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 20}}, {0, 0, 0}, 2);
    std::string order;
    // Four legs of about 10 at speed 2 take some 20 seconds; the remaining frames show that the
    // walker stays put afterwards.
    for (int f = 0; f < 60 * 30; ++f) {
        const plat::Vec3 before = person->position();
        s.frames(1);
        EXPECT_LE(plat::distance(before, person->position()), 2 * mission_test::kFrame + 1e-4)
            << "at most speed x frame time";
        const std::string g = goal();
        // A letter is added only when the goal changes, so a skipped, repeated or revisited
        // waypoint would alter the string.
        if (order.empty() || order.back() != g.back()) order += g;
    }
    EXPECT_EQ(order, "wxyz-");
    // It stops as soon as it is within reach of the last waypoint.
    EXPECT_LT(std::abs(person->position().x), 1);
    // Arrival needs less than 1 to z = 20, so he stops just past 19. The upper bound allows for
    // the last step, which is at most speed x frame time.
    EXPECT_GT(person->position().z, 19 - 1e-3);
    EXPECT_LT(person->position().z, 19.1f);
    // Facing the last leg (+z) after turning toward it.
    EXPECT_GT(person->forward().z, 0.98f);
}

TEST(DriverLanding, OnlyADiveTargetRemovesTheDriver) {
    // The other two tags touch the driver in the same way, so only the tag can make the
    // difference.
    for (const char* tag : {"divetarget", "plane", "player"}) {
        MissionScene s;
        plat::Object& driver = s.rt->createObject("Driver");
        driver.setPosition({0, 10, 0});
        driver.addComponent<plat::RigidBody>().setKinematic(true);
        MissionScene::box(driver, {0.5f, 1.8f, 0.5f});
        driver.addComponent<Driver>();
        plat::Object& spot = s.triggerBox("Spot", {30, 10, 0});
        spot.setTag(tag);
        // The handle turns false once the driver is destroyed, while the plain reference could no
        // longer be used.
        plat::Ref<plat::Object> handle = driver.ref();
        // The driver first spends two frames 30 away from the spot, so the move below really
        // enters its trigger.
        s.frames(2);
        driver.setPosition({30, 10, 0});
        s.frames(3);
        // The handle must outlive the contact for every tag except the landing one.
        EXPECT_EQ(static_cast<bool>(handle), std::string(tag) != "divetarget") << tag;
    }
}

}  // namespace
