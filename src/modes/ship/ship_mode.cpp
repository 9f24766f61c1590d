#include "modes/ship/ship_mode.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mode_support.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/ship/ship_controller.hpp"

using mission::enable;
using mission::mute;
using mission::show;

void ShipMode::setUp() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    show(ui->RccMobileDrag, false);
    ui->RCC_MiniMap();
    ui->miniMapLayers = ui->mapMask();
    ui->SetMiniMapCameraSettings(mission::playerVehicle(), static_cast<int>(ui->miniMapLayers));
}

void ShipMode::start() {
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->RCC_Canvas, true);
        show(ui->Ship_Panel, true);
        if (ui->Ship_Panel) show(ui->Ship_Panel->child(0), true);
    }
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->heli_Pilot, false);
    if (Ship_Controller* ship = Ship_Controller::instance.get()) ship->startGame();
}

bool ShipMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        if (!mission::isActive(ui->Ship_Panel)) return;
        Sound_Manager* sm = Sound_Manager::instance.get();
        if (sm) mute(sm->heli_Pilot, true);
        prefs.Ship_controls(1);
        if (sm) enable(sm->shipEngine, false);
        if (PlayerManager* pm = PlayerManager::instance.get()) pm->left = pm->right = false;
        show(ui->Ship_Panel, false);
    });
}

bool ShipMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        if (prefs.Ship_controls() != 1) return false;
        if (Sound_Manager* sm = Sound_Manager::instance.get()) {
            mute(sm->heli_Pilot, false);
            enable(sm->shipEngine, true);
        }
        show(ui->Ship_Panel, true);
        return true;
    });
}

void ShipMode::respawn() {
    if (Ship_Controller* ship = Ship_Controller::instance.get()) ship->revive();
}

void ShipMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) ui->showOnMain(ui->Ship_Panel);
}
