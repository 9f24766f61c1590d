#pragma once
// The ship missions: the sea battles (sink the enemy ships within the countdown) and the
// goods voyages (sail to the base station's berth).

#include "app/sound_manager.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class ShipMode : public PlayMode {
public:
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    void goodsDelivered() override;
    float brakeVessel(float by) override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::ship; }
    [[nodiscard]] MissionMusic music() const override { return MissionMusic::sea; }

    float shipSliderMaximum = 0;      // > 0: the speed slider's maximum in this mission
    bool armed = true;                // the crosshair and the fire button show (the battles)
    plat::Ref<plat::Object> enemies;  // the battle's enemy group (none on a goods voyage)

    static void checkRecord(const PlayMode& mode, plat::Validation& v);
    static void describe(plat::TypeInfo<ShipMode>& t);
};
