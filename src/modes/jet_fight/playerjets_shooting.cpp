/*
 * Keeps a companion jet in the fight's live list between enable and disable, and turns the fire
 * flag set from outside into one missile on the next frame. Contacts with ground, water or an
 * enemy missile all end in blowUp, which leaves an explosion and destroys the jet.
 */
#include "modes/jet_fight/playerjets_shooting.hpp"

#include <string>

#include "app/sound_manager.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/object_pool.hpp"

void PlayerjetsShooting::onCreate() {
    if (!instance) instance = ref<PlayerjetsShooting>();
}

void PlayerjetsShooting::onEnable() {
    if (JetFightMode* fight = JetFightMode::instance.get())
        JetFightMode::addTo(fight->playerObjects, object());
}

void PlayerjetsShooting::onDisable() {
    if (JetFightMode* fight = JetFightMode::instance.get())
        JetFightMode::removeFrom(fight->playerObjects, object());
}

void PlayerjetsShooting::onFirstFrame() {
    if (JetFightMode* fight = JetFightMode::instance.get()) {
        plat::reserve(runtime(), fight->Bullet, 1);
        plat::reserve(runtime(), fight->JetBlast, 1);
    }
}

void PlayerjetsShooting::onFrame() {
    JetFightMode* fight = JetFightMode::instance.get();
    // With no fight or no enemies listed, the order is kept rather than dropped, and fires once an
    // enemy is listed.
    if (!fire || !fight || fight->enemyObjects.empty()) return;
    // Cleared before the shot, so one order gives at most one missile.
    fire = false;
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->fire);
    if (fight->Bullet)
        plat::spawn(runtime(), fight->Bullet, object().position(), object().rotation());
}

void PlayerjetsShooting::blowUp() {
    JetFightMode* fight = JetFightMode::instance.get();
    // The blast takes the jet's own position and rotation, so it is spawned before the jet is
    // destroyed.
    if (fight && fight->JetBlast)
        plat::spawn(runtime(), fight->JetBlast, object().position(), object().rotation());
    runtime().destroy(&object());
}

void PlayerjetsShooting::onTriggerEnter(plat::Collider& other) {
    // A jet already going down can still touch something else; without this check it would blow up
    // twice.
    if (object().isDestroying()) return;
    const plat::Object& o = other.object();
    if (o.compareTag("plane") || o.compareTag("water")) {
        blowUp();
    } else if (o.compareTag("enemyjetbullet")) {
        // This jet is still listed here, hence the minus one: with two jets listed, the counter
        // shows 1.
        if (JetFightMode* fight = JetFightMode::instance.get(); fight && fight->PlayerJets_Text)
            fight->PlayerJets_Text->setText(
                std::to_string(static_cast<int>(fight->playerObjects.size()) - 1));
        // Shown going down, as the enemies are.
        blowUp();
    }
}

void PlayerjetsShooting::describe(plat::TypeInfo<PlayerjetsShooting>& t) {
    t.field("fire", &PlayerjetsShooting::fire);
}
