#pragma once
// The tank convoy: the tank follows its path to the army cave while enemy jets attack; the
// countdown runs only while the tank says so.

#include "mission/play_mode.hpp"
#include "platform/core/type_registry.hpp"

class TankMode : public PlayMode {
public:
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    bool runStep(ParkingCollision& point) override;
    [[nodiscard]] bool countdownRuns() const override;
    bool countdownExpired() override;

    static void describe(plat::TypeInfo<TankMode>&) {}
};
