// The mission hubs together in a small gameplay scene built in code: the mission start, the
// parking bar, lives and respawn, pause and resume of each mode, completion while paused or
// after the countdown ran out, the chase camera's modes, and the revive by rewarded video.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/fade_in_out.hpp"
#include "app/preferences.hpp"
#include "app/register.hpp"
#include "app/sound_manager.hpp"
#include "camera_input/orbital_mouse.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/player_manager.hpp"
#include "mission/register.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/ground/ground_mode.hpp"
#include "modes/helicopter/heli_hud.hpp"
#include "modes/helicopter/helicopter_mode.hpp"
#include "modes/jet_fight/jet_fight_hud.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "modes/jet_strike/jet_strike_hud.hpp"
#include "modes/jet_strike/jet_strike_mode.hpp"
#include "modes/machine_gun/machine_gun_hud.hpp"
#include "modes/machine_gun/machine_gun_mode.hpp"
#include "modes/register.hpp"
#include "modes/ship/ship_hud.hpp"
#include "modes/ship/ship_mode.hpp"
#include "modes/tank/tank_hud.hpp"
#include "modes/tank/tank_mode.hpp"
#include "modes/train_transport/train_hud.hpp"
#include "modes/train_transport/train_transport_mode.hpp"
#include "platform/anim/register.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/render/materials.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/layers.hpp"
#include "platform/services/app_services.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/widgets.hpp"
#include "support/game_tables.hpp"
#include "support/temp_dir.hpp"
#include "triggers/parking_collision.hpp"
#include "triggers/register.hpp"

namespace {

using Json = plat::Trace::Json;
// One frame is 20 ms, so 50 frames make a second. The frame counts in the tests sit just either
// side of a deadline on this basis: 49 and 51 frames around 1 s, 299 and 301 around 6 s. Changing
// the step means working all of them out again.
constexpr double kStep = 0.02;

// Counts the physics steps the runtime runs.
struct StepCounter : plat::Component {
    // Starts at zero with each build and grows for the life of that scene, so callers compare
    // differences, as steps() does, not absolute values.
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
};

// Fixture whose build() makes a whole scene and can be called several times in one test. The raw
// pointers below point into the current runtime, so a pointer or reference taken from one build
// must not be used after the next. The tests drive the hubs directly, by setting their public
// fields and calling their methods, and then check object states, stored settings and the recorded
// mission events.
struct Hubs : ::testing::Test {
    int mission = 18;
    // Declared before the runtime, so it is destroyed after it: members go in reverse order, and
    // the runtime must not outlive the directory it was made with.
    std::unique_ptr<app_test::TempDir> dir;  // fresh per build: nothing stored carries over
    std::unique_ptr<plat::Runtime> rt;
    // Filled by the listener that build() installs, in the order the events are emitted. count()
    // searches it, and several tests read back() to see what was reported last.
    std::vector<Json> events;  // mission events of the trace

    GameManager* gm = nullptr;
    UiManager* ui = nullptr;
    JetStrikeHud* strikeHud = nullptr;  // the modes' HUDs, on the hub beside UiManager
    JetFightHud* jetHud = nullptr;
    MachineGunHud* gunHud = nullptr;
    TankHud* tankHud = nullptr;
    ShipHud* shipHud = nullptr;
    TrainHud* trainHud = nullptr;
    HeliHud* heliHud = nullptr;
    PlayerManager* pm = nullptr;
    GameLevelData* data = nullptr;
    Sound_Manager* sm = nullptr;
    Timer_Script* timer = nullptr;
    plat::Object* group = nullptr;
    MissionRecord* record = nullptr;  // on the group, with its mode beside it
    // Adds the mission's mode to its group (the ground mode unless a test chooses).
    std::function<void(plat::Object&)> addMode = [](plat::Object& g) {
        g.addComponent<GroundMode>();
    };
    // Must be called before build(), which calls addMode once while it assembles the group. The
    // choice holds for later builds in the same test; the next test gets a new fixture and with it
    // the ground mode again.
    template <class M>
    void useMode() {
        addMode = [](plat::Object& g) { g.addComponent<M>(); };
    }
    plat::Object* vehicle = nullptr;
    plat::RigidBody* body = nullptr;
    plat::CarCamera* camera = nullptr;
    // Lies at z = -20, while the checkpoints lie at z = 20 and z = 40, so a test can tell from z
    // alone where a reset has put the vehicle.
    plat::Object* startPose = nullptr;
    std::vector<plat::Object*> checkpoints;
    plat::Object* ambient = nullptr;
    StepCounter* counter = nullptr;

    void TearDown() override {
        // The level number is static and outlives the fixture, so without this the mission of one
        // test would carry over into the next.
        LevelSelection::levelNumber = 1;
        // Several tests end on a pause or failure panel with the time scale at 0. The pointer is
        // null when a test never got as far as creating a runtime.
        if (rt) rt->setTimeScale(1);
    }

    // Pass `on` as false for an object that must be wired up before its components start; build()
    // does this for the hubs and switches them on at the very end.
    plat::Object& obj(const std::string& name, plat::Object* parent = nullptr, bool on = true) {
        return rt->createObject(name, parent, on);
    }
    plat::Ref<plat::Object> panel(const std::string& name, plat::Object* parent, bool on) {
        return obj(name, parent, on).ref();
    }
    // Each call makes a new object, even for a name already used, so no two callers share an audio
    // source.
    plat::Ref<plat::AudioSource> source(const std::string& name) {
        return obj(name).addComponent<plat::AudioSource>().ref<plat::AudioSource>();
    }

