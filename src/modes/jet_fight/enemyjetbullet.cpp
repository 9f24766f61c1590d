/*
 * Moves one missile a step closer to its target each frame while the target exists. With the
 * target gone it gets no further steps here and waits for ground, water or the timed destruction
 * set on its first frame.
 */
#include "modes/jet_fight/enemyjetbullet.hpp"

#include "modes/jet_fight/homing_step.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"

void Enemyjetbullet::onFirstFrame() { runtime().destroy(&object(), kLifetime); }

void Enemyjetbullet::onFrame() {
    if (plat::Object* target = player.get())
        jet_fight::homeOn(object(), *target, speed, time().delta());
}

void Enemyjetbullet::onTriggerEnter(plat::Collider& other) {
    const plat::Object& o = other.object();
    if (o.compareTag("plane") || o.compareTag("water")) runtime().destroy(&object());
}

void Enemyjetbullet::describe(plat::TypeInfo<Enemyjetbullet>& t) {
    t.field("player", &Enemyjetbullet::player).field("speed", &Enemyjetbullet::speed);
}
