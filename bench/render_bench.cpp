// Frames per second of a mission-sized scene (about 300 boxes, five vehicles, a minimap
// inset, a 20-widget HUD) drawn at 1280x720 offscreen on the machine's GL (Mesa's software
// renderer on CI). The same figure as `brakmoor --bench-render`.

#ifdef BK_HAS_FRONTEND
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "frontend/frontend.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"

namespace {

void BM_RenderMissionScene(benchmark::State& state) {
    // No X server needed: SDL's offscreen driver gives an EGL context.
    if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (auto _ : state) {
        plat::Runtime rt;
        plat::installInput(rt);
        std::string err;
        double fps = plat::frontend::runRenderBench(rt, 3.0, &err);
        if (fps < 0) {
            state.SkipWithError(err.c_str());
            return;
        }
        state.counters["fps"] = fps;
    }
}
BENCHMARK(BM_RenderMissionScene)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
#endif
