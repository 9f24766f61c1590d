// The vehicle packages in small worlds: cars of every kind driving, turning, climbing and
// stopping under the virtual axes; the chase camera; the helicopter's flight; weapons whose
// shots hit tagged targets; and bit-identical reruns.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/random.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/ground_dust.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/packages/register.hpp"
#include "platform/packages/weapon_launcher.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/render/materials.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/register.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template.hpp"
#include "platform/scene/template_data.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

using namespace plat;

namespace {

constexpr double kDt = 1.0 / 50;  // one physics step per frame

// The vehicle kinds of these worlds: a light four-wheeler and a heavy three-axle truck.
constexpr const char* kKinds = R"({"vehicles": [
  {"name": "jeep", "mass": 1200, "engineForce": 2000, "brakeForce": 3000, "maxSteerAngle": 35,
   "highSpeedSteer": 0.35, "topSpeedKmh": 120, "reverseSpeedKmh": 30, "wheelRadius": 0.4,
   "halfTrack": 0.85, "wheelY": -0.3, "frontZ": 1.3, "rearZ": -1.3, "axles": 2,
   "allWheelDrive": true, "suspensionRest": 0.35, "suspensionTravel": 0.3,
   "suspensionStiffness": 30, "dampingCompression": 4.4, "dampingRelaxation": 2.3,
   "frictionSlip": 1.8, "rollInfluence": 0.1},
  {"name": "truck", "mass": 6000, "engineForce": 6000, "brakeForce": 9000, "maxSteerAngle": 30,
   "highSpeedSteer": 0.4, "topSpeedKmh": 90, "reverseSpeedKmh": 20, "wheelRadius": 0.55,
   "halfTrack": 1.1, "wheelY": -0.5, "frontZ": 2.4, "rearZ": -2.2, "axles": 3,
   "allWheelDrive": false, "suspensionRest": 0.4, "suspensionTravel": 0.3,
   "suspensionStiffness": 35, "dampingCompression": 4.4, "dampingRelaxation": 2.5,
   "frictionSlip": 1.6, "rollInfluence": 0.05}
]})";

// Counts what reaches a target: trigger enters, collisions and particle hits, by the
// other side's tag.
struct Recorder : Component {
    std::vector<std::string> log;
    // The entries keep the order of the calls. count compares whole strings, so a test has to
    // spell both the event and the tag, as in "enter player".
    void onTriggerEnter(Collider& c) override { log.push_back("enter " + c.object().tag()); }
    void onTriggerExit(Collider& c) override { log.push_back("exit " + c.object().tag()); }
    void onCollisionEnter(const Collision& c) override { log.push_back("hit " + c.object->tag()); }
    void onParticleHit(Object& o) override { log.push_back("particle " + o.tag()); }
    [[nodiscard]] int count(const std::string& s) const {
        return static_cast<int>(std::count(log.begin(), log.end(), s));
    }
};

