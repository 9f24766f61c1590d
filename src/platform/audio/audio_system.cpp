/*
 * Advances the game's voices once a frame and turns them into samples on the device's side. At
 * frame end AudioSystem moves positions, removes finished voices and, unless the backend is the
 * silent one, publishes a snapshot with rates and gains. AudioMixer matches that snapshot to its
 * own voices by id and keeps their cursors, so sound does not jump at frame boundaries. publish
 * and mix share the playing voices under one mutex. Sources enter the system through track when a
 * voice starts, and leave through untrack or once they have no voices.
 */
#include "platform/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"

namespace plat {

// --- mixer -----------------------------------------------------------------------------

void AudioMixer::setOutputRate(int hz) {
    // mix divides by this rate, so zero or a negative value becomes 44100.
    std::lock_guard lock(mutex_);
    outputRate_ = hz > 0 ? hz : 44100;
}

// The new list is built from the snapshot alone, so a voice left out of it stops sounding at the
// next mix.
void AudioMixer::publish(std::vector<Voice> voices) {
    std::lock_guard lock(mutex_);
    std::vector<Playing> next;
    next.reserve(voices.size());
    for (auto& v : voices) {
        auto it = std::find_if(playing_.begin(), playing_.end(),
                               [&](const Playing& p) { return p.v.id == v.id; });
        Playing p;
        if (it != playing_.end()) {
            // For a known voice the published position is ignored: the cursor here has moved on
            // with the device. lastGain is kept too, so mix can ramp from it to the new gain.
            p = std::move(*it);
            p.v.rate = v.rate;
            p.v.gain = v.gain;
            p.v.loop = v.loop;
        } else {
            p.v = std::move(v);
            p.cursor = p.v.position;
            p.lastGain = p.v.gain;
        }
        next.push_back(std::move(p));
    }
    playing_.swap(next);
}

void AudioMixer::mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
    std::lock_guard lock(mutex_);
    const double dtOut = 1.0 / outputRate_;
    for (auto& p : playing_) {
        // A cursor of -1 marks the end. If the entry were dropped while the game still published
        // that id, publish would take it for a new voice and play it again.
        if (!p.fresh && p.cursor < 0) continue;  // finished here; kept so it is not replayed
        p.fresh = false;
        const AudioClip& c = *p.v.clip;
        const std::size_t n = c.samples.size();
        if (n == 0) {
            p.cursor = -1;
            continue;
        }
        const double len = c.length();
        // Seconds of clip per output frame. At rate 2 and 48000 Hz output, a 44100 Hz clip moves 2
        // * 44100 / 48000 = 1.8375 samples per frame.
        const double step = dtOut * std::max(0.0f, p.v.rate);
        const float g0 = p.lastGain, g1 = p.v.gain;
        for (int f = 0; f < frames; ++f) {
            if (p.cursor >= len) {
                if (p.v.loop && len > 0) {
                    // Keeps the overshoot past the end, so the loop period stays exact.
                    p.cursor = std::fmod(p.cursor, len);
                } else {
                    p.cursor = -1;
                    break;
                }
            }
            const double x = p.cursor * c.sampleRate;
            const auto i = static_cast<std::size_t>(x);
            const float frac = static_cast<float>(x - static_cast<double>(i));
            const float a = c.samples[std::min(i, n - 1)];
            // A looping clip blends its last sample into its first: with 4 samples and x = 3.5 the
            // result lies halfway between samples 3 and 0. Otherwise the last sample is held.
            const float b = c.samples[i + 1 < n ? i + 1 : (p.v.loop ? 0 : n - 1)];
            // The ramp stops one step short of g1; the next buffer starts from it through
            // lastGain.
            const float g = g0 + (g1 - g0) * (static_cast<float>(f) / frames);
            const float s = (a + (b - a) * frac) * g;
            for (int ch = 0; ch < channels; ++ch) out[f * channels + ch] += s;
            p.cursor += step;
        }
        p.lastGain = g1;
    }
    // A limiter on the mix: where the voices together pass the ceiling the gain drops at
    // once to hold the peak just under it, then recovers over a fraction of a second. A mix
    // that stays under the ceiling passes through untouched.
    const float release =
        1.0f - static_cast<float>(std::exp(-1.0 / (kLimiterRelease * outputRate_)));
    for (int f = 0; f < frames; ++f) {
        float* frame = out + static_cast<std::size_t>(f) * channels;
        const float peak = std::abs(frame[0]);  // every channel carries the same mono mix
        // A peak of 1.78 needs a gain of 0.89 / 1.78 = 0.5.
        const float need = peak > kLimiterCeiling ? kLimiterCeiling / peak : 1.0f;
        if (need < limiterGain_)
            limiterGain_ = need;
        else
            limiterGain_ += (1.0f - limiterGain_) * release;
        // The recovery step above can lift limiterGain_ slightly over need during a steady loud
        // passage; taking the smaller keeps this frame under the ceiling.
        const float g = std::min(limiterGain_, need);
        for (int ch = 0; ch < channels; ++ch) frame[ch] = std::clamp(frame[ch] * g, -1.0f, 1.0f);
    }
}

// --- system ----------------------------------------------------------------------------