    // Builds the scene for `n` and runs its first frame (the mission start).
    void build(int n, const std::function<void()>& beforeStart = {}) {
        // The order below matters: the old scene goes first, then services and types are set up,
        // the hubs are created switched off, everything they refer to is wired in, and at the end
        // they are activated and one frame is run. Anything the mission start reads has to be in
        // place before that activation.
        mission = n;
        LevelSelection::levelNumber = n;
        // The old runtime is dropped before its directory is replaced further down. The events are
        // cleared after it, so anything reported while it shuts down does not leak into the new
        // scene's list.
        rt.reset();
        events.clear();
        checkpoints.clear();
        dir = std::make_unique<app_test::TempDir>();
        rt = app_test::makeRuntime(dir->path());
        registerAppTypes(rt->types());
        registerModeTypes(rt->types());
        registerMissionTypes(rt->types());
        registerTriggersTypes(rt->types());  // the shared point's objectives, for the hubs
        plat::installInput(*rt);
        plat::installPhysics(*rt);
        plat::installPackages(*rt);
        plat::installAnim(*rt);
        app_test::loadGameTables(*rt);
        rt->trace().addListener([this](const Json& e) {
            // The default "" makes a record without a kind fail the comparison instead of
            // throwing. The listener captures the fixture, so the list it fills is the one the
            // tests read.
            if (e.value("kind", "") == "mission") events.push_back(e);
        });
        Preferences& prefs = Preferences::instance(*rt);
        // The highest mission built in these tests is 29, so the following mission is still within
        // the total and a completion has a next level to store.
        prefs.totalLevels = 38;
        // The current level and the unlocked counter both say n, while nothing is stored under the
        // key of level n + 1. That is why stored(19) is false for mission 18 until a completion
        // writes it.
        rt->get<plat::SettingsStore>().setInt(Preferences::kCurrentLevel, n);
        rt->get<plat::SettingsStore>().setInt(Preferences::kUnlockedLevelsCounter, n);

        // The hub comes first, so its mission start runs before the others' first frames.
        plat::Object& hub = obj("Hub", nullptr, false);
        gm = &hub.addComponent<GameManager>();
        ui = &hub.addComponent<UiManager>();
        strikeHud = &hub.addComponent<JetStrikeHud>();
        jetHud = &hub.addComponent<JetFightHud>();
        gunHud = &hub.addComponent<MachineGunHud>();
        tankHud = &hub.addComponent<TankHud>();
        shipHud = &hub.addComponent<ShipHud>();
        trainHud = &hub.addComponent<TrainHud>();
        heliHud = &hub.addComponent<HeliHud>();
        // This and the other manager objects stay inactive while their references are being filled
        // in; the activation loop at the end of build() starts them.
        plat::Object& pmo = obj("PlayerManager", nullptr, false);
        pm = &pmo.addComponent<PlayerManager>();
        plat::Object& gldo = obj("GameLevelData", nullptr, false);
        data = &gldo.addComponent<GameLevelData>();
        gm->gameLevelData = data->ref<GameLevelData>();
        plat::Object& smo = obj("SoundManager", nullptr, false);
        sm = &smo.addComponent<Sound_Manager>();
        sm->soundObject = source("soundObject");
        sm->winObject = source("winObject");
        sm->musicObject = source("musicObject");
        // source() is called once per pass, so the six engine slots get six separate audio sources
        // that merely share a name.
        for (auto* s : {&sm->heli_Pilot, &sm->jet_Pilot, &sm->jetEngine,
                        &sm->transportCarTrainEngine, &sm->machineGunTrainEngine, &sm->shipEngine})
            *s = source("engine");
        // The image sits on an object of its own, which is active from the start. The fade test
        // looks at that image, not at the fader, to see whether the screen is covered.
        plat::Object& fader = obj("Fader", nullptr, false);
        fader.addComponent<fadeInOut>().FadeImage =
            obj("FadeImage").addComponent<plat::Image>().ref<plat::Image>();
        ambient = &obj("All Audio Sources");

        // Has to run before the countdown is set up, because the timer is given a copy of the
        // RCC_Timer reference, which is still empty until the HUD exists.
        buildHud();

        plat::Object& ground = obj("Ground");
        // The box is 1 high and centred at y = -0.5, which puts its top face at y = 0. It reaches
        // 200 to each side, well past the start pose and both checkpoints.
        ground.setPosition({0, -0.5f, 0});
        auto& g = ground.addComponent<plat::BoxCollider>();
        g.size = {400, 1, 400};
        // The size was changed after the collider had been added to an active object, so the
        // physics shape is brought up to date by hand.
        g.refreshShape();

        // The mission group with its countdown and two checkpoints along the road.
        group = &obj("Mission" + std::to_string(n), nullptr, false);
        plat::Object& countdown = obj("Countdown", group);
        timer = &countdown.addComponent<Timer_Script>();
        // Large enough not to run out in the tests that drive for a while. The test of a countdown
        // that has run out lowers it to 0.5 itself.
        timer->Count = 300;
        timer->Rcc_Timer = ui->RCC_Timer;
        for (int i = 0; i < 2; ++i) {
            plat::Object& cp = obj("CP" + std::to_string(i + 1), group);
            // The index gives the place: i = 0 lies at z = 20 and i = 1 at z = 40. The respawn
            // tests expect exactly these values.
            cp.setPose({0, 0.6f, 20.0f * static_cast<float>(i + 1)}, plat::fromEuler({0, 90, 0}));
            auto& box = cp.addComponent<plat::BoxCollider>();
            box.size = {6, 3, 2};
            // As a trigger the box reports overlaps without blocking the vehicle.
            box.setTrigger(true);
            obj("Marker", &cp);
            obj("Arrow", &cp);
            checkpoints.push_back(&cp);
        }
        // The record goes on the group before the mode, so it is already there when addMode runs.
        // Its remaining fields are filled in before the group becomes active.
        record = &group->addComponent<MissionRecord>();
        record->number = n;
        addMode(*group);
        startPose = &obj("StartPose");
        startPose->setPose({0, 0.6f, -20}, plat::fromEuler({0, 0, 0}));
        record->start = startPose->ref();
        for (auto* cp : checkpoints) record->checkpoints.push_back(cp->ref());
        gm->water_Plane = panel("waterPlane", nullptr, false);

        // Inactive and, below, kinematic, so a test that finds it active and movable knows that
        // the mission start and the closing of the objective panel did it.
        vehicle = &obj("Jeep", nullptr, false);
        vehicle->setTag("player");
        body = &vehicle->addComponent<plat::RigidBody>();
        body->setKinematic(true);
        auto& chassis = vehicle->addComponent<plat::BoxCollider>();
        chassis.size = {2, 1, 4};
        vehicle->addComponent<plat::CarController>();
        record->vehicle = vehicle->ref();

        plat::Object& camObject = obj("CarCamera");
        camera = &camObject.addComponent<plat::CarCamera>();
        gm->RCC_MainCamera = camera->ref<plat::CarCamera>();

        // On an active object from the outset, so it also counts physics steps that run in the
        // first frame. That is why steps() measures from the current value.
        counter = &obj("Steps").addComponent<StepCounter>();
        // The last chance to change what the mission start sees. All the fixture's pointers are
        // set by now, so the callback may fill in the record, add services or alter stored
        // preferences.
        if (beforeStart) beforeStart();
        // The hub leads the list, which keeps its start ahead of the managers that follow it.
        for (auto* o : {&hub, &pmo, &gldo, &smo, &fader}) o->setActive(true);
        frame();
    }

