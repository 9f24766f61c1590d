/*
 * Builds a wired scene in the constructor and gives tests helpers to move the jeep and advance
 * time. The constructor registers types, creates the hub objects inactive, fills in their
 * references, and activates them at the end, so their creation steps find a complete scene. A test
 * then usually adds volumes with triggerBox(), moves the jeep with driveTo() and lets delayed
 * steps run with frames() or seconds(). The hub instances and the level number are shared beyond
 * one scene object, so keep a single MissionScene alive at a time.
 */
#pragma once
// Test helper: a small gameplay scene built in code, with the mission hubs (GameManager,
// UiManager, PlayerManager, GameLevelData), the sound manager, the fader, the countdown, the
// HUD objects the trigger steps switch, a chase camera and a jeep on flat ground. The hubs
// are disabled components: their creation step registers them, but no mission start runs,
// so each test drives exactly the steps it is about.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/fade_in_out.hpp"
#include "app/preferences.hpp"
#include "app/register.hpp"
#include "app/sound_manager.hpp"
#include "app/test_support.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/player_manager.hpp"
#include "mission/register.hpp"
#include "mission/register_scene_effects.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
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
#include "platform/services/app_services.hpp"
#include "platform/ui/widgets.hpp"
#include "triggers/register.hpp"

namespace mission_test {

inline constexpr double kFrame = 1.0 / 60;

struct MissionScene {
    // Declared before rt because rt is built from its path; members are destroyed in reverse
    // order, so the runtime goes before the directory.
    app_test::TempDir dir;
    std::unique_ptr<plat::Runtime> rt = app_test::makeRuntime(dir.path());

    // Plain pointers to things created through rt. They do not keep their objects alive, so a test
    // that destroys one must not use its pointer afterwards.
    plat::Object* hub = nullptr;
    GameManager* gm = nullptr;
    UiManager* ui = nullptr;
    PlayerManager* pm = nullptr;
    GameLevelData* data = nullptr;
    Sound_Manager* sm = nullptr;
    Timer_Script* timer = nullptr;
    plat::Object* vehicle = nullptr;
    plat::RigidBody* body = nullptr;
    plat::CarController* car = nullptr;
    plat::Object* carCamera = nullptr;
    plat::Object* start = nullptr;  // the mission's start pose
    plat::Object* level = nullptr;  // the mission group (active)

    // missionNumber counts from 1 and must not be 0: the lists below get that many entries, and
    // back() on an empty vector is undefined.
    explicit MissionScene(int missionNumber = 18) {
        // Shared state that outlives the scene; each new scene overwrites what the previous test
        // left.
        LevelSelection::levelNumber = missionNumber;
        plat::registerPlatformTypes(rt->types());
        registerAppTypes(rt->types());
        registerMissionTypes(rt->types());
        registerSceneEffectsTypes(rt->types());
        registerTriggersTypes(rt->types());
        installInput(*rt);
        installPhysics(*rt);
        installPackages(*rt);
        installAnim(*rt);
        rt->emplace<plat::Device>(*rt);
        // Three lives, matching the three life objects buildHud() makes.
        Preferences::instance(*rt).Life(3);

        plat::Object& ground = rt->createObject("Ground");
        // The tag Stoneschild looks for when a rock lands.
        ground.setTag("plane");
        // The box is 1 high and centred at -0.5, which puts the surface at y = 0.
        ground.setPosition({0, -0.5f, 0});
        box(ground, {400, 1, 400});

        // Created inactive, so the components can be disabled and filled in before their creation
        // step runs on activation.
        hub = &rt->createObject("Hub", nullptr, false);
        gm = &hub->addComponent<GameManager>();
        ui = &hub->addComponent<UiManager>();
        gm->setEnabled(false);
        ui->setEnabled(false);
        // Needs ui to be set, and fills it while the hub is still inactive.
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
        // Six separate objects that share the name "engine"; reach them through the fields, since
        // a lookup by name cannot tell them apart.
        for (auto* s : {&sm->heli_Pilot, &sm->jet_Pilot, &sm->jetEngine,
                        &sm->transportCarTrainEngine, &sm->machineGunTrainEngine, &sm->shipEngine})
            *s = source("engine");
        sm->setEnabled(false);

        plat::Object& fader = rt->createObject("Fader", nullptr, false);
        // Left enabled, unlike the hubs and the timer, so the fader also runs its normal steps
        // once active.
        fader.addComponent<fadeInOut>();

        plat::Object& timero = rt->createObject("Timer", nullptr, false);
        timer = &timero.addComponent<Timer_Script>();
        timer->Count = 300;
        timer->setEnabled(false);

        start = &rt->createObject("StartPose");
        // Twenty units back from the origin: the jeep's box covers z from -22 to -18, clear of a
        // default trigger box at the origin, which covers -2 to 2.
        start->setPosition({0, 0.6f, -20});

        level = &rt->createObject("Mission");
        gm->levelNumber = missionNumber;  // what the (skipped) mission start would set
        // Lists are indexed from 0, so mission 18 gets 18 entries and uses index 17, the last. The
        // earlier entries stay empty references; code that reads another mission's slot finds
        // nothing there.
        gm->levels.assign(static_cast<std::size_t>(missionNumber), {});
        gm->levels.back() = level->ref();
        gm->transform_position.assign(static_cast<std::size_t>(missionNumber), {});
        gm->transform_position.back() = start->ref();
        gm->levelCheckPoints.resize(static_cast<std::size_t>(missionNumber));
        gm->heliLevelCheckPoints.resize(static_cast<std::size_t>(missionNumber));

        vehicle = &rt->createObject("Jeep");
        vehicle->setTag("player");
        vehicle->setPosition(start->position());
        body = &vehicle->addComponent<plat::RigidBody>();
        // Kinematic, so gravity does not pull the jeep away from the pose a test gives it. Steps
        // that hand control back, such as Tanker_Speed::tankerStop(), clear this flag.
        body->setKinematic(true);
        box(*vehicle, {2, 1, 4});
        car = &vehicle->addComponent<plat::CarController>();
        // The same slot rule as for the levels; player, rb and rcc_player then point at this one
        // jeep directly.
        pm->Player.assign(static_cast<std::size_t>(missionNumber), {});
        pm->Player.back() = vehicle->ref();
        pm->player = vehicle->ref();
        pm->rb = body->ref<plat::RigidBody>();
        pm->rcc_player = car->ref<plat::CarController>();
        pm->gameManager = gm->ref<GameManager>();

        carCamera = &rt->createObject("CarCamera");
        auto& cam = carCamera->addComponent<plat::CarCamera>();
        gm->RCC_MainCamera = cam.ref<plat::CarCamera>();

        // Must stay after the wiring above, because activation triggers the creation steps.
        for (auto* o : {hub, &pmo, &gldo, &smo, &fader, &timero}) o->setActive(true);
        // The hubs register themselves at creation; this only covers a hub whose creation
        // step does not (yet) do so.
        if (!GameManager::instance) GameManager::instance = gm->ref<GameManager>();
        if (!UiManager::instance) UiManager::instance = ui->ref<UiManager>();
        if (!PlayerManager::instance) PlayerManager::instance = pm->ref<PlayerManager>();
    }

