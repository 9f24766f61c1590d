// Audio sources over the tracking system and the mixer, and the synthesized clip library.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/audio/register.hpp"
#include "platform/core/runtime.hpp"

using namespace plat;

namespace {

// A backend that lets the test pull the mixer, as a device would.
struct PullBackend final : AudioBackend {
    AudioMixer* mixer = nullptr;
    const char* name() const override { return "test"; }
    // The comma expression keeps the address and then yields true, the result setBackend passes on
    // as success. The pointer is borrowed, so it must not be used once the mixer is gone.
    bool start(AudioMixer& m) override { return mixer = &m, true; }
    void stop() override { mixer = nullptr; }
};

struct Audio : ::testing::Test {
    Runtime rt;
    AudioSystem* sys = nullptr;
    ClipLibrary* lib = nullptr;
    void SetUp() override {
        installAudio(rt);
        registerAudioTypes(rt.types());
        sys = &rt.get<AudioSystem>();
        lib = &rt.get<ClipLibrary>();
    }
    // Steps are a fixed 1/60 s, so test times follow from the count: 30 frames are 0.5 s, whatever
    // the machine's speed.
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
    // Returns the first voice playing the named clip, or null. The snapshot is static so that the
    // pointer outlives the call, but the next call overwrites it: copy a field out before asking
    // again.
    const VoiceInfo* voiceOf(std::string_view clip) {
        static std::vector<VoiceInfo> keep;
        keep = sys->voices();
        for (auto& v : keep)
            if (v.clip == clip) return &v;
        return nullptr;
    }
    // Only adds and configures the component; starting it is left to the test, through play,
    // playOneShot or playOnEnable.
    AudioSource& source(Object& o, std::string_view clip, bool loop = false) {
        auto& s = o.addComponent<AudioSource>();
        s.clip = lib->find(clip);
        s.loop = loop;
        return s;
    }
};

// Sum of squares, so positive and negative samples cannot cancel out: a zero result means silence,
// not a balanced wave.
float energy(const std::vector<float>& b) {
    float e = 0;
    for (float x : b) e += x * x;
    return e;
}

TEST_F(Audio, MuteSilencesPlayingAndLaterOneShotsAndUnmuteRestoresThem) {
    // The raw pointer is kept because ownership moves into the system on the next line, while the
    // test still has to reach the mixer through it.
    auto* backend = new PullBackend;
    ASSERT_TRUE(sys->setBackend(std::unique_ptr<AudioBackend>(backend)));
    Object& o = rt.createObject("sfx");
    auto& s = source(o, "war_alarm");
    s.volume = 0.5f;
    // The explosion lasts 1.6 s and so outlives the eight frames of this test, about 0.13 s. The
    // source's own clip, war_alarm, is never started; only one-shots sound here.
    s.playOneShot(lib->find("explosion"));
    frames(6);
    std::vector<float> buf(512 * 2);
    backend->mixer->mix(buf.data(), 512, 2);
    EXPECT_GT(energy(buf), 0.0f);

    s.mute = true;
    s.playOneShot(lib->find("click"), 0.8f);  // the click on a source muted a moment before
    frames(1);
    // Without includeMuted a muted voice counts as not playing, although it still exists and
    // advances.
    EXPECT_FALSE(sys->isClipPlaying("explosion"));
    EXPECT_FALSE(sys->isClipPlaying("click"));
    EXPECT_TRUE(sys->isClipPlaying("click", /*includeMuted=*/true));
    for (auto& v : sys->voices()) EXPECT_EQ(v.gain, 0.0f) << v.clip;
    backend->mixer->mix(buf.data(), 512, 2);  // the mute fades over one buffer, no click
    // The energy check reads this second buffer, since the first one still carries the fade-out.
    backend->mixer->mix(buf.data(), 512, 2);
    EXPECT_EQ(energy(buf), 0.0f) << "a muted source is silent, one-shots included";

    // Copied into a double because the later voiceOf calls refill the snapshot that the pointer
    // refers to.
    const double before = voiceOf("explosion")->position;
    s.mute = false;
    frames(1);
    // The click lasts 0.1 s, or six frames, and only two have passed, so it must still be there.
    // The assertion also guards the dereference below.
    ASSERT_NE(voiceOf("click"), nullptr);
    EXPECT_FLOAT_EQ(voiceOf("click")->gain, 0.5f * 0.8f) << "volume scales one-shots too";
    EXPECT_GT(voiceOf("explosion")->position, before) << "muted voices run on, unheard";
    backend->mixer->mix(buf.data(), 512, 2);
    EXPECT_GT(energy(buf), 0.0f);
}

TEST_F(Audio, PlayOnEnableLoopRestartsOnReEnableAndReactivation) {
    // Created inactive so that clip, loop and playOnEnable are all set before setActive(true)
    // enables the source.
    Object& o = rt.createObject("engine", nullptr, false);
    auto& s = source(o, "jet_engine", /*loop=*/true);
    s.playOnEnable = true;
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    frames(30);
    EXPECT_GT(s.playbackTime(), 0.3);

    s.setEnabled(false);  // pause: disable the engine source
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(sys->voiceCount(), 0);
    s.setEnabled(true);  // resume
    EXPECT_TRUE(s.isPlaying());
    // Enabling again starts from the beginning instead of resuming. The exact comparison holds
    // because no frame runs in between.
    EXPECT_EQ(s.playbackTime(), 0.0);

    o.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    // 200 frames are 3.33 s, so the wrapped position is about 1.33 s; without the wrap the check
    // against 2.0 would fail.
    frames(200);  // past the 2 s clip: the loop wraps and goes on
    EXPECT_TRUE(s.isPlaying());
    EXPECT_LT(s.playbackTime(), 2.0);
}

TEST_F(Audio, DeactivationStopsEverythingAndInactiveSourcesStayQuiet) {
    Object& parent = rt.createObject("All Audio Sources");
    Object& o = rt.createObject("sfx", &parent);
    auto& s = source(o, "train", true);
    s.play();
    s.playOneShot(lib->find("horn"));
    s.playOneShot(lib->find("horn"));
    EXPECT_EQ(s.voiceCount(), 3) << "one-shots overlap";
    // The parent is switched off, not the source's own object, so this also covers inactivity
    // passing down the hierarchy.
    parent.setActive(false);
    EXPECT_EQ(s.voiceCount(), 0);
    EXPECT_EQ(sys->voiceCount(), 0);
    s.play();
    s.playOneShot(lib->find("horn"));
    EXPECT_EQ(s.voiceCount(), 0) << "an inactive source plays nothing";
}

TEST_F(Audio, VoicesAdvanceInRealTimeAndOneShotsEndAfterTheirLength) {
    Object& o = rt.createObject("sfx");
    auto& s = source(o, "gunfire");
    rt.setTimeScale(0);  // paused by time scale: sound is not frozen
    s.playOneShot(lib->find("gunfire"));
    s.pitch = 1;
    frames(10);
    ASSERT_NE(voiceOf("gunfire"), nullptr);
    EXPECT_NEAR(voiceOf("gunfire")->position, 10.0 / 60, 1e-9);
    // Sixteen frames in all make 0.267 s, just past the end, whereas the first ten reached only
    // 0.167 s.
    frames(6);  // 0.25 s clip
    EXPECT_EQ(voiceOf("gunfire"), nullptr);
    s.stop();
    EXPECT_EQ(sys->voiceCount(), 0);
}

TEST_F(Audio, ClipFieldNamesALibraryClipAndUnknownNamesFail) {
    const auto* info = rt.types().find("AudioSource");
    ASSERT_NE(info, nullptr);
    struct Ctx final : LoadContext {
        Runtime& r;
        explicit Ctx(Runtime& rr) : r(rr) {}
        Runtime& runtime() override { return r; }
        // Does nothing, as a clip is looked up by name in the library and needs no other object to
        // be loaded first.
        void deferObject(std::string, std::function<std::string(Object&)>) override {}
    } ctx(rt);
    Object& o = rt.createObject("o");
    auto& s = o.addComponent<AudioSource>();
    EXPECT_EQ(info->findField("clip")->decode(s, "door", ctx), "");
    EXPECT_EQ(s.clip.name(), "door");
    EXPECT_EQ(info->findField("clip")->encoded(s), "door");
    // The unknown name begins with a valid one, so a lookup that matched prefixes would be caught
    // here.
    EXPECT_EQ(info->findField("clip")->decode(s, "doorbell", ctx),
              "unknown audio clip \"doorbell\"");
    EXPECT_EQ(info->findField("clip")->decode(s, 3, ctx), "expected a clip name");
}

TEST(ClipSynth, DeterministicNonSilentAndOfTheDocumentedLength) {
    const auto a = synthesizeClips();
    const auto b = synthesizeClips();
    const auto entries = synthClipEntries();
    // The loop indexes all three lists in step, so their sizes must agree before it starts.
    ASSERT_EQ(a.size(), entries.size());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const AudioClip& c = a[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, entries[i].name);
        ASSERT_EQ(c.samples.size(), b[i].samples.size());
        // Compares bit patterns, which is stricter than float equality: 0.0 and -0.0 would differ.
        // The size assertion above keeps the read within both buffers.
        EXPECT_EQ(
            std::memcmp(c.samples.data(), b[i].samples.data(), c.samples.size() * sizeof(float)),
            0);
        EXPECT_EQ(c.sampleRate, 44100);
        // The length is rounded to whole samples, so it may be off by half a sample; 0.25 s gives
        // exactly 11025.
        EXPECT_NEAR(c.length(), entries[i].seconds, 1.0 / 44100);
        EXPECT_GE(entries[i].seconds, 0.1);
        EXPECT_LE(entries[i].seconds, 2.0);
        double sum = 0;
        float peak = 0, maxStep = 0;
        for (std::size_t k = 0; k < c.samples.size(); ++k) {
            const float x = c.samples[k];
            // std::max keeps its first argument when the second is NaN, so a NaN would slip past
            // the peak and step checks.
            ASSERT_TRUE(std::isfinite(x));
            sum += x * x;
            peak = std::max(peak, std::abs(x));
            if (k) maxStep = std::max(maxStep, std::abs(x - c.samples[k - 1]));
        }
        // Rendering scales the peak to 0.8, so peak says nothing about loudness; the RMS catches a
        // lone spike over near silence.
        EXPECT_GT(std::sqrt(sum / c.samples.size()), 0.03) << "audible";
        EXPECT_LE(peak, 1.0f);
        EXPECT_EQ(c.loopable, entries[i].loop);
        if (c.loopable) {  // the seam is no harsher than the clip itself
            // Rendering blends 2205 extra tail samples into the head. At index 0 the head's weight
            // is 0, so the first sample is the one that would have followed the last.
            EXPECT_LE(std::abs(c.samples.back() - c.samples.front()), maxStep);
        }
    }
    // An unknown name yields a clip with no samples rather than an error, so emptiness is what
    // reveals a missing recipe.
    for (const char* n :
         {"click",           "explosion",  "crash",          "horn",        "win",
          "missile",         "gunfire",    "rocket",         "ship_engine", "train",
          "car_engine",      "heli_rotor", "jet_engine",     "parked",      "war_alarm",
          "soldiers_seated", "door",       "countdown_tick", "fail",        "button_tap",
          "train_horn"})
        EXPECT_FALSE(synthesizeClip(n).samples.empty()) << n;
}

