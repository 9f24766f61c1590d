#pragma once
// The mission countdown. While it runs, the time left falls by the frame's game time and is
// shown as minutes:seconds on the car timer or the helicopter timer (whichever is on
// screen); at zero it plays the failure animation and opens the failure panel 5 seconds
// later. Other components start and stop it through `timerStart`. The running mission's mode
// may hold the countdown (countdownRuns) and take over what happens at zero
// (countdownExpired).

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/ui/widgets.hpp"

class Timer_Script : public plat::Component {
public:
    static constexpr double kFailPanelDelay = 5;
    // A revive after the countdown ran out gives the player this much time to play on.
    static constexpr float kReviveSeconds = 60;

    inline static plat::Ref<Timer_Script> instance;
    plat::Ref<plat::Object> Rcc_Timer;
    plat::Ref<plat::Object> Heli_Timer;
    plat::Ref<plat::Text> Rcc_Timer_Text, Heli_Timer_Text;
    int abc = 0;
    float Count = 0;  // scene content: the mission's starting time, in seconds
    float Zero = 0;
    bool timerStart = false;
    plat::Ref<plat::PathFollower> level4Spline;  // the tank's path, paused when time runs out
    // Set once the countdown has run out: the mission is lost, so a later completion must
    // record nothing (GameManager.levelComplete tests countdownRanOut()).
    bool timedOut = false;

    // True when the scene's countdown has run out.
    [[nodiscard]] static bool countdownRanOut() { return instance && instance->timedOut; }
    // "{0}:{1:00}": whole minutes, then seconds with at least two digits.
    [[nodiscard]] static std::string formatTime(int wholeSeconds);

    void onCreate() override;
    void onFrame() override;
    void TimerStart();
    void timeDisplay();
    void levelFailPanel();
    // A revive: after a time-out, the countdown has kReviveSeconds again, is no longer run
    // out and its pending failure panel is cancelled; otherwise nothing changes.
    void giveTimeBack();

    static void describe(plat::TypeInfo<Timer_Script>& t) {
        using T = Timer_Script;
        t.field("Rcc_Timer", &T::Rcc_Timer)
            .field("Heli_Timer", &T::Heli_Timer)
            .field("Rcc_Timer_Text", &T::Rcc_Timer_Text)
            .field("Heli_Timer_Text", &T::Heli_Timer_Text)
            .field("abc", &T::abc)
            .field("Count", &T::Count)
            .field("Zero", &T::Zero)
            .field("timerStart", &T::timerStart)
            .field("level4Spline", &T::level4Spline);
        t.method("levelFailPanel", &T::levelFailPanel);
    }

private:
    [[nodiscard]] plat::Text* shownText() const;
};
