// Frames of the jet missions with everything in the air: mission 5 with every jet flying and
// missiles of both sides in flight toward their targets, mission 8 after the intro with the
// train and the tanks moving. Reports the time per frame and the heap allocations per frame
// (frames between the fight's fire schedules, so no shot is fired while measured).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "alloc_counter.hpp"
#include "app/game_content.hpp"
#include "autopilot/register.hpp"
#include "game_types.hpp"
#include "levels/level_catalogue.hpp"
#include "mission/ui_manager.hpp"
#include "modes/jet_fight/enemyjet_shooting.hpp"
#include "modes/jet_fight/enemyjetbullet.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "modes/jet_fight/jetbulletscript.hpp"
#include "platform/core/object.hpp"
#include "platform/platform.hpp"
#include "platform/render/materials.hpp"
#include "platform/scene/template.hpp"
#include "platform/services/settings_store.hpp"

namespace {

constexpr int kGameplayScene = 2;
constexpr double kFrame = 1.0 / 60;

struct JetGame {
    plat::Runtime rt;
    plat::SceneManager* scenes = nullptr;

    explicit JetGame(int mission, bool pilot = false) {
        auto data = std::filesystem::path(BK_SOURCE_DIR) / "data";
        auto dir = std::filesystem::temp_directory_path() / "bk_bench_jets";
        std::filesystem::remove_all(dir);
        plat::PlatformConfig pc;
        pc.dataDir = dir.string();
        pc.scenes.sceneDir = (data / "scenes").string();
        pc.scenes.templateDir = (data / "templates").string();
        if (pilot) pc.beforeInput = [](plat::Runtime& r) { installAutopilot(r, {false}); };
        plat::registerPlatformTypes(rt.types());
        registerGameTypes(rt.types());
        scenes = &plat::installPlatform(rt, pc);
        (void)loadGameContent(rt, data);
        (void)rt.get<plat::SettingsStore>().load();
        scenes->loadNow(0);
        levels::chooseMission(rt, mission);
        scenes->loadNow(kGameplayScene);
        frames(5);
        // The player closes the objective panel.
        if (UiManager* ui = UiManager::instance.get()) ui->closeInstruction();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kFrame);
    }
};

void measure(benchmark::State& state, JetGame& g) {
    std::size_t allocs = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocations();
        g.rt.frame(kFrame);
        allocs += bench::allocations() - before;
        ++n;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(n);
}

void BM_JetFightFrameMission5(benchmark::State& state) {
    JetGame g(5);
    g.frames(60 * 16);  // past the first volley of both schedules
    JetFightMode* fight = JetFightMode::instance.get();
    if (!fight || fight->playerObjects.empty() || fight->enemyObjects.empty()) {
        state.SkipWithError("the fight did not start");
        return;
    }
    // The first volley's missiles are taken out of the sky (their hits would be events, not
    // steady flight); then missiles of both sides in flight, far enough out that none
    // arrives while measured.
    std::vector<plat::Object*> volley;
    g.rt.forEachActive([&](plat::Object& o) {
        if (o.getComponent<Enemyjetbullet>() || o.getComponent<Jetbulletscript>())
            volley.push_back(&o);
        return true;
    });
    for (plat::Object* o : volley) g.rt.destroy(o);
    plat::Object* player = fight->playerObjects[0].get();
    plat::Template enemyMissile;
    for (const auto& e : fight->enemyObjects)
        if (auto* gun = e->getComponent<Enemyjetshooting>()) enemyMissile = gun->Bullet;
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 0.52f;
        const plat::Vec3 far{1500 * std::cos(a), 90, 1500 * std::sin(a)};
        if (plat::Object* m = plat::instantiate(g.rt, fight->Bullet, far))
            if (auto* s = m->getComponent<Jetbulletscript>()) s->range = 60;
        if (plat::Object* m =
                plat::instantiate(g.rt, enemyMissile, player->position() + far * 0.7f))
            if (auto* s = m->getComponent<Enemyjetbullet>()) s->player = player->ref();
    }
    g.frames(30);
    measure(state, g);
}
BENCHMARK(BM_JetFightFrameMission5)->Unit(benchmark::kMicrosecond)->Iterations(600);

// Mission 5's fight as it runs: from the end of the first volleys, 28 s of both sides'
// fire schedules (two volleys each), the missiles flying, hitting and bursting; every frame
// measured. Counter: heap allocations per frame.
void BM_JetFightBattleMission5(benchmark::State& state) {
    JetGame g(5);
    g.frames(60 * 16);  // the first volley of both schedules has warmed the game
    if (!JetFightMode::instance.get()) {
        state.SkipWithError("the fight did not start");
        return;
    }
    measure(state, g);
}
BENCHMARK(BM_JetFightBattleMission5)->Unit(benchmark::kMicrosecond)->Iterations(60 * 28);

void BM_JetStrikeFrameMission8(benchmark::State& state) {
    JetGame g(8);
    g.frames(60 * 12);  // the intro is over, the train and the tanks are moving
    measure(state, g);
}
BENCHMARK(BM_JetStrikeFrameMission8)->Unit(benchmark::kMicrosecond)->Iterations(600);

// Mission 8's strike flown by the autopilot: from the end of the intro, 17 s of the jet's
// missiles on the tanks (explosions, wrecks) and the tanks' shells on the train; every
// frame measured. Counter: heap allocations per frame.
void BM_JetStrikeBattleMission8(benchmark::State& state) {
    JetGame g(8, true);
    g.frames(60 * 12);
    measure(state, g);
}
BENCHMARK(BM_JetStrikeBattleMission8)->Unit(benchmark::kMicrosecond)->Iterations(60 * 17);

}  // namespace
