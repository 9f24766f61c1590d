#pragma once
// The ground mode: a car, truck, trailer or goods mission driven on the road (and the
// goods-by-ship missions, which drive the same way). Set-up points the chase camera at the
// vehicle from the record's distance and height, shows the record's vehicle child, and puts
// the minimap on the vehicle; play shows the gameplay panel; a respawn goes back to the last
// checkpoint.

#include "mission/play_mode.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class GroundMode : public PlayMode {
public:
    // Spun up at the finish line (its children 0 and 1 are the rotors), if any.
    plat::Ref<plat::Object> finishHelicopter;
    // The speed slider's maximum set at set-up; 0 leaves the slider as it is.
    float shipSliderMaximum = 0;

    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    void finishLine() override;

    // The record beside a road mode names the vehicle and its start pose (once the mission
    // has content: a root still empty is a mission to be built).
    static void checkRecord(const PlayMode& mode, plat::Validation& v);

    static void describe(plat::TypeInfo<GroundMode>& t);
};
