// Trigger points: who fires them, the finish line, the two-vehicle trailer delivery, the
// goods pick-up, the soldier bus and the shared point. (The modes' own categories are tested
// with their modes.)

#include "triggers/parking_collision.hpp"

#include <gtest/gtest.h>

#include "mission/mission_record.hpp"
#include "modes/machine_gun/machine_gun_shooting.hpp"
#include "modes/ship/ship_controller.hpp"
#include "modes/ship/ship_mode.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/scene/scene.hpp"
#include "support/mission_fixture.hpp"
#include "triggers/road_steps.hpp"

namespace {

using mission_test::MissionScene;

// Every test gets its own Points, and so its own mission scene: it starts without any trigger
// point, and the first one it makes becomes ParkingCollision::instance. The points and objectives
// go under s.level unless makePoint is given another parent, because the steps address siblings
// and children by position.
struct Points : ::testing::Test {
    MissionScene s;

    // A point with its box trigger at `pos` inside the mission group.
    ParkingCollision& makePoint(const char* name, point category, sublevelPoint sub, plat::Vec3 pos,
                                plat::Object* parent = nullptr) {
        plat::Object& o = s.triggerBox(name, pos, parent ? parent : s.level);
        // The category and sub-kind are filled in after the component is added, so while it is
        // being created they still hold startingPoint and cameraSwipe. Tests that need them set
        // must not drive into the box before this returns.
        auto& pc = o.addComponent<ParkingCollision>();
        pc.PPoint = category;
        pc.SublevelPPoint = sub;
        return pc;
    }
    // An objective node with `n` inactive-or-active children named C0..C(n-1).
    plat::Object& objective(const char* name, int n, bool childrenActive = false,
                            bool active = true) {
        plat::Object& o = s.rt->createObject(name, s.level, active);
        // The child's index equals the number in its name, and the steps address children by that
        // index. With n = 0 the node is a bare marker that can only be shown or hidden.
        for (int i = 0; i < n; ++i)
            s.rt->createObject(std::string(name) + "C" + std::to_string(i), &o, childrenActive);
        return o;
    }
    bool armed(const ParkingCollision& pc) const {
        // Disarming disables the box and leaves the object itself active, so the collider's
        // enabled flag is what has to be read. The point must have a box, as those from makePoint
        // do.
        return pc.object().getComponent<plat::BoxCollider>()->enabled();
    }
    // The overlay bar's caption (blank here: each step that shows the bar sets it).
    plat::Text& barLabel() {
        // Looks for an existing label first, so a test can call this once before the entry to
        // create it and again afterwards to read what the step wrote into the same text.
        if (plat::Object* l = s.ui->rcc_Parking_Slider->find("Label"))
            return *l->getComponent<plat::Text>();
        plat::Object& l = s.rt->createObject("Label", s.ui->rcc_Parking_Slider.get());
        auto& t = l.addComponent<plat::Text>();
        t.setText("");
        return t;
    }
};

// Every entry tag fires a point alike; other tags and untagged particles only note Other.
struct EntryCase {
    const char* tag;
    // True sends the entrant through onParticleHit, false moves it into the box through physics.
    bool particle;
    bool fires;
};

// Joins the scene helpers with the table of entry cases, so each row runs in a scene of its own.
class PointEntry : public Points, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PointEntry, FiresForTheFiveEntryTagsAndBulletStreamsOnly) {
    const EntryCase c = GetParam();
    // A garage point stays armed and counts every firing in transportcar.
    ParkingCollision& pc = makePoint("Garage", point::trailerTransportJeepLevel,
                                     sublevelPoint::carParkingGarage, {0, 0, 40});
    // Four children, because the garage step switches children 0 to 3 of P0.
    pc.ParkingPoints.push_back(objective("G1", 4).ref());
    s.frames(1);
    plat::Object& entrant = s.rt->createObject("Entrant");
    entrant.setTag(c.tag);
    // It begins 20 units beyond the point and is stepped there once, so that the later move to z =
    // 40 is a real entry and not an overlap from the start.
    entrant.setPosition({0, 0, 60});
    if (c.particle) {
        pc.onParticleHit(entrant);
    } else {
        // A kinematic body is not pushed by forces, so the entrant stays exactly where the test
        // puts it.
        entrant.addComponent<plat::RigidBody>().setKinematic(true);
        MissionScene::box(entrant, {1, 1, 1});
        s.physicsStep();
        entrant.setPosition({0, 0, 40});
        s.physicsStep();
        EXPECT_EQ(pc.Other.get(), &entrant) << "every entry notes the entrant";
    }
    // The garage step adds one to transportcar each time it runs, so 1 proves a single firing and
    // 0 proves that the step did not run.
    EXPECT_EQ(s.data->transportcar, c.fires ? 1 : 0) << c.tag;
}