    void buildHud() {
        // The canvas is active while the panels made beneath it are hidden. The pause, victory and
        // failure panels are its children, so they can be seen on screen only while this canvas is
        // up, whatever their own flags say.
        plat::Object& canvas = obj("RCC_Canvas");
        ui->RCC_Canvas = canvas.ref();
        for (auto [slot, name] :
             std::initializer_list<std::pair<plat::Ref<plat::Object>*, const char*>>{
                 {&ui->Gameplay_panel, "Gameplay_panel"},
                 {&tankHud->tank_panel, "tank_panel"},
                 {&jetHud->Jet_panel, "Jet_panel"},
                 {&trainHud->Train_Panel, "Train_Panel"},
                 {&gunHud->MachineGun_Panel, "MachineGun_Panel"},
                 {&strikeHud->Level8_Panel, "Level8_Panel"},
                 {&shipHud->Ship_Panel, "Ship_Panel"},
                 {&ui->pause_panel, "pause_panel"},
                 {&ui->victory_Panel, "victory_Panel"},
                 {&ui->levelfail_panel, "levelfail_panel"},
                 {&ui->levelFail_Anim, "levelFail_Anim"},
                 {&ui->revival_panel, "revival_panel"},
                 {&ui->pauseBtn, "pauseBtn"},
                 {&ui->RCC_Timer, "RCC_Timer"}})
            *slot = panel(name, &canvas, false);
        // This panel, like the others made without a parent below, stands outside the main canvas,
        // so hiding that canvas does not hide it.
        ui->Instruction_panel = panel("Instruction_panel", nullptr, false);
        heliHud->Heli_Canvas = panel("Heli_Canvas", nullptr, false);
        ui->cutScene_Canvas = panel("cutScene_Canvas", nullptr, false);
        ui->miniMap = panel("miniMap", nullptr, false);
        ui->rcc_Parking_Slider = panel("rcc_Parking_Slider", nullptr, false);
        // The fill image is a component of the slider object itself, so the bar and its fill
        // appear and vanish together.
        ui->rcc_Parking_Slider_Fill =
            ui->rcc_Parking_Slider->addComponent<plat::Image>().ref<plat::Image>();
        ui->rcc_Parking_Slider_Fill->fillMethod = plat::FillMethod::Horizontal;
        ui->rcc_Parking_Slider_Fill->setFillAmount(0);  // an empty bar, as in the scene
        ui->RCC_Instruction_Panel = panel("RCC_Instruction_Panel", nullptr, false);
        for (int i = 0; i < 3; ++i) {
            // The order of the children counts: Frame is child 0 and Heart is child 1, and the
            // tests read child(1) as the icon that goes out when a life is lost.
            plat::Object& life = obj("Life" + std::to_string(i), &canvas);
            obj("Frame", &life);
            obj("Heart", &life);
            ui->lives.push_back(life.ref());
        }
    }

    void frame() { rt->frame(kStep); }
    void frames(int k) {
        for (int i = 0; i < k; ++i) frame();
    }
    // Runs frames until `k` more physics steps have run.
    void steps(int k) {
        // The target is based on the counter, so frames in which no physics step runs do not
        // count. The loop ends only if steps keep coming, so do not call this while time is
        // stopped.
        const int until = counter->steps + k;
        while (counter->steps < until) frame();
    }
    // Reads the object's own flag and ignores its parents. A panel counts as on even under a
    // hidden canvas, which is why some tests check RCC_Canvas separately.
    [[nodiscard]] bool on(const plat::Ref<plat::Object>& o) const { return o->activeSelf(); }
    [[nodiscard]] int count(const std::string& event) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Json& e) {
            return e.value("event", "") == event;
        }));
    }
    // Asks whether the key exists, not what it holds. Completing mission 18 creates the key of
    // level 19, so that is the level the tests ask about.
    [[nodiscard]] bool stored(int level) const {
        return rt->get<plat::SettingsStore>().hasKey(Preferences::levelKey(level));
    }
    [[nodiscard]] plat::Vec3 at() const { return vehicle->position(); }
    // The player closes the objective panel.
    void startDriving() {
        ui->closeInstruction();
        frame();
    }
    void waterFall() {
        // playerRespawn() does nothing unless this request is set, and a respawn clears it again,
        // so it has to be set anew for each fall.
        gm->continuePlaying = true;
        gm->playerRespawn();
    }
};

TEST_F(Hubs, MissionStartActivatesTheGroupAndWaitsBehindTheObjectivePanel) {
    build(18, [&] {
        record->cameraDistance = 6.5f;  // the chase camera of mission 18's record
        record->cameraHeight = 0.5f;
    });
    EXPECT_TRUE(group->activeSelf());
    EXPECT_TRUE(gm->water_Plane->activeSelf());
    EXPECT_EQ(Preferences::instance(*rt).Life(), 3);
    EXPECT_EQ(gm->levelNumber, 18);
    EXPECT_TRUE(vehicle->activeSelf());
    EXPECT_NEAR(at().z, -20, 1e-3) << "at the start pose";
    EXPECT_TRUE(on(ui->Instruction_panel));
    // The countdown must not run while the player is still reading the objective; closing the
    // panel starts it, as checked further down.
    EXPECT_FALSE(timer->timerStart);
    EXPECT_EQ(camera->distance, 6.5f);
    EXPECT_EQ(camera->height, 0.5f);
    ASSERT_EQ(count("start"), 1);
    EXPECT_EQ(events[0]["number"], 18);

    startDriving();
    EXPECT_FALSE(on(ui->Instruction_panel));
    EXPECT_TRUE(timer->timerStart);
    EXPECT_TRUE(on(ui->Gameplay_panel));
    EXPECT_TRUE(on(ui->pauseBtn));
    EXPECT_FALSE(body->isKinematic());
}