// Base of the fixtures below: one runtime with input, physics and packages, the two vehicle kinds
// and a ground plane. It is also derived from inside test bodies, where a test needs several
// separate worlds.
struct World : ::testing::Test {
    Runtime rt;
    World() {
        rt.emplace<Layers>();
        registerPhysicsTypes(rt.types());
        registerPackagesTypes(rt.types());
        installInput(rt);
        installPhysics(rt);
        installPackages(rt);
        // An ASSERT macro returns from the function, which a constructor does not allow, so a bad
        // table is reported with EXPECT and the set-up goes on.
        EXPECT_EQ(rt.get<VehicleTunings>().loadJson(nlohmann::json::parse(kKinds), "kinds"), "");
        Object& ground = rt.createObject("Ground");
        ground.setTag("plane");
        ground.addComponent<PlaneCollider>();
    }
    VirtualInput& input() { return rt.get<VirtualInput>(); }
    void run(double seconds) {
        // Rounds instead of truncating, because a quotient such as 0.1 / 0.02 may come out just
        // under 5 in floating point and would then lose a frame.
        int n = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
    // Makes a collider without a rigid body. The size and the trigger flag are written after the
    // component was added, hence the refreshShape and setTrigger calls that follow.
    Object& staticBox(std::string name, Vec3 pos, Vec3 size, bool trigger = false, Quat rot = {}) {
        Object& o = rt.createObject(std::move(name));
        o.setPose(pos, rot);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        c.refreshShape();
        c.setTrigger(trigger);
        return o;
    }
    const VehicleTuning* kind(std::string_view name) { return rt.get<VehicleTunings>().find(name); }
    CarController& car(const VehicleTuning* kind, Vec3 size, Vec3 pos, Quat rot = {}) {
        // Created inactive and switched on last, so that the box size, the body and the kind are
        // all in place when the controller starts.
        Object& o = rt.createObject("Car", nullptr, false);
        o.setTag("player");
        o.setPose(pos, rot);
        o.addComponent<BoxCollider>().size = size;
        o.addComponent<RigidBody>();
        auto& cc = o.addComponent<CarController>();
        cc.kind.ptr = kind;
        o.setActive(true);
        return cc;
    }
    // With springs at rest length the wheels end 0.3 + 0.35 + 0.4 = 1.05 m below the chassis
    // origin, so at 1.2 the jeep starts 0.15 m clear of the ground. It drops and then sags, which
    // is why tests that measure small movements let it settle first.
    CarController& jeep(Vec3 pos = {0, 1.2f, 0}) { return car(kind("jeep"), {2, 1, 4}, pos); }
};

// Two driven axles give four wheels of 2000 N, so 8000 N on 1200 kg, or about 6.7 m/s^2. Without
// losses that covers 60 m in a little over 4 s, and the limit of 12 s leaves wide room for
// friction and steering.
TEST_F(World, JeepReachesTriggerAheadUnderFullThrottleOnce) {
    Object& gate = staticBox("Gate", {0, 1, 50}, {12, 4, 2}, true);
    auto& rec = gate.addComponent<Recorder>();
    CarController& cc = jeep();
    input().setAxis("Throttle", 1);
    double t = 0;
    // Ends by time as well, so a car that never moves fails the checks instead of hanging the
    // test. At z = 60 the rear of the 4 m long car is at 58, past the gate's far face at 51, so
    // the exit must have been reported too.
    while (t < 20 && cc.object().position().z < 60) {
        run(0.1);
        t += 0.1;
    }
    EXPECT_GT(cc.object().position().z, 60) << "after " << t << " s";
    EXPECT_LT(t, 12) << "a jeep covers 60 m in well under 12 s";
    // Exactly one, not at least one: a car that is inside the trigger for many steps must not
    // enter it again.
    EXPECT_EQ(rec.count("enter player"), 1);
    EXPECT_EQ(rec.count("exit player"), 1);
    EXPECT_NEAR(cc.object().position().x, 0, 1.0) << "drives straight";
    EXPECT_GT(cc.speed(), 30) << "km/h";
}

TEST_F(World, StopHaltsAndHoldsUntilControlReturns) {
    CarController& cc = jeep();
    input().setAxis("Throttle", 1);
    run(3);
    ASSERT_GT(cc.speed(), 20);
    // The throttle axis stays at 1 through the whole test. The car therefore has to hold still
    // against a held pedal, and it must drive off again with no new input once control is back.
    cc.canControl = false;
    cc.stop();
    // Read before another frame runs, so stop() itself has to clear the velocity.
    EXPECT_EQ(cc.body()->velocity(), Vec3{});
    // The reference position is taken five frames after the stop, so the small settling of the
    // springs is not counted as creeping.
    run(0.1);
    Vec3 held = cc.object().position();
    run(2);
    EXPECT_NEAR(cc.speed(), 0, 0.5);
    EXPECT_LT(distance(held, cc.object().position()), 0.3f);
    cc.canControl = true;  // control back, throttle still held: it drives again
    run(2);
    EXPECT_GT(cc.speed(), 10);
}

TEST_F(World, AxesDoNothingWithoutControlOrWhenDisabled) {
    CarController& cc = jeep();
    run(1);  // settle on the suspension
    Vec3 start = cc.object().position();
    // Two separate switches are tried in turn with the same axes held: first an enabled controller
    // without control, then a disabled one with control. Both distances are measured from the same
    // start, so a slow drift over the two phases would add up.
    cc.canControl = false;
    input().setAxis("Vertical", 1);
    input().setAxis("Horizontal", 1);
    run(3);
    EXPECT_LT(distance(start, cc.object().position()), 0.1f);
    cc.canControl = true;
    cc.setEnabled(false);
    run(3);
    EXPECT_LT(distance(start, cc.object().position()), 0.1f);
}

TEST_F(World, PedalsAndSteeringTurnTheCar) {
    CarController& cc = jeep();
    Object& pedalObj = rt.createObject("Gas");
    // Both pedals sit on one object, and the controller refers to the components themselves. They
    // are pressed by direct calls, so no UI or touch input is needed here.
    auto& gas = pedalObj.addComponent<CarPedal>();
    auto& right = pedalObj.addComponent<CarPedal>();
    right.role = CarPedal::Role::Right;
    cc.gasPedal = gas.ref<CarPedal>();
    cc.rightButton = right.ref<CarPedal>();
    gas.press();
    right.press();
    run(4);
    Vec3 p = cc.object().position();
    // The car starts at x = 0 facing +Z, so its right is +X.
    EXPECT_GT(p.x, 3) << "turned right";
    EXPECT_GT(cc.speed(), 5);
    // Mode 2 (steering wheel) ignores the arrow buttons.
    rt.get<CarInputMode>().mode = 2;
    run(0.5);
    // The right button is still pressed here, so an exact zero shows that the mode and not a
    // released button took the steering away.
    EXPECT_EQ(cc.steerInput(), 0);
    gas.clear();
    // No frame runs after clear(), so the flag and the analogue value both have to drop within the
    // call.
    EXPECT_FALSE(gas.pressed);
    EXPECT_EQ(gas.input, 0);
}

TEST_F(World, TeleportedCarArrivesAndDrivesOn) {
    CarController& cc = jeep();
    input().setAxis("Throttle", 1);
    run(2);
    // The order is the point: the body is made kinematic, the pose is written, one frame runs, and
    // only then is the body dynamic again. The throttle is held all the while, and the car must
    // not be pulled back to where the physics last had it.
    cc.body()->setKinematic(true);
    cc.object().setPose({40, 1.2f, 40}, fromEuler({0, 90, 0}));
    run(0.02);
    cc.body()->setKinematic(false);
    EXPECT_NEAR(cc.object().position().x, 40, 0.01);
    run(2);
    EXPECT_GT(cc.object().position().x, 45) << "drives along its new heading (+X)";
    // A yaw of 90 degrees turns +Z into +X, so the car should now gain x while z stays near 40.
    // Speed kept from the old heading would show up here as a drift in z.
    EXPECT_NEAR(cc.object().position().z, 40, 1.5);
}

// Scene files name the kind and wire pedals, body fields and the camera's target by path.
TEST_F(World, VehiclesLoadFromSceneFilesAndBadKindsAreNamed) {
    // The document is built in memory under a file name, so no scene file is read from disk.
    SceneDocument doc;
    doc.file = "vehicles.json";
    doc.files[doc.file] = nlohmann::json::parse(R"({"objects": [
        {"name": "Truck", "tag": "player", "position": [0, 1.5, 0], "components": [
            {"type": "BoxCollider", "size": [2.4, 1.6, 6.5]},
            {"type": "RigidBody", "drag": 0.05, "isKinematic": true},
            {"type": "CarController", "kind": "truck", "gasPedal": "/Pedals/Gas"}]},
        {"name": "Pedals", "children": [
            {"name": "Gas", "components": [{"type": "CarPedal", "role": 0}]}]},
        {"name": "CarCamera", "components": [
            {"type": "CarCamera", "targetCar": "/Truck", "distance": 9, "height": 3}]}
    ]})");
    // The truck names a pedal that stands later in the file and the camera names a car that stands
    // earlier, so references have to resolve whichever way they point.
    LoadResult r = buildScene(rt, doc);
    ASSERT_TRUE(r.ok()) << r.errors.front();
    auto* truck = rt.findObject("Truck")->getComponent<CarController>();
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->kind.get(), kind("truck"));
    // The scene gives the body no mass. The 6000 comes from the truck's tuning row, while
    // isKinematic comes from the scene and must survive the controller's set-up.
    EXPECT_EQ(truck->body()->mass(), 6000);
    EXPECT_TRUE(truck->body()->isKinematic());
    EXPECT_EQ(truck->gasPedal.get(), rt.findObject("Gas")->getComponent<CarPedal>());
    auto* cam = rt.findObject("CarCamera")->getComponent<CarCamera>();
    // The path names an object, and the reference resolves to the CarController on it.
    EXPECT_EQ(cam->targetCar.get(), truck);
    EXPECT_EQ(cam->distance, 9);

    doc.files[doc.file] = nlohmann::json::parse(R"({"objects": [{"name": "T", "components": [
        {"type": "CarController", "kind": "tractor"}]}]})");
    r = buildScene(rt, doc);
    ASSERT_FALSE(r.ok());
    // Searched for within the message, so a prefix such as the file name does not matter. The JSON
    // path, the bad name and the list of known kinds must follow each other as written.
    EXPECT_NE(r.errors.front().find("/objects/0/components/0/kind: unknown vehicle kind "
                                    "\"tractor\" (one of \"jeep\", \"truck\""),
              std::string::npos)
        << r.errors.front();
}

