#include "mission/timer_script.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "levels/level_selection.hpp"
#include "mission/hub_util.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"
#include "triggers/tank_control.hpp"

namespace {
using mission::show;  // HUD objects are scene content; a missing one is skipped
bool tankTimerStop() { return TankControl::instance && TankControl::instance->TimerStop; }
}  // namespace

std::string Timer_Script::formatTime(int wholeSeconds) {
    // Integer division and remainder truncate toward zero; a negative remainder keeps its
    // sign in front of the two digits ("-01").
    const int minutes = wholeSeconds / 60;
    const int seconds = wholeSeconds % 60;
    return fmt::format("{}:{}{:02}", minutes, seconds < 0 ? "-" : "", std::abs(seconds));
}

void Timer_Script::onCreate() {
    Zero = 0;
    if (!instance) instance = ref<Timer_Script>();
}

void Timer_Script::onFrame() {
    TimerStart();
    timeDisplay();
}

plat::Text* Timer_Script::shownText() const {
    if (Rcc_Timer && Rcc_Timer->activeInHierarchy()) return Rcc_Timer_Text.get();
    if (Heli_Timer && Heli_Timer->activeInHierarchy()) return Heli_Timer_Text.get();
    return nullptr;
}

void Timer_Script::TimerStart() {
    if (!timerStart) return;
    const bool tankMission = LevelSelection::levelNumber == kTankMission;
    if (!tankMission || tankTimerStop()) Count -= static_cast<float>(time().delta());
    if (abc > 0) return;

    if (tankMission) {
        tankMissionTimeOut();
    } else if (plat::Text* t = shownText()) {
        t->setText(fmt::format("{}", Zero));
    }
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->miniMap, false);
        show(ui->RCC_Canvas, true);
        show(ui->levelFail_Anim, true);
    }
    invoke("levelFailPanel", kFailPanelDelay);
    timerStart = false;
    timedOut = true;
    // The trace records the loss (the analytics, as specified, do not).
    mission::traceMission(runtime(), "fail",
                          {{"number", LevelSelection::levelNumber}, {"cause", "countdown"}});
}

void Timer_Script::tankMissionTimeOut() {
    if (TankControl* tank = TankControl::instance.get()) {
        show(tank->TankCamera, false);
        if (tank->Tank_1 && level4Spline && level4Spline->enabled()) level4Spline->pause();
    }
    if (UiManager* ui = UiManager::instance.get()) show(ui->tank_panel, false);
    // TODO(JeetsController, jet fight issue): JeetsController::instance->jetsResume().
}

void Timer_Script::timeDisplay() {
    abc = static_cast<int>(Count);  // truncation toward zero
    if (plat::Text* t = shownText()) t->setText(formatTime(abc));
}

void Timer_Script::levelFailPanel() {
    if (UiManager* ui = UiManager::instance.get()) show(ui->levelfail_panel, true);
    mission::tracePanel(runtime(), "failure");
}
