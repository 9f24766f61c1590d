/*
 * Keeps the player's jet at the front of playerObjects while enabled, and turns its trigger
 * contacts into damage, through JetFightMode, or a reset, through GameManager.
 */
#include "modes/jet_fight/jet_collision.hpp"

#include "mission/game_manager.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"

void Jet_collision::onEnable() {
    if (JetFightMode* fight = JetFightMode::instance.get()) {
        // The player's own jet is always entry 0: the companions' schedule never picks it.
        JetFightMode::removeFrom(fight->playerObjects, object());
        // Removing before inserting avoids a duplicate: a list of A, jet, B becomes jet, A, B.
        fight->playerObjects.insert(fight->playerObjects.begin(), object().ref());
    }
}

void Jet_collision::onDisable() {
    if (JetFightMode* fight = JetFightMode::instance.get())
        JetFightMode::removeFrom(fight->playerObjects, object());
}

void Jet_collision::onTriggerEnter(plat::Collider& other) {
    plat::Object& o = other.object();
    if (o.compareTag("enemyjetbullet")) {
        // The missile is used up by the contact even when no fight exists to take the damage.
        runtime().destroy(&o);
        if (JetFightMode* fight = JetFightMode::instance.get()) fight->playerHitByMissile();
    } else if (o.compareTag("plane") || o.compareTag("JetDestroyer") || o.compareTag("water")) {
        if (GameManager* gm = GameManager::instance.get()) gm->ResetCar();
    }
}
