#include "modes/train_transport/train_transport_mode.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/instruction_hand.hpp"
#include "mission/mode_support.hpp"
#include "mission/ui_manager.hpp"
#include "triggers/parking_collision.hpp"

using mission::mute;
using mission::show;

void TrainTransportMode::setUp() {
    if (UiManager* ui = UiManager::instance.get(); ui && ui->trainSlid) ui->trainSlid->setValue(0);
}

void TrainTransportMode::start() {
    UiManager* ui = UiManager::instance.get();
    GameLevelData* data = mission::levelData();
    if (ui) ui->cutscenecanvas(true, "Train is moving towards station");
    if (data) {
        if (data->trainCamera && data->Start_Pos1)
            data->trainCamera->setPosition(data->Start_Pos1->position());
        for (const auto& f : data->TrainParts)
            if (f) f->setEnabled(true);
    }
    if (ui) {
        show(ui->train_Dis_Panel, true);
        show(ui->miniMap, false);
    }
    if (data) {
        data->isgameStarted = true;
        data->calculateDistance = true;
    }
}

bool TrainTransportMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        if (!mission::isActive(ui->Train_Panel)) return;
        prefs.Train_con(1);
        if (Sound_Manager* sm = Sound_Manager::instance.get())
            mute(sm->transportCarTrainEngine, true);
        show(ui->Train_Panel, false);
        // The hand hint stops showing while paused.
        if (HandspriteInstruction* hand = HandspriteInstruction::instance.get();
            hand && hand->handImage)
            hand->handImage->setEnabled(false);
    });
}

bool TrainTransportMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        if (prefs.Train_con() != 1) return false;
        if (Sound_Manager* sm = Sound_Manager::instance.get())
            mute(sm->transportCarTrainEngine, false);
        show(ui->Train_Panel, true);
        return true;
    });
}

void TrainTransportMode::respawn() {
    if (Preferences::instance(runtime()).trainLevel() != 0) return;
    if (GameManager* gm = GameManager::instance.get()) gm->groundRespawn();
    if (UiManager* ui = UiManager::instance.get(); ui && ui->Train_Panel)
        show(ui->Train_Panel->child(1), false);
}

void TrainTransportMode::restoreHud() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    const bool train = Preferences::instance(runtime()).trainLevel() == 1;
    ui->showOnMain(train ? ui->Train_Panel : ui->Gameplay_panel);
}

bool TrainTransportMode::runStep(ParkingCollision& point) {
    if (point.PPoint != ::point::trainTransportJeepLevel) return false;
    switch (point.SublevelPPoint) {
        case sublevelPoint::transportCarParked:
            point.notYetBuilt("trainTransportJeepLevel/transportCarParked");
            break;
        case sublevelPoint::trainLastStation:
            point.notYetBuilt("trainTransportJeepLevel/trainLastStation");
            break;
        case sublevelPoint::trainStopCube:
            point.notYetBuilt("trainTransportJeepLevel/trainStopCube");
            break;
        case sublevelPoint::stopTrainInstruction:
            point.notYetBuilt("trainTransportJeepLevel/stopTrainInstruction");
            break;
        default:
            break;  // trainFirstStation and the rest do nothing
    }
    return true;
}
