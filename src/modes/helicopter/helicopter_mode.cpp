/*
 * Runs a mission that starts in the helicopter and may continue in a car. The Helicontrols
 * preference records which of the two is being driven: setUp writes 1, landed writes 0, and
 * resume, respawn and restoreHud choose their branch by it. During a pull or landing, landingStep
 * reads the flags set by the trigger point steps, moves the helicopter and fills the landing bar.
 * landed then swaps the player object, camera, minimap and canvas over to the car.
 */
#include "modes/helicopter/helicopter_mode.hpp"

#include <algorithm>

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "camera_input/orbital_mouse.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "mission/mode_support.hpp"
#include "mission/player_manager.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/helicopter/heli_explosion.hpp"
#include "modes/helicopter/heli_hud.hpp"
#include "modes/helicopter/heli_transport.hpp"
#include "modes/helicopter/helicargo_steps.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "triggers/parking_collision.hpp"

using mission::mute;
using mission::show;

namespace {
void muteRotor(const plat::Runtime& rt, bool on) {
    if (auto* heli = plat::HelicopterController::current(rt)) heli->muteRotorSound(on);
}
}  // namespace

// Prepares shared state before play; the flight canvas itself is shown by start.
void HelicopterMode::setUp() {
    UiManager* ui = UiManager::instance.get();
    GameManager* gm = GameManager::instance.get();
    Preferences::instance(runtime()).Helicontrols(1);
    if (gm) show(gm->heliData, true);
    if (ui) {
        show(ui->RccMobileDrag, false);
        ui->miniMapLayers = ui->mapMask();
        ui->SetMiniMapCameraSettings(mission::playerVehicle(), static_cast<int>(ui->miniMapLayers));
    }
    // Copied into the level data because heliLerp reads it there to decide whether to offer the
    // chain button. It is only ever set to true here.
    if (heliCargoLevel && gm && gm->gameLevelData) gm->gameLevelData->heliCargoLevel = true;
}

void HelicopterMode::start() {
    UiManager* ui = UiManager::instance.get();
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->heli_Pilot, false);
    if (ui) {
        show(ui->miniMap, true);
        show(ui->RCC_Canvas, false);
        show(hudPart(&HeliHud::Heli_Canvas), true);
        show(hudPart(&HeliHud::Heli_Controls), true);
        // Only child 0 is shown now; child 1 is the swipe hint that the cameraSwipe step brings
        // up.
        if (plat::Ref<plat::Object> tutorial = hudPart(&HeliHud::heli_Instructions_Tutorial))
            show(tutorial->child(0), true);
    }
    mission::makePlayerDynamic();
}

// Returns true when some canvas was paused. The main canvas is tried first, which covers the part
// of the mission after the switch to the car.
bool HelicopterMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return false;
    if (ui->pauseMainCanvas(prefs, {})) return true;
    const plat::Ref<plat::Object> canvas = hudPart(&HeliHud::Heli_Canvas);
    // isActive is tested first, so the canvas is dereferenced only once that has passed. The
    // second test rejects a canvas that is on itself but hidden by a parent.
    if (!(mission::isActive(canvas) && canvas->activeInHierarchy())) return false;
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->heli_Pilot, true);
    muteRotor(runtime(), true);
    prefs.Helicontrols(1);
    // Swipe is parked in the preference so that resume can restore it. If it was off, nothing is
    // written and resume leaves it off.
    if (OrbitalMouse* orbit = OrbitalMouse::instance.get(); orbit && orbit->swipe) {
        prefs.Swipe(1);
        orbit->swipe = false;
    }
    show(hudPart(&HeliHud::Heli_Canvas), false);
    show(ui->RCC_Canvas, true);
    show(ui->pause_panel, true);
    return true;
}

// Undoes pause in the same order of choice: main canvas first, then the helicopter's, and only if
// Helicontrols is still 1.
bool HelicopterMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return false;
    if (ui->resumeMainCanvas(prefs, {})) return true;
    if (prefs.Helicontrols() != 1) return false;
    muteRotor(runtime(), false);
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->heli_Pilot, false);
    show(ui->RCC_Canvas, false);
    show(ui->pause_panel, false);
    show(hudPart(&HeliHud::Heli_Canvas), true);
    if (prefs.Swipe() == 1) {
        // Reset as it is used, so one pause restores swipe once. With swipe on, pause writes 1 and
        // turns it off; resume reads 1, writes 0 and turns it on.
        prefs.Swipe(0);
        if (OrbitalMouse* orbit = OrbitalMouse::instance.get()) orbit->swipe = true;
    }
    return true;
}

void HelicopterMode::respawn() {
    if (Timer_Script* t = Timer_Script::instance.get()) t->timerStart = true;
    // After landed has written 0 here, the player is in the car and goes back through
    // groundRespawn instead.
    if (Preferences::instance(runtime()).Helicontrols() == 1)
        heliRespawn();
    else if (GameManager* gm = GameManager::instance.get())
        gm->groundRespawn();
    if (UiManager* ui = UiManager::instance.get()) show(ui->miniMap, true);
}

void HelicopterMode::heliRespawn() {
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->heli_Pilot, false);
    if (OrbitalMouse* orbit = OrbitalMouse::instance.get()) orbit->swipe = true;
    // Blasting refuses to run while this is set, so without the reset hazards could not bring the
    // helicopter down in the new life.
    if (HeliExplosion* blast = HeliExplosion::instance.get()) blast->isblast = false;
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->RCC_Canvas, false);
        show(hudPart(&HeliHud::Heli_Canvas), true);
        show(ui->miniMap, true);
    }
    GameManager* gm = GameManager::instance.get();
    MissionRecord* rec = record();
    // Uses the helicopter's own checkpoint list and index. Without a running record the HUD still
    // comes back but the helicopter is not moved.
    if (gm && rec) gm->placeAtCheckpoint(rec->heliCheckpoints, gm->heliCheckPoint);
}

