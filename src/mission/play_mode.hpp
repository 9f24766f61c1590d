#pragma once
// A play mode: what is particular to one kind of mission (ground vehicle, soldier bus,
// helicopter, tank convoy, jet fight, jet strike, train transport, machine-gun train,
// ship). Each mode is one component type in its own folder under src/modes/, placed in a
// mission file on the mission's root object next to its MissionRecord. The hubs
// (GameManager, UiManager, GameLevelData, Timer_Script, ParkingCollision, PlayerManager)
// keep the operations the game's scenes and buttons call by name and hand the mode-specific
// part to the running mission's mode through these hooks; they never ask which mission is
// running.
//
// Adding a mode: a folder under src/modes/ with the component (derived from PlayMode), its
// register function called from src/modes/register.cpp, and a mission file that places it
// (docs/modes.md). The hubs' shared pieces a mode uses (the ground HUD's pause and resume,
// the minimap on the vehicle, respawn at the last checkpoint) are public operations of
// UiManager and GameManager.

#include <string_view>

#include "platform/core/component.hpp"

enum class MissionMusic : unsigned char;
class GameLevelData;
class MissionRecord;
class ParkingCollision;
class Preferences;

// The autopilot's driver for the mode's vehicle.
enum class VehicleKind { car, helicopter, jet, ship, train, gun, tank };

class PlayMode : public plat::Component {
public:
    // The mission's record (on the same object); null only in a broken scene, which the
    // record's validation refuses at load.
    [[nodiscard]] MissionRecord* record() const;

    // UiManager::levelSettings, before the first frame with the objective panel up: the
    // chase camera, minimap, vehicle parts and panels of the mode.
    virtual void setUp() {}
    // UiManager::closeInstruction, after the common part (vehicle loaded, countdown on):
    // the mode's HUD, sounds and actors come on.
    virtual void start() {}
    // UiManager pause: when any of the mode's HUD is up, hide it, quiet its sounds, set the
    // stored pause flags that say what to bring back, and return true.
    virtual bool pause(Preferences&) { return false; }
    // UiManager resume: when the stored flags say this mode paused, bring back exactly what
    // pause hid and return true.
    virtual bool resume(Preferences&) { return false; }
    // GameManager::ResetCar: put the player back after a life is lost or on a revive.
    virtual void respawn() {}
    // GameManager::restoreMissionHud, after a revive: the mode's HUD as during play.
    virtual void restoreHud() {}
    // Timer_Script: whether the countdown counts down this frame.
    [[nodiscard]] virtual bool countdownRuns() const { return true; }
    // Timer_Script: the countdown reached zero; the failure panel follows. True when the
    // mode took the countdown's display over (else the shown countdown reads 0).
    virtual bool countdownExpired() { return false; }
    // ParkingCollision: a trigger point of one of this mode's categories was reached. True
    // when the mode ran the step.
    virtual bool runStep(ParkingCollision&) { return false; }
    // ParkingCollision: an operation of a trigger point that the scene calls by name and that
    // belongs to this mode (the airlift's chainAttached and levelComplete). True when the
    // mode ran it.
    virtual bool runOperation(ParkingCollision&, std::string_view /*name*/) { return false; }
    // TransportCar: a jeep drove onto its spot on the train. True when the mode counts it.
    virtual bool vehicleLoaded() { return false; }
    // ParkingCollision: the finish line was reached (the win follows six seconds later).
    virtual void finishLine() {}
    // ParkingCollision: the goods were delivered at the base station; the mode's vehicle
    // stops steering and its panel leaves the screen.
    virtual void goodsDelivered() {}
    // GameLevelData, each physics step while its helicopter flags are up: the pull toward the
    // target (`LerpHeli`) or the landing bar (`isLanded`).
    virtual void landingStep(GameLevelData&) {}
    // GameLevelData::heliLanded: the landing bar is full; the player goes on in the mission's
    // second vehicle.
    virtual void landed() {}
    // GameLevelData, each physics step of the berthing (`shipParked`): lowers the vessel's
    // speed by `by` and returns the new speed (without a vessel, nothing moves: 0).
    virtual float brakeVessel(float /*by*/) { return 0; }
    // What the autopilot drives in this mode.
    [[nodiscard]] virtual VehicleKind vehicleKind() const { return VehicleKind::car; }
    // The tune played from the close of the objective panel on (driving by default).
    [[nodiscard]] virtual MissionMusic music() const;
};
