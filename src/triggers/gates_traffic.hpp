#pragma once
// Barrier gates that swing open in front of the player and close behind, and the sound
// hooks that scene events call (gate creak, traffic horn).

#include "platform/anim/tween.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Collider;
}

class GateAnimations : public plat::Component {
public:
    plat::Ref<plat::Tween> gateTween;
    plat::Vec3 position{};                     // not read
    plat::Ref<plat::AudioSource> audioSource;  // added at every enable; the newest is used

    void onEnable() override;
    void onTriggerEnter(plat::Collider& other) override;
    void onTriggerExit(plat::Collider& other) override;

    // Checked at load: the tween that swings the arm, and a trigger collider on the object
    // (the stretch of road where the player opens the gate).
    static void describe(plat::TypeInfo<GateAnimations>& t);
};

class GateScript : public plat::Component {
public:
    static constexpr float kVolumeScale = 0.5f;
    plat::Ref<plat::AudioSource> audsrce;
    plat::ClipRef gatesound;

    void GateSound();

    static void describe(plat::TypeInfo<GateScript>& t) {
        t.field("audsrce", &GateScript::audsrce).field("gatesound", &GateScript::gatesound);
        t.method("GateSound", &GateScript::GateSound);
    }
};

class TrafficBehaviour : public plat::Component {
public:
    void playHorn();
    static void describe(plat::TypeInfo<TrafficBehaviour>& t) {
        t.method("playHorn", &TrafficBehaviour::playHorn);
    }
};