TEST_F(Hubs, MissionStartSetsSkyEnvironmentAndWaterWithTheDeviceRuleFirst) {
    // The materials have no contents and are told apart by address, so each check asks which very
    // object ended up in the slot.
    plat::Material day, green, sunset, j6, plain;
    struct Case {
        int mission;
        bool j6Device;
        plat::Material* sky;
        plat::Material* water;
        std::vector<std::string> environment;
    };
    // Each row fixes a mission, a device, and the outcome. In the first, the device alone would
    // give j6, but the record names green and green wins. In the third the record names no water,
    // so the device's j6 stays. In the last neither applies, and the plane keeps its plain
    // material.
    const Case cases[] = {
        {5, true, &day, &green, {}},  // the water rule replaces the device material
        {14, false, &sunset, &sunset, {}},
        {18, true, &green, &j6, {"Offroad_Env", "offroad_road_Track"}},
        {7, false, &green, &plain, {"City_Env", "city_train_Track"}},
    };
    for (const Case& c : cases) {
        // Declared outside the callback because they are filled in before the mission start and
        // checked after build() has returned.
        plat::MeshRenderer* water = nullptr;
        std::vector<plat::Object*> env;
        build(c.mission, [&] {
            auto& settings = rt->emplace<plat::RenderSettings>();
            // Emptied so that a sky found afterwards must have come from the mission start.
            settings.sky = {};
            rt->emplace<plat::Device>(*rt);
            if (c.j6Device)
                rt->get<plat::SettingsStore>().setString(plat::device_settings::kModel,
                                                         "Galaxy J6+");
            gm->Skybox = {{&day}, {&green}, {&sunset}};
            gm->green_water_materials = {&green};
            gm->sunset_water_materials = {&sunset};
            gm->J6_water_material = {&j6};
            // The missions' records name their sky, water and environment objects.
            record->sky = plat::MaterialRef{c.sky};
            // Only green and sunset count as water named by a record. j6 and plain are outcomes of
            // leaving the record's water empty, so for those rows an empty reference is stored.
            record->water = c.water == &green || c.water == &sunset ? plat::MaterialRef{c.water}
                                                                    : plat::MaterialRef{};
            record->environment = c.environment;
            water = &gm->water_Plane->addComponent<plat::MeshRenderer>();
            // The plain material is the plane's starting state, which makes "left alone"
            // distinguishable from both rules.
            water->sharedMaterials = {{&plain}};
            for (auto [slot, name] :
                 std::initializer_list<std::pair<plat::Ref<plat::Object>*, const char*>>{
                     {&gm->Offroad_Env, "Offroad_Env"},
                     {&gm->offroad_road_Track, "offroad_road_Track"},
                     {&gm->offroad_train_Track, "offroad_train_Track"},
                     {&gm->City_Env, "City_Env"},
                     {&gm->city_road_Track, "city_road_Track"},
                     {&gm->city_train_Track, "city_train_Track"}}) {
                // All six start switched off, so whatever is on afterwards was switched on by the
                // mission start.
                env.push_back(&obj(name, nullptr, false));
                *slot = env.back()->ref();
            }
        });
        EXPECT_EQ(rt->get<plat::RenderSettings>().sky.get(), c.sky) << c.mission;
        EXPECT_EQ(water->sharedMaterials[0].get(), c.water) << c.mission;
        for (plat::Object* o : env) {
            // Checks both directions: listed objects must be on and the rest off. For the first
            // two rows the list is empty, so all six must still be off.
            const bool wanted = std::find(c.environment.begin(), c.environment.end(), o->name()) !=
                                c.environment.end();
            EXPECT_EQ(o->activeSelf(), wanted) << c.mission << " " << o->name();
        }
    }
}

TEST_F(Hubs, AParkingBarTakes201PhysicsStepsThenCompletesTheMission) {
    build(18);
    startDriving();
    // Decides what a full bar leads to. With it set the mission completes; the trailer and cargo
    // tests leave it unset and get a different outcome from the same 201 steps.
    data->levelComplete = true;
    data->carParked = true;
    data->shipParked = true;  // only the first set flag fills the bar
    // Stops one step short: after 200 steps the bar is still below 1 and nothing has been shown or
    // stored. The single step that follows brings the whole completion at once.
    steps(200);
    EXPECT_LT(ui->rcc_Parking_Slider_Fill->fillAmount, 1.0f);
    EXPECT_FALSE(on(ui->victory_Panel));
    EXPECT_FALSE(stored(19));
    steps(1);
    EXPECT_FALSE(data->carParked);
    EXPECT_TRUE(data->shipParked) << "the ship's braking never ran";
    EXPECT_TRUE(on(ui->victory_Panel));
    EXPECT_TRUE(on(ui->RCC_Canvas));
    EXPECT_FALSE(on(ui->Gameplay_panel));
    EXPECT_FALSE(ambient->activeSelf());
    EXPECT_FALSE(timer->timerStart);
    EXPECT_TRUE(stored(19));
    EXPECT_EQ(count("complete"), 1);
    // Ends the test here if nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["event"], "panel");
    EXPECT_EQ(events.back()["panel"], "victory");
}

