/*
 * Plays the game's music and effects through audio sources and clips held in fields that
 * describe() registers by name. The first frame copies the volumes from the preferences and sounds
 * the alarm; after that, callers choose a tune, set off a blast or mute. Each source is checked
 * before use, so a scene may leave some out and only their sound is lost.
 */
#include "app/sound_manager.hpp"

#include "app/preferences.hpp"
#include "platform/core/runtime.hpp"

void Sound_Manager::onCreate() {
    // The first manager keeps the slot; a later one neither replaces it nor is destroyed here.
    if (!instance) instance = ref<Sound_Manager>();
}

void Sound_Manager::onFirstFrame() {
    const Preferences& prefs = Preferences::instance(runtime());
    // Sources are scene content; a missing one is skipped rather than faulting.
    if (musicObject) musicObject->volume = prefs.music();
    // The pilots' voices follow the sound setting along with the effects, not the music setting.
    for (auto* s : {soundObject.get(), heli_Pilot.get(), jet_Pilot.get()})
        if (s) s->volume = prefs.sound();
    if (winObject) winObject->playOneShot(warAlarmSound);
}

void Sound_Manager::Heli_Blast() {
    if (soundObject) soundObject->playOneShot(Blast, 1.0f);
}

void Sound_Manager::playMusic(MissionMusic music) {
    plat::AudioSource* src = musicObject.get();
    // Starts on the driving tune, so `drive` needs no assignment and a value outside the cases
    // also ends up there.
    const plat::ClipRef* tune = &missionMusic;
    switch (music) {
        case MissionMusic::drive:
            break;
        case MissionMusic::battle:
            tune = &battleMusic;
            break;
        case MissionMusic::flight:
            tune = &flightMusic;
            break;
        case MissionMusic::sea:
            tune = &seaMusic;
            break;
    }
    // A scene that names no tune of its own for the mode plays the driving one.
    if (!*tune) tune = &missionMusic;
    // Still empty means the driving tune is missing too; returning here leaves the source's
    // current clip as it was.
    if (!src || !*tune) return;
    src->clip = *tune;
    src->play();
}

// Mutes the music as well as the engines and pilots. soundObject and winObject are not in the
// list, so Heli_Blast is not silenced by this. Volumes stay untouched.
void Sound_Manager::SFXoff() {
    for (auto* s : {jetEngine.get(), musicObject.get(), heli_Pilot.get(), jet_Pilot.get(),
                    shipEngine.get(), machineGunTrainEngine.get(), transportCarTrainEngine.get()})
        if (s) s->mute = true;
}

void Sound_Manager::describe(plat::TypeInfo<Sound_Manager>& t) {
    using S = Sound_Manager;
    t.field("heli_Pilot", &S::heli_Pilot)
        .field("jet_Pilot", &S::jet_Pilot)
        .field("winObject", &S::winObject)
        .field("soundObject", &S::soundObject)
        .field("musicObject", &S::musicObject)
        .field("jetEngine", &S::jetEngine)
        .field("transportCarTrainEngine", &S::transportCarTrainEngine)
        .field("machineGunTrainEngine", &S::machineGunTrainEngine)
        .field("shipEngine", &S::shipEngine)
        .field("missionMusic", &S::missionMusic)
        .field("battleMusic", &S::battleMusic)
        .field("flightMusic", &S::flightMusic)
        .field("seaMusic", &S::seaMusic)
        .field("btnclick", &S::btnclick)
        .field("Blast", &S::Blast)
        .field("crash", &S::crash)
        .field("horn", &S::horn)
        .field("win", &S::win)
        .field("missile", &S::missile)
        .field("fire", &S::fire)
        .field("rocketFire", &S::rocketFire)
        .field("shipSound", &S::shipSound)
        .field("trainSound", &S::trainSound)
        .field("trainHorn", &S::trainHorn)
        .field("carParked", &S::carParked)
        .field("warAlarmSound", &S::warAlarmSound)
        .field("passengersSitting", &S::passengersSitting)
        .field("doorSound", &S::doorSound)
        .field("allAudioSources", &S::allAudioSources);
    // Only these two are registered by name; playMusic, which takes an argument, is not.
    t.method("Heli_Blast", &S::Heli_Blast);
    t.method("SFXoff", &S::SFXoff);
}
