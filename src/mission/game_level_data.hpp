#pragma once
// The progress record and stepper of the running mission. Trigger points and mode
// controllers set its flags and counters; each physics step it turns the parked and landed
// flags into progress bars (201 steps from empty to full), then completes the mission,
// hands the player from the helicopter to the car, or resets the player for the next car of
// a two-car mission. It also carries the state of the helicopter, train transport, jet fight
// and machine-gun train missions: each mode's part is a base declared in that mode's folder
// (src/modes/<mode>/*_level_data.hpp), and its steps are defined there too.
//
// One per gameplay scene; GameManager::gameLevelData refers to it.

#include <vector>

#include "modes/helicopter/heli_level_data.hpp"
#include "modes/jet_fight/jet_fight_level_data.hpp"
#include "modes/machine_gun/machine_gun_level_data.hpp"
#include "modes/train_transport/train_transport_level_data.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

class GameLevelData : public plat::Component,
                      public HelicopterData,
                      public JetFightData,
                      public TrainTransportData,
                      public MachineGunData {
public:
    using MachineGunData::time;  // the field, as the scene names it (Component::time() hidden)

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

    plat::Template Stones;
    plat::Ref<plat::Object> walls, FinalStone;
    int abc = 0;
    int transportcar = 0;
    bool pickUp = false;
    bool carParked = false;
    bool trainParked = false;
    bool shipParked = false;
    bool levelComplete = false;

    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;

    // --- parking, landing and the next car ---
    void carIsParked();
    void heliLanded();
    plat::Sequence resetPlayer();

    // --- the modes' steps: each defined in its mode's folder, arriving with its missions ---
    // The train transport (src/modes/train_transport/train_transport_steps.cpp).
    void cameraTimer();
    void carParkedOntrain();
    void trainDistanceCount();
    void trainIsPArked();
    void FinalStation();
    void transportcarParked();
    void CarParkedonTrain();
    void allcarsparked();
    void OnStartCar();
    void TrainMovement();
    void soundplay(bool on);

    // The machine-gun train (src/modes/machine_gun/machine_gun_steps.cpp).
    void stopTrainBtn();
    void trainStopCountdown();
    void pauseTrainSpline(bool pause);
    void OnTrainStopBtn();
    void revive();
    // The jet fight (src/modes/jet_fight/jet_fight_steps.cpp).
    void IsGameStarted();
    void hit();
    void destroyPlane();
    void playerShooting();
    void Enemyshooting();

    static void describe(plat::TypeInfo<GameLevelData>& t);

private:
    // Bars without a fill image in the scene still fill (and complete).
    float rccFill_ = 0;
    float heliFill_ = 0;
};
