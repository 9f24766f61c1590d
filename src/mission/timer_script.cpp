/*
 * Counts a mission's time down and turns its end into a delayed failure panel. In each frame
 * TimerStart lowers Count and tests `abc` before timeDisplay recomputes `abc` from Count, so the
 * test sees the seconds of the previous refresh. Running out stops the countdown, sets timedOut
 * and schedules levelFailPanel, which giveTimeBack can still call off.
 */
#include "mission/timer_script.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "levels/level_selection.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "mission/play_mode.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"

namespace {
using mission::show;  // HUD objects are scene content; a missing one is skipped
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

// A display under a hidden parent does not count as shown; if both are on screen the car's is
// used.
plat::Text* Timer_Script::shownText() const {
    if (Rcc_Timer && Rcc_Timer->activeInHierarchy()) return Rcc_Timer_Text.get();
    if (Heli_Timer && Heli_Timer->activeInHierarchy()) return Heli_Timer_Text.get();
    return nullptr;
}

void Timer_Script::TimerStart() {
    if (!timerStart) return;
    PlayMode* mode = MissionRecord::runningMode(runtime());
    // A mode that holds the time does not skip the test below: with `abc` at 0 the countdown still
    // runs out.
    if (!mode || mode->countdownRuns()) Count -= static_cast<float>(time().delta());
    if (abc > 0) return;

    // The bare "0" written here is replaced by "0:00" when timeDisplay runs later in the same
    // frame.
    if (!(mode && mode->countdownExpired()))
        if (plat::Text* t = shownText()) t->setText(fmt::format("{}", Zero));
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->miniMap, false);
        show(ui->RCC_Canvas, true);
        show(ui->levelFail_Anim, true);
    }
    invoke("levelFailPanel", kFailPanelDelay);
    // Makes the time-out happen once; left on, it would schedule another panel in the next frame.
    timerStart = false;
    timedOut = true;
    // The trace records the loss (the analytics, as specified, do not).
    mission::traceMission(runtime(), "fail",
                          {{"number", LevelSelection::levelNumber}, {"cause", "countdown"}});
}

void Timer_Script::timeDisplay() {
    abc = static_cast<int>(Count);  // truncation toward zero
    if (plat::Text* t = shownText()) t->setText(formatTime(abc));
}

void Timer_Script::levelFailPanel() {
    if (UiManager* ui = UiManager::instance.get()) ui->showFailPanel();
    mission::tracePanel(runtime(), "failure");
}

void Timer_Script::giveTimeBack() {
    if (!timedOut) return;
    cancelInvoke();
    timedOut = false;
    if (Count < kReviveSeconds) Count = kReviveSeconds;
    // TimerStart tests `abc` before the next refresh; a leftover 0 would end the revived mission
    // at once. Restarting through timerStart is left to the caller.
    abc = static_cast<int>(Count);
}
