// A frame of the heaviest helicopter mission: the airlift of mission 9 (the helicopter with
// its chain and hook, two fire columns hitting what they touch every physics step, the
// flight boundary) flown by the autopilot, with all 38 mission groups loaded: logic and
// physics per frame, and the heap allocations per frame once warm.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "alloc_counter.hpp"
#include "app/game_content.hpp"
#include "autopilot/register.hpp"
#include "game_types.hpp"
#include "levels/level_catalogue.hpp"
#include "platform/platform.hpp"
#include "platform/render/materials.hpp"
#include "platform/services/settings_store.hpp"

namespace {

constexpr int kGameplayScene = 2;

void BM_HelicopterFrameMission9(benchmark::State& state) {
    plat::Runtime rt;
    auto data = std::filesystem::path(BK_SOURCE_DIR) / "data";
    auto dir = std::filesystem::temp_directory_path() / "bk_bench_helicopter";
    std::filesystem::remove_all(dir);
    plat::PlatformConfig pc;
    pc.dataDir = dir.string();
    pc.scenes.sceneDir = (data / "scenes").string();
    pc.scenes.templateDir = (data / "templates").string();
    pc.beforeInput = [](plat::Runtime& r) { installAutopilot(r, {false}); };
    plat::registerPlatformTypes(rt.types());
    registerGameTypes(rt.types());
    auto& scenes = plat::installPlatform(rt, pc);
    (void)loadGameContent(rt, data);
    (void)rt.get<plat::SettingsStore>().load();
    scenes.loadNow(0);
    levels::chooseMission(rt, 9);
    scenes.loadNow(kGameplayScene);
    // Past the objective panel, the take-off, the camera-swipe message and the hook-up: the
    // measured frames fly the hanging tank toward the base station.
    for (int i = 0; i < 3200; ++i) rt.frame(1.0 / 60);
    const std::size_t before = bench::allocations();
    std::size_t frames = 0;
    for (auto _ : state) {
        rt.frame(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HelicopterFrameMission9)->Unit(benchmark::kMicrosecond)->Iterations(900);

}  // namespace
