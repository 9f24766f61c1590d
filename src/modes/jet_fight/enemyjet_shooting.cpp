/*
 * Runs one enemy jet from the moment it is listed until it is removed as a kill. The fight's
 * schedule sets fire, and onFrame turns that order into one homing missile aimed at a random entry
 * of playerObjects. Trigger contacts end in goDown, which reports the kill to JetFightMode and
 * destroys the jet, while onEnable and onDisable keep the mode's enemy list current.
 */
#include "modes/jet_fight/enemyjet_shooting.hpp"

#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "modes/jet_fight/enemyjetbullet.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/particles.hpp"
#include "platform/scene/object_pool.hpp"

void Enemyjetshooting::onCreate() {
    if (!instance) instance = ref<Enemyjetshooting>();
}

// The jet is listed only if the mode's instance exists by now; addTo skips a repeat, so enabling
// twice still counts once.
void Enemyjetshooting::onEnable() {
    if (JetFightMode* fight = JetFightMode::instance.get())
        JetFightMode::addTo(fight->enemyObjects, object());
}

void Enemyjetshooting::onDisable() {
    if (JetFightMode* fight = JetFightMode::instance.get())
        JetFightMode::removeFrom(fight->enemyObjects, object());
}

void Enemyjetshooting::onFirstFrame() {
    mission::show(object().child(2), true);
    // Its missile and its blast are built ahead, so the fight makes nothing new.
    plat::reserve(runtime(), Bullet, 1);
    if (JetFightMode* fight = JetFightMode::instance.get())
        plat::reserve(runtime(), fight->JetBlast, 1);
}

void Enemyjetshooting::onFrame() {
    const GameManager* gm = GameManager::instance.get();
    if (!fire || (gm && gm->islvlfail)) return;
    JetFightMode* fight = JetFightMode::instance.get();
    if (!fight || fight->playerObjects.empty()) return;
    // Cleared only once a target exists, so an earlier order waits; from here on it is used up
    // even if no missile can be spawned.
    fire = false;
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->missile);
    const plat::Object& muzzle = ShotPoint ? *ShotPoint : object();
    plat::Object* missile =
        Bullet ? plat::spawn(runtime(), Bullet, muzzle.position(), muzzle.rotation()) : nullptr;
    if (!missile) return;
    plat::muzzleFlash(runtime(), muzzle.position(), muzzle.forward(), 0.8f);
    // Both bounds can be drawn: with three jets listed the range is 0 to 2.
    const int pick = runtime().random().range(0, static_cast<int>(fight->playerObjects.size()) - 1);
    if (auto* homing = missile->getComponent<Enemyjetbullet>())
        homing->player = fight->playerObjects[static_cast<std::size_t>(pick)];
}

void Enemyjetshooting::goDown(bool shotDown) {
    JetFightMode* fight = JetFightMode::instance.get();
    plat::Object& jet = object();
    if (fight && fight->JetBlast)
        plat::spawn(runtime(), fight->JetBlast, jet.position(), jet.rotation());
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject && shotDown)
        sm->soundObject->playOneShot(sm->Blast);
    mission::show(jet.child(2), false);
    // A crash counts as a kill too: otherwise a last enemy lost to the sea would leave the
    // fight unwinnable.
    if (fight) fight->enemyDown(shotDown);
    // Destroyed last, because enemyDown subtracts this jet from a list that must still hold it.
    runtime().destroy(&jet);
}

void Enemyjetshooting::onTriggerEnter(plat::Collider& other) {
    plat::Object& o = other.object();
    // Further contacts can arrive once the jet is already going; this check keeps them from
    // reporting another kill.
    if (isDestroyed() || object().isDestroying()) return;
    if (o.compareTag("jetbullet")) {
        runtime().destroy(&o);
        goDown(true);
    } else if (o.compareTag("plane") || o.compareTag("water")) {
        goDown(false);
    }
}

void Enemyjetshooting::describe(plat::TypeInfo<Enemyjetshooting>& t) {
    t.field("Bullet", &Enemyjetshooting::Bullet)
        .field("ShotPoint", &Enemyjetshooting::ShotPoint)
        .field("fire", &Enemyjetshooting::fire);
}