TEST_F(Hubs, TheFirstOfTwoTrailerCarsResetsThePlayerOneRealSecondLater) {
    build(18, [&] {
        record->nextCarCameraDistance = 5;  // the next car's camera of mission 18's record
        record->nextCarCameraHeight = 0.5f;
    });
    startDriving();
    // Starts from a non-zero count so that the drop back to 0 after parking can be seen.
    gm->checkpoint = 2;
    data->transportcar = 1;
    data->carParked = true;
    steps(201);
    EXPECT_TRUE(on(ui->RCC_Instruction_Panel));
    EXPECT_EQ(ui->instructionsString, "TRANSPORT CAR 1 /2 PARKED");
    EXPECT_EQ(gm->checkpoint, 0) << "checkpoints re-armed";
    // Moved well away from z = -20, so staying put and being reset give clearly different
    // positions.
    vehicle->setPosition({5, 0.6f, 30});
    rt->setTimeScale(0);  // the wait is real time
    // 49 frames of 0.02 s are 0.98 s, just under the wait; the two after them bring it to 1.02 s.
    // With the time scale at 0, a wait in game time would not end at all.
    frames(49);
    EXPECT_NEAR(at().z, 30, 1e-3);
    frames(2);
    EXPECT_NEAR(at().z, -20, 1e-3) << "back at the start pose";
    EXPECT_EQ(camera->distance, 5.0f) << "mission 18's reset camera";
    EXPECT_EQ(camera->height, 0.5f);
    EXPECT_EQ(ui->rcc_Parking_Slider_Fill->fillAmount, 0.0f);
}

// A timed message hides its panel after its seconds; asked to, it brings the main canvas back,
// and otherwise it leaves the canvas as it is by then (it used to hide it, taking the driving
// HUD away from a car that had got it meanwhile).
TEST_F(Hubs, ATimedMessageShowsTheMainCanvasWhenAskedAndOtherwiseLeavesItAlone) {
    // `rcc` is the request passed with the message, `canvasWhenItEnds` the state the canvas is put
    // in meanwhile, and `canvasAfter` the state expected once the message is gone. With the
    // request the canvas ends up shown either way; without it the two canvas values are equal.
    struct Case {
        bool rcc;
        bool canvasWhenItEnds;
        bool canvasAfter;
    };
    const Case cases[] = {{true, false, true}, {true, true, true}, {false, true, true},
                          {false, false, false}};
    build(18);
    startDriving();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("rcc ") + (c.rcc ? "true" : "false") + ", canvas " +
                     (c.canvasWhenItEnds ? "up" : "down"));
        ui->instructionPanel(ui->RCC_Instruction_Panel.get(), "SWIPE TO ROTATE 360 CAM.", 1, c.rcc);
        frame();
        EXPECT_TRUE(on(ui->RCC_Instruction_Panel));
        // Set after the message has begun, so the final check sees only what the message's end
        // does to the canvas.
        ui->RCC_Canvas->setActive(c.canvasWhenItEnds);
        // 70 frames are 1.4 s, past the 1 s asked for above.
        for (int i = 0; i < 70; ++i) frame();  // 1 s of game time and then some
        EXPECT_FALSE(on(ui->RCC_Instruction_Panel)) << "the message is over";
        EXPECT_EQ(on(ui->RCC_Canvas), c.canvasAfter);
    }
}

TEST_F(Hubs, LoadedGoodsShowTheDeliveryObjectiveOfTheSharedPointWhenItHasOne) {
    for (int entries : {2, 1}) {
        build(29);
        startDriving();
        plat::Object& point = obj("PickupPoint", group);
        auto& shared = point.addComponent<ParkingCollision>();
        // The shared instance may already be set by the component itself; it is filled here only
        // when empty. From then on the test goes through the instance, since that is what the hubs
        // use.
        if (!ParkingCollision::instance)
            ParkingCollision::instance = shared.ref<ParkingCollision>();
        plat::Object& approach = obj("Approach", nullptr, false);
        plat::Object& delivery = obj("Delivery", nullptr, false);
        // The delivery objective is the second entry. With two entries it is switched on; with one
        // there is nothing to show, and the rest of the loading must still finish.
        ParkingCollision::instance->ParkingPoints = {approach.ref()};
        if (entries == 2) ParkingCollision::instance->ParkingPoints.push_back(delivery.ref());
        plat::Object& cargo = obj("Barrels", vehicle, false);
        record->cargo = cargo.ref();
        // The car is stopped before loading, so the check of canControl below is about control
        // being handed back.
        pm->stopCar();
        // Together with carParked this makes the full bar mean loading: the cargo on the vehicle
        // appears, and play goes on.
        data->pickUp = true;
        data->carParked = true;
        steps(201);
        EXPECT_TRUE(cargo.activeSelf()) << entries;
        EXPECT_TRUE(pm->rcc_player->canControl) << entries;
        EXPECT_TRUE(on(ui->Gameplay_panel)) << entries;
        EXPECT_EQ(ui->rcc_Parking_Slider_Fill->fillAmount, 0.0f) << entries;
        EXPECT_EQ(delivery.activeSelf(), entries == 2) << "a short list is logged, not read past";
        EXPECT_FALSE(approach.activeSelf());
    }
}

