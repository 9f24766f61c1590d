#include "triggers/gates_traffic.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

void GateAnimations::onEnable() {
    auto& source = object().addComponent<plat::AudioSource>();
    if (Sound_Manager* sm = Sound_Manager::instance.get()) source.clip = sm->doorSound;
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
