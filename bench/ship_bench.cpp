// A frame of the sea battle of mission 14 with all six enemy ships firing (their guns'
// reach raised to the whole sea once the battle is on, one shot a second each) and the
// burst group cycling its weapons, while the autopilot sails the warship: logic and physics
// per frame, and the heap allocations per frame once warm (shells fired, flying, splashing
// and destroyed as fast as they are fired). Counters: allocations per frame, frames that
// allocated at all, Bullet's own allocations per frame, enemy ships still afloat at the end.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "alloc_counter.hpp"
#include "app/game_content.hpp"
#include "autopilot/register.hpp"
#include "game_types.hpp"
#include "levels/level_catalogue.hpp"
#include "modes/ship/enemy_ships.hpp"
#include "platform/platform.hpp"
#include "platform/render/materials.hpp"
#include "platform/services/settings_store.hpp"

namespace {

constexpr int kGameplayScene = 2;

void BM_ShipBattleFrameMission14(benchmark::State& state) {
    plat::Runtime rt;
    auto data = std::filesystem::path(BK_SOURCE_DIR) / "data";
    auto dir = std::filesystem::temp_directory_path() / "bk_bench_ship";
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
    levels::chooseMission(rt, 14);
    scenes.loadNow(kGameplayScene);
    // Past the objective panel: the battle is on.
    for (int i = 0; i < 120; ++i) rt.frame(1.0 / 60);
    std::vector<EnemyScript*> enemies;
    rt.findComponents(enemies);
    for (EnemyScript* e : enemies) {
        e->Range = 1e6f;
        e->FireRate = 1;
    }
    // The warship is made untouchable for the measurement: a shell that reaches it is
    // destroyed as on anything else, instead of sinking it and ending the battle.
    std::vector<plat::Object*> hull;
    rt.findAllWithTag("player", hull);
    for (plat::Object* o : hull) o->setTag("untagged");
    // Warm: longer than a shell's whole flight (EnemyShipBullet::kLifetime), so that shells
    // are destroyed as fast as they are fired and the pool hands them out again.
    for (int i = 0; i < 60 * 30; ++i) rt.frame(1.0 / 60);
    const std::size_t before = bench::allocations();
    const std::size_t bulletBefore = bench::bulletAllocations();
    std::size_t frames = 0;
    std::size_t allocating = 0;  // frames that allocated at all
    for (auto _ : state) {
        const std::size_t at = bench::allocations();
        rt.frame(1.0 / 60);
        ++frames;
        allocating += bench::allocations() != at;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
    state.counters["allocating_frames"] = static_cast<double>(allocating);
    state.counters["bullet_allocs_per_frame"] =
        static_cast<double>(bench::bulletAllocations() - bulletBefore) / static_cast<double>(frames);
    std::size_t afloat = 0;
    for (EnemyScript* e : enemies) afloat += e->object().activeInHierarchy();
    state.counters["enemy_ships"] = static_cast<double>(afloat);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ShipBattleFrameMission14)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
