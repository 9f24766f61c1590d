#pragma once
// The SDL audio device: pulls the platform mixer from SDL's audio thread. When no device
// opens (no sound card, SDL_AUDIODRIVER=dummy failing), start() returns false and the audio
// system keeps its silent backend.

#include "platform/audio/audio_system.hpp"

namespace plat::frontend {

class SdlAudioBackend final : public AudioBackend {
public:
    ~SdlAudioBackend() override;
    [[nodiscard]] const char* name() const override { return "sdl"; }
    bool start(AudioMixer& mixer) override;
    void stop() override;

private:
    unsigned device_ = 0;
    AudioMixer* mixer_ = nullptr;
    int channels_ = 2;
    bool initialisedSubsystem_ = false;
};

}  // namespace plat::frontend