    plat::Ref<plat::AudioSource> source(const char* name) {
        return rt->createObject(name).addComponent<plat::AudioSource>().ref<plat::AudioSource>();
    }
    // The shape is refreshed last, after the size and the trigger flag are set, so that it
    // reflects both.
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
    // Objects that gameplay starts with are active; panels that a step has to open begin inactive,
    // so a test can see the switch. Parents must exist before their children, which is why
    // miniMap_Canvas comes before miniMap.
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
        ui->heli_RespawnBtn = panel("heli_RespawnBtn", nullptr, false);
        ui->Train_Panel = panel("Train_Panel", &canvas, false);
        ui->Ship_Panel = panel("Ship_Panel", &canvas, false);
        ui->RCC_Instruction_Panel = panel("RCC_Instruction_Panel", nullptr, false);
        ui->miniMap_Canvas = panel("miniMap_Canvas");
        ui->miniMap = panel("miniMap", ui->miniMap_Canvas.get());
        ui->rcc_Parking_Slider = panel("rcc_Parking_Slider", nullptr, false);
        ui->rcc_Parking_Slider_Fill =
            ui->rcc_Parking_Slider->addComponent<plat::Image>().ref<plat::Image>();
        ui->cutScene_Canvas = panel("cutScene_Canvas", nullptr, false);
        for (int i = 0; i < 3; ++i) {
            // Creation order fixes the child indices: "Full" is child 0 and "Icon" is child 1.
            plat::Object& life = rt->createObject("Life" + std::to_string(i), &canvas);
            rt->createObject("Full", &life);
            rt->createObject("Icon", &life);
            ui->lives.push_back(life.ref());
        }
        // A fixed 38 identical texts, not sized by missionNumber as the level lists are.
        ui->levelObjectives.assign(38, "Drive to base.");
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
        // Setting the position alone raises no trigger event; the physics step that follows does,
        // so entry effects can be checked on return.
        vehicle->setPosition(p);
        physicsStep();
    }
    // Runs frames until at least one physics step has run (a frame of 1/60 s may have none).
    void physicsStep() {
        // Any change in fixedTime means a step has run. With a 0.02 s step, for example, one frame
        // of about 0.0167 s may not reach it and a second does. If fixedTime stands still, the
        // loop does not end.
        const double before = rt->time().fixedTime;
        while (rt->time().fixedTime == before) rt->frame(kFrame);
    }
    // Counts frames, not physics steps; use physicsStep() where a collision or trigger has to be
    // noticed.
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kFrame);
    }
    // Runs whole frames until `seconds` of game time have passed.
    void seconds(double s) {
        // The small tolerance absorbs rounding: sixty frames of 1/60 s may add up to just under 1,
        // and without it seconds(1) could run a 61st frame.
        const double until = rt->time().gameTime + s - 1e-9;
        while (rt->time().gameTime < until) rt->frame(kFrame);
    }
};

}  // namespace mission_test
