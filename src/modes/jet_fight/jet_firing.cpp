/*
 * Fires the player's missile on demand: frame time accumulates in FireTimer, and a successful shot
 * spends it.
 */
#include "modes/jet_fight/jet_firing.hpp"

#include "app/sound_manager.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "platform/core/object.hpp"
#include "platform/render/particles.hpp"
#include "platform/scene/object_pool.hpp"

void Jet_Firing::onFrame() { FireTimer += static_cast<float>(time().delta()); }

void Jet_Firing::fire() {
    // The wait must be strictly exceeded: with FireRate 1, a press at 0.9 is dropped, not queued.
    // FireTimer starts at 0, so the first shot waits too.
    if (!isActiveAndEnabled() || FireRate >= FireTimer) return;
    JetFightMode* fight = JetFightMode::instance.get();
    if (!fight || !fight->Bullet || !fight->ShotPoint) return;
    const plat::Object& muzzle = *fight->ShotPoint;
    plat::spawn(runtime(), fight->Bullet, muzzle.position(), muzzle.rotation());
    plat::muzzleFlash(runtime(), muzzle.position(), muzzle.forward(), 0.8f);
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->missile);
    // Reset only after a spawn, so a refused press does not restart the wait.
    FireTimer = 0;
}

void Jet_Firing::describe(plat::TypeInfo<Jet_Firing>& t) {
    t.field("FireRate", &Jet_Firing::FireRate)
        .field("FireTimer", &Jet_Firing::FireTimer)
        .method("fire", &Jet_Firing::fire);
}
