/*
 * Carries out what follows once a vehicle is parked. Other code raises the flags; onPhysicsStep
 * turns carParked into a filling bar and brakes the ship under shipParked, and both end in
 * carIsParked. That picks one outcome, testing in this order: the next car of a pair, the
 * completed mission, the loaded goods. The helicopter flags are passed on to the running PlayMode.
 */
#include "mission/game_level_data.hpp"

#include <algorithm>
#include <string>

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "mission/play_mode.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/runtime.hpp"

using mission::show;

namespace {

// The shared trigger point's objectives (the first point of the mission group).
const std::vector<plat::Ref<plat::Object>>* sharedParkingPoints() {
    return GameLevelData::SharedParkingPoints ? GameLevelData::SharedParkingPoints() : nullptr;
}

void resetBar(const plat::Ref<plat::Image>& fill) {
    if (fill) fill->setFillAmount(0);
}

}  // namespace

// The fill is the image's own value, in single precision, so a bar takes 201 steps (200 steps
// of 0.005 stay just below 1).
bool GameLevelData::stepBar(const plat::Ref<plat::Image>& fill, float& fallback) {
    if (plat::Image* img = fill.get()) {
        img->setFillAmount(img->fillAmount + GameLevelData::kBarStep);
        return img->fillAmount >= 1;
    }
    // The caller owns this value and has to set it back to 0; carIsParked does so, so that the
    // next parking starts from empty.
    fallback = std::min(1.0f, fallback + GameLevelData::kBarStep);
    return fallback >= 1;
}

void GameLevelData::onPhysicsStep() {
    UiManager* ui = UiManager::instance.get();
    if (LerpHeli || isLanded)
        if (PlayMode* mode = MissionRecord::runningMode(runtime())) mode->landingStep(*this);

    // Without a UiManager the reference is empty and stepBar counts in rccFill_ instead, so the
    // parking still completes.
    const plat::Ref<plat::Image> rccFill =
        ui ? ui->rcc_Parking_Slider_Fill : plat::Ref<plat::Image>{};
    if (carParked) {
        if (stepBar(rccFill, rccFill_)) carIsParked();
    } else if (shipParked) {
        PlayMode* mode = MissionRecord::runningMode(runtime());
        // With no running mode the speed counts as 0, so the ship is taken as stopped at once
        // instead of being waited for without end.
        if ((mode ? mode->brakeVessel(kShipBrake) : 0) < kShipStopSpeed) {
            shipParked = false;
            carIsParked();
        }
    }
}

void GameLevelData::carIsParked() {
    plat::Runtime& rt = runtime();
    UiManager* ui = UiManager::instance.get();
    PlayerManager* pm = PlayerManager::instance.get();
    GameManager* gm = GameManager::instance.get();
    // Cleared before any outcome: with the flag still set, the next physics step would find the
    // bar full and come here again.
    carParked = false;
    rccFill_ = 0;

    // Matches the first car only. At 2 the parking falls through to the tests below, where
    // levelComplete can end the mission.
    if (transportcar == 1) {
        if (ui) {
            ui->cutscenecanvas(false, "0");
            show(ui->rcc_Parking_Slider, false);
            for (auto* o : {&ui->miniMap, &ui->RCC_Canvas, &ui->Gameplay_panel, &ui->pauseBtn,
                            &ui->RCC_Timer})
                show(*o, true);
        }
        // Asks for exactly two objectives, while the goods case below takes any list longer than
        // one.
        if (const auto* points = sharedParkingPoints(); points && points->size() == 2)
            show((*points)[1], true);
        if (ui)
            ui->instructionPanel(ui->RCC_Instruction_Panel.get(),
                                 "TRANSPORT CAR " + std::to_string(transportcar) + " /2 PARKED", 2,
                                 true);
        // The second car has to start from a count of 0, or a respawn would put it at a checkpoint
        // the first car cleared.
        if (gm) gm->resetCheckPoints();
        startSequence(resetPlayer());
        return;
    }
    if (levelComplete) {
        // GameManager::levelComplete silences the sources too, but it returns early for a lost
        // mission; here they fall silent in either case.
        mission::silenceAllAudioSources(rt);
        if (gm) gm->levelComplete();
        return;
    }
    // With none of the three cases set, nothing more happens than the end of the bar.
    if (pickUp) {
        if (pm) {
            // Physics and control come back together, since a kinematic body would not answer to
            // the controls.
            if (pm->rb) pm->rb->setKinematic(false);
            if (pm->rcc_player) pm->rcc_player->canControl = true;
            if (MissionRecord* rec = MissionRecord::running(rt)) show(rec->cargo, true);
        }
        if (gm) {
            show(gm->cutsceneCamera, false);
            if (gm->RCC_MainCamera) gm->RCC_MainCamera->object().setActive(true);
        }
        if (ui) {
            ui->cutscenecanvas(false, "0");
            show(ui->rcc_Parking_Slider, false);
            resetBar(ui->rcc_Parking_Slider_Fill);
            for (auto* o : {&ui->Gameplay_panel, &ui->RCC_Canvas, &ui->RCC_Timer, &ui->pauseBtn,
                            &ui->miniMap})
                show(*o, true);
        }
        // The delivery objective: entry 1 of the shared point's list, which may be short.
        const auto* points = sharedParkingPoints();
        if (points && points->size() > 1)
            show((*points)[1], true);
        else
            logWarning(
                "goods loaded: the shared trigger point has no delivery objective "
                "(ParkingPoints[1]); nothing to show");
    }
}

plat::Sequence GameLevelData::resetPlayer() {
    co_await plat::RealSeconds(kResetPlayerDelay);
    // Looked up after the wait, because a pointer taken before it could refer to an object that
    // has gone in the meantime.
    UiManager* ui = UiManager::instance.get();
    PlayerManager* pm = PlayerManager::instance.get();
    if (ui) {
        show(ui->rcc_Parking_Slider, false);
        resetBar(ui->rcc_Parking_Slider_Fill);
        show(ui->Gameplay_panel, true);
    }
    if (!pm) co_return;
    pm->LoadPlayer();
    // Body and controller are read from the manager after LoadPlayer, so a vehicle it puts in
    // place is the one released here.
    if (pm->rb) pm->rb->setKinematic(false);
    if (pm->rcc_player) pm->rcc_player->canControl = true;
    // The next car can need another view than the first, so the record keeps a camera distance and
    // height for it.
    if (const MissionRecord* rec = MissionRecord::running(runtime()))
        pm->Rcc_CameraSettings(rec->nextCarCameraDistance, rec->nextCarCameraHeight, false);
}

void GameLevelData::heliLanded() {
    if (PlayMode* mode = MissionRecord::runningMode(runtime())) mode->landed();
}

void GameLevelData::describe(plat::TypeInfo<GameLevelData>& t) {
    using T = GameLevelData;
    t.field("Stones", &T::Stones)
        .field("walls", &T::walls)
        .field("FinalStone", &T::FinalStone)
        .field("abc", &T::abc)
        .field("transportcar", &T::transportcar)
        .field("pickUp", &T::pickUp)
        .field("carParked", &T::carParked)
        .field("shipParked", &T::shipParked)
        .field("levelComplete", &T::levelComplete);
    t.field("level3_HeliPad", &T::level3_HeliPad)
        .field("level13_HeliPad", &T::level13_HeliPad)
        .field("heliCargoLevel", &T::heliCargoLevel)
        .field("LerpHeli", &T::LerpHeli)
        .field("isLanded", &T::isLanded);
    t.method("carIsParked", &T::carIsParked).method("heliLanded", &T::heliLanded);
}
