/*
 * Runs the soldiers' boarding for a bus mission driven as a ground mission. Trigger points call
 * runStep, which sends the bus stop, the soldier at the door and the soldier seated to their
 * handlers. The stop opens the doors, halts the bus and swaps the HUD for a cutscene view. Each
 * seated soldier then raises the count kept in GameManager, and that count closes the doors and
 * later gives control back.
 */
#include "modes/bus/bus_mode.hpp"

#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/player_manager.hpp"
#include "mission/scene_ops.hpp"
#include "mission/ui_manager.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/navigation_agent.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/render/render.hpp"
#include "triggers/parking_collision.hpp"

using sceneops::child;
using sceneops::setActive;

// True means the step was handled here. SublevelPPoint is read only for cutscene points, so its
// value on a bus stop has no effect.
bool BusMode::runStep(ParkingCollision& point) {
    if (point.PPoint == ::point::startingPoint) {
        busStop(point);
        return true;
    }
    if (point.PPoint != ::point::cutscene) return false;
    switch (point.SublevelPPoint) {
        case sublevelPoint::passengerSeated:
            soldierSeated(point);
            return true;
        case sublevelPoint::passengerPickup:
            soldierAtTheDoor(point);
            return true;
        default:
            return false;  // the oil tanker is the road's
    }
}

void BusMode::busStop(ParkingCollision& point) {
    PlayerManager* p = PlayerManager::instance.get();
    UiManager* u = UiManager::instance.get();
    if (p)
        for (auto& door : p->busDoors)
            if (door) door->playForward();
    ParkingCollision::playOneShot(&Sound_Manager::horn);
    ParkingCollision::playOneShot(&Sound_Manager::passengersSitting);
    point.stopTheCar();
    point.disarm();
    plat::Object& self = point.object();
    if (auto* r = self.getComponent<plat::MeshRenderer>()) r->setEnabled(false);
    if (auto* a = self.getComponent<plat::Animator>()) a->setEnabled(false);
    point.removeMarker(self.parent());
    point.showCaption();
    if (u) setActive(u->RCC_Canvas, false);
    point.removeMarker(point.parkingPoint(0));
    if (u) setActive(u->miniMap_Canvas, false);
    point.setCutsceneCamera(point.sibling(1));
    setActive(point.sibling(2), false);
    point.carCameraActive(false);
    // The rest of the stop runs later, when the point calls Rcc_level by name after the delay.
    point.invoke("Rcc_level", ParkingCollision::kRccLevelDelay);
}

// Without both managers nothing is counted and the soldier's object stays shown.
void BusMode::soldierSeated(ParkingCollision& point) {
    GameManager* g = GameManager::instance.get();
    PlayerManager* p = PlayerManager::instance.get();
    if (!g || !p) return;
    g->passengerPicked += 1;
    // The count is raised before this strict test, so a count equal to kDoorsCloseAfter leaves the
    // doors open. The handover below is nested here and needs a kSoldiersToBoard above that limit.
    if (g->passengerPicked > ParkingCollision::kDoorsCloseAfter) {
        for (auto& door : p->busDoors)
            if (door) door->playBackward();
        if (g->passengerPicked == ParkingCollision::kSoldiersToBoard) {
            setActive(g->cutsceneCamera, false);
            ParkingCollision::setBodyKinematic(false);
            // Hides children 0, 1 and 2 of the player, so the order of its children matters.
            for (std::size_t k = 0; k < 3; ++k) setActive(child(p->player, k), false);
            point.carCameraActive(true);
            UiManager* u = UiManager::instance.get();
            if (u) setActive(u->RCC_Canvas, true);
            ParkingCollision::closeCaption();
            if (u) setActive(u->miniMap_Canvas, true);
            // The drop-off leg: child 1 of the mission's root.
            if (MissionRecord* rec = record()) setActive(child(&rec->object(), 1), true);
            if (p->rcc_player) p->rcc_player->canControl = true;
        }
    }
    setActive(point.Other, false);
}

void BusMode::soldierAtTheDoor(ParkingCollision& point) {
    if (PlayerManager* p = PlayerManager::instance.get())
        setActive(child(child(p->player, 4), 0), true);
    if (plat::Object* soldier = point.Other.get()) {
        // The agent goes off before the path follower starts, so the two do not both steer the
        // soldier.
        if (auto* agent = soldier->getComponent<plat::NavigationAgent>()) agent->setEnabled(false);
        if (auto* follower = soldier->getComponent<plat::PathFollower>()) {
            follower->changeSpeed(1);
            follower->enable();
        }
    }
}

// Replaces the ground mode's finish line, so finishHelicopter's rotors are not spun up here.
void BusMode::finishLine() {
    if (PlayerManager* pm = PlayerManager::instance.get())
        for (auto& door : pm->busDoors)
            if (door) door->playForward();
}
