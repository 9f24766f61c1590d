/*
 * Steers the missile by a small homing step each frame, towards a target chosen once on its first
 * frame.
 */
#include "modes/jet_fight/jetbulletscript.hpp"

#include "modes/jet_fight/enemyjet_shooting.hpp"
#include "modes/jet_fight/homing_step.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"

void Jetbulletscript::onFirstFrame() {
    // The lifetime is read here, so a later change to range does not move this scheduled end.
    runtime().destroy(&object(), range);
    if (auto* first = runtime().findComponent<Enemyjetshooting>()) enemy = first->object().ref();
}

void Jetbulletscript::onFrame() {
    // Without a target the missile is no longer steered, but its lifetime still runs.
    if (plat::Object* target = enemy.get())
        jet_fight::homeOn(object(), *target, speed, time().delta());
}

void Jetbulletscript::onTriggerEnter(plat::Collider& other) {
    const plat::Object& o = other.object();
    if (o.compareTag("plane") || o.compareTag("water")) runtime().destroy(&object());
}

void Jetbulletscript::describe(plat::TypeInfo<Jetbulletscript>& t) {
    t.field("enemy", &Jetbulletscript::enemy)
        .field("speed", &Jetbulletscript::speed)
        .field("range", &Jetbulletscript::range);
}
