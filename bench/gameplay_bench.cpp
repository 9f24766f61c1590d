// The gameplay scene with all 38 mission groups loaded and mission 18 being driven by the
// autopilot: how long its logic and physics take per frame, its heap allocations per frame
// and how many of its frames allocate at all (a steady frame allocates nothing; a frame
// with a game event, such as a checkpoint passed, may), and how long the scene takes to
// load; and mission 4 with the convoy rolling, the jets flying and a rocket volley in the
// air.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "alloc_counter.hpp"
#include "app/game_content.hpp"
#include "app/preferences.hpp"
#include "autopilot/register.hpp"
#include "game_types.hpp"
#include "levels/level_catalogue.hpp"
#include "mission/ui_manager.hpp"
#include "modes/machine_gun/machine_gun_mode.hpp"
#include "modes/tank/jets.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/platform.hpp"
#include "platform/render/materials.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/ui_system.hpp"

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
        (void)loadGameContent(rt, data);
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
    const std::size_t before = bench::allocations();
    std::size_t allocating = 0;  // frames that allocated at all (those with a game event)
    for (auto _ : state) {
        const std::size_t at = bench::allocations();
        g.rt.frame(1.0 / 60);
        allocating += bench::allocations() != at;
    }
    const std::size_t made = bench::allocations() - before;  // before the counters' own
    state.counters["allocs_per_frame"] =
        static_cast<double>(made) / static_cast<double>(state.iterations());
    state.counters["allocating_frames"] = static_cast<double>(allocating);
}
BENCHMARK(BM_GameplayFrameMission18)->Unit(benchmark::kMicrosecond)->Iterations(1500);

// A pause of mission 18 (the pause button clicked, the pause panel up) and its frame: the
// pause stores ten control settings, each of them a change here (they are all set to 1
// before each pause, untimed). First arg 1: as the game does it, the frame's writes held and
// written together at its end; 0: each setting written (atomically, with fsync) as it is set,
// the pause called between frames, when nothing holds the writes. The resume between two
// pauses is not timed. Counter: the settings reported written per pause.
void BM_GameplayFramePause(benchmark::State& state) {
    Game g(false);
    levels::chooseMission(g.rt, 18);
    g.scenes->loadNow(kGameplayScene);
    g.rt.frame(1.0 / 60);
    UiManager* ui = UiManager::instance.get();
    plat::Object* pauseBtn = g.rt.findPath("/HUD/RCC_Canvas/pauseBtn");
    if (!ui || !pauseBtn) {
        state.SkipWithError("mission 18 has no pause button");
        return;
    }
    ui->closeInstruction();
    for (int i = 0; i < 120; ++i) g.rt.frame(1.0 / 60);
    auto& store = g.rt.get<plat::SettingsStore>();
    int writes = 0;
    store.setObserver([&](std::string_view, const plat::SettingValue&) { ++writes; });
    const bool held = state.range(0) != 0;
    Preferences& prefs = Preferences::instance(g.rt);
    auto setAllControls = [&](int v) {
        using Setter = void (Preferences::*)(int);
        for (Setter set : std::initializer_list<Setter>{
                 &Preferences::Rcccontrols, &Preferences::Tank_con, &Preferences::JetFighting_con,
                 &Preferences::Train_con, &Preferences::Machinegun_con,
                 &Preferences::WSjets_Controls, &Preferences::Ship_controls,
                 &Preferences::Helicontrols, &Preferences::Heli2Data, &Preferences::Swipe})
            (prefs.*set)(v);
    };
    setAllControls(1);
    writes = 0;
    int reported = 0;
    for (auto _ : state) {
        if (held) {
            g.rt.get<plat::UiSystem>().clickButton(*pauseBtn);
        } else {
            ui->Btn_Press("pause");
        }
        g.rt.frame(1.0 / 60);
        state.PauseTiming();
        reported += writes;
        ui->Btn_Press("resume");
        for (int i = 0; i < 3; ++i) g.rt.frame(1.0 / 60);
        setAllControls(1);
        writes = 0;
        state.ResumeTiming();
    }
    state.counters["settings_per_pause"] =
        static_cast<double>(reported) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameplayFramePause)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Mission 4 without the autopilot (its own bookkeeping is not the game's): the objective
// panel closed by a click, the convoy ridden for ten seconds, then the jets called in.
void rideMission4UntilTheJets(Game& g) {
    levels::chooseMission(g.rt, 4);
    g.scenes->loadNow(kGameplayScene);
    for (int i = 0; i < 120; ++i) g.rt.frame(1.0 / 60);
    if (auto* play = g.rt.findPath("/HUD/RCC_Canvas/Instruction_panel/Box/PlayBtn"))
        g.rt.get<plat::UiSystem>().clickButton(*play);
    for (int i = 0; i < 600; ++i) g.rt.frame(1.0 / 60);  // the convoy ride
    if (auto* jets = g.rt.findPath("/Level4/Jets")) jets->setActive(true);
}

// Mission 4: the convoy rolling, the jets on their path and a volley fired;
// measured once every rocket of it is away, while they fly.
void BM_GameplayFrameMission4Volley(benchmark::State& state) {
    Game g(false);
    rideMission4UntilTheJets(g);
    for (int i = 0; i < 60; ++i) g.rt.frame(1.0 / 60);
    if (JeetsController* jet = JeetsController::instance.get()) jet->JetsShot();
    for (int i = 0; i < 200; ++i) g.rt.frame(1.0 / 60);  // all six rockets away
    int rockets = 0;
    g.rt.forEachObject([&](plat::Object& o) { rockets += o.getComponent<Rocket>() != nullptr; });
    if (rockets == 0) state.SkipWithError("no rocket in flight");
    const std::size_t before = bench::allocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        g.rt.frame(1.0 / 60);
        ++frames;
    }
    const std::size_t made = bench::allocations() - before;  // before the counters' own
    state.counters["rockets"] = rockets;
    state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
}
BENCHMARK(BM_GameplayFrameMission4Volley)->Unit(benchmark::kMicrosecond)->Iterations(60);

