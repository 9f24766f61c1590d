#pragma once
// The jet fight: shoot down the enemy jets within the countdown while the team's jets fly
// with the player.

#include "mission/play_mode.hpp"
#include "platform/core/type_registry.hpp"

class JetFightMode : public PlayMode {
public:
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::jet; }

    static void describe(plat::TypeInfo<JetFightMode>&) {}
};
