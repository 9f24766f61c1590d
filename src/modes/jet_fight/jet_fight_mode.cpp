#include "modes/jet_fight/jet_fight_mode.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mode_support.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/jet_fight/plane_controller_base.hpp"
#include "modes/jet_fight/plane_steering.hpp"

using mission::enable;
using mission::mute;
using mission::show;

void JetFightMode::setUp() {
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->RccMobileDrag, false);
        show(ui->RCC_Canvas, true);
    }
}

void JetFightMode::start() {
    UiManager* ui = UiManager::instance.get();
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->jet_Pilot, false);
    if (GameLevelData* data = mission::levelData()) data->IsGameStarted();
    if (!ui) return;
    show(ui->RCC_Canvas, true);
    show(ui->Jet_panel, true);
    show(ui->miniMap, true);
    if (ui->miniMapView) ui->miniMapView->setMinimumHeight(UiManager::kJetMinimapMinimumHeight);
    ui->SetMiniMapCameraSettings(mission::playerVehicle(), static_cast<int>(ui->miniMapLayers));
}

bool JetFightMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        if (!mission::isActive(ui->Jet_panel)) return;
        jets::clearPlaneSteering();
        if (Sound_Manager* sm = Sound_Manager::instance.get()) {
            mute(sm->jet_Pilot, true);
            enable(sm->jetEngine, false);
        }
        prefs.JetFighting_con(1);
        if (GameManager* gm = GameManager::instance.get()) gm->Isjetstop = false;
        show(ui->Jet_panel, false);
    });
}

bool JetFightMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        if (prefs.JetFighting_con() != 1) return false;
        if (Sound_Manager* sm = Sound_Manager::instance.get()) {
            mute(sm->jet_Pilot, false);
            enable(sm->jetEngine, true);
        }
        if (GameManager* gm = GameManager::instance.get()) gm->Isjetstop = false;
        show(ui->Jet_panel, true);
        return true;
    });
}

void JetFightMode::respawn() {
    if (UiManager* ui = UiManager::instance.get()) show(ui->miniMap, true);
    GameLevelData* data = mission::levelData();
    if (data && data->health) data->health->setFillAmount(1);
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && data)
        pm->SetPlayerPosition(data->respawnPos.get());
    if (Timer_Script* t = Timer_Script::instance.get()) t->timerStart = true;
}

void JetFightMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) {
        ui->showOnMain(ui->Jet_panel);
        show(ui->miniMap, true);
    }
}
