/*
 * Turns vehicle contacts into game events by looking at the tag of the object touched. The outcome
 * goes to the running mission's mode or to GameManager, PlayerManager and fadeInOut, which are
 * fetched through their instance pointers at the moment of contact. When one of those three is
 * absent its step is skipped and the others still run.
 */
#include "triggers/vehicle_hazards.hpp"

#include "app/fade_in_out.hpp"
#include "app/preferences.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/play_mode.hpp"
#include "mission/player_manager.hpp"
#include "mission/scene_ops.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/particles.hpp"
#include "triggers/explosions.hpp"

namespace {
bool isOneOf(const plat::Object& o, std::initializer_list<std::string_view> tags) {
    for (auto t : tags)
        if (o.compareTag(t)) return true;
    return false;
}
void fadeOut() {
    if (fadeInOut* f = fadeInOut::instance.get()) f->FadeOut();
}
void playerBodyKinematic() {
    if (PlayerManager* p = PlayerManager::instance.get(); p && p->rb) p->rb->setKinematic(true);
}
}  // namespace

void releaseCarPedals() {
    PlayerManager* p = PlayerManager::instance.get();
    if (!p || !p->rcc_player) return;
    plat::CarController& car = *p->rcc_player;
    // The references are unwrapped to plain pointers, so a button that was never assigned is null
    // here and is passed over.
    for (auto* pedal :
         {car.gasPedal.get(), car.brakePedal.get(), car.leftButton.get(), car.rightButton.get()})
        if (pedal) pedal->clear();
}

// --- Rcc_Car_Collision ------------------------------------------------------------------

void Rcc_Car_Collision::onFirstFrame() {
    if (auto* e = object().getComponent<Explosion>()) explosion = e->ref<Explosion>();
}

void Rcc_Car_Collision::onTriggerEnter(plat::Collider& other) {
    if (!other.object().compareTag("water")) return;
    // The splash takes the vehicle's position now, because vehicleFell puts the vehicle back
    // elsewhere.
    plat::waterSplash(runtime(), object().position(), 2.5f);
    sceneops::vibrate(runtime());
    playerBodyKinematic();
    if (GameManager* gm = GameManager::instance.get()) gm->vehicleFell();
}

void Rcc_Car_Collision::onCollisionEnter(const plat::Collision& c) {
    if (!c.object) return;
    const plat::Object& o = *c.object;
    // A brick pile is handled twice: the first touch vibrates here, and lasting contact is counted
    // in onCollisionStay.
    if (isOneOf(o, {"stones", "traffic", "brickpile", "tankerstones", "oiltanker"})) {
        sceneops::vibrate(runtime());
    } else if (o.compareTag("trainchild")) {
        playerBodyKinematic();
        if (GameManager* gm = GameManager::instance.get()) gm->continuePlaying = true;
    }
}

void Rcc_Car_Collision::onCollisionStay(const plat::Collision& c) {
    if (!c.object || !c.object->compareTag("brickpile")) return;
    counter += kBrickPileStep;
    // The comparison is strict: 400 steps of 0.005 only reach 2, so the 401st triggers the reset.
    // The counter then restarts from zero, even when there is no GameManager to ask.
    if (counter > kBrickPileLimit) {
        if (GameManager* gm = GameManager::instance.get()) gm->ResetCar();
        counter = 0;
    }
}

// --- TransportCar -------------------------------------------------------------------------

void TransportCar::onFirstFrame() { countplus = false; }

void TransportCar::onTriggerEnter(plat::Collider& other) {
    if (countplus || !other.object().compareTag("transportpark")) return;
    // The count is the train transport's (the mission's mode); other missions have none.
    PlayMode* mode = MissionRecord::runningMode(runtime());
    // The call to vehicleLoaded does the counting as well as telling whether the mode accepts it.
    // The flag is set only after it succeeds, so a refused spot leaves the jeep able to try again.
    if (!mode || !mode->vehicleLoaded()) {
        logError(
            "TransportCar: the running mission is no train transport; the jeep is not counted");
        return;
    }
    countplus = true;
}

// --- TransportCarBlasting -----------------------------------------------------------------

void TransportCarBlasting::onFirstFrame() { blast = false; }

void TransportCarBlasting::onTriggerEnter(plat::Collider& other) {
    if (!other.object().compareTag("water")) return;
    fadeOut();
    releaseCarPedals();
    // With no life left (after a revive) the fall fails the mission again: playerRespawn
    // shows the failure, never a dark screen.
    if (GameManager* gm = GameManager::instance.get()) {
        // Must be set before playerRespawn, which reads it as the request and clears it.
        gm->continuePlaying = true;
        gm->playerRespawn();
    }
}

// Also reachable by name through describe. The fail flag is raised before levelFail runs, and
// blast is cleared with or without a GameManager.
void TransportCarBlasting::LevelFail() {
    if (GameManager* gm = GameManager::instance.get()) {
        gm->islvlfail = true;
        gm->levelFail();
    }
    blast = false;
}
