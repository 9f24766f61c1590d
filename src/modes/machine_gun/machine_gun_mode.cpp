#include "modes/machine_gun/machine_gun_mode.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mode_support.hpp"
#include "mission/ui_manager.hpp"
#include "modes/machine_gun/machine_gun_shooting.hpp"
#include "platform/packages/swipe.hpp"
#include "triggers/parking_collision.hpp"

using mission::mute;
using mission::show;

namespace {
void enableSwipe(const plat::Ref<plat::Object>& o, bool on) {
    if (!o) return;
    if (auto* swipe = o->getComponent<plat::Swipe>()) swipe->setEnabled(on);
}
}  // namespace

void MachineGunMode::setUp() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    GameLevelData* data = mission::levelData();
    show(ui->RccMobileDrag, false);
    ui->RCC_MiniMap();
    ui->miniMapLayers = ui->mapMask();
    // A node of the train: three times child 0 below the third car's follower.
    plat::Object* node = nullptr;
    if (data && data->trainSpline.size() > 2 && data->trainSpline[2]) {
        node = &data->trainSpline[2]->object();
        for (int k = 0; k < 3 && node; ++k) node = node->child(0);
    }
    ui->SetMiniMapCameraSettings(node, static_cast<int>(ui->miniMapLayers));
}

void MachineGunMode::start() {
    UiManager* ui = UiManager::instance.get();
    GameLevelData* data = mission::levelData();
    Sound_Manager* sm = Sound_Manager::instance.get();
    if (data)
        for (const auto& f : data->trainSpline)
            if (f) f->setEnabled(true);
    if (ui) {
        show(ui->RCC_Canvas, true);
        show(ui->MachineGun_Panel, true);
    }
    if (data) data->time = 6;
    if (sm) mute(sm->machineGunTrainEngine, false);
    if (data) data->isgamestarted = true;
}

bool MachineGunMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        if (!mission::isActive(ui->MachineGun_Panel)) return;
        MachineGunShooting::isfire = false;
        prefs.Machinegun_con(1);
        if (Sound_Manager* sm = Sound_Manager::instance.get())
            mute(sm->machineGunTrainEngine, true);
        enableSwipe(ui->machineGunCameraSwipe, false);
        show(ui->MachineGun_Panel, false);
    });
}

bool MachineGunMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        if (prefs.Machinegun_con() != 1) return false;
        if (Sound_Manager* sm = Sound_Manager::instance.get())
            mute(sm->machineGunTrainEngine, false);
        enableSwipe(ui->machineGunCameraSwipe, true);
        show(ui->MachineGun_Panel, true);
        return true;
    });
}

void MachineGunMode::respawn() {
    if (GameLevelData* data = mission::levelData()) data->revive();
}

void MachineGunMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) ui->showOnMain(ui->MachineGun_Panel);
}

bool MachineGunMode::runStep(ParkingCollision& point) {
    if (point.PPoint != ::point::machineGunLevel) return false;
    switch (point.SublevelPPoint) {
        case sublevelPoint::carTrain:
            point.notYetBuilt("machineGunLevel/carTrain");
            break;
        case sublevelPoint::levelCompleted:
            point.notYetBuilt("machineGunLevel/levelCompleted");
            break;
        default:
            break;
    }
    return true;
}