// A damaged row is one line naming the JSON path and the cause, and changes nothing.
TEST_F(World, DamagedTuningRowsAreNamedAndLeaveTheTableAsItWas) {
    struct Case {
        const char* edit;  // JSON merge patch on the first row
        const char* where;
    };
    // In a merge patch a null removes the key, so the wheelRadius case tests a missing field and
    // not one of the wrong type. The misspelt wheelRadiuss is added beside the correct key, which
    // leaves the unknown key as the only fault. Renaming the first row to truck is reported at
    // index 1, because the clash shows only when the second row is read.
    const Case cases[] = {
        {R"({"mass": "heavy"})", "kinds: /vehicles/0/mass: expected a number"},
        {R"({"mass": 0})", "kinds: /vehicles/0/mass: must be above zero"},
        {R"({"axles": 1})", "kinds: /vehicles/0/axles: expected 2 to 8 axles"},
        {R"({"axles": 2.5})", "kinds: /vehicles/0/axles: expected a whole number"},
        {R"({"allWheelDrive": 1})", "kinds: /vehicles/0/allWheelDrive: expected true or false"},
        {R"({"frontZ": -2})", "kinds: /vehicles/0/frontZ: the front axle must be ahead"},
        {R"({"wheelRadius": null})", "kinds: /vehicles/0/wheelRadius: missing"},
        {R"({"wheelRadiuss": 1})", "kinds: /vehicles/0/wheelRadiuss: unknown field"},
        {R"({"name": ""})", "kinds: /vehicles/0/name: a vehicle kind needs a name"},
        {R"({"name": "truck"})", "kinds: /vehicles/1/name: \"truck\" is listed twice"},
    };
    VehicleTunings& table = rt.get<VehicleTunings>();
    // Copied as a number, not kept as a pointer to the row, because a row overwritten in place
    // would change along with the pointer and the comparison would prove nothing.
    const float jeepMass = table.find("jeep")->mass;
    for (const Case& c : cases) {
        auto j = nlohmann::json::parse(kKinds);
        j["vehicles"][0].merge_patch(nlohmann::json::parse(c.edit));
        std::string err = table.loadJson(j, "kinds");
        // rfind with position 0 tests for a prefix. The messages may go on after it, as the one
        // about the front axle does.
        EXPECT_EQ(err.rfind(c.where, 0), 0u) << c.edit << " gave: " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << c.edit;
        EXPECT_EQ(table.find("jeep")->mass, jeepMass) << c.edit;
    }
    EXPECT_NE(table.loadJson(nlohmann::json::parse(R"({"cars": []})"), "kinds"), "");
}

// With no kind named a controller drives the table's first row.
TEST_F(World, AControllerWithNoKindDrivesTheFirstRow) {
    CarController& cc = car(nullptr, {2, 1, 4}, {0, 1.2f, 0});
    // Compares addresses: tuning() has to refer to the table's own row and not to a copy. The jeep
    // is first because rows are appended in the order of the list.
    EXPECT_EQ(&cc.tuning(), kind("jeep"));
    EXPECT_EQ(cc.body()->mass(), 1200);
}

// --- chase camera ----------------------------------------------------------------------------

