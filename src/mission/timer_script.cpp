#include "mission/timer_script.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "levels/level_selection.hpp"
#include "platform/core/object.hpp"

namespace {
// TODO(TankControl, tank mission issue): return TankControl::instance->TimerStop.
bool tankTimerStop() { return false; }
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
    // TODO(UiManager): hide UiManager::instance->miniMap; show RCC_Canvas and
    // levelFail_Anim.
    invoke("levelFailPanel", kFailPanelDelay);
    timerStart = false;
    timedOut = true;
}

void Timer_Script::tankMissionTimeOut() {
    // TODO(TankControl, tank mission issue): hide TankControl::instance->TankCamera; if
    // TankControl::instance->Tank_1 exists and level4Spline is enabled, pause level4Spline.
    // TODO(UiManager): hide UiManager::instance->tank_panel.
    // TODO(JeetsController, jet fight issue): JeetsController::instance->jetsResume().
}

void Timer_Script::timeDisplay() {
    abc = static_cast<int>(Count);  // truncation toward zero
    if (plat::Text* t = shownText()) t->setText(formatTime(abc));
}

void Timer_Script::levelFailPanel() {
    // TODO(UiManager): show UiManager::instance->levelfail_panel.
}