// Five tags fire by entry, and only the Bullet tag is expected to fire as a particle. The
// jetbullet row makes sure that a tag which merely contains the word does not count.
INSTANTIATE_TEST_SUITE_P(
    Tags, PointEntry,
    ::testing::Values(EntryCase{"player", false, true}, EntryCase{"policeofficer", false, true},
                      EntryCase{"trainchild", false, true}, EntryCase{"Heli", false, true},
                      EntryCase{"enemy", false, true}, EntryCase{"water", false, false},
                      EntryCase{"untagged", false, false}, EntryCase{"Bullet", true, true},
                      EntryCase{"jetbullet", true, false}));

TEST_F(Points, EndingPointStopsShowsCaptionDisarmsAndWinsSixSecondsLater) {
    plat::Object& p1 = objective("BaseStation", 3);
    // Child 2 starts on and children 0 and 1 start off, the reverse of what the finish line
    // leaves, so that each of the three later checks sees a change.
    p1.child(2)->setActive(true);
    ParkingCollision& end =
        makePoint("End", point::EndingPoint, sublevelPoint::cameraSwipe, {0, 0, 30});
    end.text = "Jeep reached the base";
    end.ParkingPoints = {objective("Marker", 0).ref(), p1.ref()};
    // The step silences this node by name. Without it the findObject check below would pass even
    // if the step did nothing.
    s.rt->createObject("All Audio Sources");
    s.timer->timerStart = true;
    // Set by hand so that its clearing marks the moment of the win: the step itself leaves it
    // alone during the six seconds.
    MachineGunShooting::isfire = true;
    s.frames(2);

    s.driveTo({0, 0.6f, 30});
    EXPECT_FALSE(armed(end)) << "disarmed at once";
    EXPECT_FALSE(s.car->canControl) << "the car is stopped";
    EXPECT_TRUE(s.car->isStopped());
    EXPECT_FALSE(s.timer->timerStart) << "the countdown stops";
    EXPECT_TRUE(s.ui->cutScene_Canvas->activeSelf()) << "the caption shows";
    // The caption arrives in capitals although the point's text is written in mixed case.
    EXPECT_EQ(s.ui->instructionsString, "JEEP REACHED THE BASE");
    EXPECT_FALSE(s.ui->Gameplay_panel->activeSelf());
    EXPECT_FALSE(s.ui->RCC_Timer->activeSelf());
    EXPECT_FALSE(s.ui->miniMap->activeSelf());
    EXPECT_FALSE(s.carCamera->activeSelf());
    EXPECT_TRUE(p1.child(0)->activeSelf());
    EXPECT_TRUE(p1.child(1)->activeSelf());
    EXPECT_FALSE(p1.child(2)->activeSelf());
    EXPECT_EQ(s.rt->findObject("All Audio Sources"), nullptr) << "ambient sources silenced";

    // A second entry during the wait (out and back in) cannot fire: one win only.
    s.driveTo({0, 0.6f, 0});
    s.driveTo({0, 0.6f, 30});
    // The two checks bracket the delay: at 5.9 s there is no win yet, and 0.2 s more brings the
    // wait to 6.1 s, past kEndingWinDelay.
    s.seconds(5.9);
    EXPECT_TRUE(MachineGunShooting::isfire) << "no win before 6 s";
    EXPECT_FALSE(s.ui->victory_Panel->activeSelf());
    s.seconds(0.2);
    EXPECT_FALSE(MachineGunShooting::isfire) << "win clears the gun's fire flag";
    EXPECT_TRUE(s.ui->victory_Panel->activeSelf()) << "win completes the mission";
    EXPECT_FALSE(s.rt->scheduler().isInvoking(end)) << "exactly one win was scheduled";
}

