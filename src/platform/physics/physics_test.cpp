// The physics components on objects: bodies carrying objects, colliders joining the
// nearest body, pose writes, trigger and collision callbacks with their edge rules, queries
// and particle hits.

#include "platform/physics/physics.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/register.hpp"

using namespace plat;

namespace {

constexpr double kDt = 1.0 / 50;  // one physics step per frame

// Writes every callback it gets as "<own object> <kind> <other object>".
struct Listener : Component {
    std::vector<std::string>* log = nullptr;
    // Optional reactions, run inside the enter callback.
    Collider* disableOnEnter = nullptr;
    Object* deactivateOnEnter = nullptr;
    Object* destroyOnEnter = nullptr;

    void note(std::string_view kind, const Object& other) {
        if (log) log->push_back(fmt::format("{} {} {}", object().name(), kind, other.name()));
    }
    void onTriggerEnter(Collider& c) override {
        note("enter", c.object());
        if (disableOnEnter) disableOnEnter->setEnabled(false);
        if (deactivateOnEnter) deactivateOnEnter->setActive(false);
        if (destroyOnEnter) runtime().destroy(destroyOnEnter);
    }
    void onTriggerStay(Collider& c) override { note("stay", c.object()); }
    void onTriggerExit(Collider& c) override { note("exit", c.object()); }
    void onCollisionEnter(const Collision& c) override { note("hit", *c.object); }
    void onParticleHit(Object& o) override { note("particle", o); }
};

struct PhysicsFixture : ::testing::Test {
    Runtime rt;
    std::vector<std::string> log;