TEST_F(Hubs, LivesRespawnAtTheLastCheckpointAndTheThirdWaterFallFails) {
    build(18);
    startDriving();
    Preferences& prefs = Preferences::instance(*rt);

    gm->playerRespawn();  // no respawn requested: nothing at all happens
    EXPECT_EQ(prefs.Life(), 3);
    EXPECT_EQ(count("respawn"), 0);
    for (auto& life : ui->lives) EXPECT_TRUE(life->child(1)->activeSelf());

    // A count of 2 means the second checkpoint was the last one passed, hence the expected z of
    // 40.
    gm->checkpoint = 2;
    vehicle->setPosition({30, 0.6f, 0});
    waterFall();
    EXPECT_EQ(prefs.Life(), 2);
    // The index of the icon that goes out equals the number of lives left: falling from 3 to 2
    // darkens lives[2], and the next fall darkens lives[1].
    EXPECT_FALSE(ui->lives[2]->child(1)->activeSelf()) << "the icon of the life just lost";
    EXPECT_TRUE(ui->lives[1]->child(1)->activeSelf());
    EXPECT_NEAR(at().z, 40, 1e-3) << "at the second checkpoint";
    EXPECT_FALSE(gm->continuePlaying);
    EXPECT_EQ(count("respawn"), 1);
    EXPECT_EQ(events.back()["lives"], 2);

    waterFall();
    EXPECT_EQ(prefs.Life(), 1);
    EXPECT_FALSE(ui->lives[1]->child(1)->activeSelf());
    EXPECT_EQ(count("fail"), 0);

    // The last life is handled differently: the count reaches 0, the vehicle is switched off, and
    // a failure is reported in place of a third respawn.
    waterFall();
    EXPECT_EQ(prefs.Life(), 0);
    EXPECT_FALSE(ui->lives[0]->child(1)->activeSelf());
    EXPECT_EQ(count("respawn"), 2) << "the third fall does not respawn";
    EXPECT_EQ(count("fail"), 1);
    EXPECT_FALSE(vehicle->activeSelf());
    EXPECT_TRUE(on(ui->levelFail_Anim));
    EXPECT_FALSE(on(ui->Gameplay_panel));
    EXPECT_FALSE(timer->timerStart);
    // 299 frames are 5.98 s, so the panel is still due; two more make 6.02 s. Its appearance also
    // stops time, so game-time waits do not advance after it.
    frames(299);  // the failure panel follows 6 s of game time later
    EXPECT_FALSE(on(ui->levelfail_panel));
    frames(2);
    EXPECT_TRUE(on(ui->levelfail_panel));
    EXPECT_EQ(rt->time().timeScale, 0.0);
    EXPECT_EQ(events.back()["panel"], "failure");
}

TEST_F(Hubs, RespawnTargetsByCheckpointCount) {
    struct Case {
        int count;
        float z;
        const char* what;
    };
    // A count of c leads to entry c - 1 of the list, limited to the last entry. With two
    // checkpoints, 1 gives z = 20 and 2 gives z = 40, while 5 also gives 40. Zero falls back to
    // the start pose at -20.
    for (const Case& c : {Case{0, -20, "before the first checkpoint: the start pose"},
                          Case{1, 20, "the first checkpoint"}, Case{2, 40, "the second"},
                          Case{5, 40, "beyond the list: the last one"}}) {
        build(18);
        startDriving();
        gm->checkpoint = c.count;
        // Far from all the targets in both x and z, so a reset that moved the vehicle along one
        // axis alone would be caught.
        vehicle->setPosition({30, 5, 99});
        // Called directly, which leaves playerRespawn() and its request flag out of this test.
        gm->ResetCar();
        EXPECT_NEAR(at().z, c.z, 1e-3) << c.what;
        EXPECT_NEAR(at().x, 0, 1e-3) << c.what;
        EXPECT_TRUE(vehicle->activeSelf());
        EXPECT_FALSE(body->isKinematic());
    }
}

TEST_F(Hubs, PauseAndResumeRestoreTheModePanelFromTheStoredFlags) {
    using Flag = int (Preferences::*)() const;
    using Panel = std::function<plat::Ref<plat::Object>*()>;
    // The panel is a function and not a pointer because the HUD components are created anew by
    // each build; it is evaluated after build() and so finds the current ones. The flag is null
    // for the ordinary driving panel, which has no mode flag in this table.
    struct Case {
        Panel panel;  // in the scene built for the case
        Flag flag;
        const char* name;
    };
    const Case cases[] = {
        {[&] { return &ui->Gameplay_panel; }, nullptr, "Gameplay_panel"},
        {[&] { return &tankHud->tank_panel; }, &Preferences::Tank_con, "tank_panel"},
        {[&] { return &jetHud->Jet_panel; }, &Preferences::JetFighting_con, "Jet_panel"},
        {[&] { return &trainHud->Train_Panel; }, &Preferences::Train_con, "Train_Panel"},
        {[&] { return &gunHud->MachineGun_Panel; }, &Preferences::Machinegun_con,
         "MachineGun_Panel"},
        {[&] { return &strikeHud->Level8_Panel; }, &Preferences::WSjets_Controls, "Level8_Panel"},
        {[&] { return &shipHud->Ship_Panel; }, &Preferences::Ship_controls, "Ship_Panel"},
    };
    // The mode whose panel each case shows (in the order of the cases).
    const std::function<void()> modes[] = {
        [&] { useMode<GroundMode>(); },     [&] { useMode<TankMode>(); },
        [&] { useMode<JetFightMode>(); },   [&] { useMode<TrainTransportMode>(); },
        [&] { useMode<MachineGunMode>(); }, [&] { useMode<JetStrikeMode>(); },
        [&] { useMode<ShipMode>(); },
    };
    for (const Case& c : cases) {
        // The position of the case in its array picks the mode, so both arrays must keep the same
        // order and length. It has to be chosen before build() adds it to the group.
        modes[&c - cases]();
        build(18);
        Preferences& prefs = Preferences::instance(*rt);
        ui->closeInstruction();
        ui->cutscenecanvas(false, "");  // a mode's start may show a caption: it has gone
        ui->RCC_Canvas->setActive(true);
        // Hidden before the case's own panel is shown. For the first case both are the same
        // object, and the reverse order would leave nothing on screen to pause.
        ui->Gameplay_panel->setActive(false);
        (*c.panel())->setActive(true);
        ui->Btn_Press("pause");
        EXPECT_EQ(rt->time().timeScale, 0.0) << c.name;
        EXPECT_TRUE(on(ui->pause_panel)) << c.name;
        EXPECT_FALSE(on(*c.panel())) << c.name;
        EXPECT_EQ(prefs.Rcccontrols(), 1) << c.name;
        for (const Case& other : cases)
            if (other.flag) {
                // Exactly the flag of the panel that was up may be set. In the driving panel's
                // case all the mode flags must be 0.
                EXPECT_EQ((prefs.*other.flag)(), &other == &c ? 1 : 0) << c.name;
            }
        EXPECT_EQ(prefs.Helicontrols(), 0);
        // Lets some paused frames pass, to show that what was stored still brings the right panel
        // back later.
        frames(10);
        ui->Btn_Press("resume");
        EXPECT_EQ(rt->time().timeScale, 1.0) << c.name;
        EXPECT_FALSE(on(ui->pause_panel)) << c.name;
        EXPECT_TRUE(on(*c.panel())) << c.name;
        // The remaining panels must stay hidden, so a resume cannot bring up two control sets at
        // once.
        for (const Case& other : cases)
            if (&other != &c) {
                EXPECT_FALSE(on(*other.panel())) << c.name << " / " << other.name;
            }
    }
}