// The music: the same samples every run, loops of whole bars that run on into their start
// without a click, under the effects' level, and in the library beside the effects.
TEST(ClipSynth, TunesAreSeamlessDeterministicLoopsUnderTheEffects) {
    // Drum noise seeds count up from 101 in score order, so inserting a tune ahead of others
    // changes how those sound, though two runs still agree.
    const auto a = synthesizeTunes();
    const auto b = synthesizeTunes();
    const auto names = synthTuneNames();
    ASSERT_EQ(a.size(), names.size());
    ASSERT_GE(a.size(), 3u);
    ClipLibrary library;
    addSynthesizedClips(library);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const AudioClip& c = a[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, names[i]);
        // NaN is unequal to itself and would fail here, so the sample loop needs no separate
        // finiteness check.
        ASSERT_EQ(c.samples, b[i].samples);
        EXPECT_TRUE(c.loopable);
        EXPECT_GT(c.length(), 5.0) << "a few bars, not a jingle";
        float peak = 0, maxStep = 0;
        double sum = 0;
        for (std::size_t k = 0; k < c.samples.size(); ++k) {
            peak = std::max(peak, std::abs(c.samples[k]));
            sum += static_cast<double>(c.samples[k]) * c.samples[k];
            if (k) maxStep = std::max(maxStep, std::abs(c.samples[k] - c.samples[k - 1]));
        }
        // Tunes are scaled to a peak of 0.5, against 0.8 for effects; the extra 0.01 allows for
        // rounding.
        EXPECT_LE(peak, 0.51f);
        EXPECT_GT(std::sqrt(sum / static_cast<double>(c.samples.size())), 0.03) << "audible";
        EXPECT_LE(std::abs(c.samples.back() - c.samples.front()), maxStep) << "the seam clicks";
        EXPECT_TRUE(library.find(c.name));
    }
}

