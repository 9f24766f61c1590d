// The game's content tables: every vehicle kind of data/vehicles.json drives up a 10-degree
// ramp and brakes, and a damaged table is one line naming the file, JSON path and cause.

#include "app/game_content.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/render/materials.hpp"
#include "platform/scene/layers.hpp"
#include "support/temp_dir.hpp"

using namespace plat;

namespace {

constexpr double kDt = 1.0 / 50;

// The chassis box each kind of the game's table is built with (its templates' sizes).
const std::map<std::string, Vec3> kChassis = {
    {"jeep", {2, 1, 4}},
    {"truck", {2.4f, 1.6f, 6.5f}},
    {"trailerTruck", {2.5f, 1.8f, 8.5f}},
    {"tank", {3.4f, 1.4f, 6.5f}},
    {"bus", {2.5f, 2, 8}},
    {"missileLauncher", {2.6f, 1.6f, 7.5f}},
};

// One car of a kind of the game's table on flat ground (and whatever the test adds).
struct KindOnGround {
    Runtime rt;
    Object* car = nullptr;
    CarController* cc = nullptr;

    explicit KindOnGround(const VehicleTuning& t, const std::function<void(Runtime&)>& world = {}) {
        registerPhysicsTypes(rt.types());
        registerPackagesTypes(rt.types());
        installInput(rt);
        installPhysics(rt);
        installPackages(rt);
        rt.createObject("Ground").addComponent<PlaneCollider>();
        if (world) world(rt);
        const float rideHeight = t.wheelRadius + t.suspensionRest - t.wheelY + 0.1f;
        car = &rt.createObject("Car", nullptr, false);
        car->setPosition({0, rideHeight, -5});
        car->addComponent<BoxCollider>().size = kChassis.at(t.name);
        car->addComponent<RigidBody>();
        cc = &car->addComponent<CarController>();
        cc->kind.ptr = &t;
        car->setActive(true);
    }
    VirtualInput& input() { return rt.get<VirtualInput>(); }
    void run(double s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) rt.frame(kDt);
    }
    float metresPerSecond() const { return cc->speed() / 3.6f; }
};

// The rows of the game's vehicles.json (empty when it does not load).
const std::vector<const VehicleTuning*>& gameKinds() {
    static Runtime kinds;
    static std::vector<const VehicleTuning*> all = [] {
        std::vector<const VehicleTuning*> rows;
        installPackages(kinds);
        auto& table = kinds.get<VehicleTunings>();
        if (table.loadFile((gameDataDir() / "vehicles.json").string()).empty())
            for (const auto& row : table.all()) rows.push_back(&*row);
        return rows;
    }();
    return all;
}

// Each kind must climb a 10-degree slope: driven force / mass well above g*sin(10) = 1.7.
TEST(GameVehicles, EveryKindClimbsATenDegreeRampAndBrakes) {
    ASSERT_FALSE(gameKinds().empty());
    for (const VehicleTuning* kind : gameKinds()) {
        SCOPED_TRACE(kind->name);
        ASSERT_TRUE(kChassis.count(kind->name)) << "a kind with no chassis size in this test";
        KindOnGround k(*kind, [](Runtime& rt) {
            // A ramp rising along +Z from z = 10: a long box tilted 10 degrees about X.
            const float angle = 10, len = 80;
            Object& ramp = rt.createObject("Ramp");
            ramp.setPose({0, std::sin(angle * kDeg2Rad) * len / 2 - 0.5f, 10 + len / 2},
                         fromEuler({-angle, 0, 0}));
            auto& rc = ramp.addComponent<BoxCollider>();
            rc.size = {20, 1, len};
            rc.refreshShape();
        });
        k.input().setAxis("Throttle", 1);
        double seconds = 0;
        while (seconds < 30 && k.car->position().z < 50) {
            k.run(0.5);
            seconds += 0.5;
        }
        EXPECT_GT(k.car->position().z, 50) << "stalled on the slope after " << seconds << " s";
        EXPECT_GT(k.car->position().y, 5) << "is on the ramp";
        EXPECT_GT(k.car->up().y, 0.9f) << "stays upright";
        k.input().setAxis("Throttle", 0);
        k.input().setAxis("Brake", 1);
        k.run(0.3);
        EXPECT_EQ(k.cc->brakeInput(), 1);
        k.run(5);
        // Below the reverse threshold a held brake reverses: either way it stopped climbing.
        EXPECT_LT(k.cc->speed(), 3);
    }
}

// Full brake from speed on flat ground: the car slows at once and stops in a short distance
// (an average of at least 4 m/s/s), so a driver can stop before a turn.
TEST(GameVehicles, EveryKindSlowsAtOnceAndStopsShortOnFullBrake) {
    ASSERT_FALSE(gameKinds().empty());
    for (const VehicleTuning* kind : gameKinds()) {
        SCOPED_TRACE(kind->name);
        ASSERT_TRUE(kChassis.count(kind->name));
        KindOnGround k(*kind);
        k.input().setAxis("Throttle", 1);
        const float cruise = std::min(25.0f, kind->topSpeedKmh / 3.6f * 0.9f);
        for (int i = 0; i < 3000 && k.metresPerSecond() < cruise; ++i) k.rt.frame(kDt);
        const float v0 = k.metresPerSecond();
        ASSERT_GE(v0, cruise);
        k.input().setAxis("Throttle", 0);
        k.input().setAxis("Brake", 1);
        const float z0 = k.car->position().z;
        k.run(0.5);
        EXPECT_LT(k.metresPerSecond(), 0.9f * v0) << "no slowing in the first half second";
        for (int i = 0; i < 1000 && k.cc->speed() > 2; ++i) k.rt.frame(kDt);
        EXPECT_LT(k.car->position().z - z0, v0 * v0 / (2 * 4.0f)) << "from " << v0 << " m/s";
    }
}

// A folder with a damaged table reports it by file and JSON path; a folder without one
// reads the game's own.
TEST(GameContent, ADamagedTableIsOneLineAndAMissingOneIsTheGames) {
    app_test::TempDir dir;
    std::filesystem::create_directories(dir.path());
    auto fresh = [] {
        auto rt = std::make_unique<Runtime>();
        installPackages(*rt);
        rt->emplace<Materials>();
        rt->emplace<Layers>();
        return rt;
    };
    auto rt = fresh();
    EXPECT_EQ(loadGameContent(*rt, dir.path()), "");
    EXPECT_NE(rt->get<VehicleTunings>().find("tank"), nullptr);

    const auto file = dir.path() / "vehicles.json";
    std::ofstream(file) << R"({"vehicles": [{"name": "cart", "mass": "heavy"}]})";
    rt = fresh();
    std::string err = loadGameContent(*rt, dir.path());
    EXPECT_EQ(err, file.string() + ": /vehicles/0/mass: expected a number");
    EXPECT_EQ(rt->get<VehicleTunings>().find("cart"), nullptr);
}

}  // namespace