// Dust behind the wheels: thrown up from a dusty ground at speed, never from a road lying
// over it or from a standing car, and never by touching the game's numbers.
TEST(GroundDust, RisesFromDustyGroundUnderMovingWheelsOnly) {
    struct Case {
        const char* what;
        bool road;  // a dustless slab over the grass along the whole drive
        float throttle;
        bool dust;
    } cases[] = {
        {"grass at speed", false, 1, true},
        {"a road over the grass", true, 1, false},
        {"standing on grass", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fixture cannot be created while TestBody is pure virtual, so a local type with an
        // empty one gives every case its own fresh runtime. No particle or random state carries
        // over between cases.
        struct DustWorld : World {
            void TestBody() override {}
        } w;
        registerRenderTypes(w.rt.types());
        installRender(w.rt);
        auto& mats = w.rt.get<Materials>();
        // The slabs have a renderer and no collider. The car still rolls on the plane from World,
        // and a slab only decides which material lies under the wheels. The centre is half the
        // thickness of 0.2 below the wanted top, and a length of 200 centred on z = 60 covers -40
        // to 160, more than the whole drive.
        auto slab = [&](const char* name, const char* material, float top, float width) {
            Object& o = w.rt.createObject(name);
            o.setPosition({0, top - 0.1f, 60});
            o.setLocalScale({width, 0.2f, 200});
            o.addComponent<MeshRenderer>().material.ptr = mats.find(material);
        };
        slab("Field", "Grass", 0, 300);
        Material deck;
        deck.name = "Deck";
        mats.set(deck);
        // Only 2 cm above the grass, which is still there below it. Dust must follow the uppermost
        // material, not just any dusty one under the wheel.
        if (c.road) slab("Road", "Deck", 0.02f, 8);
        CarController& cc = w.jeep();
        // Draws from a copy, so the check itself does not advance the game's generator. The same
        // draw after the run gives the same number only if nothing took a number from the original
        // in between.
        const std::uint32_t before = Random(w.rt.random()).next();
        w.input().setAxis("Throttle", c.throttle);
        w.run(3);
        const auto& particles = w.rt.get<Particles>();
        EXPECT_EQ(particles.liveCount() > 0, c.dust) << particles.liveCount();
        if (c.dust) {
            // Makes sure that the car really drove, so the dust cannot come from spinning on the
            // spot.
            EXPECT_GT(cc.object().position().z, 15);
            particles.forEachLive([&](Vec3 p, float size, Color col, bool) {
                EXPECT_LT(p.z, cc.object().position().z) << "behind the car";
                EXPECT_GT(size, 0);
                EXPECT_NEAR(col.r, mats.find("Grass")->dust.r, 1e-6f);
            });
        }
        EXPECT_EQ(Random(w.rt.random()).next(), before) << "the game's numbers untouched";
    }
}

// The rotor's wind under a helicopter held at a height: a ring of dust over a dusty ground or
// of spray over water, thicker the lower it flies; nothing from high up, from a ground
// without dust, or from a rotor idling on the ground; never by touching the game's numbers.
// The rotor's wind under a helicopter held at a height: a ring of dust over a dusty ground or
// of spray over water, thicker the lower it flies and wider the higher; nothing from high up,
// from a ground without dust (a helipad, unless the ring reaches past its edge), or from a
// rotor idling on the ground; never by touching the game's numbers.
TEST(GroundDust, RotorWashBlowsARingOffTheGroundUnderALowHelicopter) {
    struct Case {
        const char* what;
        const char* ground;  // "Sand" (dusty), "Sea" (water) or "Deck" (neither)
        float pad;           // half-width of a dustless helipad under it on that ground, or 0
        float height;        // of the helicopter's base over the ground, metres
        float thrust;        // engine force, m/s^2
        int puffs;           // -1: none; else at least this many after a second
    } cases[] = {
        {"low over sand", "Sand", 0, 2, 9.81f, 20},
        {"low over the sea", "Sea", 0, 2, 9.81f, 20},
        {"high over sand", "Sand", 0, GroundDust::kWashHeight + 2, 9.81f, -1},
        {"low over a deck", "Deck", 0, 2, 9.81f, -1},
        {"idling on sand", "Sand", 0, 1, 0, -1},
        {"taking off from a helipad", "Sand", 11, 0, 12.5f, -1},
        {"ten metres over a helipad", "Sand", 11, 10, 9.81f, 5},
    };
    // The world is gone when the lambda returns, so the live particles are copied into seen and
    // the sand's dust colour is handed out through a parameter.
    auto fly = [](const Case& c, std::vector<Particle>& seen, Color& dust) {
        struct WashWorld : World {
            void TestBody() override {}
        } w;
        registerRenderTypes(w.rt.types());
        installRender(w.rt);
        auto& mats = w.rt.get<Materials>();
        Material sand, sea, deck;
        sand.name = "Sand";
        sand.dust = {0.7f, 0.6f, 0.4f, 0.5f};
        sea.name = "Sea";
        sea.water = true;
        deck.name = "Deck";
        for (const Material& m : {sand, sea, deck}) mats.set(m);
        dust = sand.dust;
        // Only 3 cm thick, so the helipad with its top at 0.03 lies exactly on the ground slab,
        // whose top is at 0.
        auto slab = [&](const char* name, const char* material, float top, float width) {
            Object& o = w.rt.createObject(name);
            o.setPosition({0, top - 0.015f, 0});
            o.setLocalScale({width, 0.03f, width});
            o.addComponent<MeshRenderer>().material.ptr = mats.find(material);
        };
        slab("Ground slab", c.ground, 0, 200);
        if (c.pad > 0) slab("Helipad", "Deck", 0.03f, 2 * c.pad);
        Object& heli = w.rt.createObject("Heli", nullptr, false);
        // Raised by the pad's thickness as well, so the height counts from the surface directly
        // below, be it pad or ground.
        heli.setPosition({0, c.height + (c.pad > 0 ? 0.03f : 0), 0});
        // The thrust feeds the wash but must not lift the helicopter, or the heights of the cases
        // would not hold.
        heli.addComponent<RigidBody>().setKinematic(true);  // held where it is
        auto& hc = heli.addComponent<HelicopterController>();
        heli.setActive(true);
        hc.engineForce = c.thrust;
        const std::uint32_t before = Random(w.rt.random()).next();
        w.run(1);
        EXPECT_EQ(Random(w.rt.random()).next(), before) << "the game's numbers untouched";
        seen.clear();
        w.rt.get<Particles>().forEachLive([&](Vec3 p, float size, Color col, bool glow) {
            Particle x;
            x.position = p;
            x.size = size;
            x.color = col;
            x.glow = glow;
            seen.push_back(x);
        });
    };
    std::vector<Particle> seen;
    Color dust;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fly(c, seen, dust);
        if (c.puffs < 0) {
            EXPECT_TRUE(seen.empty()) << seen.size();
            continue;
        }
        EXPECT_GE(static_cast<int>(seen.size()), c.puffs);
        const bool water = std::string(c.ground) == "Sea";
        for (const Particle& p : seen) {
            // The helicopter stands over the origin, so this is the distance from the point below
            // it. With a pad the lower limit is its half-width, 11, which shows that the puffs
            // come from the sand beyond it.
            const float out = std::hypot(p.position.x, p.position.z);
            EXPECT_GT(out, std::max(2.0f, c.pad)) << "a ring round the point under it";
            EXPECT_LT(p.position.y, c.height) << "raised off the ground, not from the rotor";
            // Sand dust has a blue of 0.4, so a value above 0.9 also tells spray from dust.
            if (water)
                EXPECT_GT(p.color.b, 0.9f) << "white spray";
            else
                EXPECT_NEAR(p.color.r, dust.r, 1e-6f) << "the ground's own dust";
        }
    }
    // Thicker the nearer the ground.
    std::vector<Particle> low, high;
    // The same ground and thrust at two heights, so the number of particles depends on height
    // alone. The puffs value of 0 plays no part, as fly does not read it.
    fly({"low", "Sand", 0, 2, 9.81f, 0}, low, dust);
    fly({"higher", "Sand", 0, GroundDust::kWashHeight * 0.7f, 9.81f, 0}, high, dust);
    EXPECT_GT(low.size(), high.size() * 2) << low.size() << " vs " << high.size();
    // Needed beside the comparison above, which a height that raises no dust at all would pass as
    // well.
    EXPECT_FALSE(high.empty());
}

