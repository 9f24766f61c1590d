#pragma once
// The player's jet in the jet strike: ground, water or a "JetDestroyer" volume puts it
// back at the director's respawn point; destroyPlane (for a scene binding) blows it up and
// fails the mission. Disabled until the mission starts.

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

class JetScript : public plat::Component {
public:
    inline static plat::Ref<JetScript> instance;  // the last created

    plat::Template JetBlast;
    plat::ClipRef crashSound;
    plat::Ref<plat::AudioSource> gunFire;  // the source of the scene object "Sound"

    void onCreate() override { instance = ref<JetScript>(); }
    void onFirstFrame() override;
    void onTriggerEnter(plat::Collider& other) override;
    void destroyPlane();

    static void describe(plat::TypeInfo<JetScript>& t);
};
