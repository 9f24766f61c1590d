/*
 * Keeps the list of voices one source is playing and starts or clears them on request. Both play
 * and the one-shot calls go through startVoice, which records the clip and start frame and
 * registers the source with AudioSystem. From then on AudioSystem moves the positions and removes
 * finished voices from voices_ directly. Without an AudioSystem the voices are stored but nothing
 * here advances them.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>

#include "platform/audio/audio_system.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

void AudioSource::describe(TypeInfo<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("mute", &AudioSource::mute);
    t.field("loop", &AudioSource::loop);
    t.field("playOnEnable", &AudioSource::playOnEnable);
    t.field("attenuate", &AudioSource::attenuate);
    t.field("minDistance", &AudioSource::minDistance);
    t.field("maxDistance", &AudioSource::maxDistance);
    t.method("play", &AudioSource::play);
    t.method("stop", &AudioSource::stop);
    t.method("playOneShot", &AudioSource::playOneShotNamed);
}

void AudioSource::onEnable() {
    if (playOnEnable) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::startVoice(ClipRef c, float volumeScale, bool oneShot) {
    // Empty clips are refused as well as missing ones, so a stored voice has at least one sample.
    if (!c || c->samples.empty() || !isActiveAndEnabled()) return;
    // The system holds handles, so a destroyed source simply drops out of it.
    AudioSystem* sys = runtime().find<AudioSystem>();
    Voice v;
    v.id = sys ? sys->nextVoiceId() : voices_.size() + 1;
    v.clip = std::move(c);
    v.volumeScale = volumeScale;
    v.startTime = runtime().time().realTime;
    // AudioSystem::onFrameEnd compares this with the current frame to leave a new voice at
    // position 0.
    v.startFrame = runtime().time().frameCount;
    v.oneShot = oneShot;
    // Copied now because v, and the clip handle in it, is moved into voices_ next.
    const std::string name(v.clip.name());
    voices_.push_back(std::move(v));
    if (sys) {
        sys->track(*this);
        sys->voiceStarted(*this, name, oneShot);
    }
}

void AudioSource::play() {
    // Erasing first keeps at most one main voice. It happens even when startVoice then refuses, so
    // play() with no clip set silences the main clip.
    std::erase_if(voices_, [](const Voice& v) { return !v.oneShot; });
    startVoice(clip, 1, false);
}

void AudioSource::stop() {
    voices_.clear();
    // With no voices left the system has nothing to advance, and the next startVoice registers the
    // source again.
    if (AudioSystem* sys = runtime().find<AudioSystem>()) sys->untrack(*this);
}

bool AudioSource::isPlaying() const {
    return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.oneShot; });
}

// The value changes at frame end, when AudioSystem advances the voice, not continuously between
// frames.
double AudioSource::playbackTime() const {
    for (const auto& v : voices_)
        if (!v.oneShot) return v.position;
    return 0;
}

void AudioSource::playOneShot(ClipRef c, float volumeScale) {
    startVoice(std::move(c), volumeScale, true);
}

// The library is searched at call time, so a clip replaced under the same name is picked up by the
// next call.
void AudioSource::playOneShotNamed(std::string clipName, float volumeScale) {
    const auto* lib = runtime().find<ClipLibrary>();
    ClipRef c = lib ? lib->find(clipName) : ClipRef{};
    if (!c) {
        logWarning("playOneShot: unknown audio clip \"" + clipName + "\"");
        return;
    }
    playOneShot(std::move(c), volumeScale);
}

}  // namespace plat
