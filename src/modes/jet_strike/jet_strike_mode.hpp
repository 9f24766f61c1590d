#pragma once
// The jet strike: fly over the train and destroy the enemy tanks before they hit it.

#include "app/sound_manager.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/type_registry.hpp"

class JetStrikeMode : public PlayMode {
public:
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::jet; }
    [[nodiscard]] MissionMusic music() const override { return MissionMusic::battle; }

    static void describe(plat::TypeInfo<JetStrikeMode>&) {}
};