// Mission 4's battle: the convoy rolling and the jets firing a volley every three seconds
// (the mission's own cue, called as its waypoint event calls it), the rockets homing on the
// convoy and bursting: every frame measured, launches, hits and explosions included, once
// four volleys have warmed the game up. Counters: heap allocations per frame, volleys
// fired while measured.
void BM_TankBattleFrameMission4(benchmark::State& state) {
    Game g(false);
    rideMission4UntilTheJets(g);
    JeetsController* jet = JeetsController::instance.get();
    if (!jet) {
        state.SkipWithError("mission 4 has no jets");
        return;
    }
    constexpr int kVolleyFrames = 180;
    int frame = 0;
    auto step = [&] {
        if (frame++ % kVolleyFrames == 0) jet->JetsShot();
        g.rt.frame(1.0 / 60);
    };
    for (int i = 0; i < 4 * kVolleyFrames; ++i) step();
    int launched = 0;
    const std::size_t before = bench::allocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        launched += (frame % kVolleyFrames == 0) ? 1 : 0;
        step();
        ++frames;
    }
    const std::size_t made = bench::allocations() - before;  // before the counters' own
    state.counters["volleys"] = launched;
    state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
}
BENCHMARK(BM_TankBattleFrameMission4)->Unit(benchmark::kMicrosecond)->Iterations(900);

// Mission 7 with every enemy jeep released and the gun firing (the Fire button held, the
// gun held to one side, so the jeeps live through the run): logic plus physics per frame,
// and the heap allocations per frame (counter "allocs/frame").
void BM_GameplayFrameMission7Firing(benchmark::State& state) {
    Game g(false);
    levels::chooseMission(g.rt, 7);
    g.scenes->loadNow(kGameplayScene);
    g.rt.frame(1.0 / 60);
    if (UiManager* ui = UiManager::instance.get()) ui->closeInstruction();  // the train sets off
    MachineGunMode* mode = MachineGunMode::instance.get();
    if (!mode) {
        state.SkipWithError("mission 7 has no machine-gun mode");
        return;
    }
    for (const auto& f : mode->enemyCars)
        if (f) {
            f->enable();
            if (plat::Object* body = f->object().child(0)) body->setTag("enemy");
        }
    mode->gunRig->setLocalEulerAngles({-20, 180, 0});
    if (state.range(0)) g.rt.get<plat::VirtualInput>().press("Fire");
    for (int i = 0; i < 120; ++i) g.rt.frame(1.0 / 60);  // warm
    const std::size_t before = bench::allocations();
    for (auto _ : state) g.rt.frame(1.0 / 60);
    state.counters["allocs/frame"] = static_cast<double>(bench::allocations() - before) /
                                     static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameplayFrameMission7Firing)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

}  // namespace
