#pragma once
// The train transport: park the jeep on the train, then drive the train with the vehicles
// on it to the station within the countdown.

#include "mission/play_mode.hpp"
#include "platform/core/type_registry.hpp"

class TrainTransportMode : public PlayMode {
public:
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    bool runStep(ParkingCollision& point) override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::train; }

    static void describe(plat::TypeInfo<TrainTransportMode>&) {}
};