// Template C: vehicle 1 into point A, then vehicle 2 into point B inside T2.
TEST_F(Points, TwoTrailerVehiclesShowTheNextTargetThenWinFiveSecondsAfterTheSecond) {
    // Four children, as this is P0 of point A: the step turns 0 and 1 off, makes 2 the cut-scene
    // camera and shows 3 in place of the vehicle.
    plat::Object& t1 = objective("T1", 4);
    t1.addComponent<plat::MinimapItem>();
    t1.child(0)->setActive(true);
    // T2 starts hidden, and point B is made inside it, so B cannot be entered until T2 is shown.
    plat::Object& t2 = objective("T2", 4, false, false);
    plat::Object& fin = objective("F", 3);
    ParkingCollision& a = makePoint("A", point::trailerTransportJeepLevel,
                                    sublevelPoint::transportCarParked, {0, 0, 30});
    // In both lists P0 is the point's own target and P1 is what follows it. For A that is T2, and
    // for B it is F, whose child 2 is the ending camera.
    a.ParkingPoints = {t1.ref(), t2.ref()};
    ParkingCollision& b = makePoint("B", point::trailerTransportJeepLevel,
                                    sublevelPoint::transportCarParked, {30, 0, 30}, &t2);
    b.ParkingPoints = {t2.ref(), fin.ref()};
    barLabel();
    EXPECT_EQ(ParkingCollision::instance.get(), &a) << "the first point created is shared";
    s.frames(1);

    s.driveTo({0, 0.6f, 30});
    // The first delivery raises the count from 0 to 1, which selects the branch that sets a
    // cut-scene camera and schedules no win.
    EXPECT_EQ(s.data->transportcar, 1);
    EXPECT_TRUE(s.data->carParked) << "the parking bar starts";
    EXPECT_EQ(barLabel().text, "PARKING");
    EXPECT_EQ(s.gm->cutsceneCamera.get(), t1.child(2)) << "vehicle 1's cut-scene camera";
    EXPECT_TRUE(t1.child(2)->activeSelf());
    EXPECT_TRUE(t1.child(3)->activeSelf()) << "the parked display vehicle";
    EXPECT_FALSE(t1.child(0)->activeSelf());
    EXPECT_FALSE(s.vehicle->activeSelf());
    EXPECT_TRUE(s.ui->rcc_Parking_Slider->activeSelf());
    // A is the shared point, so entry 1 is looked up in A's list and not in that of the point
    // entered last.
    EXPECT_EQ(ParkingCollision::sharedParkingPoint(*s.rt, 1, "second target"), &t2);

    // The bar's completion shows T2 (the shared point's P1) and puts the vehicle back.
    s.data->carParked = false;
    // The test does the bar's work by hand from here, as no loading time is run through.
    t2.setActive(true);
    // The step hid the vehicle where it stood, on point A. It is moved back while still hidden so
    // that it does not reappear inside that box.
    s.vehicle->setPosition(s.start->position());
    s.vehicle->setActive(true);
    s.physicsStep();
    s.driveTo({30, 0.6f, 30});
    // The count reaches 2, so this time the step turns on child 2 of B's P1 and schedules the win.
    EXPECT_EQ(s.data->transportcar, 2);
    EXPECT_TRUE(fin.child(2)->activeSelf()) << "the ending camera";
    // 4.9 s is still short of kSecondCarWinDelay, and the next 0.2 s passes it at 5.1 s.
    s.seconds(4.9);
    EXPECT_FALSE(s.ui->victory_Panel->activeSelf());
    s.seconds(0.2);
    EXPECT_TRUE(s.ui->victory_Panel->activeSelf()) << "win 5 s after the second vehicle";
}

