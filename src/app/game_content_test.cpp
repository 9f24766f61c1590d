// The game's content tables: every vehicle kind of data/vehicles.json drives up a 10-degree
// ramp, brakes and takes short steering taps at speed, and a damaged table is one line naming
// the file, JSON path and cause.

#include "app/game_content.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
// (an average of at least 4 m/s/s), so a driver can stop before a turn. The same holds when
// the gas is still held with the brake (a foot rolling from one pedal to the other, W and S
// down together): the brake wins, and the car stays stopped instead of creeping on.
TEST(GameVehicles, EveryKindSlowsAtOnceAndStopsShortOnFullBrake) {
    ASSERT_FALSE(gameKinds().empty());
    for (const bool gasHeld : {false, true}) {
        for (const VehicleTuning* kind : gameKinds()) {
            SCOPED_TRACE(kind->name + (gasHeld ? ", gas still held" : ""));
            ASSERT_TRUE(kChassis.count(kind->name));
            KindOnGround k(*kind);
            k.input().setAxis("Throttle", 1);
            const float cruise = std::min(25.0f, kind->topSpeedKmh / 3.6f * 0.9f);
            for (int i = 0; i < 3000 && k.metresPerSecond() < cruise; ++i) k.rt.frame(kDt);
            const float v0 = k.metresPerSecond();
            ASSERT_GE(v0, cruise);
            if (!gasHeld) k.input().setAxis("Throttle", 0);
            k.input().setAxis("Brake", 1);
            const float z0 = k.car->position().z;
            k.run(0.5);
            EXPECT_LT(k.metresPerSecond(), 0.9f * v0) << "no slowing in the first half second";
            for (int i = 0; i < 1000 && k.cc->speed() > 2; ++i) k.rt.frame(kDt);
            EXPECT_LT(k.car->position().z - z0, v0 * v0 / (2 * 4.0f)) << "from " << v0 << " m/s";
            if (gasHeld) {
                const float stoppedAt = k.car->position().z;
                k.run(2);
                EXPECT_LT(std::fabs(k.car->position().z - stoppedAt), 0.5f)
                    << "held still with both pedals down";
            }
        }
    }
}

// The car's heading in degrees (0 along +Z, clockwise from above).
float headingOf(const Object& car) {
    const Vec3 f = car.forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

// Short taps of the steering keys at speed: a tap turns the car a few degrees and the car
// settles on its new heading; it never spins, also when the tap comes under full brake (the
// light rear used to let go and turn the car round). Held at walking pace, full steering
// still turns the car sharply.
TEST(GameVehicles, EveryKindTakesShortSteeringTapsAtSpeedWithoutSpinning) {
    struct Step {
        double at, seconds;
        float steer;
    };
    struct Case {
        const char* name;
        bool braking;
        std::vector<Step> taps;
        float most;  // degrees the heading may turn at most
    };
    const std::vector<Case> cases = {
        {"one tap", false, {{0, 0.1, 1}}, 8},
        {"one tap under full brake", true, {{0, 0.1, 1}}, 12},
        {"a held quarter second under full brake", true, {{0, 0.25, -1}}, 20},
        {"a tap each way", false, {{0, 0.1, 1}, {0.3, 0.1, -1}}, 8},
        {"four quick taps under full brake",
         true,
         {{0, 0.1, 1}, {0.1, 0.1, -1}, {0.2, 0.1, 1}, {0.3, 0.1, -1}},
         12},
    };
    ASSERT_FALSE(gameKinds().empty());
    for (const Case& c : cases) {
        for (const VehicleTuning* kind : gameKinds()) {
            SCOPED_TRACE(kind->name + ": " + c.name);
            KindOnGround k(*kind);
            k.input().setAxis("Throttle", 1);
            const float cruise = std::min(25.0f, kind->topSpeedKmh / 3.6f * 0.9f);
            for (int i = 0; i < 3000 && k.metresPerSecond() < cruise; ++i) k.rt.frame(kDt);
            ASSERT_GE(k.metresPerSecond(), cruise);
            if (c.braking) {
                k.input().setAxis("Throttle", 0);
                k.input().setAxis("Brake", 1);
            }
            const float start = headingOf(*k.car);
            float widest = 0;
            const double end = c.taps.back().at + c.taps.back().seconds + 3;
            for (double t = 0; t < end; t += kDt) {
                float steer = 0;
                for (const Step& s : c.taps)
                    if (t >= s.at && t < s.at + s.seconds) steer = s.steer;
                k.input().setAxis("Steer", steer);
                k.rt.frame(kDt);
                float turned = std::remainder(headingOf(*k.car) - start, 360.0f);
                widest = std::max(widest, std::fabs(turned));
            }
            EXPECT_LT(widest, c.most) << "degrees turned";
            EXPECT_LT(
                std::fabs(dot(k.car->getComponent<RigidBody>()->angularVelocity(), k.car->up())),
                0.05f)
                << "still turning after the taps";
        }
    }
    // At walking pace a held full steer still turns the car round a tight corner.
    for (const VehicleTuning* kind : gameKinds()) {
        SCOPED_TRACE(kind->name + ": held at walking pace");
        KindOnGround k(*kind);
        k.input().setAxis("Throttle", 1);
        for (int i = 0; i < 3000 && k.metresPerSecond() < 4; ++i) k.rt.frame(kDt);
        k.input().setAxis("Throttle", 0.3f);
        k.input().setAxis("Steer", 1);
        const float start = headingOf(*k.car);
        float turned = 0;
        for (int i = 0; i < 400 && turned < 90; ++i) {
            k.rt.frame(kDt);
            turned = std::fabs(std::remainder(headingOf(*k.car) - start, 360.0f));
        }
        EXPECT_GE(turned, 90) << "a quarter turn within 8 s";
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
