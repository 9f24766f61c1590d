#pragma once
// The mission fixtures of the tests, in two sizes over one engine set-up:
//
// - app_test::Shell: a whole engine (every area installed, the game's types registered)
//   over a fresh data directory, running the scenes of data/ (or a folder of small scene
//   files a test writes), with the trace events collected;
// - mission_test::MissionScene: a small gameplay scene built in code, with the mission hubs
//   (GameManager, UiManager, PlayerManager, GameLevelData), the sound manager, the fader,
//   the countdown, the HUD objects the trigger steps switch, a chase camera and a jeep on
//   flat ground. The hubs are disabled components: their creation step registers them, but
//   no mission start runs, so each test drives exactly the steps it is about.
//
// Both start from the same class-wide state (resetGameStatics) and keep their files in a
// temporary folder removed again at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "app/fade_in_out.hpp"
#include "app/game_content.hpp"
#include "app/preferences.hpp"
#include "app/register.hpp"
#include "app/sound_manager.hpp"
#include "game_types.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/player_manager.hpp"
#include "mission/register.hpp"
#include "mission/register_scene_effects.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/bus/bus_mode.hpp"
#include "modes/ground/ground_mode.hpp"
#include "modes/helicopter/heli_hud.hpp"
#include "modes/machine_gun/machine_gun_mode.hpp"
#include "modes/register.hpp"
#include "modes/ship/ship_hud.hpp"
#include "modes/tank/tank_mode.hpp"
#include "modes/train_transport/train_hud.hpp"
#include "modes/train_transport/train_transport_mode.hpp"
#include "platform/anim/register.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/platform.hpp"
#include "platform/render/materials.hpp"
#include "platform/services/app_services.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "support/temp_dir.hpp"
#include "triggers/register.hpp"

namespace app_test {

// Class-wide state an earlier run of the app in this process may have left, as a fresh
// start of the program has it (mission `missionNumber` chosen).
inline void resetGameStatics(int missionNumber = 1) {
    AdsManager::init_once = true;
    AdsManager::GiveReward = nullptr;
    LevelSelection::levelNumber = missionNumber;
}

inline void writeText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

inline std::filesystem::path repoDataDir() { return std::filesystem::path(BK_SOURCE_DIR) / "data"; }

// A scene folder under `dir` with the game's splash and menu scenes and, unless asked, a
// stand-in gameplay scene (one camera), so tests of the shell do not depend on the missions.
inline std::filesystem::path shellScenes(const std::filesystem::path& dir,
                                         const std::string& menu = {},
                                         const std::string& splash = {}) {
    namespace fs = std::filesystem;
    fs::path out = dir / "scenes";
    fs::create_directories(out);
    auto put = [&](const char* name, const std::string& text) {
        if (text.empty())
            fs::copy_file(repoDataDir() / "scenes" / name, out / name,
                          fs::copy_options::overwrite_existing);
        else
            writeText(out / name, text);
    };
    put("splash.json", splash);
    put("menu.json", menu);
    writeText(out / "gameplay.json",
              R"({"objects": [{"name": "Gameplay Camera", "components": [{"type": "Camera"}]}]})");
    return out;
}

class Shell {
public:
    // `sceneDir` empty: the game's own scenes.
    // `beforeInput` installs systems that feed input (the autopilot).
    explicit Shell(const std::filesystem::path& dataDir, std::filesystem::path sceneDir = {},
                   std::function<void(plat::Runtime&)> beforeInput = {}) {
        resetGameStatics();

        rt = std::make_unique<plat::Runtime>();
        plat::registerPlatformTypes(rt->types());
        registerGameTypes(rt->types());
        plat::PlatformConfig pc;
        pc.dataDir = dataDir.string();
        if (sceneDir.empty()) sceneDir = repoDataDir() / "scenes";
        pc.scenes.sceneDir = sceneDir.string();
        // A copy of the whole data folder brings its own templates.
        const auto ownTemplates = sceneDir.parent_path() / "templates";
        pc.scenes.templateDir = std::filesystem::is_directory(ownTemplates)
                                    ? ownTemplates.string()
                                    : (repoDataDir() / "templates").string();
        pc.beforeInput = std::move(beforeInput);
        scenes = &plat::installPlatform(*rt, pc);
        rt->get<plat::SettingsStore>().load();
        // The game's content tables, as the program loads them.
        if (auto err = loadGameContent(*rt, repoDataDir()); !err.empty()) ADD_FAILURE() << err;
        rt->trace().addListener([this](const plat::Trace::Json& e) { events.push_back(e); });
    }