// Template E: the pick-up bay places the vehicle on the point and loads it.
TEST_F(Points, GoodsPickupPlacesTheVehicleOnThePointAndStartsTheLoadingBar) {
    plat::Object& bay = s.rt->createObject("Bay", s.level);
    // Creation order matters: the camera must be sibling 0 and the markers siblings 1 and 2,
    // because the pick-up step finds them by index. The point itself comes last, as sibling 3.
    plat::Object& cam = s.rt->createObject("LoadingCamera", &bay, false);
    plat::Object& m1 = s.rt->createObject("Marker1", &bay);
    plat::Object& m2 = s.rt->createObject("Marker2", &bay);
    plat::Object& approach = objective("Approach", 0);
    plat::Object& delivery = objective("Delivery", 0, false, false);
    ParkingCollision& p =
        makePoint("Pickup", point::goodsTransport, sublevelPoint::pickup, {10, 0.6f, 10}, &bay);
    p.object().setRotation(plat::fromEuler({0, 90, 0}));
    // The icon has to be the point's child 0, which is where the step looks for the map marker to
    // remove.
    plat::Object& icon = s.rt->createObject("Icon", &p.object());
    icon.addComponent<plat::MinimapItem>();
    p.ParkingPoints = {approach.ref(), delivery.ref()};
    barLabel();
    s.frames(1);

    // The drive ends one unit off the point on both x and z, about 1.41 away, so the distance
    // check further down proves that the step moved the vehicle.
    s.driveTo({11, 0.6f, 9});
    EXPECT_FALSE(armed(p));
    EXPECT_TRUE(s.data->carParked);
    EXPECT_TRUE(s.data->pickUp);
    EXPECT_EQ(barLabel().text, "LOADING") << "the bar says what it measures";
    EXPECT_TRUE(cam.activeSelf());
    EXPECT_EQ(s.gm->cutsceneCamera.get(), &cam);
    EXPECT_FALSE(m1.activeSelf());
    EXPECT_FALSE(m2.activeSelf());
    EXPECT_FALSE(approach.activeSelf());
    EXPECT_FALSE(s.ui->rcc_RespawnBtn->activeSelf());
    EXPECT_TRUE(s.ui->RCC_Canvas->activeSelf()) << "the canvas stays for the bar";
    EXPECT_NEAR(plat::distance(s.vehicle->position(), p.object().position()), 0, 1e-4);
    // The marker is looked for only after another frame, which leaves time for a removal that
    // takes effect at the end of one.
    s.frames(1);
    EXPECT_EQ(icon.getComponent<plat::MinimapItem>(), nullptr) << "its marker is removed";
}

// The delivery: a car's bar starts 2 s later; a ship (no car controller) brakes at once.
TEST_F(Points, GoodsDeliveryByCarWaitsTwoSecondsAndByShipBrakesAtOnce) {
    // All three children start on. The step keeps child 0 and hides 1 and 2, so the last two
    // checks see a change.
    plat::Object& unload = objective("Unloading", 3, true);
    ParkingCollision& l =
        makePoint("Delivery", point::goodsTransport, sublevelPoint::levelCompleted, {0, 0, 30});
    l.ParkingPoints = {objective("Marker", 0).ref(), unload.ref()};
    barLabel();
    s.physicsStep();
    s.driveTo({0, 0.6f, 30});
    // The mission is marked complete in the same call as the entry, while carParked, which starts
    // the bar, has to wait for vehicleParked.
    EXPECT_TRUE(s.data->levelComplete);
    EXPECT_FALSE(s.data->carParked);
    EXPECT_FALSE(s.data->shipParked);
    EXPECT_TRUE(unload.child(0)->activeSelf());
    EXPECT_FALSE(unload.child(1)->activeSelf());
    EXPECT_FALSE(unload.child(2)->activeSelf());
    // 1.9 s lies just before kVehicleParkedDelay, and 2.1 s lies just after it.
    s.seconds(1.9);
    EXPECT_FALSE(s.data->carParked);
    s.seconds(0.2);
    EXPECT_TRUE(s.data->carParked) << "vehicleParked 2 s later";
    EXPECT_EQ(barLabel().text, "UNLOADING");

    // By ship, in a ship mission: its mode stops the steering.
    s.rt->destroy(s.record->mode());
    // The step asks the running mode to handle the delivery through goodsDelivered, so the earlier
    // mode is destroyed before the ship's is added. That call is what must clear left and right.
    s.level->addComponent<ShipMode>();
    plat::Object& shipObj = s.rt->createObject("Ship");
    auto& ship = shipObj.addComponent<Ship_Controller>();
    ship.left = ship.right = true;
    // An empty rcc_player is how the step tells a ship from a car: it then calls shipParked
    // directly instead of stopping a car and waiting.
    s.pm->rcc_player = {};
    s.data->carParked = false;
    // The step is run directly, since this point was already used by the car's entry above.
    l.AfterTrigger();
    EXPECT_TRUE(s.data->shipParked) << "the ship brakes at once";
    EXPECT_FALSE(ship.left);
    EXPECT_FALSE(ship.right);
}

