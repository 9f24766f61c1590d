#pragma once
// The train transport: an opening shot follows the train to the first station, the player
// drives four jeeps one after another up the ramp onto blinking spots on the train, then
// drives the loaded train with the throttle slider to the last station, where a parking bar
// completes the mission.
//
// The mode component sits on the mission's root object. Its trigger points (category
// trainTransportJeepLevel) come to runStep: a jeep on its spot, the train at the stop
// marker, the slow-down hint, the last station. Each frame it runs the opening shot, the
// train drive and the distance readouts; each physics step the engine sound and, at the last
// station, the parking bar (201 steps) that completes the mission.
//
// Layout the mode relies on: `Train` has child 0 (the front: camera
// look-at and stop-marker distance), child 1 (the opening-shot look-at) and child 2 (the
// point measured to the station) with a child 0 (hidden once the train is loaded); four
// TransportCarParking spots and four TransportDummyCars; transformPositions has the four
// jeeps' start poses. The spots sit on the deck of the cars, above every collider tagged
// "trainchild", and are not tagged "transportpark", so a jeep is counted once per spot.

#include <vector>

#include "mission/play_mode.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/path_follower.hpp"

class TrainTransportMode : public PlayMode {
public:
    static constexpr int kJeeps = 4;
    static constexpr int kCompleted = 6;      // transportcarcount after the completion
    static constexpr float kGlideAfter = 16;  // s: the opening camera glides to Start_Pos2
    static constexpr float kGlideFraction = 0.02f;
    static constexpr double kNextJeepDelay = 3;  // s after a jeep is parked
    static constexpr float kJeepCameraDistance = 5.2f, kJeepCameraHeight = 1.2f;
    static constexpr float kStationThrottle = 2;  // the slider's value at the last station

    std::vector<plat::Ref<plat::PathFollower>> TrainParts;
    plat::Ref<plat::Object> Train;
    plat::Ref<plat::Object> trainCamera;
    // Optional: the camera that watches the train come in at the last station (a track-side
    // post's camera); the train camera hands over to it there.
    plat::Ref<plat::Object> stationCamera;
    plat::Ref<plat::Object> Start_Pos1, Start_Pos2, TrainCamPos;
    plat::Ref<plat::Object> Dis_Object, StopCube;
    std::vector<plat::Ref<plat::Object>> TransportCarParking;
    std::vector<plat::Ref<plat::Object>> TransportDummyCars;
    std::vector<plat::Ref<plat::Object>> transformPositions;
    int transportcarcount = 0;
    float CamTimer = 0;
    float TimeRate = 20;  // s: the length of the opening shot
    bool isgameStarted = false;
    bool followTrain = false;
    bool calculateDistance = false;
    bool isfinalstation = false;
    bool trainParked = false;
    bool g = false;  // OnStartCar ran
    bool b = false;  // the jeep phase began

    // --- PlayMode ---
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    bool runStep(ParkingCollision& point) override;
    bool vehicleLoaded() override {
        transportcarcount += 1;
        return true;
    }
    [[nodiscard]] VehicleKind vehicleKind() const override;

    void onFrame() override;
    void onPhysicsStep() override;

    // --- the mission's operations ---
    void cameraTimer();
    void carParkedOntrain();
    void trainDistanceCount();
    // W / S (the pad's stick and triggers) push the train's throttle slider as a finger on
    // its track would, a whole track in kKeyThrottleSeconds.
    void keyThrottle();
    static constexpr float kKeyThrottleSeconds = 2;
    void TrainMovement();
    void soundplay(bool on);
    void OnStartCar();
    void transportcarParked();
    void CarParkedonTrain();
    void allcarsparked();
    void FinalStation();
    void trainIsPArked();

    // Whether the train is being driven (after the fourth jeep, before the last station).
    [[nodiscard]] bool drivingTrain() const { return followTrain; }

    static void describe(plat::TypeInfo<TrainTransportMode>& t);

private:
    void pauseTrain();
    float barFill_ = 0;  // the station bar without a fill image in the scene
};
