#pragma once
// A mission trigger point. A mission advances when the player's vehicle (or a soldier, a
// train car, the helicopter, an enemy) enters one of these, or a bullet stream hits it: the
// point runs one step, chosen by its category (`point`) and its sub-kind (`sublevelPoint`),
// that switches objects, panels and cameras, writes the mission's progress flags and calls
// the mission hubs. Most points then disarm themselves (their box trigger goes off) or hide.
// The road missions' categories (finish line, the oil tanker, trailers, goods) are stepped
// by the road's step table (road_steps.hpp); the bus stop and the soldiers' boarding, and
// the categories of the other modes, are stepped by the running mission's mode
// (PlayMode::runStep), in its folder under src/modes/.
//
// Terms used in the steps: P0 and P1 are ParkingPoints[0] and [1]; sibling k is child k of
// the point's parent; to disarm is to disable the point's own box trigger.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Collider;
}
class GameManager;
class Sound_Manager;

// The category of a point: which kind of mission it belongs to.
enum class point : std::int32_t {
    startingPoint = 0,
    EndingPoint = 1,
    cutscene = 2,
    Helicargolevel = 3,
    TankLevel = 4,
    trainTransportJeepLevel = 5,
    machineGunLevel = 6,
    trailerTransportJeepLevel = 7,
    goodsTransport = 8,
};

// The sub-kind of a point: which step of its mission it is.
enum class sublevelPoint : std::int32_t {
    cameraSwipe = 0,
    oilTanker = 1,
    passengerPickup = 2,
    passengerSeated = 3,
    HeliLanded = 4,
    heliLerp = 5,
    levelCompleted = 6,
    heliChainAttached = 7,
    afterTankLevelcutscene1 = 8,
    TankLevelcutscene2 = 9,
    TankLevelcutscene3 = 10,
    afterTankLevelcutscene3 = 11,
    transportCarParked = 12,
    trainFirstStation = 13,
    trainLastStation = 14,
    carTrain = 15,
    trainStopCube = 16,
    stopTrainInstruction = 17,
    onjumpcar = 18,
    beforeTankLevelcutscene2 = 19,
    timeline = 20,
    trailerParked = 21,
    carParkingGarage = 22,
    pickup = 23,
};

// Names in value order (index = value).
inline constexpr std::array<std::string_view, 9> kPointNames = {
    "startingPoint",   "EndingPoint",
    "cutscene",        "Helicargolevel",
    "TankLevel",       "trainTransportJeepLevel",
    "machineGunLevel", "trailerTransportJeepLevel",
    "goodsTransport"};
inline constexpr std::array<std::string_view, 24> kSublevelPointNames = {"cameraSwipe",
                                                                         "oilTanker",
                                                                         "passengerPickup",
                                                                         "passengerSeated",
                                                                         "HeliLanded",
                                                                         "heliLerp",
                                                                         "levelCompleted",
                                                                         "heliChainAttached",
                                                                         "afterTankLevelcutscene1",
                                                                         "TankLevelcutscene2",
                                                                         "TankLevelcutscene3",
                                                                         "afterTankLevelcutscene3",
                                                                         "transportCarParked",
                                                                         "trainFirstStation",
                                                                         "trainLastStation",
                                                                         "carTrain",
                                                                         "trainStopCube",
                                                                         "stopTrainInstruction",
                                                                         "onjumpcar",
                                                                         "beforeTankLevelcutscene2",
                                                                         "timeline",
                                                                         "trailerParked",
                                                                         "carParkingGarage",
                                                                         "pickup"};

// Scene files write either the name ("EndingPoint") or the number (1).
template <>
struct plat::FieldCodec<point> {
    static std::string decode(const nlohmann::json& j, point& out, LoadContext& ctx);
    static void encode(const point& v, nlohmann::json& out);
};
template <>
struct plat::FieldCodec<sublevelPoint> {
    static std::string decode(const nlohmann::json& j, sublevelPoint& out, LoadContext& ctx);
    static void encode(const sublevelPoint& v, nlohmann::json& out);
};

class ParkingCollision : public plat::Component {
public:
    static constexpr double kRccLevelDelay = 2;       // bus stop: boarding gear 2 s later
    static constexpr double kEndingWinDelay = 6;      // finish line: win 6 s later
    static constexpr double kSecondCarWinDelay = 5;   // second trailer vehicle: win 5 s later
    static constexpr double kVehicleParkedDelay = 2;  // goods delivered by car: bar 2 s later
    static constexpr int kSoldiersToBoard = 8;
    static constexpr int kDoorsCloseAfter = 4;  // soldiers 5..8 close the doors
    static constexpr float kHelicopterRotorSpeed = 555;

    // The shared point: the first point of the running mission to be created.
    inline static plat::Ref<ParkingCollision> instance;
    // Lets go of the guns' held fire when a point wins the mission; set by the modes' layer
    // above, which holds the guns.
    inline static std::function<void()> StopFiring;

    plat::Ref<GameManager> gameManager;
    point PPoint = point::startingPoint;
    sublevelPoint SublevelPPoint = sublevelPoint::cameraSwipe;
    std::vector<plat::Ref<plat::Object>> ParkingPoints;
    std::vector<plat::Ref<plat::Object>> Timeline;  // empty, or the two vehicles' sequences
    std::vector<plat::Ref<plat::Animator>> officers;
    plat::Ref<plat::Object> Other;  // the object of the last collider that entered
    std::string text;               // this step's caption

    // Entry `index` of the shared point's ParkingPoints, or null with a log line naming
    // `use` when the shared point is missing or its list is too short (the goods step
    // of the parking bar reads entry 1).
    [[nodiscard]] static plat::Object* sharedParkingPoint(plat::Runtime& rt, std::size_t index,
                                                          std::string_view use);

    void onCreate() override;
    void onFirstFrame() override;
    void onTriggerEnter(plat::Collider& other) override;
    void onParticleHit(plat::Object& emitter) override;

    void AfterTrigger();
    void win();
    void vehicleParked();
    void shipParked();
    void Rcc_level();
    void activateOfficers(int i);
    // Steps and operations of the helicopter and tank missions by the scene's names; the
    // running mission's mode runs them (PlayMode::runStep, runOperation).
    void chainAttached();
    void Tanklevel();
    void levelComplete();
    void jetsResume();

    // --- the step kit: what the steps (here and in the modes) are made of ---
    // Logs that a step of a mode is not built yet.
    void notYetBuilt(std::string_view step) const;
    // P0 / P1 / any entry; null (with a log line) when the list is too short.
    [[nodiscard]] plat::Object* parkingPoint(std::size_t i) const;
    [[nodiscard]] plat::Object* sibling(std::size_t k) const;
    void disarm();
    void hideOwnVisuals();
    void removeMarker(plat::Object* o) const;
    void audioSourcesStep() const;
    void stopTheCar() const;
    void carCameraActive(bool on) const;
    void carCameraFirstMode() const;
    void setCutsceneCamera(plat::Object* camera) const;
    // This point's caption on the cut-scene canvas; the caption away.
    void showCaption() const;
    static void closeCaption();
    static void setBodyKinematic(bool on);
    static void playOneShot(plat::ClipRef Sound_Manager::*clip);

    static void describe(plat::TypeInfo<ParkingCollision>& t);
    // The load check of the lists and children the road steps address.
    static void checkConventions(const ParkingCollision& c, plat::Validation& v);

private:
    void runModeStep();
    void runModeOperation(std::string_view name);

    plat::Sequence officerAfter(int i);
};
