/*
 * Turns the jet's contact with certain tagged volumes into a reset request to the game manager,
 * and a call of destroyPlane into a blast and a failed mission.
 */
#include "modes/jet_strike/jet_script.hpp"

#include "mission/game_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/object_pool.hpp"

void JetScript::onFirstFrame() {
    // Found by object name; when the object or its audio source is missing, gunFire is left as it
    // was.
    if (plat::Object* sound = runtime().findObject("Sound"))
        if (auto* source = sound->getComponent<plat::AudioSource>())
            gunFire = source->ref<plat::AudioSource>();
}

void JetScript::onTriggerEnter(plat::Collider& other) {
    const plat::Object& o = other.object();
    if (o.compareTag("plane") || o.compareTag("JetDestroyer") || o.compareTag("water"))
        if (GameManager* gm = GameManager::instance.get()) gm->ResetCar();
}

void JetScript::destroyPlane() {
    if (JetBlast) plat::spawn(runtime(), JetBlast, object().position(), object().rotation());
    // Needs both the clip and the source, but the mission fails below even when the crash is
    // silent.
    if (crashSound && gunFire) gunFire->playOneShot(crashSound);
    if (GameManager* gm = GameManager::instance.get()) gm->levelFail();
}

void JetScript::describe(plat::TypeInfo<JetScript>& t) {
    t.field("JetBlast", &JetScript::JetBlast)
        .field("crashSound", &JetScript::crashSound)
        .method("destroyPlane", &JetScript::destroyPlane);
}