TEST_F(Hubs, ResumeFollowsTheStoredFlagNotTheScreen) {
    useMode<TankMode>();
    build(18);
    startDriving();
    ui->cutscenecanvas(false, "");  // the convoy's caption has gone
    ui->RCC_Canvas->setActive(true);
    ui->Gameplay_panel->setActive(true);
    ui->Btn_Press("pause");
    EXPECT_FALSE(ambient->activeSelf()) << "ambient sources fall silent";
    // Pausing took place with the driving panel up; changing the flag by hand makes storage and
    // screen disagree, so the panel that comes back shows which one resume goes by.
    Preferences::instance(*rt).Tank_con(1);  // the stored flags decide what comes back
    ui->Btn_Press("resume");
    EXPECT_TRUE(on(tankHud->tank_panel));
    EXPECT_FALSE(on(ui->Gameplay_panel));
}

TEST_F(Hubs, PausingTheHelicopterShowsTheMainCanvasAndResumeBringsBackTheSwipe) {
    useMode<HelicopterMode>();
    build(18);
    plat::Object& orbitObject = obj("Orbit");
    auto& orbit = orbitObject.addComponent<OrbitalMouse>();
    // Filled in only if no instance is registered yet. The test then works on whichever one is
    // shared, which need not be the one just added.
    if (!OrbitalMouse::instance) OrbitalMouse::instance = orbit.ref<OrbitalMouse>();
    OrbitalMouse* shared = OrbitalMouse::instance.get();
    // Pausing moves this into storage: the live value becomes false and the stored one 1. Resuming
    // moves it back and leaves the stored one at 0.
    shared->swipe = true;
    // Sets up the helicopter's screen: main canvas down, its own canvas up. The pause panel is a
    // child of the main canvas, so pausing has to raise that canvas, and resuming has to take it
    // down again.
    ui->RCC_Canvas->setActive(false);
    heliHud->Heli_Canvas->setActive(true);
    ui->Btn_Press("pause");
    Preferences& prefs = Preferences::instance(*rt);
    EXPECT_EQ(prefs.Helicontrols(), 1);
    EXPECT_EQ(prefs.Swipe(), 1);
    EXPECT_EQ(prefs.Rcccontrols(), 0);
    EXPECT_FALSE(shared->swipe);
    EXPECT_TRUE(on(ui->RCC_Canvas));
    EXPECT_TRUE(on(ui->pause_panel));
    EXPECT_FALSE(on(heliHud->Heli_Canvas));
    ui->Btn_Press("resume");
    EXPECT_TRUE(on(heliHud->Heli_Canvas));
    EXPECT_FALSE(on(ui->RCC_Canvas));
    EXPECT_FALSE(on(ui->pause_panel));
    EXPECT_TRUE(shared->swipe);
    EXPECT_EQ(prefs.Swipe(), 0);
}

TEST_F(Hubs, APauseWithNoHudCanvasUpStillShowsItsPanelAndResumeRestoresThat) {
    build(18);
    ui->RCC_Canvas->setActive(false);  // a caption is showing
    ui->Btn_Press("pause");
    EXPECT_TRUE(on(ui->pause_panel));
    // The panel's own flag would not be enough, because its parent canvas was hidden before the
    // pause.
    EXPECT_TRUE(on(ui->RCC_Canvas));
    ui->Btn_Press("resume");
    EXPECT_FALSE(on(ui->pause_panel));
    EXPECT_FALSE(on(ui->RCC_Canvas));
    EXPECT_EQ(rt->time().timeScale, 1.0);
}

TEST_F(Hubs, ACompletionWhilePausedRecordsNothing) {
    build(18);
    startDriving();
    ui->Btn_Press("pause");
    // Called while the time scale is 0. The attempt shows no victory and stores nothing, yet the
    // countdown is found stopped afterwards.
    gm->levelComplete();
    EXPECT_FALSE(on(ui->victory_Panel));
    EXPECT_FALSE(stored(19));
    EXPECT_EQ(count("complete"), 0);
    EXPECT_FALSE(on(ui->pauseBtn)) << "the HUD is still hidden";
    EXPECT_FALSE(timer->timerStart);
}

TEST_F(Hubs, NoCompletionBehindTheFailurePanel) {
    // The countdown ran out; then a failure, before its panel; then after the panel.
    for (int variant = 0; variant < 3; ++variant) {
        build(18);
        startDriving();
        if (variant == 0) {
            // With so small a count three frames are enough for it to run out; the assertion below
            // makes sure of that before the real check.
            timer->Count = 0.5f;
            frames(3);
            ASSERT_TRUE(Timer_Script::countdownRanOut());
        } else {
            gm->levelFail();
            // 301 frames are 6.02 s, so in variant 2 the failure panel is up and time has stopped.
            // Variant 1 skips this and tries to complete while the panel is still pending.
            if (variant == 2) frames(301);
        }
        // Time is set running again so that the refusal must come from the failure or the spent
        // countdown, not from the stopped clock as in the paused case.
        rt->setTimeScale(1);
        gm->levelComplete();
        EXPECT_FALSE(on(ui->victory_Panel)) << variant;
        EXPECT_FALSE(stored(19)) << variant;
        EXPECT_EQ(count("complete"), 0) << variant;
    }
}

TEST_F(Hubs, ChangeCameraCyclesTheModesAppliedOnTheNextFrame) {
    build(18);
    // Each mode needs its marker on the vehicle to take effect; the mode number does not.
    for (int expected : {1, 2, 3, 0}) {
        // Four calls go once round, from 0 through 1, 2 and 3 back to 0. Each call changes the
        // index at once but leaves the camera on its previous mode; the next frame applies it and
        // clears the request.
        gm->ChangeCamera();
        EXPECT_EQ(gm->switchCamIndex, expected);
        EXPECT_NE(camera->mode(), expected) << "not before the next frame";
        frame();
        EXPECT_EQ(camera->mode(), expected);
        EXPECT_FALSE(gm->isCamChange);
    }
}