TEST_F(Points, OfficersAppearAfterIPlusOneRealSecondsEvenUnderAPause) {
    ParkingCollision& pc =
        makePoint("Stop", point::startingPoint, sublevelPoint::cameraSwipe, {90, 0, 90});
    plat::Object& officer = s.rt->createObject("Officer", nullptr, false);
    pc.officers.push_back(officer.addComponent<plat::Animator>().ref<plat::Animator>());
    s.physicsStep();
    // With the time scale at 0 game time stands still, so the officer can appear only if the wait
    // counts real time.
    s.rt->setTimeScale(0);
    // Index 0 waits 0 + 1 = 1 second. The loops below look at 0.95 s and 1.05 s, on either side of
    // it.
    pc.activateOfficers(0);
    const double t0 = s.rt->time().realTime;
    while (s.rt->time().realTime < t0 + 0.95) s.rt->frame(mission_test::kFrame);
    EXPECT_FALSE(officer.activeSelf());
    while (s.rt->time().realTime < t0 + 1.05) s.rt->frame(mission_test::kFrame);
    EXPECT_TRUE(officer.activeSelf());
}

// The goods delivery reads the shared point's P1; a short list is a clear line, not a crash.
TEST_F(Points, SharedParkingPointTestsTheListLength) {
    // No point has been made yet, so this covers the missing shared point. The next call covers a
    // list of one entry asked for entry 1, and the last shows that entry 0 of that same list is
    // found.
    EXPECT_EQ(ParkingCollision::sharedParkingPoint(*s.rt, 1, "goods delivery point"), nullptr);
    ParkingCollision& only =
        makePoint("Only", point::goodsTransport, sublevelPoint::pickup, {50, 0, 50});
    only.ParkingPoints = {objective("Approach", 0).ref()};
    EXPECT_EQ(ParkingCollision::sharedParkingPoint(*s.rt, 1, "goods delivery point"), nullptr);
    EXPECT_EQ(ParkingCollision::sharedParkingPoint(*s.rt, 0, "approach"),
              only.ParkingPoints[0].get());
}

