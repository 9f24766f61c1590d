#pragma once
// The machine-gun train: the train runs its track through junctions where enemy jeeps wait;
// the player turns the gun on the train (swipe) and holds fire. A jeep whose health bar runs
// down is destroyed and counted; a jeep that reaches the train is counted too and removed.
// At the final station more than kWinCount destroyed jeeps win, fewer fail.
//
// The mode component sits on the mission's root object. Before its first frame it paints
// the enemy jeeps `carColor` (each jeep's own renderers: a destroyed jeep changes only its
// own colour). Each frame it shows the stop button while a train car is inside a junction
// and holds the train for `trainstoptimer` seconds after a press (the first press, with the
// timer starting at kFirstStopTime, lets the train go on at once). Its trigger points
// (category machineGunLevel) come to runStep: `carTrain` on each jeep counts a jeep that
// reached the train (only a train car counts: the bullet stream never meets trigger
// volumes, and other jeeps are ignored), `levelCompleted` at the final station ends the
// mission, once.

#include <vector>

#include "app/sound_manager.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

class MachineGunMode : public PlayMode {
public:
    static constexpr int kWinCount = 10;  // more than this many destroyed jeeps win
    static constexpr float kFirstStopTime = 6;

    // The running mission's mode (the first created; only the running group is created).
    inline static plat::Ref<MachineGunMode> instance;

    std::vector<plat::Ref<plat::PathFollower>> enemyCars;
    plat::Color carColor{0.55f, 0.5f, 0.36f, 1};
    std::vector<plat::Ref<plat::PathFollower>> trainSpline;
    plat::Ref<plat::Button> StopTrain;
    plat::Ref<plat::Text> Car_No;
    plat::Template TrainExplosion;
    plat::Ref<plat::Object> minimapTarget;  // the train node the minimap follows
    // The gun's rig (the swipe turns it); keys and the pad's sticks turn it too, by the
    // virtual axes "Horizontal" / "Mouse X" (yaw) and "Vertical" / "Mouse Y" (pitch) at
    // kAimRate, within the swipe's pitch limits.
    plat::Ref<plat::Object> gunRig;
    static constexpr float kAimRate = 70;  // degrees per second at full deflection
    bool istrainstop = false;
    bool isgamestarted = false;
    float time = 0;
    float trainstoptimer = 5;
    int totaldestroycars = 0;
    float healthValue = 0;  // the bar of the jeep last hit

    // --- PlayMode ---
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    bool runStep(ParkingCollision& point) override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::gun; }
    [[nodiscard]] MissionMusic music() const override { return MissionMusic::battle; }

    void onCreate() override;
    void onDestroy() override;
    void onFirstFrame() override;
    void onFrame() override;
    // Turns the rig by the aim axes (each frame while the gun's panel is up).
    void aimByAxes();

    // --- the mission's operations ---
    void paintJeeps();
    void stopTrainBtn();
    void trainStopCountdown();
    void OnTrainStopBtn();
    void pauseTrainSpline(bool pause);
    void revive();
    // A jeep was destroyed ("gun") or reached the train ("train"): count it, show the count
    // and write it to the trace.
    void countJeep(const char* how);
    // Whether the mission's end was reached (the final station acts once).
    [[nodiscard]] bool finished() const { return finished_; }

    static void describe(plat::TypeInfo<MachineGunMode>& t);

private:
    bool finished_ = false;
};

// Paints every renderer under `o` (the object itself included) `c`: each jeep has its own
// colours, so painting one leaves the others as they are.
void paintRenderers(plat::Object& o, plat::Color c);
