// One physics step of a mission-sized world: 300 static colliders, 40 triggers, 30 dynamic
// bodies (or 300, or 1,000: the cost per body should stay flat) and 2 driving ray-cast
// vehicles, on the bare world and through the component layer (objects, colliders, bodies,
// car controllers, event delivery to listeners). Counts heap allocations per step, both
// through operator new and through Bullet's own allocator (alloc_counter).
//
// The workload is steady for any iteration count: the crates stand in piles of 30 off the
// roads, the cars drive straight along their roads at a held speed and are put back at the
// start of the road at its end (a respawn). Events and speed are averages over the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "alloc_counter.hpp"
#include "app/game_content.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/register.hpp"

// Under callgrind every run of a benchmark writes one profile of its measured steps alone,
// without the world's construction or its settling steps (the last file is the final run).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BK_MEASURE_BEGIN() CALLGRIND_ZERO_STATS
#define BK_MEASURE_END() CALLGRIND_DUMP_STATS_AT("measured steps")
#else
#define BK_MEASURE_BEGIN()
#define BK_MEASURE_END()
#endif

namespace {

using namespace plat;

// Where crate `i` stands: the first pile of 30 where the mission has it, the others in a row
// south of the blocks, clear of every road the cars use.
Vec3 cratePosition(int i) {
    const int pile = i / 30, k = i % 30;
    const float x0 = pile == 0 ? -30.0f : static_cast<float>(pile - 1) * 8.0f - 136.0f;
    const float z = pile == 0 ? 0.0f : -130.0f;
    return {static_cast<float>(k % 6) * 1.1f + x0, 0.6f + static_cast<float>(k / 6) * 1.05f, z};
}

struct MissionWorld {
    PhysicsWorld w;
    VehicleId cars[2];
    BodyId chassis[2];
    PhysicsPose starts[2];