TEST_F(Hubs, CameraSettingsKeepAModeThePlayerChose) {
    build(18);
    // Two changes before a single frame: the index reaches 2, and the camera goes straight there.
    gm->ChangeCamera();
    gm->ChangeCamera();
    frame();
    ASSERT_EQ(camera->mode(), 2);
    // Distance and height arrive as 9 and 2 while the chosen mode is kept. The frame after it
    // would apply any mode change the call had requested.
    pm->Rcc_CameraSettings(9, 2, true);
    frame();
    EXPECT_EQ(camera->mode(), 2);
    EXPECT_EQ(gm->switchCamIndex, 2);
    EXPECT_EQ(camera->distance, 9.0f);
    EXPECT_EQ(camera->height, 2.0f);
}

TEST_F(Hubs, ARewardedRevivePutsThePlayerBackIntoPlay) {
    // Revived while the failure panel was pending, and after it came up.
    for (bool panelShown : {false, true}) {
        build(18);
        startDriving();
        // Gives the revive a place to return to other than the start pose: the first checkpoint,
        // at z = 20.
        gm->checkpoint = 1;
        gm->levelFail();
        // 301 frames pass the 6 s delay, so the panel is up and time stands still. 100 frames are
        // 2 s, which leaves the panel pending with 4 s to go.
        frames(panelShown ? 301 : 100);
        ASSERT_EQ(on(ui->levelfail_panel), panelShown);
        gm->videoReward();
        EXPECT_EQ(rt->time().timeScale, 1.0);
        EXPECT_FALSE(on(ui->levelfail_panel));
        EXPECT_FALSE(on(ui->levelFail_Anim));
        EXPECT_TRUE(on(ui->Gameplay_panel));
        EXPECT_TRUE(on(ui->pauseBtn));
        EXPECT_TRUE(on(ui->RCC_Timer));
        EXPECT_TRUE(ambient->activeSelf());
        EXPECT_TRUE(vehicle->activeSelf());
        EXPECT_NEAR(at().z, 20, 1e-3);
        EXPECT_TRUE(timer->timerStart);
        EXPECT_FALSE(gm->Isjetstop);
        // 8 s of play, well beyond the 4 s that were left in the pending case, so a panel that had
        // not been cancelled would have appeared by now.
        frames(400);
        EXPECT_FALSE(on(ui->levelfail_panel)) << "the pending failure panel was cancelled";
        EXPECT_EQ(rt->time().timeScale, 1.0);
        // Counted before the victory below, which reports a panel of its own. A failure panel that
        // had come up leaves one event, a cancelled one none.
        EXPECT_EQ(count("panel"), panelShown ? 1 : 0);
        // Revived, the mission can be won again.
        gm->levelComplete();
        EXPECT_TRUE(on(ui->victory_Panel));
        EXPECT_TRUE(stored(19));
    }
}

// The control set stored by the CONTROLS toggle is the one drawn and the one the car reads
// from the mission's first frame (a restart, the next mission), and one toggle changes both.
TEST_F(Hubs, TheStoredControlSetSteersFromTheStartAndOneToggleSwitchesIt) {
    for (bool wheel : {false, true}) {
        SCOPED_TRACE(wheel ? "wheel stored" : "arrows stored");
        plat::Ref<plat::Object> drawnWheel, drawnArrows;
        build(18, [&] {
            Preferences::instance(*rt).Rcc_Steering_controls(wheel ? 1 : 0);
            // Both controls start in the state opposite to the stored choice, so they come out
            // right only if the mission start sets them.
            drawnWheel = ui->steeringControl = panel("SteeringWheel", nullptr, !wheel);
            drawnArrows = ui->buttonscontrol = panel("ArrowButtons", nullptr, wheel);
        });
        // Mode 2 is the value at which the car reads the wheel. Checking it next to the drawn
        // control catches the two drifting apart.
        const auto readsWheel = [&] { return rt->get<plat::CarInputMode>().mode == 2; };
        EXPECT_EQ(on(drawnWheel), wheel);
        EXPECT_EQ(on(drawnArrows), !wheel);
        EXPECT_EQ(readsWheel(), wheel);
        startDriving();
        // Closing the objective panel must not put the car back on another input.
        EXPECT_EQ(readsWheel(), wheel);

        ui->carcontroller();
        EXPECT_EQ(on(drawnWheel), !wheel);
        EXPECT_EQ(readsWheel(), !wheel);
        // The toggle also has to reach storage, since the next mission start takes its control set
        // from there.
        EXPECT_EQ(Preferences::instance(*rt).Rcc_Steering_controls(), wheel ? 0 : 1);
    }
}

// Paused in the middle of a respawn fade, the pause panel is what the player sees: the dark
// image leaves the screen while paused, the fade runs on, and it is back after the resume.
TEST_F(Hubs, APauseDuringTheRespawnFadeIsNotHiddenByIt) {
    build(18);
    startDriving();
    plat::Image& dark = *fadeInOut::instance->FadeImage;
    // Begins the fade that covers the screen during a respawn. Ten frames are 0.2 s, enough to be
    // part of the way in, as the alpha check confirms.
    gm->vehicleFell();
    frames(10);
    ASSERT_GT(dark.color.a, 0.3f) << "the screen is darkening";
    ui->Btn_Press("pause");
    EXPECT_TRUE(on(ui->pause_panel));
    // Looks at whether the image is drawn at all, not at its alpha, because the fade may go on
    // changing the colour while the image is off the screen.
    EXPECT_FALSE(dark.isActiveAndEnabled());
    // The image must stay away for the whole pause, not just in the frame in which it began.
    frames(30);
    EXPECT_FALSE(dark.isActiveAndEnabled());
    ui->Btn_Press("resume");
    EXPECT_TRUE(dark.isActiveAndEnabled());
    EXPECT_FALSE(on(ui->pause_panel));
}

}  // namespace
