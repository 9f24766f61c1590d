// The game's content tables: every vehicle kind of data/vehicles.json drives up a 10-degree
// ramp and brakes, and a damaged table is one line naming the file, JSON path and cause.

#include "app/game_content.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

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

// Each kind must climb a 10-degree slope: driven force / mass well above g*sin(10) = 1.7.
TEST(GameVehicles, EveryKindClimbsATenDegreeRampAndBrakes) {
    Runtime kinds;
    installPackages(kinds);
    ASSERT_EQ(kinds.get<VehicleTunings>().loadFile((gameDataDir() / "vehicles.json").string()), "");
    ASSERT_FALSE(kinds.get<VehicleTunings>().all().empty());
    for (const auto& row : kinds.get<VehicleTunings>().all()) {
        const VehicleTuning& t = *row;
        SCOPED_TRACE(t.name);
        auto size = kChassis.find(t.name);
        ASSERT_NE(size, kChassis.end()) << "a kind with no chassis size in this test";
        Runtime rt;
        registerPhysicsTypes(rt.types());
        registerPackagesTypes(rt.types());
        installInput(rt);
        installPhysics(rt);
        installPackages(rt);
        rt.createObject("Ground").addComponent<PlaneCollider>();
        // A ramp rising along +Z from z = 10: a long box tilted 10 degrees about X.
        const float angle = 10, len = 80;
        Object& ramp = rt.createObject("Ramp");
        ramp.setPose({0, std::sin(angle * kDeg2Rad) * len / 2 - 0.5f, 10 + len / 2},
                     fromEuler({-angle, 0, 0}));
        auto& rc = ramp.addComponent<BoxCollider>();
        rc.size = {20, 1, len};
        rc.refreshShape();

        float rideHeight = t.wheelRadius + t.suspensionRest - t.wheelY + 0.1f;
        Object& o = rt.createObject("Car", nullptr, false);
        o.setPosition({0, rideHeight, -5});
        o.addComponent<BoxCollider>().size = size->second;
        o.addComponent<RigidBody>();
        auto& cc = o.addComponent<CarController>();
        cc.kind.ptr = &t;
        o.setActive(true);
        auto run = [&](double s) {
            for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) rt.frame(kDt);
        };
        auto& input = rt.get<VirtualInput>();
        input.setAxis("Throttle", 1);
        double seconds = 0;
        while (seconds < 30 && o.position().z < 50) {
            run(0.5);
            seconds += 0.5;
        }
        EXPECT_GT(o.position().z, 50) << "stalled on the slope after " << seconds << " s";
        EXPECT_GT(o.position().y, 5) << "is on the ramp";
        EXPECT_GT(o.up().y, 0.9f) << "stays upright";
        input.setAxis("Throttle", 0);
        input.setAxis("Brake", 1);
        run(0.3);
        EXPECT_EQ(cc.brakeInput(), 1);
        run(5);
        // Below the reverse threshold a held brake reverses: either way it stopped climbing.
        EXPECT_LT(cc.speed(), 3);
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
