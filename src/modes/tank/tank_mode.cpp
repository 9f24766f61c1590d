#include "modes/tank/tank_mode.hpp"

#include "app/preferences.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mode_support.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/tank/tank_control.hpp"
#include "platform/packages/path_follower.hpp"
#include "triggers/parking_collision.hpp"

using mission::show;

void TankMode::start() {
    if (UiManager* ui = UiManager::instance.get())
        ui->cutscenecanvas(true, "Enemy jets are firing at convoy");
    if (plat::Object* tank = mission::playerVehicle()) {
        if (auto* control = tank->getComponent<TankControl>()) control->setEnabled(true);
        if (auto* path = tank->getComponent<plat::PathFollower>()) path->setEnabled(true);
    }
    if (TankControl* tank = TankControl::instance.get(); tank && tank->jets)
        if (auto* path = tank->jets->getComponent<plat::PathFollower>()) path->setEnabled(true);
}

bool TankMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        if (!mission::isActive(ui->tank_panel)) return;
        ui->hideAllAudioSources();
        prefs.Tank_con(1);
        show(ui->tank_panel, false);
        if (TankControl* tank = TankControl::instance.get()) tank->TankLevelPauseBtn();
    });
}

bool TankMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        if (prefs.Tank_con() != 1) return false;
        if (TankControl* tank = TankControl::instance.get(); tank && tank->tank_Gun)
            show(tank->tank_Gun->child(0), true);
        show(ui->tank_panel, true);
        return true;
    });
}

void TankMode::respawn() {
    if (GameManager* gm = GameManager::instance.get()) gm->groundRespawn();
}

void TankMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) ui->showOnMain(ui->tank_panel);
}

bool TankMode::countdownRuns() const {
    return TankControl::instance && TankControl::instance->TimerStop;
}

bool TankMode::countdownExpired() {
    if (TankControl* tank = TankControl::instance.get()) {
        show(tank->TankCamera, false);
        Timer_Script* timer = Timer_Script::instance.get();
        if (tank->Tank_1 && timer && timer->level4Spline && timer->level4Spline->enabled())
            timer->level4Spline->pause();
    }
    if (UiManager* ui = UiManager::instance.get()) show(ui->tank_panel, false);
    // TODO(JeetsController, jet fight issue): JeetsController::instance->jetsResume().
    return true;
}

bool TankMode::runStep(ParkingCollision& point) {
    if (point.PPoint != ::point::TankLevel) return false;
    switch (point.SublevelPPoint) {
        case sublevelPoint::beforeTankLevelcutscene2:
            point.notYetBuilt("TankLevel/beforeTankLevelcutscene2");
            break;
        case sublevelPoint::afterTankLevelcutscene1:
            point.notYetBuilt("TankLevel/afterTankLevelcutscene1");
            break;
        case sublevelPoint::TankLevelcutscene2:
            point.notYetBuilt("TankLevel/TankLevelcutscene2");
            break;
        case sublevelPoint::TankLevelcutscene3:
            point.notYetBuilt("TankLevel/TankLevelcutscene3");
            break;
        case sublevelPoint::afterTankLevelcutscene3:
            point.notYetBuilt("TankLevel/afterTankLevelcutscene3");
            break;
        default:
            break;
    }
    return true;
}
