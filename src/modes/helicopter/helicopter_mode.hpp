#pragma once
// The helicopter: fly to the base camp and land (then, in a cargo mission, drive the car
// on), or airlift a vehicle. The helicopter's HUD canvas replaces the main one while flying.

#include "app/sound_manager.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/type_registry.hpp"

class HelicopterMode : public PlayMode {
public:
    bool heliCargoLevel = false;  // a landing hands over to the car (GameLevelData's flag)

    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    bool runStep(ParkingCollision& point) override;
    bool runOperation(ParkingCollision& point, std::string_view name) override;
    void landingStep(GameLevelData& d) override;
    void landed() override;
    // The helicopter, and the car once a landing has handed over to it.
    [[nodiscard]] VehicleKind vehicleKind() const override;
    [[nodiscard]] MissionMusic music() const override { return MissionMusic::flight; }

    static void describe(plat::TypeInfo<HelicopterMode>& t) {
        t.field("heliCargoLevel", &HelicopterMode::heliCargoLevel);
    }

private:
    void heliRespawn();

    float landingFill_ = 0;  // the landing bar's fill when the scene gives it no image
};
