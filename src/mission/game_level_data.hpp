#pragma once
// The progress record and stepper of the running mission. Trigger points and mode
// controllers set its flags and counters; each physics step it turns the parked and landed
// flags into progress bars (201 steps from empty to full), then completes the mission,
// hands the player from the helicopter to the car, or resets the player for the next car of
// a two-car mission. It also carries the state of the train transport, jet fight and
// machine-gun train missions; their operations arrive with those missions.
//
// One per gameplay scene; GameManager::gameLevelData refers to it.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

class Jet_Firing;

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

    plat::Ref<plat::MinimapItem> level3_HeliPad, level13_HeliPad;  // nothing reads them
    bool heliCargoLevel = false;
    bool LerpHeli = false;
    bool isLanded = false;
    plat::Template Stones;
    plat::Ref<plat::Object> walls, FinalStone;
    int abc = 0;
    plat::Template Bullet;
    plat::Template JetBlast;
    plat::Ref<plat::Object> enemy, companion;
    plat::Ref<plat::Object> jetCamera;  // nothing reads it
    plat::Ref<plat::Object> ShotPoint;
    plat::Ref<plat::Object> respawnPos;
    plat::Ref<plat::Image> health;
    plat::Ref<Jet_Firing> jet_fring;
    plat::Ref<plat::Text> EnemyJets_Text, PlayerJets_Text;
    int enemyIndex = 0;  // nothing reads it
    int r = 0;
    int rand = 0;
    bool win = false;
    std::vector<plat::Ref<plat::Object>> playerObjects, enemyObjects;
    std::vector<plat::Ref<plat::PathFollower>> TrainParts;
    std::vector<plat::Ref<plat::Object>> TransportCarParking;
    std::vector<plat::Ref<plat::Object>> TransportDummyCars;
    std::vector<plat::Ref<plat::Object>> transformPositions;
    plat::Ref<plat::Object> Train;
    plat::Ref<plat::Object> trainCamera;
    plat::Ref<plat::Object> Start_Pos1, Start_Pos2, TrainCamPos;
    plat::Ref<plat::Object> Dis_Object, StopCube;
    int transportcarcount = 0;
    float CamTimer = 0;
    float TimeRate = 0;
    int splinePoint = 0;  // nothing reads it
    bool isfinalstation = false;
    bool isgameStarted = false;
    bool followTrain = false;
    bool calculateDistance = false;
    bool istrainspeed = false;  // nothing reads it
    bool g = false;
    bool b = false;
    bool a = false;  // nothing reads it
    std::vector<plat::Ref<plat::PathFollower>> trainSpline;
    std::vector<plat::Ref<plat::PathFollower>> enemyCars;
    plat::Ref<plat::Button> StopTrain;
    plat::Ref<plat::Text> Car_No;
    plat::Ref<plat::Image> healthImage;
    bool istrainstop = false;
    bool isgamestarted = false;
    float time = 0;
    float healthValue = 0;
    float trainstoptimer = 5;
    int totaldestroycars = 0;
    plat::Color carColor{};
    plat::Template TrainExplosion;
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

    // --- the train transport mission (arrive with it) ---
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

    // --- the jet fight and the machine-gun train (arrive with them) ---
    void stopTrainBtn();
    void trainStopCountdown();
    void IsGameStarted();
    void hit();
    void destroyPlane();
    void playerShooting();
    void Enemyshooting();
    void pauseTrainSpline(bool pause);
    void OnTrainStopBtn();
    void revive();

    static void describe(plat::TypeInfo<GameLevelData>& t);

private:
    // Bars without a fill image in the scene still fill (and complete).
    float rccFill_ = 0;
    float heliFill_ = 0;
};
