// Start-up synthesis of the clip library, and the per-frame cost of audio voices and
// animators.

#include <benchmark/benchmark.h>

#include "platform/anim/animator.hpp"
#include "platform/anim/register.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/audio/register.hpp"
#include "platform/core/runtime.hpp"

namespace {

void BM_SynthesizeClipLibrary(benchmark::State& state) {
    for (auto _ : state) {
        auto clips = plat::synthesizeClips();
        // Marks the result as used, so the compiler cannot discard the synthesis being timed.
        benchmark::DoNotOptimize(clips.data());
    }
}
BENCHMARK(BM_SynthesizeClipLibrary)->Unit(benchmark::kMillisecond);

// 100 looping sources and 100 animators with a looping state and one pose track.
void BM_FrameWithVoicesAndAnimators(benchmark::State& state) {
    plat::Runtime rt;
    plat::installAudio(rt);
    plat::installAnim(rt);
    // Looked up once, before the loop, and given to all 100 sources.
    auto clip = rt.get<plat::ClipLibrary>().find("car_engine");
    for (int i = 0; i < 100; ++i) {
        auto& o = rt.createObject("o" + std::to_string(i));
        auto& s = o.addComponent<plat::AudioSource>();
        s.clip = clip;
        s.loop = true;
        s.play();
        auto& a = o.addComponent<plat::Animator>();
        plat::AnimState st;
        st.name = "Spin";
        st.length = 1;
        st.loop = true;
        plat::PoseTrack tr;
        tr.channel = plat::PoseChannel::Rotation;
        // The keys turn from 0 to 360 degrees over the state's length of 1; both ends are the same
        // orientation, so the loop wraps without a jump.
        tr.keys = {{0, {0, 0, 0}}, {1, {0, 360, 0}}};
        st.tracks.push_back(tr);
        a.states.push_back(st);
        // The animator was added while its state list was still empty; switching it off and on
        // enables it again with Spin in place.
        a.setEnabled(false);
        a.setEnabled(true);
    }
    // Setup stays outside the timing; 60 iterations pass in one second of frame time.
    for (auto _ : state) rt.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithVoicesAndAnimators)->Unit(benchmark::kMicrosecond);

}  // namespace
