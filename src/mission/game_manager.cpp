/*
 * Runs a mission from its start to a win or a loss. The first frame sets up the scene from the
 * running MissionRecord; after that, onFrame applies camera changes, follows the checkpoints and
 * watches for a vehicle below the world. A fall goes through vehicleFell either straight to
 * ResetCar or to playerRespawn, which takes a life and calls levelFail when none is left. ResetCar
 * leaves the placing to the running PlayMode, and videoReward takes a failure back. The checkpoint
 * count, raised by the checkpoints themselves, selects the respawn pose.
 */
#include "mission/game_manager.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/ads_manager.hpp"
#include "app/fade_in_out.hpp"
#include "app/game_options.hpp"
#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_level_data.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "mission/mode_hud.hpp"
#include "mission/play_mode.hpp"
#include "mission/player_manager.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/render.hpp"
#include "platform/services/app_services.hpp"

using mission::show;

namespace {

constexpr std::string_view kJ6Device = "Galaxy J6+";

// Replaces slot 0 only, adding it if the renderer has none; further slots keep their materials. An
// empty material changes nothing.
void setSharedMaterial(const plat::Ref<plat::Object>& o, const plat::MaterialRef& m) {
    if (!o || !m) return;
    auto* r = o->getComponent<plat::MeshRenderer>();
    if (!r) return;
    if (r->sharedMaterials.empty())
        r->sharedMaterials.push_back(m);
    else
        r->sharedMaterials[0] = m;
}

std::string analyticsName(int n, std::string_view what) {
    // Mission 7 with "Start" gives Level_7_Start.
    return "Level_" + std::to_string(n) + "_" + std::string(what);
}

void logEvent(const std::string& name) {
    if (AdsManager* ads = AdsManager::Instance.get()) ads->LogEvent(name);
}

void stopCountdown() {
    // Touches the flag alone. Count stays as it is, so levelComplete can still read the time left
    // after stopping the clock.
    if (Timer_Script* t = Timer_Script::instance.get()) t->timerStart = false;
}
void startCountdown() {
    if (Timer_Script* t = Timer_Script::instance.get()) t->timerStart = true;
}
void giveTimeBack() {
    if (Timer_Script* t = Timer_Script::instance.get()) t->giveTimeBack();
}

// The oil-tanker shot, when the running mission has one.
GameManager::OilTankerShot oilTankerShot() {
    // An unset hook gives a default shot, so callers test its pointers before using them.
    return GameManager::OilTanker ? GameManager::OilTanker() : GameManager::OilTankerShot{};
}

}  // namespace

void GameManager::onCreate() {
    // The first manager created keeps the instance; a second one does not replace it while it
    // lives.
    if (!instance) instance = ref<GameManager>();
    if (auto* device = runtime().find<plat::Device>()) device->setKeepAwake(true);
}

void GameManager::onFirstFrame() {
    plat::Runtime& rt = runtime();
    // Undoes the scale of 0 that activateFailPanel sets, in case this mission is started from a
    // failure.
    rt.setTimeScale(1);
    Preferences::instance(rt).Life(3);
    // Has to come before StartLevel: a record with a water material of its own then replaces this
    // one.
    if (auto* device = rt.find<plat::Device>(); device && device->modelName() == kJ6Device)
        setSharedMaterial(water_Plane, J6_water_material);
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowBannerAd();
    islvlfail = false;
    iscutscene = false;
    failed_ = false;
    levelNumber = LevelSelection::levelNumber;
    StartLevel(levelNumber);
    show(water_Plane, true);
    mission::traceMission(rt, "start", {{"number", levelNumber}});
    logEvent(analyticsName(levelNumber, "Start"));
}

void GameManager::StartLevel(int levelNo) {
    MissionRecord* rec = MissionRecord::running(runtime());
    if (rec)
        rec->object().setActive(true);
    else
        logWarning("GameManager: no mission record for mission " + std::to_string(levelNo));
    // Runs without a record too; each of the three settings looks the record up again and does
    // nothing when there is none.
    LevelSettings(levelNo);
}

void GameManager::LevelSettings(int LevelNo) {
    SkyboxSet(LevelNo);
    EnvironmentSet(LevelNo);
    waterSettings(LevelNo);
}