AudioSystem::AudioSystem() : backend_(std::make_unique<SilentBackend>()) {}

AudioSystem::~AudioSystem() {
    // The backend may be pulling mixer_ from its own thread, so it is stopped while both still
    // exist.
    if (backend_) backend_->stop();
}

bool AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) backend_->stop();
    // A null backend selects silence, so backend_ is set before start is called on it.
    backend_ = backend ? std::move(backend) : std::make_unique<SilentBackend>();
    if (backend_->start(mixer_)) return true;
    backend_ = std::make_unique<SilentBackend>();
    return false;
}

// A source with several voices is listed once; a second entry would advance its voices twice per
// frame.
void AudioSystem::track(AudioSource& s) {
    for (auto& r : sources_)
        if (r.get() == &s) return;
    sources_.push_back(s.ref<AudioSource>());
}

void AudioSystem::untrack(AudioSource& s) {
    // Handles whose source has been destroyed are swept out in the same pass.
    std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return !r || r.get() == &s; });
}

void AudioSystem::voiceStarted(AudioSource& s, std::string_view clip, bool oneShot) {
    if (!traceStarts_) return;
    s.runtime().trace().event(
        "audio",
        {{"clip", clip}, {"source", s.object().path()}, {"oneShot", oneShot}, {"muted", s.mute}});
}

float AudioSystem::gainOf(const AudioSource& s, float volumeScale) const {
    if (s.mute) return 0;
    float g = std::clamp(s.volume, 0.0f, 1.0f) * volumeScale * listenerVolume_;
    if (s.attenuate) {
        // Without a listener the distance is ignored and the source plays at full gain.
        if (const Object* l = listener_.get()) {
            const float d = distance(l->position(), s.object().position());
            const float span = s.maxDistance - s.minDistance;
            // With distances 1 and 100, a source 50.5 away gives k = 0.5 and half the gain. If the
            // span is zero or negative, the sound cuts off beyond maxDistance instead of fading.
            const float k = span > 0 ? (d - s.minDistance) / span : (d > s.maxDistance ? 1.f : 0.f);
            g *= 1.0f - clamp01(k);
        }
    }
    return g;
}

void AudioSystem::onFrameEnd(Runtime& rt) {
    const double dt = rt.time().realFrameTime;
    const std::int64_t frame = rt.time().frameCount;
    const bool publishing = std::string_view(backend_->name()) != "silent";
    std::vector<AudioMixer::Voice> snapshot;
    for (auto& r : sources_) {
        AudioSource* s = r.get();
        if (!s) continue;
        // A negative pitch counts as 0: the voice holds its position and does not finish.
        const float rate = std::max(0.0f, s->pitch);
        std::erase_if(s->voices_, [&](AudioSource::Voice& v) {
            // A voice is not advanced in the frame it started: it has not been heard yet.
            if (v.startFrame != frame) v.position += dt * rate;
            const double len = v.clip.length();
            if (v.position < len) return false;
            // A 2-second loop at position 2.3 continues from 0.3. One-shots end even when the
            // source loops.
            if (!v.oneShot && s->loop && len > 0) {
                v.position = std::fmod(v.position, len);
                return false;
            }
            return true;
        });
        if (publishing)
            for (auto& v : s->voices_)
                snapshot.push_back({v.id, v.clip.shared(), v.position, rate,
                                    gainOf(*s, v.volumeScale), !v.oneShot && s->loop});
    }
    // Sources whose last voice ended are dropped here; startVoice tracks them again when needed.
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r || r->voices_.empty(); });
    // An empty snapshot is published too, since that is how the mixer learns that the last voice
    // has gone.
    if (publishing) mixer_.publish(std::move(snapshot));
}

std::vector<VoiceInfo> AudioSystem::voices() const {
    std::vector<VoiceInfo> out;
    for (auto& r : sources_) {
        const AudioSource* s = r.get();
        if (!s) continue;
        for (auto& v : s->voices_) {
            VoiceInfo i;
            i.id = v.id;
            i.source = s;
            i.clip = std::string(v.clip.name());
            i.startTime = v.startTime;
            i.position = v.position;
            // Leaves out listener volume, mute and distance, which are part of gain below.
            i.volume = std::clamp(s->volume, 0.0f, 1.0f) * v.volumeScale;
            i.pitch = s->pitch;
            i.muted = s->mute;
            i.loop = !v.oneShot && s->loop;
            i.oneShot = v.oneShot;
            i.gain = gainOf(*s, v.volumeScale);
            out.push_back(std::move(i));
        }
    }
    return out;
}

bool AudioSystem::isClipPlaying(std::string_view clip, bool includeMuted) const {
    for (auto& r : sources_) {
        const AudioSource* s = r.get();
        // Mute belongs to the source, so it hides the main clip and one-shots alike.
        if (!s || (s->mute && !includeMuted)) continue;
        for (auto& v : s->voices_)
            if (v.clip.name() == clip) return true;
    }
    return false;
}

int AudioSystem::voiceCount() const {
    int n = 0;
    for (auto& r : sources_)
        if (const AudioSource* s = r.get()) n += static_cast<int>(s->voices_.size());
    return n;
}

}  // namespace plat
