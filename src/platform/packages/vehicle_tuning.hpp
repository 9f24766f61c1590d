#pragma once
// The vehicle kinds a game drives and their tuning: one row per kind (mass, engine force,
// brakes, steering, wheel layout, suspension, top speed). The table is a runtime service
// filled from the game's data (VehicleTunings::loadFile); scene files name a kind by its
// row's name ("kind": "truck") and a field of type VehicleKindRef resolves it while the
// scene loads (an unknown name is a load error).

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_codec.hpp"

namespace plat {

// One row of the tuning table. Wheel positions are in chassis (object) space. Engine force
// is per driven wheel, brake force per wheel; suspension stiffness and damping are per unit
// of chassis mass (so sag is g/(wheels*k)).
struct VehicleTuning {
    std::string name;          // as written in scene files
    float mass = 1000;         // kg
    float engineForce = 0;     // N per driven wheel at full throttle
    float brakeForce = 0;      // N per wheel at full brake
    float maxSteerAngle = 30;  // degrees at standstill
    float highSpeedSteer = 1;  // fraction of maxSteerAngle left at top speed
    float topSpeedKmh = 1;
    float reverseSpeedKmh = 1;
    float wheelRadius = 0.4f;
    float halfTrack = 1;           // x of the wheels
    float wheelY = 0;              // y of the suspension mounts
    float frontZ = 1, rearZ = -1;  // first and last axle
    int axles = 2;                 // 2 or more, evenly between frontZ and rearZ
    bool allWheelDrive = false;    // else the rear axles drive
    float suspensionRest = 0.3f, suspensionTravel = 0.3f, suspensionStiffness = 30;
    float dampingCompression = 4, dampingRelaxation = 2;
    float frictionSlip = 1.5f, rollInfluence = 0.1f;
};

class VehicleTunings {
public:
    // Null for an unknown name.
    [[nodiscard]] const VehicleTuning* find(std::string_view name) const;
    // The first row (what a controller with no kind named drives); null when empty.
    [[nodiscard]] const VehicleTuning* first() const;
    [[nodiscard]] const std::vector<std::unique_ptr<VehicleTuning>>& all() const { return rows_; }
    // Adds a row or, when the name exists, overwrites it in place (pointers stay valid).
    const VehicleTuning& set(const VehicleTuning& t);

    // Reads {"vehicles": [{"name": "jeep", "mass": 1200, ...}, ...]}, every field of a row
    // required. Returns "" or one line naming the source, the JSON path and the cause;
    // nothing is changed when the table has an error.
    std::string loadJson(const nlohmann::json& j, const std::string& source);
    std::string loadFile(const std::string& path);

private:
    std::vector<std::unique_ptr<VehicleTuning>> rows_;
};

// A scene-file reference to a vehicle kind by name. Empty = none named.
struct VehicleKindRef {
    const VehicleTuning* ptr = nullptr;
    [[nodiscard]] const VehicleTuning* get() const { return ptr; }
    const VehicleTuning* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const VehicleKindRef&) const = default;
};

template <>
struct FieldCodec<VehicleKindRef> {
    static std::string decode(const nlohmann::json& j, VehicleKindRef& out, LoadContext& ctx);
    static void encode(const VehicleKindRef& k, nlohmann::json& out);
};

}  // namespace plat