// Adds a settled jeep and a camera rig: the CarCamera sits on the outer object and the Camera on
// its child. The target car is left unset, so a test can first check the idle rig and then connect
// it.
struct CameraWorld : World {
    CarController* cc = nullptr;
    CarCamera* cam = nullptr;
    Object* camObj = nullptr;
    CameraWorld() {
        cc = &jeep();
        camObj = &rt.createObject("CarCamera");
        camObj->setPosition({30, 20, -30});
        cam = &camObj->addComponent<CarCamera>();
        Object& inner = rt.createObject("Inner", camObj);
        inner.addComponent<Camera>();
        run(1);  // the car settles
    }
};

TEST_F(CameraWorld, SettlesAtDistanceAndHeightBehindTheCar) {
    EXPECT_EQ(camObj->position(), (Vec3{30, 20, -30})) << "no target car: it stays put";
    cam->distance = 7.5f;
    cam->height = 1.5f;
    cam->targetCar = cc->ref<CarController>();
    run(3);
    Vec3 car = cc->object().position();
    Vec3 c = camObj->position();
    // The distance is measured in the ground plane only, with the height checked apart. The
    // straight-line distance would be longer, about 7.65 for 7.5 and 1.5.
    EXPECT_NEAR(std::hypot(c.x - car.x, c.z - car.z), 7.5, 0.05);
    EXPECT_NEAR(c.y - car.y, 1.5, 0.05);
    EXPECT_LT(c.z, car.z) << "behind the car";
    EXPECT_GT(dot(camObj->forward(), cc->object().forward()), 0.9f) << "looks ahead";
    // Clearing the target car leaves the camera where the game puts it.
    cam->targetCar = {};
    camObj->setPosition({1, 2, 3});
    run(0.5);
    EXPECT_EQ(camObj->position(), (Vec3{1, 2, 3}));
    cam->setFarClip(90);
    // The clip is set on the rig and read from the Camera on the child object.
    EXPECT_EQ(cam->innerCamera()->farClip, 90);
}

TEST_F(CameraWorld, ModesUseTheCarsMarkersOrFallBackToChase) {
    Object& hood = rt.createObject("Hood", &cc->object());
    hood.setLocalPosition({0, 0.8f, 1});
    // The marker component makes this child of the car the hood view. There is none for the wheel
    // view, which the second half of the test relies on.
    hood.addComponent<CarHoodCamera>();
    cam->targetCar = cc->ref<CarController>();
    cam->setMode(1);
    EXPECT_EQ(cam->effectiveMode(), 1);
    // No frame has run since setMode, so the rig must already have been moved by the call.
    EXPECT_LT(distance(camObj->position(), hood.position()), 1e-4f) << "applies at once";
    cam->setMode(2);  // no wheel camera on this car
    // The requested mode is kept while the effective one falls back to chase, so the two getters
    // differ here on purpose.
    EXPECT_EQ(cam->mode(), 2);
    EXPECT_EQ(cam->effectiveMode(), 0);
    Vec3 car = cc->object().position();
    // Again no frame in between: the fallback places the camera at the chase height at once.
    EXPECT_NEAR(camObj->position().y - car.y, cam->height, 1e-3);
}

