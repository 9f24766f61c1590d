#pragma once
// The audio system tracks every voice that plays (a source's main clip or a one-shot),
// advances them in real time at the end of each frame, and publishes what plays to the
// mixer. Headless nothing pulls the mixer: the silent backend still knows what plays, so
// tests and the trace can ask. A window's audio device pulls AudioMixer::mix from its own
// thread; the mixer is the only part touched from there.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

class AudioSource;
class Object;

// What a voice is doing right now (a copy; for tests, the trace and the debug overlay).
struct VoiceInfo {
    std::uint64_t id = 0;
    const AudioSource* source = nullptr;
    std::string clip;
    double startTime = 0;  // real time at which it started
    double position = 0;   // seconds into the clip
    float volume = 0;      // source volume × one-shot scale
    float pitch = 1;
    bool muted = false;
    bool loop = false;
    bool oneShot = false;
    float gain = 0;  // what is heard: 0 when muted, else volume × listener × distance
};

// Mixes the published voices into an interleaved float buffer. Thread-safe: publish() runs
// on the game thread, mix() on the device's thread. Each voice keeps its own cursor here,
// so the sound runs on smoothly between two frames.
class AudioMixer {
public:
    struct Voice {
        std::uint64_t id = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // seconds into the clip, as the game saw it
        float rate = 1;       // pitch
        float gain = 0;
        bool loop = false;
    };

    explicit AudioMixer(int outputRate = 44100) : outputRate_(outputRate) {}
    void setOutputRate(int hz);
    [[nodiscard]] int outputRate() const { return outputRate_; }
    // Replaces the set of voices; voices it already knows keep their cursors.
    void publish(std::vector<Voice> voices);
    // Writes `frames` frames of `channels` interleaved samples (the buffer is overwritten).
    // Every channel gets the same mono mix (no panning), held under full scale by a limiter.
    void mix(float* out, int frames, int channels);

private:
    struct Playing {
        Voice v;
        double cursor = 0;   // seconds into the clip, advanced by mix()
        float lastGain = 0;  // gain ramps across a buffer to avoid clicks
        bool fresh = true;
    };
    static constexpr float kLimiterCeiling = 0.89f;  // about -1 dB below full scale
    static constexpr double kLimiterRelease = 0.25;  // seconds to recover most of the gain
    std::mutex mutex_;
    std::vector<Playing> playing_;
    int outputRate_;
    float limiterGain_ = 1;  // the mix limiter's gain, carried from buffer to buffer
};

// A device that pulls the mixer. The window's backend lives in the frontend; headless runs
// use SilentBackend, which pulls nothing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    [[nodiscard]] virtual const char* name() const = 0;
    // Begins pulling `mixer` (from any thread). Returns false if no device could be opened.
    virtual bool start(AudioMixer& mixer) = 0;
    virtual void stop() = 0;
};

class SilentBackend final : public AudioBackend {
public:
    [[nodiscard]] const char* name() const override { return "silent"; }
    bool start(AudioMixer&) override { return true; }
    void stop() override {}
};

class AudioSystem : public System {
public:
    AudioSystem();
    ~AudioSystem() override;

    // --- what plays ---
    [[nodiscard]] std::vector<VoiceInfo> voices() const;
    // True while a voice of that clip plays; muted voices count only when asked.
    [[nodiscard]] bool isClipPlaying(std::string_view clip, bool includeMuted = false) const;
    [[nodiscard]] int voiceCount() const;

    // --- listener ---
    void setListenerVolume(float v) { listenerVolume_ = v < 0 ? 0 : v; }
    [[nodiscard]] float listenerVolume() const { return listenerVolume_; }
    // The object whose position counts for sources with `attenuate` set.
    void setListener(Ref<Object> o) { listener_ = std::move(o); }
    [[nodiscard]] Object* listener() const { return listener_.get(); }

    // --- output ---
    // Replaces the backend (the old one is stopped). Returns the new one's start() result;
    // on failure the silent backend takes its place.
    bool setBackend(std::unique_ptr<AudioBackend> backend);
    [[nodiscard]] AudioBackend& backend() { return *backend_; }
    [[nodiscard]] AudioMixer& mixer() { return mixer_; }

    // Writes an "audio" trace event each time a voice starts (off by default; the trace of
    // ordinary runs stays as it is).
    void setTraceStarts(bool on) { traceStarts_ = on; }

    void onFrameEnd(Runtime& rt) override;

    // Internal: sources with voices register here.
    void track(AudioSource& s);
    void untrack(AudioSource& s);
    [[nodiscard]] std::uint64_t nextVoiceId() { return ++voiceSerial_; }
    void voiceStarted(AudioSource& s, std::string_view clip, bool oneShot);

private:
    [[nodiscard]] float gainOf(const AudioSource& s, float volumeScale) const;
    std::vector<Ref<AudioSource>> sources_;
    Ref<Object> listener_;
    float listenerVolume_ = 1;
    std::uint64_t voiceSerial_ = 0;
    bool traceStarts_ = false;
    AudioMixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace plat
