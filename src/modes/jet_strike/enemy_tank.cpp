/*
 * Collisions and triggers both lead to one private handler, which ignores everything but the first
 * "jetrocket", then spawns the effects, plays the blast, reports to the director and hides the
 * tank.
 */
#include "modes/jet_strike/enemy_tank.hpp"

#include "app/sound_manager.hpp"
#include "modes/jet_strike/camera_script.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/object_pool.hpp"

void EnemyTank::onFirstFrame() {
    plat::reserve(runtime(), Explosion, 1);
    plat::reserve(runtime(), Wreck, 1);
}

void EnemyTank::struck(const plat::Object& by) {
    if (destroyed_ || !by.compareTag("jetrocket")) return;
    // Set before any effect runs, so a missile that reports both a collision and a trigger, or a
    // second missile in the same step, stops at the test above and cannot raise the director's
    // count again.
    destroyed_ = true;
    plat::Object& tank = object();
    if (Explosion) plat::spawn(runtime(), Explosion, tank.position(), tank.rotation());
    if (Wreck) plat::spawn(runtime(), Wreck, tank.position(), tank.rotation());
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->Blast);
    if (CameraScript* director = CameraScript::instance.get()) director->tankDestroyed();
    // Hidden, its gun and its path stop with it.
    tank.setActive(false);
}

void EnemyTank::onCollisionEnter(const plat::Collision& c) {
    if (c.object) struck(*c.object);
}

void EnemyTank::onTriggerEnter(plat::Collider& other) { struck(other.object()); }

void EnemyTank::describe(plat::TypeInfo<EnemyTank>& t) {
    t.field("Explosion", &EnemyTank::Explosion).field("Wreck", &EnemyTank::Wreck);
}