// The chase camera's look-around: a drag on its pad swings the view round the car, a drag
// beside the pad does not, and let go the camera swings back behind the car.
TEST_F(CameraWorld, ADragOnTheLookPadSwingsTheViewRoundTheCarUntilLetGo) {
    // The UI is installed for this test alone, because the pad needs it to receive touches. On a
    // 1280 by 720 screen the centre is (640, 360), and half of 500 by 300 to each side gives the
    // pad's edges.
    installUi(rt);
    rt.get<UiSystem>().setScreenSize(1280, 720);
    Object& canvas = rt.createObject("Hud");
    canvas.addComponent<Canvas>();
    Object& padObj = rt.createObject("Drag", &canvas);
    auto& r = padObj.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {0.5f, 0.5f};
    r.sizeDelta = {500, 300};  // x 390..890, y 210..510
    auto& pad = padObj.addComponent<TouchPad>();
    cam->lookPad = pad.ref<TouchPad>();
    cam->targetCar = cc->ref<CarController>();
    run(2);
    // Degrees the camera stands round the car from straight behind it (positive: the view
    // turned to the right, the camera on the car's left).
    auto swing = [&] {
        const Vec3 back = camObj->position() - cc->object().position();
        const Vec3 f = cc->object().forward();
        const Vec3 right = cross(Vec3::up(), f);
        // Both parts are negated so that a camera straight behind gives atan2(0, positive) = 0. A
        // camera on the car's left has a negative part along right, which the sign turns into a
        // positive angle.
        return std::atan2(-dot(back, right), -dot(back, f)) * 180 / kPi;
    };
    EXPECT_NEAR(swing(), 0, 1);
    // The finger lands in a frame of its own and then moves dx pixels per frame, each position
    // counted from the start. It is not lifted, so the caller can check the held view before
    // ending the touch.
    auto drag = [&](Vec2 from, float dx, int frames) {
        auto& in = rt.get<Input>();
        in.touchBegin(1, from.x, from.y);
        rt.frame(kDt);
        for (int i = 1; i <= frames; ++i) {
            in.touchMove(1, from.x + dx * static_cast<float>(i), from.y);
            rt.frame(kDt);
        }
    };
    struct Case {
        const char* what;
        Vec2 from;
        float dx;
        float swung;  // degrees, held
    } cases[] = {
        // 100 pixels right: 10 units of the pad's axis, 40 degrees.
        {"right", {640, 360}, 10, 40},
        {"left", {640, 360}, -15, -60},
        {"beside the pad", {200, 360}, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drag(c.from, c.dx, 10);
        EXPECT_NEAR(cam->lookYaw(), c.swung, 0.5f);
        run(3);  // held still: the view stays swung
        EXPECT_NEAR(cam->lookYaw(), c.swung, 0.5f);
        EXPECT_NEAR(swing(), c.swung, 2);
        // Also needed by the next case, which begins a new touch with the same id.
        rt.get<Input>().touchEnd(1);
        run(3);  // let go: back behind the car
        EXPECT_NEAR(swing(), 0, 1);
        // Exactly zero, not merely close: the look-around must end completely so that no small
        // offset remains in the chase view.
        EXPECT_EQ(cam->lookYaw(), 0);
    }
}

// --- helicopter ------------------------------------------------------------------------------

struct HeliWorld : World {
    HelicopterController* heli = nullptr;
    Object* obj = nullptr;
    HeliWorld() {
        obj = &rt.createObject("Heli", nullptr, false);
        obj->setTag("Heli");
        obj->setPosition({0, 1.05f, 0});
        auto& cap = obj->addComponent<CapsuleCollider>();
        cap.radius = 1;
        cap.height = 6;
        cap.direction = 2;
        auto& rb = obj->addComponent<RigidBody>();
        rb.setMass(2000);
        heli = &obj->addComponent<HelicopterController>();
        heli->IsOnGround = true;
        obj->setActive(true);
    }
};

TEST_F(HeliWorld, LiftsHoversAndLands) {
    EXPECT_EQ(HelicopterController::current(rt), heli);
    run(1);
    EXPECT_NEAR(obj->position().y, 1, 0.2) << "idles on the ground";
    input().setAxis("Lift", 1);
    run(3);
    EXPECT_FALSE(heli->IsOnGround);
    // Unless the climb gets past 4 m, the hover and landing checks below would say little.
    float high = obj->position().y;
    EXPECT_GT(high, 4);
    input().setAxis("Lift", 0);
    run(3);  // the trim takes the climb out
    // Taken after the climb has died out. The next four seconds then test the hover by itself and
    // not the end of the climb.
    float hover = obj->position().y;
    run(4);
    EXPECT_NEAR(obj->position().y, hover, 0.5) << "hovers without input";
    EXPECT_GT(obj->up().y, 0.99f) << "level";
    input().setAxis("Pitch", 1);
    run(2);
    input().setAxis("Pitch", 0);
    EXPECT_GT(obj->position().z, 2) << "pitch forward flies forward";
    // Taken anew after the pitch, so the sideways drift is measured from here and not from the
    // starting point.
    Vec3 before = obj->position();
    input().setAxis("Roll", 1);
    input().setAxis("Yaw", 1);
    run(1.5);
    input().setAxis("Roll", 0);
    input().setAxis("Yaw", 0);
    EXPECT_GT(obj->position().x, before.x + 0.5f) << "roll right drifts right";
    EXPECT_GT(obj->forward().x, 0.3f) << "yaw right turns right";
    // Time to level out before the descent. The limit of 1.3 afterwards is the resting height of 1
    // plus some tolerance.
    run(3);
    input().setAxis("Lift", -1);
    run(8);
    EXPECT_LT(obj->position().y, 1.3f) << "landed";
}

// Full down from 20 m: with the ground's layers set it slows over the last metres and
// touches down at about touchdownSpeed; without, it comes down at the full sink rate.
TEST_F(HeliWorld, ADescentSlowsNearTheGroundOnlyWhenItKnowsTheGroundLayers) {
    obj->setLayer(6);  // not the ground's layer: the ray down sees only the ground
    for (const bool soft : {true, false}) {
        // Bit 0 stands for layer 0, the default, which the ground keeps because World sets no
        // other. With no bits the controller has no ground to look for.
        heli->groundLayers.bits = soft ? 1u : 0u;
        obj->setPosition({0, 20, 0});
        input().setAxis("Lift", 0);
        // The second round starts from a helicopter that has just landed, so height, input and
        // ground flag are all reset by hand. The two seconds of hovering then take out any speed
        // left over.
        heli->IsOnGround = false;
        run(2);
        input().setAxis("Lift", -1);
        float vy = 0;
        // At most 1200 frames, or 24 s, so a descent that never arrives ends the loop and fails
        // the ASSERT below. Otherwise vy holds the speed of the very frame in which the height
        // passed 1.3, which is the touchdown speed.
        for (int i = 0; i < 1200 && obj->position().y > 1.3f; ++i) {
            rt.frame(kDt);
            vy = obj->getComponent<RigidBody>()->velocity().y;
        }
        ASSERT_LT(obj->position().y, 1.3f) << soft;
        if (soft)
            EXPECT_GT(vy, -1.7f) << "touches down softly";
        else
            EXPECT_LT(vy, -4.0f) << "no ground known: the full sink rate";
        input().setAxis("Lift", 0);
        run(1);
    }
}

// The current helicopter belongs to its runtime: a second runtime in the same process has
// its own, and disabling or destroying the controller clears it.
TEST_F(HeliWorld, TheCurrentHelicopterIsItsRuntimes) {
    // A complete second helicopter world, alive at the same time as the fixture's own. A pointer
    // shared by the whole process would make one of the two lookups return the wrong controller.
    struct Second final : HeliWorld {
        void TestBody() override {}
    } other;
    EXPECT_EQ(HelicopterController::current(rt), heli);
    EXPECT_EQ(HelicopterController::current(other.rt), other.heli);
    obj->setActive(false);
    EXPECT_EQ(HelicopterController::current(rt), nullptr);
    // Switching off the first helicopter must not clear the other runtime's entry.
    EXPECT_EQ(HelicopterController::current(other.rt), other.heli);
    obj->setActive(true);
    EXPECT_EQ(HelicopterController::current(rt), heli);
    rt.destroy(obj);
    // One frame lets the destruction take effect before the lookup.
    run(kDt);
    EXPECT_EQ(HelicopterController::current(rt), nullptr);
    Runtime bare;  // no CurrentHelicopter installed
    EXPECT_EQ(HelicopterController::current(bare), nullptr);
}

TEST_F(HeliWorld, SinksWhenTheGameLowersEngineForceAndToleratesPoseWrites) {
    input().setAxis("Lift", 1);
    run(3);
    input().setAxis("Lift", 0);
    run(3);
    float y0 = obj->position().y;
    // A game lowering the force faster than the trim makes it sink.
    for (int i = 0; i < 50; ++i) {
        // Takes off 0.6 per frame, 30 over the second, to outrun the trim that would otherwise win
        // the height back.
        heli->engineForce -= 0.6f;
        rt.frame(kDt);
    }
    EXPECT_LT(obj->position().y, y0 - 1) << "sinks as the force falls";
    // The pull: the game moves it 5 % of the way to a target every step.
    const Vec3 target{5, 2, -3};
    for (int i = 0; i < 150; ++i) {
        if (heli->engineForce > 10) heli->engineForce -= 0.6f;
        // Each write leaves 95 % of the remaining distance, so 150 of them leave about 0.05 %: 30
        // m shrink to under 2 cm. The tolerance of 0.3 is there for what the flight itself adds
        // between the writes.
        obj->setPosition(lerp(obj->position(), target, 0.05f));
        rt.frame(kDt);
    }
    EXPECT_LT(distance(obj->position(), target), 0.3f) << "converges onto the target";
    // Airlift end: kinematic, no gravity, capsule off; the game places it.
    auto* rb = obj->getComponent<RigidBody>();
    heli->IsOnGround = true;
    rb->setKinematic(true);
    rb->setUseGravity(false);
    obj->getComponent<CapsuleCollider>()->setEnabled(false);
    obj->setPosition({5, 3, 0});
    run(1);
    // Exact equality after 50 frames: neither the controller nor the physics may move a kinematic
    // helicopter, even by rounding.
    EXPECT_EQ(obj->position(), (Vec3{5, 3, 0}));
}

TEST_F(World, HelicopterPlacedInTheAirHoldsItsHeight) {
    Object& o = rt.createObject("Heli", nullptr, false);
    o.setPosition({0, 30, 0});
    o.addComponent<SphereCollider>();
    o.addComponent<RigidBody>().setMass(1500);
    o.addComponent<HelicopterController>();
    o.setActive(true);
    run(3);
    // No input is given and no ground flag set. In three seconds a free fall would cover about 44
    // m, so staying within 0.3 m means the controller carries the weight from the start.
    EXPECT_NEAR(o.position().y, 30, 0.3);
}

TEST_F(World, RotorSpinsAtItsSpeed) {
    Object& rotor = rt.createObject("Rotor");
    auto& spin = rotor.addComponent<RotorSpin>();
    spin.rotorSpeed = 90;
    run(0.5);
    // 90 degrees per second for half a second, about the local y axis.
    EXPECT_NEAR(rotor.localEulerAngles().y, 45, 0.5);
}

// --- weapons ---------------------------------------------------------------------------------

struct WeaponWorld : World {
    Template bullet;
    WeaponLauncher* launcher = nullptr;
    WeaponController* controller = nullptr;
    WeaponWorld() {
        auto data = std::make_shared<TemplateData>();
        data->name = "bullet";
        data->file = "test";
        data->object = nlohmann::json::parse(R"({
            "name": "Bullet", "tag": "Bullet",
            "components": [ {"type": "SphereCollider", "radius": 0.2},
                            {"type": "Projectile", "speed": 40, "lifetime": 3} ] })");
        bullet = Template(data);
        Object& gun = rt.createObject("Gun");
        gun.setPosition({0, 2, 0});
        launcher = &gun.addComponent<WeaponLauncher>();
        launcher->projectile = bullet;
        launcher->fireInterval = 0.5f;
        controller = &gun.addComponent<WeaponController>();
        controller->WeaponLists.push_back(launcher->ref<WeaponLauncher>());
    }
    // The box has a rigid body only when asked for, so hits on a kinematic body and on a plain
    // static collider can both be tested.
    Recorder& target(Vec3 pos, bool kinematic) {
        Object& t = staticBox("Target", pos, {2, 2, 2});
        t.setTag("enemy");
        if (kinematic) t.addComponent<RigidBody>().setKinematic(true);
        return t.addComponent<Recorder>();
    }
};

