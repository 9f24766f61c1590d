#pragma once
// The machine-gun train: ride the train and shoot the enemy jeeps at the junctions.

#include "mission/play_mode.hpp"
#include "platform/core/type_registry.hpp"

class MachineGunMode : public PlayMode {
public:
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    bool runStep(ParkingCollision& point) override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::gun; }

    static void describe(plat::TypeInfo<MachineGunMode>&) {}
};
