/*
 * Runs a gate's tween forward when a collider tagged "player" enters the trigger and backward when
 * it leaves, and plays one-shot sounds on request. A missing tween, source or sound manager makes
 * the matching step do nothing.
 */
#include "triggers/gates_traffic.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "mission/scene_ops.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

void GateAnimations::describe(plat::TypeInfo<GateAnimations>& t) {
    t.field("gateTween", &GateAnimations::gateTween).field("position", &GateAnimations::position);
    t.validate([](const GateAnimations& c, plat::Validation& v) {
        // Both checks report separately, so one load can show both errors.
        if (!c.gateTween) v.error("gateTween", "names no tween: the gate would never open");
        if (!sceneops::hasTrigger(c.object()))
            v.error("needs a trigger collider on its object (where the player opens the gate)");
    });
}

void GateAnimations::onEnable() {
    auto& source = object().addComponent<plat::AudioSource>();
    if (Sound_Manager* sm = Sound_Manager::instance.get()) source.clip = sm->doorSound;
    // The volume is read just here: a later change of the sound setting reaches the gate at its
    // next enable.
    source.volume = Preferences::instance(runtime()).sound();
    audioSource = source.ref<plat::AudioSource>();
}

void GateAnimations::onTriggerEnter(plat::Collider& other) {
    if (!other.object().compareTag("player")) return;
    if (audioSource) audioSource->play();
    if (gateTween) gateTween->restart();
}

void GateAnimations::onTriggerExit(plat::Collider& other) {
    if (other.object().compareTag("player") && gateTween) gateTween->playBackward();
}

void GateScript::GateSound() {
    if (audsrce) audsrce->playOneShot(gatesound, kVolumeScale);
}

void TrafficBehaviour::playHorn() {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->horn);
}
