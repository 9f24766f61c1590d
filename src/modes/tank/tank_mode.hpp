#pragma once
// The tank convoy mode: the mission's steps at its trigger points (the TankLevel category),
// the countdown that runs only while the player drives the tank, and the tank panel
// through pause and resume.
//
// The points of the mission, in the order they are met:
//   afterTankLevelcutscene1   on the tank's convoy path: the player takes the tank.
//   beforeTankLevelcutscene2  in front of the cave: the tank stops facing the walls and
//                             the gun panel comes up.
//   TankLevelcutscene2        on the wall, hit by each shell: one wall falls; at the last
//                             the convoy drives into the tunnel.
//   TankLevelcutscene3        the shelter in the tunnel, reached by the tank or its shell.
//   afterTankLevelcutscene3   on the jets' final run: won if the tank is in the shelter.

#include "app/sound_manager.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/type_registry.hpp"

class TankMode : public PlayMode {
public:
    static constexpr double kJetsResumeDelay = 6;
    static constexpr double kWallDestroyDelay = 0.5;
    static constexpr double kCaveMessageSeconds = 3;
    static constexpr float kShelterVolume = 0.5f;

    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    [[nodiscard]] bool countdownRuns() const override;
    bool countdownExpired() override;
    bool runStep(ParkingCollision& point) override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::tank; }
    [[nodiscard]] MissionMusic music() const override { return MissionMusic::battle; }

    // Scheduled after the shelter: the jets fly their final run.
    void jetsResume();

    static void describe(plat::TypeInfo<TankMode>& t) {
        t.method("jetsResume", &TankMode::jetsResume);
    }

private:
    void caveStep(ParkingCollision& point);
    void wallHitStep(ParkingCollision& point);
    void shelterStep(ParkingCollision& point);
};
