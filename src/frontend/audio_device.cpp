/*
 * Opens SDL's default output device and lets its audio thread pull float samples from the platform
 * mixer. The order matters: start sets the mixer before opening and unpauses last, and stop closes
 * the device before clearing the mixer. The callback holds this object's address, so the object
 * must not move while the device is open.
 */
#include "frontend/audio_device.hpp"

#include <SDL.h>

namespace plat::frontend {

SdlAudioBackend::~SdlAudioBackend() { stop(); }

bool SdlAudioBackend::start(AudioMixer& mixer) {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        initialisedSubsystem_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.userdata = this;
    want.callback = [](void* self, Uint8* stream, int bytes) {
        auto* me = static_cast<SdlAudioBackend*>(self);
        // With stereo floats, 8192 bytes / 4 / 2 gives 1024 frames.
        const int frames = bytes / static_cast<int>(sizeof(float)) / me->channels_;
        me->mixer_->mix(reinterpret_cast<float*>(stream), frames, me->channels_);
    };
    mixer_ = &mixer;
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        if (initialisedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialisedSubsystem_ = false;
        mixer_ = nullptr;
        return false;
    }
    // SDL may grant another rate or channel count; the device stays paused until both are stored.
    channels_ = have.channels;
    mixer.setOutputRate(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioBackend::stop() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for the callback to finish
        device_ = 0;
    }
    if (initialisedSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialisedSubsystem_ = false;
    }
    mixer_ = nullptr;
}

}  // namespace plat::frontend