// The three scene settings of the running mission's record (`levelNo` is the number the
// scene asked for, which is the running one).
void GameManager::SkyboxSet(int) {
    MissionRecord* rec = MissionRecord::running(runtime());
    auto* settings = runtime().find<plat::RenderSettings>();
    if (rec && rec->sky && settings) settings->setSky(rec->sky);
}

// Only shows objects. One that the scene leaves active stays visible even if the record does not
// name it.
void GameManager::EnvironmentSet(int) {
    MissionRecord* rec = MissionRecord::running(runtime());
    if (!rec) return;
    // In the order of MissionRecord::kEnvironmentNames.
    const plat::Ref<plat::Object>* objects[] = {&Offroad_Env,         &offroad_road_Track,
                                                &offroad_train_Track, &City_Env,
                                                &city_road_Track,     &city_train_Track};
    // The position of a name in kEnvironmentNames picks the object, so the third name shows
    // offroad_train_Track. The two arrays have to keep the same order and length, or a name would
    // show the wrong object.
    for (const std::string& name : rec->environment) {
        bool known = false;
        for (std::size_t i = 0; i < MissionRecord::kEnvironmentNames.size(); ++i)
            if (MissionRecord::kEnvironmentNames[i] == name) {
                show(*objects[i], true);
                known = true;
            }
        if (!known) logWarning("GameManager: no environment object named " + name);
    }
}

void GameManager::waterSettings(int) {
    MissionRecord* rec = MissionRecord::running(runtime());
    // A record without water keeps the material already there, be it the scene's or the one
    // onFirstFrame chose for the device.
    if (rec && rec->water) setSharedMaterial(water_Plane, rec->water);
}

void GameManager::onFrame() {
    camChange();
    // The hook is asked only during a cutscene; otherwise the tanker is null and the camera is
    // left alone.
    if (plat::Object* tanker = iscutscene ? oilTankerShot().tanker : nullptr;
        tanker && RCC_MainCamera) {
        plat::Object& cam = RCC_MainCamera->object();
        if (plat::Object* aim = tanker->child(1)) {
            const plat::Vec3 p = cam.position();
            // Covers a fixed share of the remaining distance each frame, so the camera slows down
            // as it nears the tanker's child 1.
            cam.setPosition(p + (aim->position() - p) * kCutsceneCameraFraction);
        }
        // Aimed after the move, so that the view fits the new position.
        cam.lookAt(tanker->position());
    }
    traceCheckpoints();
    markNextCheckpoint();
    checkWorldFloor();
    // The debug shortcut, only with --cheats: F9 completes the running mission (Space is
    // the fire key and never completes one).
    if (auto* input = runtime().find<plat::Input>();
        input && input->keyWentDown(plat::Key::F9) && GameOptions::cheatsOn(runtime()))
        levelComplete();
}

void GameManager::traceCheckpoints() {
    // Checkpoints count themselves; the trace notes each new one here, in the same frame.
    while (tracedCheckpoint_ < checkpoint) {
        ++tracedCheckpoint_;
        mission::traceMission(runtime(), "checkpoint", {{"count", tracedCheckpoint_}});
    }
    // resetCheckPoints lowers the count to 0. Following it down lets the next clear be traced as 1
    // again.
    if (checkpoint < tracedCheckpoint_) tracedCheckpoint_ = checkpoint;
}

// Leaves one minimap icon on, that of the first checkpoint in list order whose box is still
// enabled. With the first of three cleared, the second shows its icon and the third does not. Once
// all are cleared, no icon is left on.
void GameManager::markNextCheckpoint() {
    MissionRecord* rec = MissionRecord::running(runtime());
    if (!rec) return;
    bool marked = false;
    for (const auto& cp : rec->groundCheckpoints()) {
        const plat::Object* o = cp.get();
        if (!o) continue;
        auto* item = o->getComponentInChildren<plat::MinimapItem>();
        // Skipped before `marked` is set, so a checkpoint without an icon does not use up the
        // mark.
        if (!item) continue;
        const auto* box = o->getComponent<plat::BoxCollider>();
        const bool armed = box && box->enabled();
        // Compared first, so that setEnabled is called on a change and not in every frame.
        if (item->enabled() != (armed && !marked)) item->setEnabled(armed && !marked);
        marked = marked || armed;
    }
}

