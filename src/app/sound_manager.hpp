#pragma once
// The gameplay scene's audio sources and its library of short clips; every mission
// component plays its effects through it. It applies the stored volumes at mission start
// and silences engines, voices and music when a mission ends (the effects source and the
// win source stay audible for the jingle and the failure sounds).

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

// Which of the sound manager's tunes a mission plays (each play mode names its own).
enum class MissionMusic : unsigned char { drive, battle, flight, sea };

class Sound_Manager : public plat::Component {
public:
    plat::Ref<plat::AudioSource> heli_Pilot, jet_Pilot;
    plat::Ref<plat::AudioSource> winObject;
    plat::Ref<plat::AudioSource> soundObject;
    plat::Ref<plat::AudioSource> musicObject;
    plat::Ref<plat::AudioSource> jetEngine, transportCarTrainEngine, machineGunTrainEngine,
        shipEngine;
    // The missions' tunes: driving, the combat modes, the helicopter's flights, the ships.
    plat::ClipRef missionMusic, battleMusic, flightMusic, seaMusic;
    plat::ClipRef btnclick, Blast, crash, horn, win, missile, fire, rocketFire, shipSound,
        trainSound, trainHorn, carParked, warAlarmSound, passengersSitting, doorSound;
    // Set at mission end to the scene object named "All Audio Sources".
    plat::Ref<plat::Object> allAudioSources;

    inline static plat::Ref<Sound_Manager> instance;

    void onCreate() override;
    void onFirstFrame() override;
    void Heli_Blast();
    void SFXoff();
    // Starts the mission's tune on the music source, from its beginning.
    void playMusic(MissionMusic music);

    static void describe(plat::TypeInfo<Sound_Manager>& t);
};