TEST_F(WeaponWorld, ShotHitsTaggedKinematicBoxAndReportsIt) {
    Recorder& rec = target({0, 2, 20}, true);
    struct ShotListener : Component {
        std::vector<std::string>* log = nullptr;
        void onCollisionEnter(const Collision& c) override { log->push_back(c.object->tag()); }
    };
    ASSERT_TRUE(launcher->shootOnce());
    // The shot exists as soon as shootOnce returns, so a listener can be attached before it has
    // moved. At 40 m/s it needs about half a second for the 19 m to the near face, well within the
    // run below.
    Object* shot = launcher->lastProjectile();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->tag(), "Bullet");
    // Kept outside the listener because the shot, and the component with it, is destroyed on the
    // hit. The log has to be readable after that.
    std::vector<std::string> shotLog;
    shot->addComponent<ShotListener>().log = &shotLog;
    run(1);
    EXPECT_EQ(rec.count("hit Bullet"), 1);
    EXPECT_EQ(shotLog, std::vector<std::string>{"enemy"});
    EXPECT_EQ(launcher->lastProjectile(), nullptr) << "destroyed on its hit";
}

TEST_F(WeaponWorld, FastShotDoesNotPassThroughThinWall) {
    Object& wall = staticBox("Wall", {0, 2, 25}, {4, 4, 0.1f});  // between two steps
    wall.setTag("enemy");
    auto& rec = wall.addComponent<Recorder>();
    // Counted from the gun, the shot stands at about 10, 20 and then 30 m, while the wall fills
    // only 24.95 to 25.05. It is never inside the wall at the end of a step, so the hit must be
    // found along the path between two positions.
    launcher->projectileSpeed = 500;  // 10 m per step
    ASSERT_TRUE(launcher->shootOnce());
    run(0.5);
    EXPECT_EQ(rec.count("hit Bullet"), 1);
}

