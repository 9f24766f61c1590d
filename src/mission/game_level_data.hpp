#pragma once
// The progress record and stepper of the running mission. Trigger points and mode
// controllers set its flags and counters; each physics step it turns the parked and landed
// flags into progress bars (201 steps from empty to full), then completes the mission,
// hands the player from the helicopter to the car, or resets the player for the next car of
// a two-car mission. It also carries the flags of the helicopter missions; their steps (the
// pull to the target, the landing bar, the hand-over to the car) are the running mode's
// (PlayMode::landingStep, landed). The train and jet fight missions keep their state and
// steps in their mode components alone (src/modes/train_transport/, machine_gun/,
// jet_fight/).
//
// One per gameplay scene; GameManager::gameLevelData refers to it.

#include <functional>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

class GameLevelData : public plat::Component {
public:
    // Fill added to a progress bar per physics step.
    static constexpr float kBarStep = 0.005f;
    // Share of the remaining offset the vehicle moves toward the helicopter per step.
    static constexpr float kHeliPull = 0.05f;
    // The helicopter's engine force is lowered by this per step while it is pulled.
    static constexpr float kHeliEngineDrop = 0.6f;
    // The ship brakes by this per step; below kShipStopSpeed it has stopped.
    static constexpr float kShipBrake = 0.13f;
    static constexpr float kShipStopSpeed = 0.4f;
    // resetPlayer waits this long in real time before the next car starts.
    static constexpr double kResetPlayerDelay = 1;

    // The objectives of the mission's shared trigger point (its ParkingPoints), or null while
    // there is none; set by the trigger points' layer above.
    inline static std::function<const std::vector<plat::Ref<plat::Object>>*()> SharedParkingPoints;

    plat::Template Stones;
    plat::Ref<plat::Object> walls, FinalStone;
    int abc = 0;
    int transportcar = 0;
    bool pickUp = false;
    bool carParked = false;
    bool shipParked = false;
    bool levelComplete = false;
    // The helicopter missions.
    plat::Ref<plat::MinimapItem> level3_HeliPad, level13_HeliPad;  // nothing reads them
    bool heliCargoLevel = false;
    bool LerpHeli = false;
    bool isLanded = false;

    void onPhysicsStep() override;

    // --- parking, landing and the next car ---
    void carIsParked();
    void heliLanded();
    plat::Sequence resetPlayer();
    // Adds one step to a bar's fill (the image's, or `fallback` for a bar the scene left
    // without one); true once it is full.
    static bool stepBar(const plat::Ref<plat::Image>& fill, float& fallback);

    // --- the modes' steps: each defined in its mode's folder, arriving with its missions ---

    static void describe(plat::TypeInfo<GameLevelData>& t);

private:
    // Bars without a fill image in the scene still fill (and complete).
    float rccFill_ = 0;
};
