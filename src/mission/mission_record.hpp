#pragma once
// What identifies one mission, read from its own file: the record component on the
// mission's root object (`LevelNN` in data/scenes/missions/missionNN.json). The hubs take
// every per-mission fact from here (vehicle, start pose, checkpoints, sky, environment,
// water, chase camera, goods shown, the complete panel's buttons) and hand the rest to the
// mode component beside it. The texts the selection screen shows before any mission loads
// (the objective) and the mode flags it stores come from the one mission table
// (data/missions.json), which the menu and the gameplay scene both read.
//
// Scene files write, for example:
//   {"type": "MissionRecord", "number": 18, "vehicle": "/Vehicles/ArmyJeep",
//    "start": "Start", "cameraDistance": 6.5, "cameraHeight": 0.5, "sky": "green",
//    "environment": ["Offroad_Env", "offroad_road_Track"]}
// Paths without a leading "/" are from the mission's root. Ground checkpoints, unless
// listed, are the mission's checkpoint objects (CheckPointClear) in scene order.
//
// Checked at load: the number is in the mission table, a mode component is beside the
// record, the environment names are known, and the shown vehicle child exists; the mode
// checks what it needs of the record (the road modes: a vehicle and a start pose).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/materials.hpp"

class PlayMode;

class MissionRecord : public plat::Component {
public:
    // The environment objects of the gameplay scene (GameManager's fields of these names).
    static constexpr std::array<std::string_view, 6> kEnvironmentNames = {
        "Offroad_Env", "offroad_road_Track", "offroad_train_Track",
        "City_Env",    "city_road_Track",    "city_train_Track"};

    int number = 0;
    plat::Ref<plat::Object> vehicle;        // the player's vehicle at the start
    plat::Ref<plat::Object> secondVehicle;  // the one the player goes on with, if any
    // What the selection screen shows turning on its stand, when the vehicle is not built
    // from a template of its own (a train driven from its cab): none shows the vehicle.
    plat::Ref<plat::Object> showcase;
    plat::Ref<plat::Object> start;  // start pose (and respawn before a checkpoint)
    std::vector<plat::Ref<plat::Object>> checkpoints;      // ground, in passing order
    std::vector<plat::Ref<plat::Object>> heliCheckpoints;  // helicopter, in passing order
    plat::Ref<plat::Object> cargo;  // goods shown on the vehicle at set-up and on loading
    // The chase camera at set-up, for the next car of a two-car mission, and for the
    // second vehicle once the player changes to it.
    float cameraDistance = 8, cameraHeight = 3;
    float nextCarCameraDistance = 8, nextCarCameraHeight = 3;
    float secondVehicleCameraDistance = 8, secondVehicleCameraHeight = 3;
    int shownChild = -1;                   // child of the vehicle shown at set-up; -1 none
    bool dynamicAtSetUp = false;           // the vehicle's body is dynamic from set-up on
    bool waterCostsALife = false;          // a fall into water spends a life (the third loss fails)
    plat::MaterialRef sky;                 // the sky; none keeps the scene's
    std::vector<std::string> environment;  // GameManager's environment objects shown, by name
    plat::MaterialRef water;               // the water plane's material; none keeps it
    bool lastMissionButtons = false;       // the complete panel's last-mission button set

    // The mode component on the same object.
    [[nodiscard]] PlayMode* mode() const;
    // The running mission's record (the scene root whose record has the chosen number,
    // LevelSelection::levelNumber), or null.
    [[nodiscard]] static MissionRecord* running(plat::Runtime& rt);
    // The running mission's mode, or null.
    [[nodiscard]] static PlayMode* runningMode(plat::Runtime& rt);

    // The ground checkpoints in passing order: the listed ones, or else the mission's
    // checkpoint objects in scene order (found once).
    [[nodiscard]] const std::vector<plat::Ref<plat::Object>>& groundCheckpoints();

    static void describe(plat::TypeInfo<MissionRecord>& t);

private:
    bool searched_ = false;
};
