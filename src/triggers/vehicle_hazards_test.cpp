// Hazards: water costs a life (or not), the brick pile's 401 contact steps, explosions.

#include "triggers/vehicle_hazards.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "modes/train_transport/train_transport_mode.hpp"
#include "support/mission_fixture.hpp"
#include "triggers/explosions.hpp"

namespace {

using mission_test::MissionScene;

// Builds a wide, flat trigger box centred on the given point. The tag is what matters, as the
// hazards recognise water by it and not by the object's name.
plat::Object& water(MissionScene& s, plat::Vec3 at) {
    plat::Object& w = s.triggerBox("waterPlane", at, nullptr, {10, 1, 10});
    w.setTag("water");
    return w;
}

// Each fall into water with TransportCarBlasting spends one life; the third fails.
TEST(Water, TransportedVehicleSpendsALifePerFallAndTheThirdFails) {
    MissionScene s;
    s.vehicle->addComponent<TransportCarBlasting>();
    water(s, {50, 0, 50});
    s.physicsStep();
    for (int fall = 1; fall <= 3; ++fall) {
        s.driveTo({50, 0.2f, 50});
        EXPECT_TRUE(fadeInOut::instance->fadeout) << "fall " << fall << ": the screen darkens";
        // Lives start at 3, so fall 1 leaves 2 and hides the icon at index 2, while fall 3 leaves
        // 0 and hides the one at index 0.
        EXPECT_EQ(Preferences::instance(*s.rt).Life(), 3 - fall) << "fall " << fall;
        EXPECT_FALSE(s.ui->lives[static_cast<std::size_t>(3 - fall)]->child(1)->activeSelf())
            << "the icon of the life just lost hides";
        // The trigger handler sets this flag just before calling playerRespawn, so finding it
        // false shows that the call went through.
        EXPECT_FALSE(s.gm->continuePlaying) << "the respawn request is consumed";
        if (fall < 3) {
            EXPECT_FALSE(s.ui->levelFail_Anim->activeSelf());
            // Takes the vehicle out of the water, so that the next drive enters the trigger anew.
            // After the third fall there is no next one to prepare.
            s.driveTo({0, 0.6f, 0});
            s.vehicle->setActive(true);
        }
    }
    EXPECT_TRUE(s.ui->levelFail_Anim->activeSelf()) << "the third fall fails the mission";
}

// With no life left (a revive after the last one) a fall fails the mission again and the
// screen clears over the failure: never a dark screen for good.
TEST(Water, WithNoLifeLeftAFallFailsTheMissionAndTheScreenClears) {
    MissionScene s;
    s.vehicle->addComponent<TransportCarBlasting>();
    // Puts the mission directly into the state that a revive after the last life leaves.
    Preferences::instance(*s.rt).Life(0);
    water(s, {50, 0, 50});
    s.physicsStep();
    s.driveTo({50, 0.2f, 50});
    // The count stays at zero and does not go negative.
    EXPECT_EQ(Preferences::instance(*s.rt).Life(), 0);
    EXPECT_TRUE(s.ui->levelFail_Anim->activeSelf()) << "the fall fails the mission";
    s.seconds(3);
    EXPECT_FALSE(fadeInOut::instance->fadeout) << "the screen clears over the failure";
}

TEST(Water, CarCollisionPutsTheVehicleBackWithoutSpendingALife) {
    MissionScene s;
    s.vehicle->addComponent<Rcc_Car_Collision>();
    water(s, {50, 0, 50});
    s.physicsStep();
    s.driveTo({50, 0.2f, 50});
    EXPECT_TRUE(fadeInOut::instance->fadeout);
    // The life count is what separates this component from TransportCarBlasting: both darken the
    // screen, but this one leaves all 3 lives.
    EXPECT_EQ(Preferences::instance(*s.rt).Life(), 3);
    EXPECT_LT(plat::distance(s.vehicle->position(), s.start->position()), 1e-3f)
        << "back at the start pose (no checkpoint passed yet)";
}

// A crate resting on a brick pile: 400 contact steps build up, the 401st resets the player.
TEST(BrickPile, ResetsThePlayerOnThe401stContactStepAndStartsCountingAgain) {
    MissionScene s;
    plat::Object& pile = s.rt->createObject("Bricks");
    pile.setTag("brickpile");
    pile.setPosition({80, 0.5f, 80});
    // The pile is 1 high and centred at 0.5, so its top is at 1. The crate is as high and centred
    // at 1.5, so it starts out resting on the pile.
    MissionScene::box(pile, {6, 1, 6});
    plat::Object& crate = s.rt->createObject("Crate");
    crate.setPosition({80, 1.5f, 80});
    crate.addComponent<plat::RigidBody>().setMass(500);
    MissionScene::box(crate, {2, 1, 2});
    // The hazard sits on the crate, not on the vehicle. The reset goes through GameManager, so it
    // still moves the player's vehicle, which is what the distance check below looks at.
    auto& hazard = crate.addComponent<Rcc_Car_Collision>();
    s.vehicle->setPosition({0, 0.6f, 30});  // away from the start pose

    int contactSteps = 0;
    float last = 0;
    // The cap of 2000 steps ends the loop if contact never builds up, and the count below then
    // fails.
    for (int step = 0; step < 2000 && contactSteps < 401; ++step) {
        s.physicsStep();
        // The counter changes only during brick-pile contact, so a change marks a contact step and
        // steps without contact are left out. The drop back to 0 is a change too, and is counted
        // as the 401st before the loop breaks.
        if (hazard.counter != last) {
            ++contactSteps;
            if (hazard.counter == 0) break;
            last = hazard.counter;
        }
    }
    EXPECT_EQ(contactSteps, 401);
    EXPECT_EQ(hazard.counter, 0.0f);
    EXPECT_LT(plat::distance(s.vehicle->position(), s.start->position()), 1e-3f)
        << "the reset puts the player back";
    s.physicsStep();
    EXPECT_FLOAT_EQ(hazard.counter, Rcc_Car_Collision::kBrickPileStep) << "counting again";
}

// Landing on rubble, traffic and the like shakes the phone; plain ground does not.
class Rubble : public ::testing::TestWithParam<const char*> {};

TEST_P(Rubble, ContactWithRubbleAndTrafficVibrates) {
    MissionScene s;
    int vibrations = 0;
    s.rt->trace().addListener([&](const plat::Trace::Json& e) {
        // The empty defaults let events that lack these keys pass through without an exception.
        if (e.value("kind", "") == "device" && e.value("action", "") == "vibrate") ++vibrations;
    });
    plat::Object& heap = s.rt->createObject("Heap");
    heap.setTag(GetParam());
    heap.setPosition({80, 0.5f, 80});
    MissionScene::box(heap, {6, 1, 6});
    plat::Object& crate = s.rt->createObject("Crate");
    // The underside of the crate is at 1.5 and the top of the heap at 1, so it drops half a unit
    // and the contact begins during the run.
    crate.setPosition({80, 2, 80});
    crate.addComponent<plat::RigidBody>();
    MissionScene::box(crate, {1, 1, 1});
    crate.addComponent<Rcc_Car_Collision>();
    s.seconds(1.5);
    const std::string tag = GetParam();
    // Exactly one vibration is expected, so resting on the heap must not add more. The "plane" tag
    // is the control case, where the same landing stays silent.
    EXPECT_EQ(vibrations, tag == "plane" ? 0 : 1) << tag;
}

INSTANTIATE_TEST_SUITE_P(Tags, Rubble,
                         ::testing::Values("stones", "traffic", "brickpile", "tankerstones",
                                           "oiltanker", "plane"));

// Pairs the flag given to the explosion with whether the mission should fail.
struct BlastCase {
    bool blast;
    bool fails;
};
class Blasting : public ::testing::TestWithParam<BlastCase> {};

TEST_P(Blasting, AnExplosionFailsTheMissionShortlyAfterUnlessToldNotTo) {
    MissionScene s;
    plat::Object& truck = s.rt->createObject("FuelTruck");
    auto& e = truck.addComponent<Explosion>();
    e.blast = GetParam().blast;
    s.frames(1);
    e.Blasting();
    EXPECT_EQ(s.sm->soundObject->voiceCount(), 0) << "no clip set in the test scene";
    // The two waits bracket the delay: no failure at about 0.55 s, and one by about 0.65 s if the
    // flag asks for it.
    s.seconds(0.55);
    EXPECT_FALSE(s.ui->levelFail_Anim->activeSelf());
    s.seconds(0.1);
    EXPECT_EQ(s.ui->levelFail_Anim->activeSelf(), GetParam().fails);
}

INSTANTIATE_TEST_SUITE_P(Flags, Blasting,
                         ::testing::Values(BlastCase{true, true}, BlastCase{false, false}));

TEST(TransportCarCount, AJeepCountsItsParkingSpotOnce) {
    MissionScene s(6);
    s.vehicle->addComponent<TransportCar>();
    // Two separate spots give two trigger entries, so without the countplus flag the total would
    // be 2.
    for (float x : {40.0f, 60.0f}) s.triggerBox("Spot", {x, 0, 0}).setTag("transportpark");
    s.physicsStep();
    s.driveTo({40, 0.6f, 0});
    s.driveTo({60, 0.6f, 0});
    EXPECT_EQ(s.level->getComponent<TrainTransportMode>()->transportcarcount, 1);
}

}  // namespace

namespace {

// The jump car's blast shows the failure panel itself; the mission is then lost, so a
// completion that follows (a finish line, the parking bar) records nothing behind it.
TEST(JumpCar, ItsFailurePanelStopsTheMissionFromCountingAsWon) {
    mission_test::MissionScene s;
    plat::Object& car = s.rt->createObject("JumpCar");
    auto& e = car.addComponent<JumpCarExplosion>();
    s.frames(1);
    e.Blasting();
    s.seconds(JumpCarExplosion::kFailDelay + 0.1);
    // An assertion that ends the test, because the checks after it mean nothing unless the failure
    // panel is up.
    ASSERT_TRUE(s.ui->levelfail_panel->activeSelf());
    EXPECT_TRUE(s.gm->missionLost());
    // Calls the completion directly, standing in for a finish line reached after the blast. The
    // lost mission must keep the victory panel hidden.
    s.gm->levelComplete();
    EXPECT_FALSE(s.ui->victory_Panel->activeSelf());
}

}  // namespace
