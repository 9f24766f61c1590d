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
// Checkpoints, unless listed, are the mission's checkpoint objects in scene order.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

class PlayMode;

class MissionRecord : public plat::Component {
public:
    int number = 0;
    plat::Ref<plat::Object> vehicle;        // the player's vehicle at the start
    plat::Ref<plat::Object> secondVehicle;  // the one the player goes on with, if any
    plat::Ref<plat::Object> start;          // start pose (and respawn before a checkpoint)
    std::vector<plat::Ref<plat::Object>> checkpoints;      // ground, in passing order
    std::vector<plat::Ref<plat::Object>> heliCheckpoints;  // helicopter, in passing order
    plat::Ref<plat::Object> cargo;  // goods shown on the vehicle at set-up, if any
    float cameraDistance = 8;       // chase camera
    float cameraHeight = 3;
    std::string sky;                       // sky material name; empty keeps the scene's
    std::vector<std::string> environment;  // environment objects shown
    std::string water;                     // water material name; empty keeps the scene's
    bool lastMissionButtons = false;       // the complete panel's last-mission button set

    // The mode component on the same object.
    [[nodiscard]] PlayMode* mode() const;
    // The running mission's record (the active LevelNN root's), or null.
    [[nodiscard]] static MissionRecord* running(plat::Runtime& rt);
};