    PhysicsFixture() {
        registerPhysicsTypes(rt.types());
        installPhysics(rt);
        installPackages(rt);
    }
    PhysicsSystem& physics() { return rt.get<PhysicsSystem>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
    Object& box(std::string name, Vec3 pos, Vec3 size, bool trigger = false) {
        Object& o = rt.createObject(std::move(name));
        o.setPosition(pos);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.setTrigger(trigger);
        c.refreshShape();
        return o;
    }
    Listener& listen(Object& o) {
        auto& l = o.addComponent<Listener>();
        l.log = &log;
        return l;
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
};

// A kinematic mover pushed by pose writes through a trigger: one enter, stays, one exit.
TEST_F(PhysicsFixture, PoseWrittenKinematicBodyCrossesTriggerOnce) {
    Object& zone = box("Zone", {0, 0, 5}, {2, 2, 2}, true);
    listen(zone);
    Object& mover = box("Mover", {0, 0, 0}, {1, 1, 1});
    auto& rb = mover.addComponent<RigidBody>();
    rb.setKinematic(true);
    listen(mover);
    for (int i = 0; i < 100; ++i) {
        mover.setPosition({0, 0, 0.1f * static_cast<float>(i)});
        rt.frame(kDt);
    }
    EXPECT_EQ(count("Zone enter Mover"), 1);
    EXPECT_EQ(count("Mover enter Zone"), 1);
    EXPECT_EQ(count("Zone exit Mover"), 1);
    EXPECT_GT(count("Zone stay Mover"), 10);
    // Enter comes before any stay, exit after the last stay.
    auto first = std::find(log.begin(), log.end(), "Zone enter Mover");
    auto stay = std::find(log.begin(), log.end(), "Zone stay Mover");
    auto exit = std::find(log.begin(), log.end(), "Zone exit Mover");
    EXPECT_LT(first, stay);
    EXPECT_LT(stay, exit);
}

// A crate the scene lets sleep: asleep in a zone it still hears stay every step, and game
// code that moves its object wakes it and takes it out (one exit).
TEST_F(PhysicsFixture, SleepingCrateStaysInItsZoneUntilTheGameMovesIt) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Object& zone = box("Zone", {0, 1, 0}, {4, 2, 4}, true);
    listen(zone);
    Object& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto& rb = crate.addComponent<RigidBody>();
    rb.setCanSleep(true);
    for (int i = 0; i < 500 && !rb.sleeping(); ++i) frames(1);
    ASSERT_TRUE(rb.sleeping());
    const Vec3 rest = crate.position();
    log.clear();
    frames(50);
    EXPECT_EQ(count("Zone stay Crate"), 50);
    EXPECT_EQ(crate.position(), rest);

    crate.setPosition({10, 0.5f, 0});
    frames(1);
    EXPECT_FALSE(rb.sleeping());
    EXPECT_EQ(count("Zone exit Crate"), 1);
    EXPECT_NEAR(crate.position().x, 10, 0.01f);
}

// Dynamic bodies carry their objects; a collider on a child belongs to the parent's body.
TEST_F(PhysicsFixture, ChildColliderJoinsAncestorBodyAndFallsWithIt) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Object& crate = rt.createObject("Crate");
    crate.setPosition({0, 3, 0});
    Object& shell = rt.createObject("Shell", &crate);
    shell.setLocalPosition({0, 0, 0});
    auto& c = shell.addComponent<BoxCollider>();  // before the body exists
    auto& rb = crate.addComponent<RigidBody>();
    rb.setMass(5);
    EXPECT_EQ(c.attachedRigidBody(), &rb);
    frames(150);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
    EXPECT_NEAR(shell.position().y, 0.5f, 0.05f);
    // Disabling the body leaves the collider static where it is.
    rb.setEnabled(false);
    EXPECT_EQ(c.attachedRigidBody(), nullptr);
    auto hit = physics().rayCast({0, 5, 0}, Vec3::down(), 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &shell);
}

TEST_F(PhysicsFixture, SwitchingKinematicZeroesVelocityAndKeepsPose) {
    Object& o = box("Body", {0, 10, 0}, {1, 1, 1});
    auto& rb = o.addComponent<RigidBody>();
    frames(20);
    EXPECT_LT(rb.velocity().y, -2.0f);
    Vec3 before = o.position();
    rb.setKinematic(true);
    o.setPosition({3, 1, 0});  // respawn: kinematic, place, dynamic
    frames(1);
    rb.setKinematic(false);
    EXPECT_EQ(rb.velocity(), Vec3{});
    EXPECT_NEAR(o.position().x, 3, 1e-4);
    EXPECT_NE(o.position().y, before.y);
    // A pose written right before a switch, in the same frame, is where the body goes
    // (short moves too, which a kinematic body would otherwise sweep).
    frames(10);
    Vec3 placed = o.position() + Vec3{1, 0, 0};
    o.setPosition(placed);
    rb.setKinematic(true);  // dynamic, placed, kinematic
    frames(5);
    EXPECT_EQ(o.position(), placed);
    placed = placed + Vec3{1, 0, 0};
    o.setPosition(placed);
    rb.setKinematic(false);  // kinematic, placed, dynamic
    frames(1);
    EXPECT_NEAR(o.position().x, placed.x, 1e-4);
}

// Disabling a collider, deactivating its object or destroying it inside a trigger gives no
// exit, and events queued in the same step for it are dropped.
struct LeaveCase {
    const char* name;
    int how;  // 0 disable collider, 1 deactivate object, 2 destroy object
};
class TriggerLeave : public PhysicsFixture, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerLeave, NoExitAndNoStaleEvents) {
    // Two zones overlap the car: both pairs enter in the same step. The first zone's handler
    // takes the car's collider away, so the second zone must not hear of it.
    Object& zoneA = box("ZoneA", {0, 0, 0}, {2, 2, 2}, true);
    Object& zoneB = box("ZoneB", {0, 0, 0.5f}, {2, 2, 2}, true);
    Listener& la = listen(zoneA);
    listen(zoneB);
    Object& car = box("Car", {0, 0, 30}, {1, 1, 1});
    car.addComponent<RigidBody>().setKinematic(true);
    listen(car);
    frames(2);
    auto* col = car.getComponent<BoxCollider>();
    switch (GetParam().how) {
        case 0:
            la.disableOnEnter = col;
            break;
        case 1:
            la.deactivateOnEnter = &car;
            break;
        case 2:
            la.destroyOnEnter = &car;
            break;
    }
    car.setPosition({0, 0, 0.2f});  // teleport into both zones
    frames(3);
    EXPECT_EQ(count("ZoneA enter Car"), 1);
    EXPECT_EQ(count("ZoneB enter Car"), 0);
    EXPECT_EQ(count("ZoneA exit Car"), 0);
    EXPECT_EQ(count("ZoneA stay Car"), 0);
    if (GetParam().how == 0) {
        // Re-enabling inside gives a fresh enter.
        col->setEnabled(true);
        frames(1);
        EXPECT_EQ(count("ZoneA enter Car"), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerLeave,
                         ::testing::Values(LeaveCase{"DisableCollider", 0},
                                           LeaveCase{"DeactivateObject", 1},
                                           LeaveCase{"DestroyObject", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A collider on a child of a body reports to the child and to the body's object.
TEST_F(PhysicsFixture, EventsReachColliderObjectAndBodyObject) {
    Object& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    listen(zone);
    Object& bus = rt.createObject("Bus");
    bus.setPosition({0, 0, 20});
    bus.addComponent<RigidBody>().setKinematic(true);
    listen(bus);
    Object& door = box("Door", {0, 0, 20}, {1, 1, 1});
    door.setParent(&bus);
    listen(door);
    // The bus's own trigger on a child never fires for the bus's own colliders.
    Object& seat = box("Seat", {0, 0, 20}, {3, 3, 3}, true);
    seat.setParent(&bus);
    listen(seat);
    frames(2);
    EXPECT_TRUE(log.empty());
    bus.setPosition({0, 0, 0});
    frames(1);
    EXPECT_EQ(count("Door enter Zone"), 1);
    EXPECT_EQ(count("Bus enter Zone"), 2);  // through the door and the seat
    EXPECT_EQ(count("Zone enter Door"), 1);
    EXPECT_EQ(count("Seat enter Door"), 0);
}

// A path follower writing the pose of a kinematic train car fires a static trigger.
TEST_F(PhysicsFixture, PathFollowerMovesKinematicBodyThroughTrigger) {
    Object& zone = box("Station", {10, 0, 0}, {1, 4, 4}, true);
    listen(zone);
    Object& pathObj = rt.createObject("Track");
    auto& path = pathObj.addComponent<Path>();
    path.setPoints({{0, 0, 0}, {20, 0, 0}});
    Object& car = box("Wagon", {0, 0, 0}, {1, 1, 1});
    car.addComponent<RigidBody>().setKinematic(true);
    auto& f = car.addComponent<PathFollower>();
    f.path = path.ref<Path>();
    f.speed = 10;
    frames(150);
    EXPECT_EQ(count("Station enter Wagon"), 1);
    EXPECT_EQ(count("Station exit Wagon"), 1);
}

TEST_F(PhysicsFixture, DynamicBodyHitsStaticBoxAndBothHear) {
    Object& wall = box("Wall", {0, 0, 5}, {4, 4, 1});
    listen(wall);
    Object& ball = box("Ball", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto& rb = ball.addComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({0, 0, 10});
    struct Probe : Component {
        Collision seen;
        int hits = 0;
        void onCollisionEnter(const Collision& c) override {
            seen = c;
            ++hits;
        }
    };
    auto& probe = ball.addComponent<Probe>();
    listen(ball);
    frames(40);
    EXPECT_EQ(count("Wall hit Ball"), 1);
    EXPECT_EQ(count("Ball hit Wall"), 1);
    ASSERT_EQ(probe.hits, 1);
    EXPECT_EQ(probe.seen.object, &wall);
    EXPECT_EQ(probe.seen.body, nullptr);
    EXPECT_LT(probe.seen.normal.z, -0.9f);  // from the wall towards the ball
    EXPECT_GT(probe.seen.relativeVelocity.z, 5.0f);
}

TEST_F(PhysicsFixture, ParticleHitsReachBothSidesAndTriggersOnlyWhenAsked) {
    Object& gun = rt.createObject("Gun");
    listen(gun);
    Object& target = box("Target", {0, 0, 10}, {1, 1, 1});
    listen(target);
    Object& zone = box("Zone", {0, 0, 5}, {2, 2, 2}, true);
    listen(zone);
    auto hit = physics().particleRay(gun, {0, 0, 0}, Vec3::forward(), 50);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &target);
    EXPECT_EQ(count("Target particle Gun"), 1);
    EXPECT_EQ(count("Gun particle Target"), 1);
    hit = physics().particleRay(gun, {0, 0, 0}, Vec3::forward(), 50, 0xffffffffu, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &zone);
    // An overlap particle touching both reports each collider once.
    log.clear();
    Object& big = box("Big", {0, 0, 7.5f}, {1, 1, 1});
    listen(big);
    EXPECT_EQ(physics().particleHit(gun, {0, 0, 6.6f}, 1.0f, 0xffffffffu, true), 2);
    EXPECT_EQ(count("Zone particle Gun"), 1);
    EXPECT_EQ(count("Big particle Gun"), 1);
    EXPECT_EQ(count("Gun particle Zone"), 1);
}

// Layer masks select colliders by their object's layer.
TEST_F(PhysicsFixture, QueriesFollowObjectLayers) {
    Object& near = box("Near", {0, 0, 3}, {1, 1, 1});
    box("Far", {0, 0, 6}, {1, 1, 1});
    near.setLayer(4);
    frames(1);
    auto hit = physics().rayCast({0, 0, 0}, Vec3::forward(), 20, ~(1u << 4));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Far");
    hit = physics().rayCast({0, 0, 0}, Vec3::forward(), 20, 1u << 4);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &near);
}

}  // namespace