// The start of a mission: the siren over two engines and an explosion, every voice at full
// gain. Summed they pass full scale several times over; the limiter holds every sample
// under it, and a single quiet voice goes through untouched.
TEST(AudioMix, BusyMixHasNoClippedSampleAndAQuietVoicePassesUnchanged) {
    auto clip = [](const char* n) { return std::make_shared<const AudioClip>(synthesizeClip(n)); };
    const auto siren = clip("war_alarm");
    struct Case {
        std::vector<std::pair<std::shared_ptr<const AudioClip>, float>> voices;
        bool busy;
    };
    const Case cases[] = {
        {{{siren, 1.0f},
          {clip("car_engine"), 1.0f},
          {clip("jet_engine"), 1.0f},
          {clip("explosion"), 1.0f}},
         true},
        {{{siren, 1.0f}, {siren, 1.0f}}, true},
        {{{siren, 0.5f}}, false},
    };
    for (const Case& c : cases) {
        // A new mixer per case keeps limiter state from carrying over. Its rate equals the clips'
        // rate, so output frame i can be held against clip sample i.
        AudioMixer mixer(44100);
        std::vector<AudioMixer::Voice> voices;
        std::uint64_t id = 0;
        for (auto& [cl, g] : c.voices) voices.push_back({++id, cl, 0.0, 1.0f, g, cl->loopable});
        mixer.publish(voices);
        std::vector<float> out;
        std::vector<float> buf(512 * 2);
        // 88200 / 512 truncates to 172 buffers, or 88064 frames. That stays below the siren's
        // 88200 samples, so the comparison at the end never reads past them.
        for (int b = 0; b < 2 * 44100 / 512; ++b) {
            mixer.mix(buf.data(), 512, 2);
            // Samples are interleaved, so this keeps the first channel only.
            for (int f = 0; f < 512; ++f) out.push_back(buf[f * 2]);
        }
        int clipped = 0;
        float peak = 0;
        for (float x : out) {
            clipped += std::abs(x) >= 0.999f;
            peak = std::max(peak, std::abs(x));
        }
        EXPECT_EQ(clipped, 0);
        if (c.busy) {
            // Rules out a limiter that merely turns everything far down: two sirens peaking at 0.8
            // sum to 1.6 and must still come out loud.
            EXPECT_GT(peak, 0.8f) << "still loud";
        } else {
            // At half gain the siren peaks at 0.4. The stride of 97 shares no factor with 512, so
            // the checks fall at varied places within the buffers.
            for (std::size_t i = 0; i < out.size(); i += 97)
                ASSERT_NEAR(out[i], siren->samples[i] * 0.5f, 1e-5f) << i;
        }
    }
}

}  // namespace