    explicit MissionWorld(int bodies) {
        ColliderDesc ground;
        ground.shape = ShapeDesc::box({300, 0.5f, 300});
        ground.ownerPose.position = {0, -0.5f, 0};
        w.createCollider(ground);
        for (int i = 0; i < 299; ++i) {  // scenery: a grid of blocks around the roads
            ColliderDesc d;
            d.shape = ShapeDesc::box({2, 3, 2});
            float x = static_cast<float>(i % 20) * 14.0f - 140.0f;
            float z = static_cast<float>(i / 20) * 14.0f - 100.0f;
            d.ownerPose.position = {x + 7.0f, 3, z + 7.0f};
            w.createCollider(d);
        }
        for (int i = 0; i < 40; ++i) {  // checkpoints and hazard zones on the roads
            ColliderDesc d;
            d.shape = ShapeDesc::box({3, 2, 3});
            d.trigger = true;
            d.ownerPose.position = {static_cast<float>(i % 8) * 14.0f - 56.0f, 2,
                                    static_cast<float>(i / 8) * 14.0f - 28.0f};
            w.createCollider(d);
        }
        for (int i = 0; i < bodies; ++i) {  // crates and rocks, in piles
            BodyDesc b;
            b.pose.position = cratePosition(i);
            b.mass = 20;
            BodyId id = w.createBody(b);
            ColliderDesc d;
            d.body = id;
            d.shape = i % 2 ? ShapeDesc::sphere(0.5f) : ShapeDesc::box({0.5f, 0.5f, 0.5f});
            w.createCollider(d);
        }
        for (int c = 0; c < 2; ++c) {
            BodyDesc b;
            b.pose.position = {c == 0 ? 0.0f : 28.0f, 1.0f, 0.0f};
            b.mass = 1200;
            chassis[c] = w.createBody(b);
            starts[c] = b.pose;
            ColliderDesc d;
            d.body = chassis[c];
            d.shape = ShapeDesc::box({0.9f, 0.35f, 2.0f});
            w.createCollider(d);
            VehicleDesc vd;
            for (float z : {1.4f, -1.4f})
                for (float x : {-0.85f, 0.85f})
                    vd.wheels.push_back({.connection = {x, -0.2f, z}, .front = z > 0});
            cars[c] = w.createVehicle(chassis[c], vd);
        }
    }
    // Straight along the roads at x = 0 and x = 28 (through the checkpoints there), holding
    // about 40 km/h; past the last block a car is put back at the road's other end.
    void step() {
        for (int c = 0; c < 2; ++c) {
            PhysicsPose p = w.pose(chassis[c]);
            if (std::abs(p.position.z) > 110) {
                PhysicsPose back = starts[c];
                back.position.z = p.position.z > 0 ? -100.0f : 100.0f;
                w.setPose(chassis[c], back);
            }
            const float force =
                std::clamp((40.0f - std::abs(w.speedKmh(cars[c]))) * 150.0f, 0.0f, 1500.0f);
            for (int wheel = 0; wheel < 4; ++wheel) {
                w.setEngineForce(cars[c], wheel, wheel < 2 ? 0.0f : force);
                w.setSteering(cars[c], wheel, 0.0f);
            }
        }
        w.step();
    }
};

void BM_PhysicsStepMissionWorld(benchmark::State& state) {
    {
        const int bodies = static_cast<int>(state.range(0));
        MissionWorld m(bodies);
        for (int i = 0; i < 500; ++i) m.step();  // settle the piles, get the cars going
        std::size_t before = bench::allocations();
        std::size_t bulletBefore = bench::bulletAllocations();
        double events = 0, kmh = 0;
        BK_MEASURE_BEGIN();
        for (auto _ : state) {
            m.step();
            events += static_cast<double>(m.w.events().size());
            kmh += std::abs(m.w.speedKmh(m.cars[0]));
        }
        BK_MEASURE_END();
        auto steps = static_cast<double>(state.iterations());
        state.counters["allocs_per_step"] =
            static_cast<double>(bench::allocations() - before) / steps;
        state.counters["bullet_allocs_per_step"] =
            static_cast<double>(bench::bulletAllocations() - bulletBefore) / steps;
        state.counters["events_per_step"] = events / steps;
        state.counters["car_kmh"] = kmh / steps;
        state.counters["us_per_body"] = benchmark::Counter(
            steps * bodies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}
BENCHMARK(BM_PhysicsStepMissionWorld)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same world as scene objects. One frame of 0.02 s runs exactly one physics step.
struct EventCounter : Component {
    int* events = nullptr;
    void onTriggerEnter(Collider&) override { ++*events; }
    void onTriggerStay(Collider&) override { ++*events; }
    void onTriggerExit(Collider&) override { ++*events; }
    void onCollisionEnter(const Collision&) override { ++*events; }
    void onCollisionStay(const Collision&) override { ++*events; }
};

struct MissionScene {
    Runtime rt;
    int events = 0;
    CarController* cars[2] = {};
    Vec3 startAt[2];
    Quat startFacing[2];

    Object& box(const char* name, Vec3 pos, Vec3 size, bool trigger) {
        Object& o = rt.createObject(name, nullptr, false);
        o.setPosition(pos);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    explicit MissionScene(int bodies) {
        registerPhysicsTypes(rt.types());
        registerPackagesTypes(rt.types());
        installInput(rt);
        installPhysics(rt);
        installPackages(rt);
        (void)rt.get<VehicleTunings>().loadFile((gameDataDir() / "vehicles.json").string());
        box("Ground", {0, -0.5f, 0}, {600, 1, 600}, false).setActive(true);
        for (int i = 0; i < 299; ++i) {
            float x = static_cast<float>(i % 20) * 14.0f - 140.0f;
            float z = static_cast<float>(i / 20) * 14.0f - 100.0f;
            box("Block", {x + 7.0f, 3, z + 7.0f}, {4, 6, 4}, false).setActive(true);
        }
        for (int i = 0; i < 40; ++i) {
            Object& t = box("Zone",
                            {static_cast<float>(i % 8) * 14.0f - 56.0f, 2,
                             static_cast<float>(i / 8) * 14.0f - 28.0f},
                            {6, 4, 6}, true);
            t.addComponent<EventCounter>().events = &events;
            t.setActive(true);
        }
        for (int i = 0; i < bodies; ++i) {
            Object& o = rt.createObject("Crate", nullptr, false);
            o.setPosition(cratePosition(i));
            if (i % 2)
                o.addComponent<SphereCollider>().radius = 0.5f;
            else
                o.addComponent<BoxCollider>();
            o.addComponent<RigidBody>().setMass(20);
            o.addComponent<EventCounter>().events = &events;
            o.setActive(true);
        }
        for (int c = 0; c < 2; ++c) {  // along the roads between the blocks, through zones
            Object& o = rt.createObject("Car", nullptr, false);
            o.setPose({c == 0 ? -100.0f : 100.0f, 1.2f, c == 0 ? -2.0f : 12.0f},
                      fromEuler({0, c == 0 ? 90.0f : -90.0f, 0}));
            o.addComponent<BoxCollider>().size = {2, 1, 4};
            o.addComponent<RigidBody>();
            startAt[c] = o.position();
            startFacing[c] = o.rotation();
            cars[c] = &o.addComponent<CarController>();
            o.addComponent<EventCounter>().events = &events;
            o.setActive(true);
        }
        auto& vi = rt.get<VirtualInput>();
        vi.setAxis("Throttle", 0.6f);
    }
    void step() {
        // At the end of its road a car is put back at the start, on its lane and heading
        // (a respawn, speed kept), so it never drifts into the blocks.
        for (int c = 0; c < 2; ++c) {
            Object& o = cars[c]->object();
            if (std::abs(o.position().x) > 120) o.setPose(startAt[c], startFacing[c]);
        }
        rt.frame(0.02);
    }
};

void BM_PhysicsStepMissionScene(benchmark::State& state) {
    {
        const int bodies = static_cast<int>(state.range(0));
        MissionScene m(bodies);
        for (int i = 0; i < 500; ++i) m.step();
        std::size_t before = bench::allocations();
        std::size_t bulletBefore = bench::bulletAllocations();
        int eventsBefore = m.events;
        double kmh = 0;
        BK_MEASURE_BEGIN();
        for (auto _ : state) {
            m.step();
            kmh += m.cars[0]->speed();
        }
        BK_MEASURE_END();
        auto steps = static_cast<double>(state.iterations());
        state.counters["allocs_per_step"] =
            static_cast<double>(bench::allocations() - before) / steps;
        state.counters["bullet_allocs_per_step"] =
            static_cast<double>(bench::bulletAllocations() - bulletBefore) / steps;
        state.counters["callbacks_per_step"] = static_cast<double>(m.events - eventsBefore) / steps;
        state.counters["car_kmh"] = kmh / steps;
        state.counters["us_per_body"] = benchmark::Counter(
            steps * bodies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}
BENCHMARK(BM_PhysicsStepMissionScene)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Stacks of crates five high that have come to rest, with and without leave to sleep
// (second argument). The same stay events are delivered either way; asleep, a resting crate
// should cost next to nothing per step.
void BM_PhysicsStepRestingStacks(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    const bool canSleep = state.range(1) != 0;
    PhysicsWorld w;
    ColliderDesc ground;
    ground.shape = ShapeDesc::box({300, 0.5f, 300});
    ground.ownerPose.position = {0, -0.5f, 0};
    w.createCollider(ground);
    std::vector<BodyId> crates;
    for (int i = 0; i < bodies; ++i) {
        const int stack = i / 5, level = i % 5;
        BodyDesc b;
        b.pose.position = {static_cast<float>(stack % 20) * 3.0f - 30.0f,
                           0.5f + static_cast<float>(level) * 1.001f,
                           static_cast<float>(stack / 20) * 3.0f - 30.0f};
        b.mass = 20;
        b.canSleep = canSleep;
        crates.push_back(w.createBody(b));
        ColliderDesc d;
        d.body = crates.back();
        d.shape = ShapeDesc::box({0.5f, 0.5f, 0.5f});
        w.createCollider(d);
    }
    for (int i = 0; i < 300; ++i) w.step();  // settle, then two seconds at rest
    std::size_t before = bench::allocations();
    std::size_t bulletBefore = bench::bulletAllocations();
    double events = 0;
    BK_MEASURE_BEGIN();
    for (auto _ : state) {
        w.step();
        events += static_cast<double>(w.events().size());
    }
    BK_MEASURE_END();
    auto steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(bench::allocations() - before) / steps;
    state.counters["bullet_allocs_per_step"] =
        static_cast<double>(bench::bulletAllocations() - bulletBefore) / steps;
    state.counters["events_per_step"] = events / steps;
    state.counters["asleep"] = static_cast<double>(
        std::count_if(crates.begin(), crates.end(), [&](BodyId id) { return w.sleeping(id); }));
    state.counters["us_per_body"] = benchmark::Counter(
        steps * bodies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStepRestingStacks)
    ->Args({30, 0})
    ->Args({30, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