TEST_F(WeaponWorld, FireRateAndAmmunitionGateShots) {
    launcher->ammo = 2;
    int fired = 0;
    for (int frame = 0; frame < 100; ++frame) {  // two seconds of launch() every frame
        if (controller->launch()) ++fired;
        rt.frame(kDt);
    }
    // The interval alone would allow four shots in two seconds, so it is the ammunition that stops
    // at two.
    EXPECT_EQ(fired, 2) << "ammunition ran out";
    // A negative count means no limit, which leaves the interval as the only gate.
    launcher->ammo = -1;
    fired = 0;
    for (int frame = 0; frame < 100; ++frame) {
        if (controller->launch()) ++fired;
        rt.frame(kDt);
    }
    // The last shot of the first part is long past, so launch() fires at once and again about
    // every 25 frames: near frames 0, 25, 50 and 75. A fifth would be due at frame 100, just after
    // the loop.
    EXPECT_EQ(fired, 4) << "one shot per 0.5 s over 2 s";
}

TEST_F(WeaponWorld, HomingShotTurnsOntoOffAxisTarget) {
    // About 31 degrees off the line of fire. The box spans x from 11 to 13, so a shot flying
    // straight on at x = 0 misses it by far, and a hit proves the turn.
    Recorder& rec = target({12, 2, 20}, false);
    launcher->setTarget(&rec.object());
    ASSERT_TRUE(launcher->shootOnce());
    run(2);
    EXPECT_EQ(rec.count("hit Bullet"), 1);
}

TEST_F(WeaponWorld, BulletStreamReportsParticleHitsAndCrosshairToggles) {
    Recorder& rec = target({0, 2, 30}, true);
    launcher->bulletStream = true;
    launcher->object().setTag("Bullet");
    auto& gunRec = launcher->object().addComponent<Recorder>();
    ASSERT_TRUE(launcher->shootOnce());
    // No frame runs after shootOnce, so the stream has to report its hits within the call. Both
    // sides are told: the target gets the gun's tag, and the gun gets the target's.
    EXPECT_EQ(rec.count("particle Bullet"), 1);
    EXPECT_EQ(gunRec.count("particle enemy"), 1);
    Object& cross = rt.createObject("Crosshair");
    // Starts hidden, so the first check shows a real change and not the initial state.
    cross.setActive(false);
    launcher->crosshairObject = cross.ref();
    controller->crosshair(true);
    EXPECT_TRUE(cross.activeSelf());
    controller->crosshair(false);
    EXPECT_FALSE(cross.activeSelf());
}

// --- determinism -------------------------------------------------------------------------------

std::vector<float> drive() {
    struct Run : World {
        void TestBody() override {}
    } w;
    CarController& cc = w.jeep();
    Object& heliObj = w.rt.createObject("Heli");
    heliObj.setPosition({10, 1.05f, 0});
    heliObj.addComponent<SphereCollider>().radius = 1;
    heliObj.addComponent<RigidBody>().setMass(1500);
    heliObj.addComponent<HelicopterController>();
    for (int i = 0; i < 300; ++i) {
        // The inputs overlap and change at different frames, so one run covers driving, steering
        // both ways, coasting, climbing, hovering and rolling.
        w.input().setAxis("Throttle", i < 200 ? 1.0f : 0.0f);
        w.input().setAxis("Steer", std::sin(static_cast<float>(i) * 0.05f));
        w.input().setAxis("Lift", i < 100 ? 1.0f : 0.0f);
        w.input().setAxis("Roll", i > 150 ? 0.5f : 0.0f);
        w.rt.frame(kDt);
    }
    std::vector<float> out;
    for (Object* o : {&cc.object(), &heliObj}) {
        Vec3 p = o->position();
        Quat q = o->rotation();
        // Seven numbers per object, the car first: three of position, then four of rotation. That
        // makes index 2 the car's z, which the test reads.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(VehicleDeterminism, SameRunTwiceGivesIdenticalPoses) {
    auto a = drive();
    auto b = drive();
    // An ASSERT, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ(a.size(), b.size());
    // EXPECT_EQ on floats wants equal values, with no tolerance. A difference in the last digit
    // already means that the two runs went apart.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "value " << i;
    // Two cars that both stood still would also match, so the distance is checked as well.
    EXPECT_GT(std::fabs(a[2]), 20) << "the jeep really drove";
}

}  // namespace