void GameManager::checkWorldFloor() {
    PlayerManager* pm = PlayerManager::instance.get();
    plat::Object* vehicle = pm ? pm->player.get() : nullptr;
    // A missing or inactive vehicle counts as being above the floor, which also makes the check
    // ready for the next fall.
    if (!vehicle || !vehicle->activeInHierarchy() || vehicle->position().y >= kWorldFloor) {
        belowWorld_ = false;
        return;
    }
    // One fall is handled once: belowWorld_ stays set until the vehicle is above the floor again,
    // so sixty frames down there cost one life and not sixty. A lost mission gets no respawn.
    if (belowWorld_ || missionLost()) return;
    belowWorld_ = true;
    vehicleFell();
}

void GameManager::vehicleFell() {
    // Stops the fall right here, also when the last life is gone and no respawn follows.
    // groundRespawn makes the body dynamic again.
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->rb) pm->rb->setKinematic(true);
    if (fadeInOut* fade = fadeInOut::instance.get()) fade->FadeOut();
    if (MissionRecord* rec = MissionRecord::running(runtime()); rec && rec->waterCostsALife) {
        // playerRespawn returns at once unless this is set and clears it at its end, so each loss
        // of a life has to be requested anew.
        continuePlaying = true;
        playerRespawn();
    } else {
        ResetCar();
    }
}

// The countdown counts as a loss by itself, which covers the time between the clock running out
// and levelFail setting failed_.
bool GameManager::missionLost() const { return failed_ || Timer_Script::countdownRanOut(); }

void GameManager::levelComplete() {
    plat::Runtime& rt = runtime();
    if (missionLost()) {
        // The failure panel is (or is about to be) up: nothing may be won behind it.
        logInfo("levelComplete ignored: mission " + std::to_string(levelNumber) +
                " is already lost");
        return;
    }
    UiManager* ui = UiManager::instance.get();
    Sound_Manager* sm = Sound_Manager::instance.get();
    // Stopped early, so that the clock cannot run out behind the victory panel and turn the win
    // into a loss.
    stopCountdown();
    if (sm) sm->SFXoff();
    if (ui) {
        ui->cutscenecanvas(false, "0");
        for (auto* o : {&ui->pauseBtn, &ui->RCC_Timer, &ui->Gameplay_panel, &ui->miniMap,
                        &ui->rcc_Parking_Slider})
            show(*o, false);
        ui->forEachModeHud([](ModeHud& hud) { hud.hideAtEnd(); });
        ui->closeMessages();
    }
    mission::silenceAllAudioSources(rt);
    // With the pause panel up, the win has no effect: no victory panel, no new level check and no
    // trace. The analytics event at the end is sent all the same.
    if (!ui || !mission::isActive(ui->pause_panel)) {
        Isjetstop = true;
        if (sm && sm->winObject) sm->winObject->playOneShot(sm->win);
        Preferences::instance(rt).CheckForANewLevel();
        if (ui) {
            show(ui->RCC_Canvas, true);
            show(ui->victory_Panel, true);
        }
        // The time left is rounded to tenths, so 12.34 is written as 12.3. Without a timer the
        // entry is left out.
        plat::Trace::Json fields = {{"number", levelNumber}};
        // What was left on the clock: how close a race the mission was.
        if (const Timer_Script* t = Timer_Script::instance.get())
            fields["clockLeft"] = std::round(static_cast<double>(t->Count) * 10) / 10;
        mission::traceMission(rt, "complete", fields);
        mission::tracePanel(rt, "victory");
    } else {
        logInfo("levelComplete while paused: nothing recorded");
    }
    logEvent(analyticsName(levelNumber, "Complete"));
}