    bool start(int scene = 0) { return scenes->loadNow(scene); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(1.0 / 60);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Frames until `done` holds (at most `limit`); returns how many ran.
    template <class F>
    int framesUntil(F done, int limit = 60 * 60) {
        int n = 0;
        while (!done() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    plat::Object* find(const std::string& path) const { return rt->findPath(path); }
    bool active(const std::string& path) const {
        plat::Object* o = find(path);
        return o && o->activeInHierarchy();
    }
    // Clicks a widget the way a player would (routed in the next frame), then runs a frame.
    bool click(const std::string& path) {
        plat::Object* o = find(path);
        if (!o) return false;
        bool ok = rt->get<plat::UiSystem>().clickButton(*o);
        frames(1);
        return ok;
    }
    plat::SettingsStore& settings() const { return rt->get<plat::SettingsStore>(); }

    // Events of `kind` seen so far, optionally with field == value.
    std::vector<plat::Trace::Json> eventsOf(const std::string& kind, const std::string& field = {},
                                            const plat::Trace::Json& value = {}) const {
        std::vector<plat::Trace::Json> out;
        for (const auto& e : events)
            if (e["kind"] == kind && (field.empty() || (e.contains(field) && e[field] == value)))
                out.push_back(e);
        return out;
    }
    int count(const std::string& kind, const std::string& field = {},
              const plat::Trace::Json& value = {}) const {
        return static_cast<int>(eventsOf(kind, field, value).size());
    }
    std::vector<std::string> analyticsNames() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("analytics"))
            if (e.contains("name")) out.push_back(e["name"].get<std::string>());
        return out;
    }
    bool logged(const std::string& text) const {
        for (const auto& e : eventsOf("log"))
            if (e["text"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }

    // Declared first so it outlives the runtime (whose shutdown may still trace).
    std::vector<plat::Trace::Json> events;
    std::unique_ptr<plat::Runtime> rt;
    plat::SceneManager* scenes = nullptr;
};

}  // namespace app_test

namespace mission_test {

inline constexpr double kFrame = 1.0 / 60;

struct MissionScene {
    app_test::TempDir dir;
    std::unique_ptr<plat::Runtime> rt = app_test::makeRuntime(dir.path());

    plat::Object* hub = nullptr;
    GameManager* gm = nullptr;
    UiManager* ui = nullptr;
    ShipHud* shipHud = nullptr;  // the modes' HUDs, on the hub beside UiManager
    TrainHud* trainHud = nullptr;
    HeliHud* heliHud = nullptr;
    PlayerManager* pm = nullptr;
    GameLevelData* data = nullptr;
    Sound_Manager* sm = nullptr;
    Timer_Script* timer = nullptr;
    plat::Object* vehicle = nullptr;
    plat::RigidBody* body = nullptr;
    plat::CarController* car = nullptr;
    plat::Object* carCamera = nullptr;
    plat::Object* start = nullptr;    // the mission's start pose
    plat::Object* level = nullptr;    // the mission group (active)
    MissionRecord* record = nullptr;  // on the mission group, with its mode beside it

    explicit MissionScene(int missionNumber = 18) {
        app_test::resetGameStatics(missionNumber);
        plat::registerPlatformTypes(rt->types());
        registerAppTypes(rt->types());
        registerModeTypes(rt->types());
        registerMissionTypes(rt->types());
        registerSceneEffectsTypes(rt->types());
        registerTriggersTypes(rt->types());
        installInput(*rt);
        installPhysics(*rt);
        installPackages(*rt);
        installAnim(*rt);
        rt->emplace<plat::Device>(*rt);
        Preferences::instance(*rt).Life(3);

        plat::Object& ground = rt->createObject("Ground");
        ground.setTag("plane");
        ground.setPosition({0, -0.5f, 0});
        box(ground, {400, 1, 400});

        hub = &rt->createObject("Hub", nullptr, false);
        gm = &hub->addComponent<GameManager>();
        ui = &hub->addComponent<UiManager>();
        shipHud = &hub->addComponent<ShipHud>();
        trainHud = &hub->addComponent<TrainHud>();
        heliHud = &hub->addComponent<HeliHud>();
        gm->setEnabled(false);
        ui->setEnabled(false);
        buildHud();

        plat::Object& pmo = rt->createObject("PlayerManager", nullptr, false);
        pm = &pmo.addComponent<PlayerManager>();
        pm->setEnabled(false);
        plat::Object& gldo = rt->createObject("GameLevelData", nullptr, false);
        data = &gldo.addComponent<GameLevelData>();
        data->setEnabled(false);
        gm->gameLevelData = data->ref<GameLevelData>();

        plat::Object& smo = rt->createObject("SoundManager", nullptr, false);
        sm = &smo.addComponent<Sound_Manager>();
        sm->soundObject = source("soundObject");
        sm->winObject = source("winObject");
        sm->musicObject = source("musicObject");
        for (auto* s : {&sm->heli_Pilot, &sm->jet_Pilot, &sm->jetEngine,
                        &sm->transportCarTrainEngine, &sm->machineGunTrainEngine, &sm->shipEngine})
            *s = source("engine");
        sm->setEnabled(false);

        plat::Object& fader = rt->createObject("Fader", nullptr, false);
        fader.addComponent<fadeInOut>();

        plat::Object& timero = rt->createObject("Timer", nullptr, false);
        timer = &timero.addComponent<Timer_Script>();
        timer->Count = 300;
        timer->setEnabled(false);

        start = &rt->createObject("StartPose");
        start->setPosition({0, 0.6f, -20});

        level = &rt->createObject("Mission");
        gm->levelNumber = missionNumber;  // what the (skipped) mission start would set
        record = &level->addComponent<MissionRecord>();
        record->number = missionNumber;
        record->start = start->ref();
        // The soldier bus missions, the two train missions, the tank convoy, and the ground
        // mode for the rest
        // (the missions these tests play).
        if (missionNumber == 1 || missionNumber == 15)
            level->addComponent<BusMode>();
        else if (missionNumber == 6)
            level->addComponent<TrainTransportMode>();
        else if (missionNumber == 4)
            level->addComponent<TankMode>();
        else if (missionNumber == 7)
            level->addComponent<MachineGunMode>();
        else
            level->addComponent<GroundMode>();

        vehicle = &rt->createObject("Jeep");
        vehicle->setTag("player");
        vehicle->setPosition(start->position());
        body = &vehicle->addComponent<plat::RigidBody>();
        body->setKinematic(true);
        box(*vehicle, {2, 1, 4});
        car = &vehicle->addComponent<plat::CarController>();
        record->vehicle = vehicle->ref();
        pm->player = vehicle->ref();
        pm->rb = body->ref<plat::RigidBody>();
        pm->rcc_player = car->ref<plat::CarController>();
        pm->gameManager = gm->ref<GameManager>();

        carCamera = &rt->createObject("CarCamera");
        auto& cam = carCamera->addComponent<plat::CarCamera>();
        gm->RCC_MainCamera = cam.ref<plat::CarCamera>();

        for (auto* o : {hub, &pmo, &gldo, &smo, &fader, &timero}) o->setActive(true);
        // The hubs register themselves at creation; this only covers a hub whose creation
        // step does not (yet) do so.
        if (!GameManager::instance) GameManager::instance = gm->ref<GameManager>();
        if (!UiManager::instance) UiManager::instance = ui->ref<UiManager>();
        if (!ShipHud::instance) ShipHud::instance = shipHud->ref<ShipHud>();
        if (!TrainHud::instance) TrainHud::instance = trainHud->ref<TrainHud>();
        if (!HeliHud::instance) HeliHud::instance = heliHud->ref<HeliHud>();
        if (!PlayerManager::instance) PlayerManager::instance = pm->ref<PlayerManager>();
    }

    plat::Ref<plat::AudioSource> source(const char* name) {
        return rt->createObject(name).addComponent<plat::AudioSource>().ref<plat::AudioSource>();
    }
    static plat::BoxCollider& box(plat::Object& o, plat::Vec3 size, bool trigger = false) {
        auto& c = o.addComponent<plat::BoxCollider>();
        c.size = size;
        c.setTrigger(trigger);
        c.refreshShape();
        return c;
    }
    // A HUD object named `name`, a child of `parent` (or a root), active by default.
    plat::Ref<plat::Object> panel(const char* name, plat::Object* parent = nullptr,
                                  bool active = true) {
        return rt->createObject(name, parent, active).ref();
    }
    void buildHud() {
        plat::Object& canvas = rt->createObject("RCC_Canvas");
        ui->RCC_Canvas = canvas.ref();
        ui->Gameplay_panel = panel("Gameplay_panel", &canvas);
        ui->pauseBtn = panel("pauseBtn", &canvas);
        ui->RCC_Timer = panel("RCC_Timer", &canvas);
        ui->pause_panel = panel("pause_panel", &canvas, false);
        ui->victory_Panel = panel("victory_Panel", &canvas, false);
        ui->levelfail_panel = panel("levelfail_panel", &canvas, false);
        ui->levelFail_Anim = panel("levelFail_Anim", &canvas, false);
        ui->rcc_RespawnBtn = panel("rcc_RespawnBtn", &canvas, false);
        heliHud->heli_RespawnBtn = panel("heli_RespawnBtn", nullptr, false);
        trainHud->Train_Panel = panel("Train_Panel", &canvas, false);
        shipHud->Ship_Panel = panel("Ship_Panel", &canvas, false);
        ui->RCC_Instruction_Panel = panel("RCC_Instruction_Panel", nullptr, false);
        ui->miniMap_Canvas = panel("miniMap_Canvas");
        ui->miniMap = panel("miniMap", ui->miniMap_Canvas.get());
        ui->rcc_Parking_Slider = panel("rcc_Parking_Slider", nullptr, false);
        ui->rcc_Parking_Slider_Fill =
            ui->rcc_Parking_Slider->addComponent<plat::Image>().ref<plat::Image>();
        ui->cutScene_Canvas = panel("cutScene_Canvas", nullptr, false);
        for (int i = 0; i < 3; ++i) {
            plat::Object& life = rt->createObject("Life" + std::to_string(i), &canvas);
            rt->createObject("Full", &life);
            rt->createObject("Icon", &life);
            ui->lives.push_back(life.ref());
        }
    }

    // A trigger volume at `position`, under `parent` (or a root).
    plat::Object& triggerBox(const char* name, plat::Vec3 position, plat::Object* parent = nullptr,
                             plat::Vec3 size = {4, 3, 4}) {
        plat::Object& o = rt->createObject(name, parent);
        o.setPosition(position);
        box(o, size, true);
        return o;
    }

    // Teleports the vehicle (a pose write) and runs frames until a physics step has seen it.
    void driveTo(plat::Vec3 p) {
        vehicle->setPosition(p);
        physicsStep();
    }
    // Runs frames until at least one physics step has run (a frame of 1/60 s may have none).
    void physicsStep() {
        const double before = rt->time().fixedTime;
        while (rt->time().fixedTime == before) rt->frame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kFrame);
    }
    // Runs whole frames until `seconds` of game time have passed.
    void seconds(double s) {
        const double until = rt->time().gameTime + s - 1e-9;
        while (rt->time().gameTime < until) rt->frame(kFrame);
    }
};

}  // namespace mission_test