// The bus: soldiers 5..8 close the doors, the 8th hands the bus back and opens group child 1.
TEST(BusPoints, TheEighthSeatedSoldierHandsTheBusBack) {
    // The bus needs a differently built scene, so this test makes its own and does not use Points.
    MissionScene bus(1);
    plat::Object& group = *bus.level;
    bus.rt->createObject("Stop", &group);
    // Made second under the group, so it is child 1, the one the eighth soldier opens. It starts
    // hidden to make that visible.
    plat::Object& next = bus.rt->createObject("DropOff", &group, false);
    plat::Object& seat = bus.triggerBox("Seat", {5, 0, 5}, &group);
    auto& pc = seat.addComponent<ParkingCollision>();
    pc.PPoint = point::cutscene;
    pc.SublevelPPoint = sublevelPoint::passengerSeated;
    // These become the vehicle's children 0 to 2 and start on, so that the hand-back has boarding
    // gear to turn off.
    for (int k = 0; k < 3; ++k) bus.rt->createObject("Gear" + std::to_string(k), bus.vehicle);
    plat::Object& doorObj = bus.rt->createObject("Door");
    auto& door = doorObj.addComponent<plat::Tween>();
    door.to = {1, 0, 0};
    // The door is open and at rest, so isPlaying turns true only when a step starts to close it.
    door.setProgress(1);  // open
    bus.pm->busDoors.push_back(door.ref<plat::Tween>());
    // Control and camera are off, as while soldiers board, so the checks after the loop prove that
    // both are given back.
    bus.car->canControl = false;
    bus.carCamera->setActive(false);
    bus.frames(1);

    // Each soldier is a new object placed straight into the box, and one physics step makes it an
    // entry. The seat point must stay armed through all eight.
    for (int i = 1; i <= 8; ++i) {
        plat::Object& soldier = bus.rt->createObject("Soldier" + std::to_string(i));
        soldier.setTag("policeofficer");
        soldier.setPosition({5, 0, 5});
        soldier.addComponent<plat::RigidBody>().setKinematic(true);
        MissionScene::box(soldier, {0.5f, 1.8f, 0.5f});
        bus.physicsStep();
        EXPECT_FALSE(soldier.activeSelf()) << "soldier " << i << " disappears into the bus";
        EXPECT_EQ(bus.gm->passengerPicked, i);
        // kDoorsCloseAfter is 4, so soldier 4 must leave the doors alone and soldier 5 is the
        // first to move them.
        if (i == 4) {
            EXPECT_FALSE(door.isPlaying()) << "the doors stay open for four";
        }
        if (i == 5) {
            EXPECT_TRUE(door.isPlaying()) << "the fifth closes them";
        }
        if (i < 8) {
            EXPECT_FALSE(next.activeSelf());
        }
    }
    EXPECT_TRUE(next.activeSelf()) << "the next objective";
    EXPECT_TRUE(bus.car->canControl);
    EXPECT_TRUE(bus.carCamera->activeSelf());
    EXPECT_FALSE(bus.body->isKinematic());
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(bus.vehicle->child(k)->activeSelf());
}

// Scene files name the category and sub-kind, or give their numbers; a bad name is a clear
// one-line error listing the choices.
TEST_F(Points, SceneFilesNameOrNumberTheCategoryAndSubKind) {
    // Both arguments are pasted in as raw JSON, so a name has to bring its own quotes while a
    // number comes bare.
    auto doc = [](const std::string& pp, const std::string& sub) {
        plat::SceneDocument d;
        d.file = "mission16.json";
        d.files[d.file] = nlohmann::json::parse(
            R"({"objects": [{"name": "A", "components": [{"type": "ParkingCollision", )"
            R"("PPoint": )" +
            pp + R"(, "SublevelPPoint": )" + sub + R"(, "text": "Parked"}]}]})");
        return d;
    };
    // 15 is the position of carTrain in the list of names. That pair has no row in the road's step
    // table, so the absent ParkingPoints list is no error here.
    auto ok = plat::buildScene(*s.rt, doc(R"("trailerTransportJeepLevel")", "15"));
    ASSERT_TRUE(ok.ok()) << ok.errors.front();
    auto* pc = ok.roots.front()->getComponent<ParkingCollision>();
    EXPECT_EQ(pc->PPoint, point::trailerTransportJeepLevel);
    EXPECT_EQ(pc->SublevelPPoint, sublevelPoint::carTrain);

    auto bad = plat::buildScene(*s.rt, doc(R"("EndPoint")", R"("pickup")"));
    // The second field is valid, so the bad name must give exactly one error. The check is fatal
    // because the lines below index the list.
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_NE(bad.errors[0].find("mission16.json"), std::string::npos) << bad.errors[0];
    EXPECT_NE(bad.errors[0].find("PPoint"), std::string::npos) << bad.errors[0];
    EXPECT_NE(bad.errors[0].find("unknown name \"EndPoint\""), std::string::npos);
    EXPECT_NE(bad.errors[0].find("EndingPoint"), std::string::npos) << "the choices are listed";
    // The last sub-kind, pickup, is 23, which makes 24 the first number past the end.
    EXPECT_FALSE(plat::buildScene(*s.rt, doc(R"("goodsTransport")", "24")).ok())
        << "24 is out of range";
}

