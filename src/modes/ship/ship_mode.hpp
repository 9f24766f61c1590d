#pragma once
// The ship fight: destroy the enemy ships within the countdown.

#include "mission/play_mode.hpp"
#include "platform/core/type_registry.hpp"

class ShipMode : public PlayMode {
public:
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::ship; }

    static void describe(plat::TypeInfo<ShipMode>&) {}
};