// Brings back the HUD of whichever vehicle is being driven. The helicopter needs its canvas, its
// controls and the timer turned on one by one, while the car's panel goes through showOnMain.
void HelicopterMode::restoreHud() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    if (Preferences::instance(runtime()).Helicontrols() == 1) {
        show(ui->RCC_Canvas, false);
        show(hudPart(&HeliHud::Heli_Canvas), true);
        show(hudPart(&HeliHud::Heli_Controls), true);
        show(ui->RCC_Timer, true);  // the countdown display, as at mission start
    } else {
        ui->showOnMain(ui->Gameplay_panel);
    }
}

// Helicopter is the default, also when there is no player yet. A car is reported only if the
// player has no HelicopterController of its own and a CarController is found on it or below it.
VehicleKind HelicopterMode::vehicleKind() const {
    PlayerManager* pm = PlayerManager::instance.get();
    plat::Object* vehicle = pm ? pm->player.get() : nullptr;
    if (vehicle && !vehicle->getComponent<plat::HelicopterController>() &&
        vehicle->getComponentInChildren<plat::CarController>(true))
        return VehicleKind::car;
    return VehicleKind::helicopter;
}

// Does one increment per call. A pull takes priority over the landing bar, so a set isLanded waits
// until LerpHeli is off.
void HelicopterMode::landingStep(GameLevelData& d) {
    PlayerManager* pm = PlayerManager::instance.get();
    if (d.LerpHeli) {
        heli_transport* anchors = heli_transport::instance.get();
        if (pm && pm->player && anchors && anchors->target) {
            const plat::Vec3 p = pm->player->position();
            // Each call closes a fixed share of the remaining gap, so the approach slows as it
            // nears the target. With a share of 0.1, a 10 m gap becomes 9 m, then 8.1 m. The clamp
            // prevents overshooting or moving away.
            const float t = std::clamp(GameLevelData::kHeliPull, 0.0f, 1.0f);
            pm->player->setPosition(p + (anchors->target->position() - p) * t);
        }
        // The engine winds down even when no target was found. The test comes before the
        // subtraction, so the last step may end a little below 10.
        if (auto* heli = plat::HelicopterController::current(runtime());
            heli && heli->engineForce > 10)
            heli->engineForce -= GameLevelData::kHeliEngineDrop;
    } else if (d.isLanded) {
        UiManager* ui = UiManager::instance.get();
        if (GameLevelData::stepBar(
                ui ? hudPart(&HeliHud::heli_Parking_Slider_Fill) : plat::Ref<plat::Image>{},
                landingFill_)) {
            // Cleared before the handover, so the next call does not enter this branch and land a
            // second time.
            d.isLanded = false;
            if (ui) show(hudPart(&HeliHud::heli_Parking_Slider), false);
            d.heliLanded();
        }
    }
}

// Order matters: the helicopter is hidden while it is still pm->player, then the car takes its
// place, and everything after that works on the car.
void HelicopterMode::landed() {
    plat::Runtime& rt = runtime();
    UiManager* ui = UiManager::instance.get();
    PlayerManager* pm = PlayerManager::instance.get();
    GameManager* gm = GameManager::instance.get();
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->heli_Pilot)
        sm->heli_Pilot->mute = true;
    if (gm) show(gm->heliData, false);
    if (!pm) return;
    show(pm->player, false);
    MissionRecord* rec = MissionRecord::running(rt);
    // Without a second vehicle the method stops here, with the helicopter already hidden and the
    // controls preferences unchanged.
    if (!rec || !rec->secondVehicle) {
        logWarning("heliLanded: no car (the record's secondVehicle) to continue with");
        return;
    }
    pm->usePlayerObject(rec->secondVehicle.get());
    if (ui) show(ui->miniMap, true);
    Preferences& prefs = Preferences::instance(rt);
    prefs.heliLevel(0);
    prefs.rccLevel(1);
    prefs.Rcccontrols(1);
    // From here on, respawn and restoreHud treat the player as a car driver, and resume no longer
    // brings back the flight canvas.
    prefs.Helicontrols(0);
    heli_transport* anchors = heli_transport::instance.get();
    if (anchors) show(anchors->heli_Dumy, true);
    show(pm->player, true);
    // Puts the car at the anchor's pose once it is active. Without anchors it stays where the
    // scene has it, and no parked helicopter is shown.
    if (anchors) pm->SetPlayerPosition(anchors->heli_Car_Pos.get());
    pm->Rcc_CameraSettings(rec->secondVehicleCameraDistance, rec->secondVehicleCameraHeight, true);
    if (ui) {
        show(hudPart(&HeliHud::Heli_Canvas), false);
        show(ui->RCC_Canvas, true);
        // The minimap camera was following the helicopter since setUp, so it has to be pointed at
        // the new player object.
        ui->SetMiniMapCameraSettings(pm->player.get(), static_cast<int>(ui->mapMask()));
        show(ui->Gameplay_panel, true);
    }
}

// True means that the point was a helicopter one, even if its sub-point had nothing to do.
bool HelicopterMode::runStep(ParkingCollision& point) {
    return helicopter::runHelicargoStep(point);
}

bool HelicopterMode::runOperation(ParkingCollision& point, std::string_view name) {
    return helicopter::runHelicargoOperation(point, name);
}