// Works in two stages. The HUD, the sound and the vehicle go off at once and the failure animation
// starts; the panel and the stopped time follow after kFailPanelDelay. In between the mission
// already counts as lost, and videoReward can still cancel the second stage.
void GameManager::levelFail() {
    plat::Runtime& rt = runtime();
    UiManager* ui = UiManager::instance.get();
    if (Sound_Manager* sm = Sound_Manager::instance.get()) {
        sm->SFXoff();
        if (sm->heli_Pilot) sm->heli_Pilot->mute = true;
        if (sm->jet_Pilot) sm->jet_Pilot->mute = true;
    }
    if (ui) {
        ui->cutscenecanvas(false, "0");
        for (auto* o : {&ui->miniMap, &ui->Gameplay_panel, &ui->rcc_Parking_Slider, &ui->pauseBtn,
                        &ui->RCC_Timer})
            show(*o, false);
        ui->forEachModeHud([](ModeHud& hud) { hud.hideAtEnd(); });
        ui->closeMessages();
    }
    stopCountdown();
    mission::silenceAllAudioSources(rt);
    Isjetstop = true;
    if (ui) {
        show(ui->RCC_Canvas, true);
        show(ui->levelFail_Anim, true);
    }
    if (PlayerManager* pm = PlayerManager::instance.get()) show(pm->player, false);
    if (weaponController) crosshair(false);
    islvlfail = false;
    // From here on levelComplete refuses to win the mission, until videoReward or a new first
    // frame clears the flag.
    failed_ = true;
    mission::traceMission(rt, "fail", {{"number", levelNumber}});
    logEvent(analyticsName(levelNumber, "Fail"));
    invoke("activateFailPanel", kFailPanelDelay);
}

void GameManager::activateFailPanel() {
    if (UiManager* ui = UiManager::instance.get()) ui->showFailPanel();
    // Time stands still until videoReward or the first frame of a mission sets the scale back to
    // 1.
    runtime().setTimeScale(0);
    mission::tracePanel(runtime(), "failure");
}

void GameManager::playerRespawn() {
    if (!continuePlaying) return;
    Preferences& prefs = Preferences::instance(runtime());
    // Starting with 3 lives, the first loss leaves 2 and hides child 1 of lives[2], the second
    // does so for lives[1], and the third for lives[0] and then fails the mission. The test on 0
    // keeps the number from going negative.
    if (prefs.Life() > 0) prefs.Life(prefs.Life() - 1);
    const int lifeNow = prefs.Life();
    if (UiManager* ui = UiManager::instance.get()) {
        const auto i = static_cast<std::size_t>(lifeNow);
        // The bounds test lets a scene list fewer life icons than there are lives.
        if (lifeNow >= 0 && i < ui->lives.size() && ui->lives[i])
            show(ui->lives[i]->child(1), false);
    }
    if (lifeNow <= 0) {
        islvlfail = true;
        levelFail();
        // The fall darkened the screen: it clears again over the failure.
        if (fadeInOut* fade = fadeInOut::instance.get()) fade->FadeIn(kRespawnFadeDelay);
    } else {
        ResetCar();
    }
    continuePlaying = false;
}

// Takes no life itself, so a fall in a mission without waterCostsALife and a revival can both call
// it directly.
void GameManager::ResetCar() {
    plat::Runtime& rt = runtime();
    Preferences& prefs = Preferences::instance(rt);
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->musicObject)
        sm->musicObject->mute = false;
    if (PlayMode* mode = MissionRecord::runningMode(rt)) mode->respawn();
    // The crash's smoke and the dust of the drive stay where they were raised.
    if (auto* particles = rt.find<plat::Particles>()) particles->clear();
    show(water_Plane, true);
    // vehicleFell and videoReward darken the screen before they get here; this clears it again
    // after the vehicle has been moved.
    if (fadeInOut* fade = fadeInOut::instance.get()) fade->FadeIn(kRespawnFadeDelay);
    mission::traceMission(rt, "respawn", {{"lives", prefs.Life()}});
}

void GameManager::groundRespawn() {
    PlayerManager* pm = PlayerManager::instance.get();
    plat::RigidBody* body = pm ? pm->rb.get() : nullptr;
    // Held kinematic during the move, so that forces do not act on the vehicle while it is placed.
    // It is released below even if no pose was found.
    if (body) body->setKinematic(true);
    if (MissionRecord* rec = MissionRecord::running(runtime()))
        placeAtCheckpoint(rec->groundCheckpoints(), checkpoint);
    if (body) body->setKinematic(false);
}

// `count` is the number of checkpoints cleared, so the last one is entry count - 1: a count of 2
// gives points[1]. At 0 the record's start is used, and a count beyond the list falls back to its
// last entry. With an empty list or an empty entry, the vehicle stays where it is and a warning is
// logged.
void GameManager::placeAtCheckpoint(const std::vector<plat::Ref<plat::Object>>& points, int count) {
    PlayerManager* pm = PlayerManager::instance.get();
    if (!pm) return;
    MissionRecord* rec = MissionRecord::running(runtime());
    plat::Object* target = nullptr;
    if (count <= 0) {
        // Before the first checkpoint there is no checkpoint to go back to: the start pose.
        if (rec) target = rec->start.get();
    } else if (!points.empty()) {
        // The count is at least 1 here, so the subtraction cannot wrap round to a huge index.
        auto i = static_cast<std::size_t>(count - 1);
        if (i >= points.size()) {
            logWarning("respawn: checkpoint " + std::to_string(count) + " of mission " +
                       std::to_string(levelNumber) + " is beyond its list of " +
                       std::to_string(points.size()) + "; using the last one");
            i = points.size() - 1;
        }
        target = points[i].get();
    }
    if (!target) {
        logWarning("respawn: mission " + std::to_string(levelNumber) +
                   " has no respawn pose for checkpoint count " + std::to_string(count));
        return;
    }
    pm->SetPlayerPosition(target);
}

void GameManager::videoReward() {
    plat::Runtime& rt = runtime();
    UiManager* ui = UiManager::instance.get();
    // Back into play: the failure panel (shown, or still pending) goes away and time runs.
    cancelInvoke();
    // While this is set, missionLost blocks both levelComplete and the handling of a fall, so the
    // revived mission could not go on.
    failed_ = false;
    rt.setTimeScale(1);
    if (ui) {
        show(ui->levelFail_Anim, false);
        show(ui->levelfail_panel, false);
        show(ui->revival_panel, false);
    }
    // Darkens the screen before the vehicle jumps; ResetCar brings the picture back.
    if (fadeInOut* fade = fadeInOut::instance.get()) fade->FadeOut();
    ResetCar();
    // The time is given back before the clock starts, so that it runs on from the new value.
    giveTimeBack();
    startCountdown();
    Isjetstop = false;
    restoreMissionHud();
    mission::traceMission(rt, "revive", {{"number", levelNumber}});
}

void GameManager::restoreMissionHud() {
    // Without a UiManager nothing is restored, the sound included.
    if (!UiManager::instance) return;
    if (PlayMode* mode = MissionRecord::runningMode(runtime())) mode->restoreHud();
    // levelFail silenced the sound, so the audio object is made active again for the revived
    // mission.
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->allAudioSources)
        sm->allAudioSources->setActive(true);
}

void GameManager::resetCheckPoints() {
    if (UiManager* ui = UiManager::instance.get()) show(ui->rcc_RespawnBtn, false);
    // Set to 0 even when no record is running, so a respawn goes to the start pose again.
    checkpoint = 0;
    MissionRecord* rec = MissionRecord::running(runtime());
    if (!rec) return;
    for (const auto& cp : rec->groundCheckpoints()) {
        if (!cp) continue;
        // Undoes what a ground vehicle's clear did to the checkpoint: its box and children 0 and
        // 1. Helicopter checkpoints and heliCheckPoint are left alone.
        if (auto* box = cp->getComponent<plat::BoxCollider>()) box->setEnabled(true);
        show(cp->child(0), true);
        show(cp->child(1), true);
    }
}

void GameManager::cutscenestart() {
    if (PlayerManager* pm = PlayerManager::instance.get()) pm->stopCar();
    // From the next onFrame on, this flag makes the camera move with the tanker.
    iscutscene = true;
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->Gameplay_panel, false);
        show(ui->RCC_Canvas, false);
    }
    const OilTankerShot shot = oilTankerShot();
    if (RCC_MainCamera) {
        // The camera lets go of the car first, as following it would work against the pose set
        // below and the moves in onFrame.
        RCC_MainCamera->targetCar.reset();
        // Child 0 of the shot's pose object is where the camera starts; onFrame then draws it
        // toward child 1 of the tanker.
        if (plat::Object* pose = shot.cameraPose ? shot.cameraPose->child(0) : nullptr)
            RCC_MainCamera->object().setPose(pose->position(), pose->rotation());
    }
    // Enabling the path follower sets the tanker moving. A tanker without one stays put while the
    // camera still turns to it.
    if (shot.tanker)
        if (auto* follower = shot.tanker->getComponent<plat::PathFollower>())
            follower->setEnabled(true);
}

void GameManager::camChange() {
    // ChangeCamera only notes the wish and onFrame applies it here, so two calls within one frame
    // lead to a single switch, to the later index.
    if (!isCamChange) return;
    if (RCC_MainCamera) RCC_MainCamera->setMode(switchCamIndex);
    // Cleared even when there is no camera, so the request does not linger.
    isCamChange = false;
    runtime().trace().event("camera", {{"mode", switchCamIndex}});
}

void GameManager::ChangeCamera() {
    isCamChange = true;
    // Cycles through 0, 1, 2 and 3, then back to 0.
    switchCamIndex = switchCamIndex == 3 ? 0 : switchCamIndex + 1;
}

void GameManager::crosshair(bool flag) {
    if (weaponController) weaponController->crosshair(flag);
}

void GameManager::describe(plat::TypeInfo<GameManager>& t) {
    using T = GameManager;
    // The registered names are strings separate from the members, so renaming a member in code
    // need not change the name that data uses.
    t.field("gameLevelData", &T::gameLevelData)
        .field("cutsceneCamera", &T::cutsceneCamera)
        .field("RCC_MainCamera", &T::RCC_MainCamera)
        .field("rcc_cameraorbit", &T::rcc_cameraorbit)
        .field("rcc_wayPoints_Particles", &T::rcc_wayPoints_Particles)
        .field("heli_wayPoints_Particles", &T::heli_wayPoints_Particles)
        .field("femaleBusPassengers", &T::femaleBusPassengers)
        .field("maleBusPassengers", &T::maleBusPassengers)
        .field("heliData", &T::heliData)
        .field("chainAnimator", &T::chainAnimator)
        .field("iscutscene", &T::iscutscene)
        .field("isCamChange", &T::isCamChange)
        .field("islvlfail", &T::islvlfail)
        .field("continuePlaying", &T::continuePlaying)
        .field("open", &T::open)
        .field("close", &T::close)
        .field("Isjetstop", &T::Isjetstop)
        .field("Skybox", &T::Skybox)
        .field("City_Env", &T::City_Env)
        .field("city_train_Track", &T::city_train_Track)
        .field("city_road_Track", &T::city_road_Track)
        .field("Offroad_Env", &T::Offroad_Env)
        .field("offroad_train_Track", &T::offroad_train_Track)
        .field("offroad_road_Track", &T::offroad_road_Track)
        .field("water_Plane", &T::water_Plane)
        .field("J6_water_material", &T::J6_water_material)
        .field("MiniMap_water_Plane", &T::MiniMap_water_Plane)
        .field("sunset_water_materials", &T::sunset_water_materials)
        .field("dark_water_materials", &T::dark_water_materials)
        .field("green_water_materials", &T::green_water_materials)
        .field("levelNumber", &T::levelNumber)
        .field("life", &T::life)
        .field("checkpoint", &T::checkpoint)
        .field("heliCheckPoint", &T::heliCheckPoint)
        .field("passengerPicked", &T::passengerPicked)
        .field("switchCamIndex", &T::switchCamIndex)
        .field("weaponController", &T::weaponController);
    t.method("StartLevel", &T::StartLevel)
        .method("LevelSettings", &T::LevelSettings)
        .method("levelComplete", &T::levelComplete)
        .method("levelFail", &T::levelFail)
        .method("activateFailPanel", &T::activateFailPanel)
        .method("playerRespawn", &T::playerRespawn)
        .method("ResetCar", &T::ResetCar)
        .method("videoReward", &T::videoReward)
        .method("resetCheckPoints", &T::resetCheckPoints)
        .method("cutscenestart", &T::cutscenestart)
        .method("camChange", &T::camChange)
        .method("ChangeCamera", &T::ChangeCamera)
        .method("crosshair", &T::crosshair);
}