// The lists and children a road step addresses are checked when the scene loads: a broken
// point fails with its file, JSON path and cause instead of switching nothing in play.
TEST_F(Points, TheListsAndChildrenAStepAddressesAreCheckedAtLoad) {
    struct Case {
        const char* point;  // the point's component fields
        const char* error;  // empty: it loads
    };
    // The paths are relative to the point, so ../P0 is its sibling. P0 has one child and P1 has
    // three. Listing P0 twice gives a list long enough but a P1 with too few children, and the
    // startingPoint case loads because Group holds the three siblings it needs.
    const Case cases[] = {
        {R"("PPoint": "EndingPoint", "ParkingPoints": ["../P0", "../P1"])", ""},
        {R"("PPoint": "EndingPoint", "ParkingPoints": ["../P0"])",
         "m.json: /objects/0/children/0/components/0/ParkingPoints: the "
         "EndingPoint/cameraSwipe step uses P0..P1; the list has 1"},
        {R"("PPoint": "EndingPoint", "ParkingPoints": ["../P0", "../P0"])",
         "m.json: /objects/0/children/0/components/0/ParkingPoints/1: the "
         "EndingPoint/cameraSwipe step uses children 0..2 of P1 (/Group/P0); it has 1"},
        {R"("PPoint": "startingPoint", "ParkingPoints": ["../P0"])", ""},
        {R"("PPoint": "goodsTransport", "SublevelPPoint": "pickup", "ParkingPoints": [])",
         "m.json: /objects/0/children/0/components/0/ParkingPoints: the "
         "goodsTransport/pickup step uses P0..P0; the list has 0"},
    };
    for (const Case& c : cases) {
        plat::SceneDocument d;
        d.file = "m.json";
        d.files[d.file] = nlohmann::json::parse(
            std::string(R"({"objects": [{"name": "Group", "children": [)"
                        R"({"name": "Point", "components": [{"type": "ParkingCollision", )") +
            c.point +
            R"(}]}, {"name": "P0", "children": [{"name": "a"}]},)"
            R"({"name": "P1", "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}]}]}]})");
        auto built = plat::buildScene(*s.rt, d);
        if (std::string(c.error).empty()) {
            // The error text is read only when the expectation fails, so front() is not called on
            // the empty list of a good load.
            EXPECT_TRUE(built.ok()) << c.point << ": " << built.errors.front();
        } else {
            // Fatal on purpose: the next line takes the first error and needs one to exist.
            ASSERT_FALSE(built.ok()) << c.point;
            EXPECT_EQ(built.errors.front(), c.error);
        }
    }
}

}  // namespace

// Each category and sub-kind finds at most one row of the road's step table (a second row
// would never run), and every row steps or checks something.
TEST(RoadSteps, NoTwoRowsClaimTheSameStep) {
    // Tries all 9 x 24 = 216 pairs. A row without a sub-kind claims every pair of its category, so
    // adding a specific row beside EndingPoint's would show up as two claims.
    for (std::size_t p = 0; p < kPointNames.size(); ++p)
        for (std::size_t k = 0; k < kSublevelPointNames.size(); ++k) {
            int claims = 0;
            for (const RoadStep& row : roadSteps())
                if (row.category == static_cast<point>(p) &&
                    (!row.sub || *row.sub == static_cast<sublevelPoint>(k)))
                    ++claims;
            // No claim at all is allowed, since many pairs are stepped by a mission's mode.
            EXPECT_LE(claims, 1) << kPointNames[p] << "/" << kSublevelPointNames[k];
        }
    // The bus stop's row has no step of its own and passes through its load check alone.
    for (const RoadStep& row : roadSteps())
        EXPECT_TRUE(row.run || row.check) << kPointNames[static_cast<std::size_t>(row.category)];
}
