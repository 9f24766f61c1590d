// The gameplay scene with all 38 mission groups loaded and mission 18 being driven by the
// autopilot: how long its logic and physics take per frame, and how long the scene takes
// to load.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game_types.hpp"
#include "autopilot/register.hpp"
#include "levels/level_catalogue.hpp"
#include "platform/platform.hpp"
#include "platform/render/materials.hpp"
#include "platform/services/settings_store.hpp"

namespace {

constexpr int kGameplayScene = 2;

struct Game {
    plat::Runtime rt;
    plat::SceneManager* scenes = nullptr;

    explicit Game(bool pilot) {
        auto data = std::filesystem::path(BK_SOURCE_DIR) / "data";
        auto dir = std::filesystem::temp_directory_path() / "bk_bench_gameplay";
        std::filesystem::remove_all(dir);
        plat::PlatformConfig pc;
        pc.dataDir = dir.string();
        pc.scenes.sceneDir = (data / "scenes").string();
        pc.scenes.templateDir = (data / "templates").string();
        if (pilot) pc.beforeInput = [](plat::Runtime& r) { installAutopilot(r, {false}); };
        plat::registerPlatformTypes(rt.types());
        registerGameTypes(rt.types());
        scenes = &plat::installPlatform(rt, pc);
        (void)rt.get<plat::Materials>().loadFile((data / "materials.json").string());
        (void)rt.get<plat::SettingsStore>().load();
        scenes->loadNow(0);
    }
};

void BM_GameplaySceneLoad(benchmark::State& state) {
    Game g(false);
    levels::chooseMission(g.rt, 18);
    for (auto _ : state) {
        if (!g.scenes->loadNow(kGameplayScene)) state.SkipWithError("the gameplay scene failed");
    }
}
BENCHMARK(BM_GameplaySceneLoad)->Unit(benchmark::kMillisecond);

void BM_GameplayFrameMission18(benchmark::State& state) {
    Game g(true);
    levels::chooseMission(g.rt, 18);
    g.scenes->loadNow(kGameplayScene);
    // Past the objective panel and under way.
    for (int i = 0; i < 600; ++i) g.rt.frame(1.0 / 60);
    for (auto _ : state) g.rt.frame(1.0 / 60);
}
BENCHMARK(BM_GameplayFrameMission18)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace
