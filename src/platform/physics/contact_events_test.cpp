// Scene-bound contact calls: only the entrant with the tag (on its collider's object or its
// body's) sets them off, once unless told otherwise, for trigger entries and collisions.

#include "platform/physics/contact_events.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"

using namespace plat;

namespace {

constexpr double kDt = 1.0 / 50;

// ContactEvents reaches Hit by the name in its Call, so describe must register it under exactly
// that string.
struct Counter : Component {
    int hits = 0;
    void Hit() { ++hits; }
    static void describe(TypeInfo<Counter>& t) { t.method("Hit", &Counter::Hit); }
};

struct ContactEventsFixture : ::testing::Test {
    Runtime rt;
    Object* zone = nullptr;
    Counter* counter = nullptr;
    ContactEvents* events = nullptr;

    ContactEventsFixture() {
        registerPhysicsTypes(rt.types());
        rt.types().add<Counter>("Counter");
        // Enabling a collider or body looks up the PhysicsSystem, so it has to exist before the
        // zone gets its components.
        installPhysics(rt);
        zone = &rt.createObject("Zone");
        zone->setPosition({0, 0, 5});
        auto& box = zone->addComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.setTrigger(true);
        // Adding the component may already have placed a box of the default size; size is a plain
        // field, so only this rebuild makes the 2x2x2 shape count. Centred on z = 5, it spans z 4
        // to 6.
        box.refreshShape();
        counter = &zone->addComponent<Counter>();
        events = &zone->addComponent<ContactEvents>();
        events->tag = "player";
        Call hit;
        hit.target = zone->ref();
        hit.method = "Hit";
        events->triggerEnter.push_back(hit);
        events->collisionEnter.push_back(hit);
    }

    // A kinematic body (its collider on a child, the tag on the child or on the body's object)
    // driven through the zone, back to the start and through again.
    void driveThroughTwice(const std::string& tag, bool tagTheBody) {
        Object& car = rt.createObject("Car");
        Object& shell = rt.createObject("Shell", &car);
        auto& box = shell.addComponent<BoxCollider>();
        box.size = {1, 1, 1};
        box.refreshShape();
        // The body arrives after the shell's collider, so addBody has to move that collider from
        // static onto the car.
        car.addComponent<RigidBody>().setKinematic(true);
        (tagTheBody ? car : shell).setTag(tag);
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i <= 100; ++i) {
                // Each pass goes from z = 0 to z = 10 in 0.1 m moves. Going back for the second
                // pass is a 10 m jump, above kKinematicJump, so the car teleports and doesn't
                // sweep back through the zone.
                car.setPosition({0, 0, 0.1f * static_cast<float>(i)});
                rt.frame(kDt);
            }
    }
};

TEST_F(ContactEventsFixture, TheTaggedEntrantFiresTheCallsOnce) {
    driveThroughTwice("player", false);
    EXPECT_EQ(counter->hits, 1);
    EXPECT_TRUE(events->fired);
}

TEST_F(ContactEventsFixture, TheTagOnTheEntrantsBodyCountsToo) {
    driveThroughTwice("player", true);
    EXPECT_EQ(counter->hits, 1);
}

TEST_F(ContactEventsFixture, AnotherTagFiresNothing) {
    driveThroughTwice("traffic", false);
    EXPECT_EQ(counter->hits, 0);
    EXPECT_FALSE(events->fired);
}

TEST_F(ContactEventsFixture, NotOnceFiresOnEveryEntry) {
    events->once = false;
    driveThroughTwice("player", false);
    EXPECT_EQ(counter->hits, 2);
}

TEST_F(ContactEventsFixture, ACollisionFiresTheCollisionCalls) {
    // With the trigger flag off, contacts with the zone arrive as collisions, so any hit must come
    // from collisionEnter.
    zone->getComponent<BoxCollider>()->setTrigger(false);
    zone->getComponent<BoxCollider>()->refreshShape();
    Object& crate = rt.createObject("Crate");
    crate.setTag("player");
    // The crate's underside starts at y = 3.5 and the zone's top is at y = 1, leaving 2.5 m to
    // fall within the loop's two seconds.
    crate.setPosition({0, 4, 5});
    auto& box = crate.addComponent<BoxCollider>();
    box.size = {1, 1, 1};
    box.refreshShape();
    crate.addComponent<RigidBody>().setMass(5);
    for (int i = 0; i < 100; ++i) rt.frame(kDt);
    EXPECT_EQ(counter->hits, 1);
}

}  // namespace
