/*
 * Runs small scenes through PhysicsWorld and checks what it reports: contact and trigger events,
 * body motion, ray and overlap queries, repeatability, vehicles and sleeping. The helpers build
 * colliders and bodies, teleport them, step the world and turn the events of each step into a
 * short string such as "..ESSX", which a test compares with the string it expects. That works only
 * if events are read after each step, because events() is taken to describe the last step alone.
 * Parameterised suites run one scenario over a table of cases. The expected numbers come from a
 * step of 0.02 s, so 50 steps make one second.
 */
#include "platform/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace plat {
namespace {

// --- small helpers --------------------------------------------------------------------

PhysicsPose at(Vec3 p, Quat r = {}) { return {p, r}; }

// Makes a collider with no body, so its place in the world is the owner pose. Such a collider is
// later moved with setOwnerPose, not setPose. half holds half extents: centre y -0.5 with half
// height 0.5 puts the top face at y = 0, which is how the grounds here are built.
ColliderId staticBox(PhysicsWorld& w, Vec3 pos, Vec3 half, bool trigger = false,
                     std::uint8_t layer = 0) {
    ColliderDesc d;
    d.shape = ShapeDesc::box(half);
    d.ownerPose = at(pos);
    d.trigger = trigger;
    d.layer = layer;
    return w.createCollider(d);
}

// The local pose is relative to the body, so a collider with local z = 2 on a body at z = 15 sits
// at z = 17. The body must exist first, and may be given several colliders this way.
ColliderId bodyCollider(PhysicsWorld& w, BodyId b, ShapeDesc shape, bool trigger = false,
                        PhysicsPose local = {}, std::uint8_t layer = 0) {
    ColliderDesc d;
    d.shape = std::move(shape);
    d.body = b;
    d.local = local;
    d.trigger = trigger;
    d.layer = layer;
    return w.createCollider(d);
}

enum class Carrier { Static, Kinematic, Dynamic };

// Gravity and angular damping are off, so a body from here moves only through what the test does
// to it. Tests that need gravity fill in a BodyDesc themselves. The body has no shape until
// bodyCollider adds one.
BodyId makeBody(PhysicsWorld& w, Carrier c, Vec3 pos, float mass = 1.0f) {
    BodyDesc d;
    d.pose = at(pos);
    d.mass = mass;
    d.kinematic = c == Carrier::Kinematic;
    d.useGravity = false;
    d.angularDamping = 0;
    return w.createBody(d);
}

// A collider on the given carrier: static colliders sit at pos, the others on a new body.
struct Placed {
    ColliderId collider;
    // Left empty for a static collider; moveTo relies on that to choose which pose to write.
    BodyId body;
};
// Both branches put the collider's centre at pos: the static one through its owner pose, the
// others through the pose of a new body with the collider at its origin.
Placed place(PhysicsWorld& w, Carrier c, Vec3 pos, Vec3 half, bool trigger) {
    if (c == Carrier::Static) return {staticBox(w, pos, half, trigger), {}};
    BodyId b = makeBody(w, c, pos);
    return {bodyCollider(w, b, ShapeDesc::box(half), trigger), b};
}
// A teleport, not a motion: it writes the pose and does not step, so its effect on the events
// shows in the next recorded step.
void moveTo(PhysicsWorld& w, const Placed& p, Vec3 pos) {
    if (p.body)
        w.setPose(p.body, at(pos));
    else
        w.setOwnerPose(p.collider, at(pos));
}

// Accepts both orders, since the tests do not count on which collider of a pair is reported as a.
// Code that needs a direction has to look at e.a itself.
bool samePair(const ContactEvent& e, ColliderId x, ColliderId y) {
    return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

// The phases the pair (x, y) saw in the last step, in order, as a string: "E", "S", "X".
std::string phasesOf(const PhysicsWorld& w, ColliderId x, ColliderId y, ContactKind kind) {
    // Every matching event adds a letter, so a pair reported twice in one step gives two letters
    // and fails the comparison instead of going unnoticed.
    std::string s;
    for (const ContactEvent& e : w.events())
        if (e.kind == kind && samePair(e, x, y))
            s += e.phase == ContactPhase::Enter ? "E" : e.phase == ContactPhase::Stay ? "S" : "X";
    return s;
}
// Adds one character per step when the pair has at most one event in it, with "." for a silent
// step. A position in the string is then a step number, and strings from successive calls can be
// joined into one timeline.
std::string stepAndRecord(PhysicsWorld& w, int steps, ColliderId x, ColliderId y,
                          ContactKind kind = ContactKind::Trigger) {
    std::string s;
    for (int i = 0; i < steps; ++i) {
        w.step();
        std::string p = phasesOf(w, x, y, kind);
        s += p.empty() ? "." : p;
    }
    return s;
}

void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// --- falling, resting, stay events ----------------------------------------------------

TEST(PhysicsWorld, DroppedBoxLandsRestsAndKeepsProducingStayEvents) {
    // The box starts with its underside at y = 5.5. The zone reaches up to y = 3 and the ground to
    // y = 0, so the box falls 2.5 to meet the first and 5.5 to meet the second. The 250 steps are
    // 5 s, which leaves most of the run for resting.
    PhysicsWorld w;
    ColliderId ground = staticBox(w, {0, -0.5f, 0}, {50, 0.5f, 50});
    ColliderId zone = staticBox(w, {0, 1.5f, 0}, {2, 1.5f, 2}, /*trigger=*/true);
    BodyDesc bd;
    bd.pose = at({0, 6, 0});
    bd.mass = 5;
    BodyId box = w.createBody(bd);
    ColliderId boxCol = bodyCollider(w, box, ShapeDesc::box({0.5f, 0.5f, 0.5f}));

    // One character per step in both strings, so that indexes found in them can be compared as
    // step numbers.
    std::string trigger, contact;
    int groundNormalsUp = 0;
    for (int i = 0; i < 250; ++i) {
        w.step();
        std::string t = phasesOf(w, zone, boxCol, ContactKind::Trigger);
        std::string c = phasesOf(w, ground, boxCol, ContactKind::Collision);
        trigger += t.empty() ? "." : t;
        contact += c.empty() ? "." : c;
        for (const ContactEvent& e : w.events()) {
            if (e.kind != ContactKind::Collision || !samePair(e, ground, boxCol)) continue;
            // The event normal points from b towards a, so it is turned round when the box is b.
            // Resting on flat ground, the result must be close to straight up.
            Vec3 towardsBox = e.a == boxCol ? e.normal : -e.normal;
            if (towardsBox.y > 0.99f) ++groundNormalsUp;
        }
    }
    // One enter, then a stay on every later step and never an exit: resting bodies do not
    // fall asleep.
    std::size_t enter = trigger.find('E');
    // Must stop the test here if there is no enter, because npos would make the substr calls below
    // meaningless.
    ASSERT_NE(enter, std::string::npos) << trigger;
    // find gives the first E, so what can still be wrong before it is a stray stay or exit.
    EXPECT_EQ(trigger.substr(0, enter), std::string(enter, '.'));
    EXPECT_EQ(trigger.substr(enter + 1), std::string(trigger.size() - enter - 1, 'S')) << trigger;
    std::size_t touch = contact.find('E');
    ASSERT_NE(touch, std::string::npos) << contact;
    EXPECT_GT(touch, enter);  // it passes into the zone before it reaches the ground
    EXPECT_EQ(contact.substr(touch + 1), std::string(contact.size() - touch - 1, 'S')) << contact;
    // From the touching step to the last there must be exactly one upward normal per step, which
    // also rules out doubled contact events.
    EXPECT_EQ(groundNormalsUp, static_cast<int>(contact.size() - touch));

    PhysicsPose p = w.pose(box);
    // Ground top at 0 plus the half height of 0.5. The tolerance leaves room for the small
    // penetration or gap a contact solver allows.
    EXPECT_NEAR(p.position.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-3f);
    EXPECT_LT(w.linearVelocity(box).length(), 0.01f);
}

// The ball's underside starts 0.1 above the ground and moves 0.08 per step at 4 m/s, so the touch
// comes within the first few of the 10 steps.
TEST(PhysicsWorld, CollisionEventCarriesImpactVelocity) {
    PhysicsWorld w;
    ColliderId ground = staticBox(w, {0, -0.5f, 0}, {50, 0.5f, 50});
    BodyDesc bd;
    bd.pose = at({0, 0.6f, 0});
    BodyId ball = w.createBody(bd);
    ColliderId ballCol = bodyCollider(w, ball, ShapeDesc::sphere(0.5f));
    w.setLinearVelocity(ball, {0, -4, 0});
    for (int i = 0; i < 10; ++i) {
        w.step();
        for (const ContactEvent& e : w.events()) {
            if (!samePair(e, ground, ballCol) || e.phase != ContactPhase::Enter) continue;
            // relativeVelocity is that of a as seen from b, so it is negated when the ball is b.
            // The ground does not move, which makes the result the ball's own velocity.
            Vec3 rel = e.a == ballCol ? e.relativeVelocity : -e.relativeVelocity;
            // Measured before the step that found the touch: the launch speed plus at most a
            // few steps of gravity, not what is left after the solver stopped the ball.
            EXPECT_LE(rel.y, -4.0f);
            // Three steps of gravity add 3 * 9.81 * 0.02 = 0.59, so the accepted range is -4.59 to
            // -4. A value near zero would mean that it was read after the impact was solved.
            EXPECT_GE(rel.y, -4.0f - 3 * 9.81f * PhysicsWorld::kFixedStep);
            expectNear(e.point, {0, 0, 0}, 0.1f);
            // Only the first enter is checked. Running out of steps without one reaches the FAIL
            // below.
            return;
        }
    }
    FAIL() << "no collision enter";
}

// --- trigger pairing ------------------------------------------------------------------

struct TeleportCase {
    const char* name;
    Carrier triggerCarrier;
    Carrier visitorCarrier;
    // Covers a trigger meeting another trigger, which must be reported just like a trigger meeting
    // a solid.
    bool visitorIsTrigger;
    const char* expected;  // per step: '.', or the phases seen
};

class TriggerTeleport : public ::testing::TestWithParam<TeleportCase> {};

// Records 2 + 4 + 1 + 3 + 1 = 11 steps, with a teleport between the groups, and compares them as
// one string. The expected strings must keep that length if a group is changed.
TEST_P(TriggerTeleport, EntersOnceStaysAndExitsOnce) {
    const TeleportCase& tc = GetParam();
    PhysicsWorld w;
    Placed zone = place(w, tc.triggerCarrier, {0, 0, 0}, {1, 1, 1}, true);
    Placed visitor =
        place(w, tc.visitorCarrier, {10, 0, 0}, {0.5f, 0.5f, 0.5f}, tc.visitorIsTrigger);
    std::string seen = stepAndRecord(w, 2, zone.collider, visitor.collider);
    moveTo(w, visitor, {0.2f, 0, 0});
    seen += stepAndRecord(w, 4, zone.collider, visitor.collider);
    // The visitor now reaches x = 1.1, past the zone's face at 1, but most of it still overlaps.
    // Being partly outside must count as a stay, not an exit.
    moveTo(w, visitor, {0.6f, 0.3f, 0});  // still inside
    seen += stepAndRecord(w, 1, zone.collider, visitor.collider);
    // Jumps right across the zone in one write. Only the poses at the steps count, so this gives a
    // single exit.
    moveTo(w, visitor, {-10, 0, 0});
    seen += stepAndRecord(w, 3, zone.collider, visitor.collider);
    moveTo(w, visitor, {0, 0, 0});
    seen += stepAndRecord(w, 1, zone.collider, visitor.collider);
    EXPECT_EQ(seen, tc.expected);
}

// Two silent steps apart, an enter and three stays, one more stay after the move inside, an exit
// and two silent steps, then a new enter on the return.
constexpr const char* kInOut = "..ESSSSX..E";
// The last argument turns each case's name into the suffix of its test name. GoogleTest wants
// those suffixes unique and made of letters and digits, so a new case needs such a name.
INSTANTIATE_TEST_SUITE_P(
    Carriers, TriggerTeleport,
    ::testing::Values(TeleportCase{"StaticZoneKinematicSolid", Carrier::Static, Carrier::Kinematic,
                                   false, kInOut},
                      TeleportCase{"StaticZoneDynamicSolid", Carrier::Static, Carrier::Dynamic,
                                   false, kInOut},
                      TeleportCase{"StaticZoneKinematicTrigger", Carrier::Static,
                                   Carrier::Kinematic, true, kInOut},
                      TeleportCase{"KinematicZoneKinematicSolid", Carrier::Kinematic,
                                   Carrier::Kinematic, false, kInOut},
                      TeleportCase{"KinematicZoneStaticSolid", Carrier::Kinematic, Carrier::Static,
                                   false, kInOut},
                      // Without a body on either side nothing is reported.
                      TeleportCase{"StaticZoneStaticSolid", Carrier::Static, Carrier::Static, false,
                                   "..........."}),
    [](const auto& info) { return std::string(info.param.name); });

// Static colliders rest once they are placed: the step stops refreshing them. One that has
// rested for a while must still meet a body that comes to it, and a body when it is moved or
// switched back on over it.
struct RestingCase {
    const char* name;
    Carrier visitor;
    // Says which side acts after the long rest. The visitor waits at x = 10 in the two zone cases,
    // so there the zone is the one brought to it.
    enum How { VisitorComes, ZoneMoves, ZoneSwitchedOn } how;
};

class RestingStaticZone : public ::testing::TestWithParam<RestingCase> {};

TEST_P(RestingStaticZone, StillMeetsBodies) {
    const RestingCase& tc = GetParam();
    PhysicsWorld w;
    ColliderId zone = staticBox(w, {0, 0, 0}, {1, 1, 1}, true);
    Placed visitor = place(w, tc.visitor, {10, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    // Thirty steps give the zone time to come to rest, and confirm that nothing is reported while
    // the two are 10 apart.
    EXPECT_EQ(stepAndRecord(w, 30, zone, visitor.collider), std::string(30, '.'));
    switch (tc.how) {
        case RestingCase::VisitorComes:
            moveTo(w, visitor, {0.2f, 0, 0});
            break;
        case RestingCase::ZoneMoves:
            w.setOwnerPose(zone, at({10, 0, 0}));
            break;
        case RestingCase::ZoneSwitchedOn:
            // The order matters: the zone is moved while off and then stays off for 30 more steps
            // over the visitor. The enter can then come only from switching it on, not from the
            // move.
            w.setColliderEnabled(zone, false);
            w.setOwnerPose(zone, at({10, 0, 0}));
            EXPECT_EQ(stepAndRecord(w, 30, zone, visitor.collider), std::string(30, '.'));
            w.setColliderEnabled(zone, true);
            break;
    }
    // However the two came together, the first step must already give the enter. A zone noticed a
    // step late would give ".ES".
    EXPECT_EQ(stepAndRecord(w, 3, zone, visitor.collider), "ESS");
}

INSTANTIATE_TEST_SUITE_P(
    Movers, RestingStaticZone,
    ::testing::Values(
        RestingCase{"KinematicComes", Carrier::Kinematic, RestingCase::VisitorComes},
        RestingCase{"DynamicComes", Carrier::Dynamic, RestingCase::VisitorComes},
        RestingCase{"MovesOntoKinematic", Carrier::Kinematic, RestingCase::ZoneMoves},
        RestingCase{"MovesOntoDynamic", Carrier::Dynamic, RestingCase::ZoneMoves},
        RestingCase{"SwitchedOnOverKinematic", Carrier::Kinematic, RestingCase::ZoneSwitchedOn},
        RestingCase{"SwitchedOnOverDynamic", Carrier::Dynamic, RestingCase::ZoneSwitchedOn}),
    [](const auto& info) { return std::string(info.param.name); });

// A body passing straight through a zone in small steps leaves it in the first step in which
// the shapes no longer overlap, whatever its shape and however it moves, also in a world
// with many other pairs (the broadphase lets go of parted pairs only a few at a time).
struct PassCase {
    const char* name;
    ShapeDesc shape;  // reaches 0.5 along x
    bool driven;      // by its velocity; otherwise by a pose write before each step
};

class TriggerPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(TriggerPass, ExitsAsSoonAsTheShapesPart) {
    const PassCase& tc = GetParam();
    PhysicsWorld w;
    ColliderId zone = staticBox(w, {0, 0, 0}, {1, 1, 1}, true);
    // A second zone far above, filled with 40 kinematic boxes in 8 columns and 5 rows, 2 apart.
    // They give the broadphase 40 lasting pairs and cannot touch the visitor's path at y = 0.
    staticBox(w, {0, 50, 0}, {10, 1, 10}, true);
    for (int i = 0; i < 40; ++i)
        place(w, Carrier::Kinematic,
              {static_cast<float>(i % 8) * 2 - 7, 50, static_cast<float>(i / 8) * 2 - 5},
              {0.5f, 0.5f, 0.5f}, false);
    // Both kinds start at the same x so that they can share one expected string. makeBody turns
    // gravity off, which keeps the driven body on a straight line.
    BodyId b = makeBody(w, tc.driven ? Carrier::Dynamic : Carrier::Kinematic, {-3.1f, 0, 0});
    ColliderId visitor = bodyCollider(w, b, tc.shape);
    // Distance per step divided by step length: 0.25 / 0.02 = 12.5 m/s.
    if (tc.driven) w.setLinearVelocity(b, {0.25f / PhysicsWorld::kFixedStep, 0, 0});
    std::string seen;
    for (int k = 0; k < 24; ++k) {
        // Written before step k, so that step sees x = -3.1 + 0.25 k. The driven body matches this
        // if a step finds overlaps at the pose it starts from: after k steps of motion it stands
        // at the same x.
        if (!tc.driven) w.setPose(b, at({-3.1f + 0.25f * static_cast<float>(k), 0, 0}));
        seen += stepAndRecord(w, 1, zone, visitor);
    }
    // Overlapping from x = -1.35 (step 7) to x = 1.4 (step 18).
    EXPECT_EQ(seen, ".......ESSSSSSSSSSSX....");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerPass,
    ::testing::Values(PassCase{"Box", ShapeDesc::box({0.5f, 0.5f, 0.5f}), false},
                      PassCase{"Sphere", ShapeDesc::sphere(0.5f), false},
                      PassCase{"Capsule", ShapeDesc::capsule(0.5f, 2.0f), false},
                      PassCase{"DrivenBox", ShapeDesc::box({0.5f, 0.5f, 0.5f}), true},
                      PassCase{"DrivenCapsule", ShapeDesc::capsule(0.5f, 2.0f), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, TriggerNeedsARealOverlapNotJustProximity) {
    PhysicsWorld w;
    ColliderId zone = staticBox(w, {0, 0, 0}, {1, 1, 1}, true);
    // The zone's face is at 1 and the visitor reaches 0.5, so 1.5 is the touching distance and the
    // poses used here lie 0.01 to either side. An overlap test on padded bounds alone would report
    // the first one.
    Placed visitor = place(w, Carrier::Kinematic, {1.51f, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    EXPECT_EQ(stepAndRecord(w, 2, zone, visitor.collider), "..");  // 1 cm apart
    w.setPose(visitor.body, at({1.49f, 0, 0}));                    // 1 cm inside
    EXPECT_EQ(stepAndRecord(w, 2, zone, visitor.collider), "ES");
    w.setPose(visitor.body, at({1.51f, 0, 0}));
    EXPECT_EQ(stepAndRecord(w, 1, zone, visitor.collider), "X");
}

struct DisableCase {
    const char* name;
    // The first four take one side out of the world in different ways. The last keeps both sides
    // present and only changes the visitor's kind, so it has its own expectation in the test.
    enum What {
        ZoneCollider,
        VisitorCollider,
        VisitorBody,
        DestroyVisitor,
        MakeVisitorTrigger
    } what;
};

class TriggerDisable : public ::testing::TestWithParam<DisableCase> {};

// Starts from an established pair, takes one side away and expects silence rather than an exit,
// then restores it and expects an enter as for a new pair. Game code that counts enters and exits
// cannot rely on an exit after a switch-off.
TEST_P(TriggerDisable, NoExitWhileOffAndAFreshEnterWhenBackOn) {
    const DisableCase& tc = GetParam();
    PhysicsWorld w;
    Placed zone = place(w, Carrier::Static, {0, 0, 0}, {1, 1, 1}, true);
    Placed visitor = place(w, Carrier::Kinematic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    EXPECT_EQ(stepAndRecord(w, 2, zone.collider, visitor.collider), "ES");

    switch (tc.what) {
        case DisableCase::ZoneCollider:
            w.setColliderEnabled(zone.collider, false);
            break;
        case DisableCase::VisitorCollider:
            w.setColliderEnabled(visitor.collider, false);
            break;
        case DisableCase::VisitorBody:
            w.setBodyEnabled(visitor.body, false);
            break;
        case DisableCase::DestroyVisitor:
            // Only the collider goes; its body stays, so the setPose calls further down still have
            // a valid target.
            w.destroyCollider(visitor.collider);
            break;
        case DisableCase::MakeVisitorTrigger:
            w.setTrigger(visitor.collider, true);
            break;
    }
    if (tc.what == DisableCase::MakeVisitorTrigger) {
        // Switching the kind forgets the old pair; the new one starts with an enter.
        EXPECT_EQ(stepAndRecord(w, 2, zone.collider, visitor.collider), "ES");
        return;
    }
    // Also move the visitor out while it is off: still no exit.
    w.setPose(visitor.body, at({10, 0, 0}));
    // Back over the zone with no step in between. The silence that follows is therefore due to the
    // missing side and not to distance.
    w.setPose(visitor.body, at({0, 0, 0}));
    EXPECT_EQ(stepAndRecord(w, 3, zone.collider, visitor.collider), "...");
    if (tc.what == DisableCase::DestroyVisitor) {
        EXPECT_FALSE(w.exists(visitor.collider));
        return;
    }
    // Only one of these three was off. Switching all of them on serves every remaining case
    // without a second switch on tc.what.
    w.setColliderEnabled(zone.collider, true);
    w.setColliderEnabled(visitor.collider, true);
    w.setBodyEnabled(visitor.body, true);
    EXPECT_EQ(stepAndRecord(w, 2, zone.collider, visitor.collider), "ES");
}

INSTANTIATE_TEST_SUITE_P(
    Switches, TriggerDisable,
    ::testing::Values(DisableCase{"ZoneCollider", DisableCase::ZoneCollider},
                      DisableCase{"VisitorCollider", DisableCase::VisitorCollider},
                      DisableCase{"VisitorBody", DisableCase::VisitorBody},
                      DisableCase{"DestroyVisitor", DisableCase::DestroyVisitor},
                      DisableCase{"MakeVisitorTrigger", DisableCase::MakeVisitorTrigger}),
    [](const auto& info) { return std::string(info.param.name); });

// A bus of four overlapping colliders, solids and triggers mixed, so that a missing same-body
// check would show up as an event at once.
TEST(PhysicsWorld, CollidersOfOneBodyNeverPairButMeetOthers) {
    for (Carrier carrier : {Carrier::Kinematic, Carrier::Dynamic}) {
        SCOPED_TRACE(carrier == Carrier::Kinematic ? "kinematic" : "dynamic");
        PhysicsWorld w;
        BodyId bus = makeBody(w, carrier, {0, 0, 0});
        ColliderId hull = bodyCollider(w, bus, ShapeDesc::box({1, 1, 2}));
        ColliderId seat = bodyCollider(w, bus, ShapeDesc::box({0.5f, 0.5f, 0.5f}), true);
        // Centred at (0.8, 0, 1.5) on the bus, which puts it well inside the hull and makes it a
        // trigger overlapping a solid of its own body.
        ColliderId door = bodyCollider(w, bus, ShapeDesc::sphere(0.5f), true, at({0.8f, 0, 1.5f}));
        ColliderId roof = bodyCollider(w, bus, ShapeDesc::box({1, 0.2f, 2}), false, at({0, 1, 0}));
        // Reaches 3 in each direction while the bus reaches at most 2, so all four parts lie
        // inside it. After five steps the enter is past and each part must show a stay, triggers
        // included.
        ColliderId outside = staticBox(w, {0, 0, 0}, {3, 3, 3}, true);
        std::vector<ColliderId> own{hull, seat, door, roof};
        for (int i = 0; i < 5; ++i) {
            w.step();
            for (const ContactEvent& e : w.events()) {
                bool aOwn = std::find(own.begin(), own.end(), e.a) != own.end();
                bool bOwn = std::find(own.begin(), own.end(), e.b) != own.end();
                EXPECT_FALSE(aOwn && bOwn) << "own pair " << e.a.index << "-" << e.b.index;
            }
        }
        // Every collider of the bus still meets a foreign trigger.
        for (ColliderId c : own) EXPECT_EQ(phasesOf(w, outside, c, ContactKind::Trigger), "S");
    }
}

// --- collision pairing ----------------------------------------------------------------

struct CollisionCase {
    Carrier a, b;
    // Whether one step must give a collision enter. In the table this is true exactly when at
    // least one side is dynamic.
    bool events;
};

class CollisionPairing : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(CollisionPairing, OnlyPairsWithADynamicBodyCollide) {
    const CollisionCase& tc = GetParam();
    PhysicsWorld w;
    // Half sizes of 0.5 at centres 0.95 apart give an overlap of 0.05, so a silent step can only
    // come from the pairing rule. One step is enough, as the boxes overlap from the start.
    Placed a = place(w, tc.a, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    Placed b = place(w, tc.b, {0.95f, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    std::string seen = stepAndRecord(w, 1, a.collider, b.collider, ContactKind::Collision);
    EXPECT_EQ(seen, tc.events ? "E" : ".");
    // Nor do they ever report as triggers.
    EXPECT_EQ(phasesOf(w, a.collider, b.collider, ContactKind::Trigger), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CollisionPairing,
    ::testing::Values(CollisionCase{Carrier::Kinematic, Carrier::Static, false},
                      CollisionCase{Carrier::Kinematic, Carrier::Kinematic, false},
                      CollisionCase{Carrier::Static, Carrier::Static, false},
                      CollisionCase{Carrier::Dynamic, Carrier::Static, true},
                      CollisionCase{Carrier::Dynamic, Carrier::Kinematic, true},
                      CollisionCase{Carrier::Kinematic, Carrier::Dynamic, true},
                      CollisionCase{Carrier::Dynamic, Carrier::Dynamic, true}));

TEST(PhysicsWorld, EventsComeInPairCreationOrder) {
    PhysicsWorld w;
    // Created in the opposite order of the handles, so handle order would give the reverse.
    Placed late = place(w, Carrier::Kinematic, {10, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    Placed early = place(w, Carrier::Kinematic, {20, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    ColliderId zone = staticBox(w, {0, 0, 0}, {2, 2, 2}, true);
    // early meets the zone one step before late does, so its pair is created first although its
    // handle is the younger of the two.
    w.setPose(early.body, at({0, 0, 0}));
    w.step();
    // late now also touches early, since their centres are 1 apart. Both are kinematic solids,
    // which do not pair, so the count below stays at two.
    w.setPose(late.body, at({1, 0, 0}));
    w.step();
    w.step();
    // By the third step both pairs are old and report stays, so the order seen is the lasting one.
    // The ASSERT guards the two index accesses.
    ASSERT_EQ(w.events().size(), 2u);
    EXPECT_TRUE(samePair(w.events()[0], zone, early.collider));
    EXPECT_TRUE(samePair(w.events()[1], zone, late.collider));
}

// --- bodies ---------------------------------------------------------------------------

struct ForceCase {
    const char* name;
    ForceMode mode;
    bool torque;
    // Local input is turned by the body's rotation before it acts; the test's body is rotated so
    // that world and local results differ.
    ForceSpace space;
    Vec3 input;
    Vec3 expected;  // velocity (or angular velocity) after one step, mass 2, no gravity
};

class ForceModes : public ::testing::TestWithParam<ForceCase> {};

// Applies one push, steps twice and expects the same velocity both times. Damping of the spin and
// gravity are off, as either would change the second reading.
TEST_P(ForceModes, GiveTheExpectedVelocityAfterOneStep) {
    const ForceCase& tc = GetParam();
    PhysicsWorld w;
    BodyDesc d;
    d.mass = 2;
    d.useGravity = false;
    d.angularDamping = 0;
    d.pose = at({0, 0, 0}, angleAxis(90, Vec3::up()));  // local +Z is world +X
    BodyId b = w.createBody(d);
    bodyCollider(w, b, ShapeDesc::sphere(0.5f));
    if (tc.torque)
        w.addTorque(b, tc.input, tc.mode, tc.space);
    else
        w.addForce(b, tc.input, tc.mode, tc.space);
    w.step();
    expectNear(tc.torque ? w.angularVelocity(b) : w.linearVelocity(b), tc.expected, 1e-3f);
    // A force lasts one step only.
    w.step();
    // Had the force been kept for another step, the Force case would read 2 here instead of 1.
    expectNear(tc.torque ? w.angularVelocity(b) : w.linearVelocity(b), tc.expected, 1e-3f);
}

// With mass 2 and a step of 0.02 s: Force gives 100 / 2 * 0.02 = 1, Acceleration 50 * 0.02 = 1
// whatever the mass, Impulse 2 / 2 = 1, and VelocityChange is taken as it is. The torque cases use
// the two modes that leave out inertia, so their results do not depend on the collider's shape.
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModes,
    ::testing::Values(
        ForceCase{"Force", ForceMode::Force, false, ForceSpace::World, {100, 0, 0}, {1, 0, 0}},
        ForceCase{"Acceleration",
                  ForceMode::Acceleration,
                  false,
                  ForceSpace::World,
                  {0, 50, 0},
                  {0, 1, 0}},
        ForceCase{"Impulse", ForceMode::Impulse, false, ForceSpace::World, {0, 0, 2}, {0, 0, 1}},
        ForceCase{"VelocityChange",
                  ForceMode::VelocityChange,
                  false,
                  ForceSpace::World,
                  {0, 0, 1},
                  {0, 0, 1}},
        ForceCase{"LocalForce", ForceMode::Force, false, ForceSpace::Local, {0, 0, 100}, {1, 0, 0}},
        ForceCase{"TorqueAcceleration",
                  ForceMode::Acceleration,
                  true,
                  ForceSpace::World,
                  {0, 50, 0},
                  {0, 1, 0}},
        ForceCase{"TorqueVelocityChange",
                  ForceMode::VelocityChange,
                  true,
                  ForceSpace::Local,
                  {0, 0, 1},
                  {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, ForceAtAPointOffCentreAlsoTurns) {
    PhysicsWorld w;
    BodyId b = makeBody(w, Carrier::Dynamic, {0, 0, 0});
    bodyCollider(w, b, ShapeDesc::box({1, 1, 1}));
    // An impulse of 1 on a mass of 1 gives z velocity 1 wherever it is applied. The turn follows
    // from the lever arm: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    w.addForceAtPosition(b, {0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    w.step();
    EXPECT_NEAR(w.linearVelocity(b).z, 1.0f, 1e-4f);
    EXPECT_LT(w.angularVelocity(b).y, -0.1f);  // pushing +Z at +X turns about -Y
}

TEST(PhysicsWorld, KinematicSwitchZeroesVelocityAndKeepsThePose) {
    PhysicsWorld w;
    BodyDesc d;
    d.pose = at({0, 10, 0});
    BodyId b = w.createBody(d);
    bodyCollider(w, b, ShapeDesc::box({0.5f, 0.5f, 0.5f}));
    // Twenty steps are 0.4 s of falling, about -3.9 m/s, so there is a clear velocity for the
    // switch to remove.
    for (int i = 0; i < 20; ++i) w.step();
    ASSERT_LT(w.linearVelocity(b).y, -3.0f);
    // Gives the body some spin as well, so that the zero check on angular velocity proves
    // something.
    w.setAngularVelocity(b, {1, 2, 3});
    PhysicsPose before = w.pose(b);

    w.setKinematic(b, true);
    // Read with no step in between: the switch itself must clear the velocities, not the next
    // step.
    EXPECT_EQ(w.linearVelocity(b), Vec3{});
    EXPECT_EQ(w.angularVelocity(b), Vec3{});
    EXPECT_EQ(w.pose(b).position, before.position);
    for (int i = 0; i < 10; ++i) w.step();
    EXPECT_EQ(w.pose(b).position, before.position);  // gravity no longer moves it

    w.setPose(b, at({5, 3, 0}));  // place, then make dynamic: starts at rest
    // Neither the pose write nor the earlier fall may leave a velocity behind. The step below then
    // shows exactly one step of gravity, 9.81 * 0.02 = 0.196.
    w.setKinematic(b, false);
    EXPECT_EQ(w.linearVelocity(b), Vec3{});
    EXPECT_EQ(w.pose(b).position, (Vec3{5, 3, 0}));
    w.step();
    EXPECT_NEAR(w.linearVelocity(b).y, -9.81f * PhysicsWorld::kFixedStep, 1e-4f);
}

TEST(PhysicsWorld, TeleportKeepsADynamicBodysVelocity) {
    PhysicsWorld w;
    BodyId b = makeBody(w, Carrier::Dynamic, {0, 0, 0});
    bodyCollider(w, b, ShapeDesc::sphere(0.5f));
    w.setLinearVelocity(b, {3, 0, 0});
    w.setPose(b, at({100, 0, 0}));
    // A teleport of 100 must not be turned into a velocity, and must not clear the one there was.
    // The next step adds 3 * 0.02 = 0.06 to the new position.
    EXPECT_EQ(w.linearVelocity(b), (Vec3{3, 0, 0}));
    w.step();
    EXPECT_NEAR(w.pose(b).position.x, 100.0f + 3 * PhysicsWorld::kFixedStep, 1e-4f);
}

// A program running another physics rate gets the same motion per second of game time.
TEST(PhysicsWorld, ShorterStepsCoverTheSameGameTime) {
    PhysicsWorld w;
    // Two half steps make one normal step, so the body should travel 3 * 0.02 = 0.06. Stepping by
    // the fixed length regardless would give 0.12.
    w.setStepLength(PhysicsWorld::kFixedStep / 2);
    BodyId b = makeBody(w, Carrier::Dynamic, {0, 50, 0});
    bodyCollider(w, b, ShapeDesc::sphere(0.5f));
    w.setLinearVelocity(b, {3, 0, 0});
    w.step();
    w.step();
    EXPECT_NEAR(w.pose(b).position.x, 3 * PhysicsWorld::kFixedStep, 1e-4f);
}

// The gap between the faces is 0.2 and the pusher advances 0.05 per step, so they meet around the
// fourth step. At the end the pusher's front face is at 3.0, which puts the crate's centre at
// about 3.5 or beyond.
TEST(PhysicsWorld, MovedKinematicBodyPushesADynamicOne) {
    PhysicsWorld w;
    BodyId pusher = makeBody(w, Carrier::Kinematic, {0, 0, 0});
    bodyCollider(w, pusher, ShapeDesc::box({0.5f, 0.5f, 0.5f}));
    BodyId crate = makeBody(w, Carrier::Dynamic, {1.2f, 0, 0});
    bodyCollider(w, crate, ShapeDesc::box({0.5f, 0.5f, 0.5f}));
    for (int i = 1; i <= 50; ++i) {
        // The target is set anew before each step, and the step carries the body there. It amounts
        // to 2.5 m/s, a speed that the contact can pass on to the crate.
        w.moveKinematic(pusher, at({0.05f * static_cast<float>(i), 0, 0}));
        w.step();
    }
    EXPECT_NEAR(w.pose(pusher).position.x, 2.5f, 1e-5f);
    EXPECT_GT(w.pose(crate).position.x, 3.4f);  // stays ahead of the pusher
}

TEST(PhysicsWorld, CollidersAddedToABodyLaterMoveWithIt) {
    PhysicsWorld w;
    // Starts as a static collider with the same centre as the body made below, so attaching it
    // with a default local pose does not shift it.
    ColliderId part = staticBox(w, {0, 5, 0}, {0.5f, 0.5f, 0.5f});
    staticBox(w, {0, -0.5f, 0}, {50, 0.5f, 50});
    BodyDesc d;
    d.pose = at({0, 5, 0});
    d.mass = 10;
    BodyId b = w.createBody(d);
    w.attach(part, b, {});
    EXPECT_EQ(w.colliderBody(part), b);
    // Three seconds, while a fall of 4.5 takes about one, so the body has come to rest.
    for (int i = 0; i < 150; ++i) w.step();
    EXPECT_NEAR(w.pose(b).position.y, 0.5f, 0.02f);
    EXPECT_NEAR(w.colliderWorldPose(part).position.y, 0.5f, 0.02f);
    // Destroying the body leaves the collider where it was, static.
    w.destroyBody(b);
    EXPECT_FALSE(w.colliderBody(part));
    EXPECT_NEAR(w.colliderWorldPose(part).position.y, 0.5f, 0.02f);
    // Starts above the part and would reach the ground if the part were gone. Hitting the part
    // shows that queries find it as a static collider after its body was destroyed.
    auto hit = w.rayCast({0, 5, 0}, Vec3::down(), 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, part);
}

// --- queries --------------------------------------------------------------------------

struct RayCase {
    const char* name;
    Vec3 from, to;
    QueryFilter filter;
    // The indexes follow the order of the scene vector in the test, so reordering that vector
    // changes the meaning of every case.
    int expected;  // index into the scene's colliders, -1 for no hit
    float distance;
    Vec3 normal;
};

class RayQueries : public ::testing::TestWithParam<RayCase> {};

// Casts a segment through a row of boxes and checks collider, distance, normal, point and body,
// then repeats it as a ray. The world is not stepped, so queries must see colliders as soon as
// they are created.
TEST_P(RayQueries, FindTheNearestAcceptedCollider) {
    const RayCase& tc = GetParam();
    PhysicsWorld w;
    // 0: trigger at z=5, 1: static solid at z=10 on layer 1, 2: body's solid at z=15 on
    // layer 2, 3: ground below everything.
    BodyId body = makeBody(w, Carrier::Kinematic, {0, 0, 15});
    std::vector<ColliderId> scene{
        staticBox(w, {0, 0, 5}, {0.5f, 0.5f, 0.5f}, true),
        staticBox(w, {0, 0, 10}, {0.5f, 0.5f, 0.5f}, false, 1),
        bodyCollider(w, body, ShapeDesc::box({0.5f, 0.5f, 0.5f}), false, {}, 2),
        staticBox(w, {0, -2, 0}, {50, 0.5f, 50}),
    };
    QueryFilter f = tc.filter;
    // The case table is built before this world exists and cannot know the body's handle. A
    // generation of 99 marks the place where the real one goes.
    if (f.ignoreBody.generation == 99) f.ignoreBody = body;
    auto hit = w.lineCast(tc.from, tc.to, f);
    if (tc.expected < 0) {
        // GoogleTest evaluates the streamed message only when the check fails, and it fails only
        // if there is a hit, so hit is not dereferenced while empty.
        EXPECT_FALSE(hit) << "hit " << hit->collider.index;
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, scene[static_cast<std::size_t>(tc.expected)]);
    EXPECT_NEAR(hit->distance, tc.distance, 1e-3f);
    expectNear(hit->normal, tc.normal, 1e-3f);
    Vec3 dir = (tc.to - tc.from).normalized();
    expectNear(hit->point, tc.from + dir * tc.distance, 1e-3f);
    // Only the third collider has a body; hits on the static ones must report an empty handle.
    EXPECT_EQ(hit->body, tc.expected == 2 ? body : BodyId{});
    // The same query as a ray.
    auto ray = w.rayCast(tc.from, dir, distance(tc.from, tc.to), f);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->collider, hit->collider);
}

// Bit n of the mask stands for layer n. ~2u clears bit 1 only, which hides the box on layer 1 and
// lets the cast go on to the one on layer 2.
QueryFilter withMask(std::uint32_t m) {
    QueryFilter f;
    f.layerMask = m;
    return f;
}
// Queries skip triggers by default, so the cases that want them have to ask.
QueryFilter withTriggers() {
    QueryFilter f;
    f.includeTriggers = true;
    return f;
}
QueryFilter ignoringTheBody() {
    QueryFilter f;
    f.ignoreBody.generation = 99;  // replaced by the scene's body
    return f;
}

// Boxes reach 0.5 from their centres: the one at z = 10 is hit at 9.5 from the origin, and the one
// at z = 15 has its far face at 15.5, which is 14.5 from z = 30. TooShort ends at 9, just before
// the first solid. The ground's top is at -1.5, so a cast from y = 5 travels 6.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayQueries,
    ::testing::Values(
        RayCase{"SkipsTriggers", {0, 0, 0}, {0, 0, 100}, {}, 1, 9.5f, {0, 0, -1}},
        RayCase{"TriggersOnRequest", {0, 0, 0}, {0, 0, 100}, withTriggers(), 0, 4.5f, {0, 0, -1}},
        RayCase{"LayerMask", {0, 0, 0}, {0, 0, 100}, withMask(~2u), 2, 14.5f, {0, 0, -1}},
        RayCase{"FromTheOtherSide", {0, 0, 30}, {0, 0, 0}, {}, 2, 14.5f, {0, 0, 1}},
        RayCase{"IgnoredBody", {0, 0, 30}, {0, 0, 0}, ignoringTheBody(), 1, 19.5f, {0, 0, 1}},
        RayCase{"TooShort", {0, 0, 0}, {0, 0, 9}, {}, -1, 0, {}},
        RayCase{"Ground", {3, 5, 3}, {3, -5, 3}, {}, 3, 6.5f, {0, 1, 0}},
        RayCase{"NothingThere", {3, 5, 3}, {3, 5, 50}, {}, -1, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, OverlapQueriesReturnCollidersSortedWithoutTriggers) {
    PhysicsWorld w;
    ColliderId zone = staticBox(w, {0, 0, 5}, {0.5f, 0.5f, 0.5f}, true);
    ColliderId wall = staticBox(w, {0, 0, 10}, {0.5f, 0.5f, 0.5f});
    BodyId b = makeBody(w, Carrier::Dynamic, {0, 0, 15});
    ColliderId front = bodyCollider(w, b, ShapeDesc::box({0.5f, 0.5f, 0.5f}));
    // Two colliders on one body, the second at world z = 17, so that queries have to list
    // colliders and not bodies.
    ColliderId back = bodyCollider(w, b, ShapeDesc::sphere(0.5f), false, at({0, 0, 2}));
    std::vector<ColliderId> out;

    // Covers z from 1 to 19, and so all four colliders. The same out vector is used for every
    // query and compared whole, so each call must replace its contents, not add to them.
    w.overlapBox({0, 0, 10}, {1, 1, 9}, {}, out);
    EXPECT_EQ(out, (std::vector<ColliderId>{wall, front, back}));
    w.overlapBox({0, 0, 10}, {1, 1, 9}, {}, out, withTriggers());
    EXPECT_EQ(out, (std::vector<ColliderId>{zone, wall, front, back}));
    // Spans z from 16.7 to 17.7. The sphere starts at 16.5 and the box before it ends at 15.5, so
    // only one of the body's two colliders is found.
    w.overlapSphere({0, 0, 17.2f}, 0.5f, out);
    EXPECT_EQ(out, (std::vector<ColliderId>{back}));
    // Spans 5.6 to 9.4, while the zone ends at 5.5 and the wall starts at 9.5. Triggers are off
    // here anyway, so the wall is what this call tests.
    w.overlapSphere({0, 0, 7.5f}, 1.9f, out);  // between zone and wall, touching neither
    EXPECT_TRUE(out.empty());
    // Takes effect on the very next query, without a step.
    w.setColliderEnabled(wall, false);
    w.overlapBox({0, 0, 10}, {1, 1, 9}, {}, out);
    EXPECT_EQ(out, (std::vector<ColliderId>{front, back}));
}

// --- determinism ----------------------------------------------------------------------

struct RunResult {
    std::vector<PhysicsPose> poses;
    std::vector<ContactEvent> events;
};

// Builds everything from loop counters, with no random input and no clock, so two calls pass
// identical inputs in identical order. Anything added here has to keep to that.
RunResult runScene() {
    PhysicsWorld w;
    staticBox(w, {0, -0.5f, 0}, {50, 0.5f, 50});
    staticBox(w, {0, 1, 0}, {3, 1, 3}, true);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 12; ++i) {
        BodyDesc d;
        float fi = static_cast<float>(i);
        d.pose = at({0.13f * fi - 0.7f, 1.0f + 1.1f * fi, 0.07f * fi},
                    angleAxis(17.0f * fi, Vec3{1, 1, 0}.normalized()));
        d.mass = 1.0f + 0.5f * fi;
        BodyId b = w.createBody(d);
        // Cycles through box, sphere and capsule, so that contacts between different shape types
        // occur as well.
        switch (i % 3) {
            case 0:
                bodyCollider(w, b, ShapeDesc::box({0.5f, 0.4f, 0.6f}));
                break;
            case 1:
                bodyCollider(w, b, ShapeDesc::sphere(0.45f));
                break;
            default:
                bodyCollider(w, b, ShapeDesc::capsule(0.3f, 1.4f, Axis::Z));
                break;
        }
        bodies.push_back(b);
    }
    BodyDesc car;
    car.pose = at({8, 1.2f, 0});
    car.mass = 1000;
    BodyId chassis = w.createBody(car);
    bodyCollider(w, chassis, ShapeDesc::box({0.9f, 0.3f, 2}));
    VehicleDesc vd;
    for (float x : {-0.85f, 0.85f})
        for (float z : {-1.4f, 1.4f}) vd.wheels.push_back({.connection = {x, -0.2f, z}});
    VehicleId v = w.createVehicle(chassis, vd);
    bodies.push_back(chassis);

    RunResult r;
    for (int s = 0; s < 300; ++s) {
        for (int wheel = 0; wheel < 2; ++wheel) w.setEngineForce(v, wheel, 1500);
        w.setSteering(v, 2, 10);
        w.setSteering(v, 3, 10);
        // Body 3 has mass 1 + 0.5 * 3 = 2.5, so the impulse adds 80 m/s sideways in the middle of
        // the run and disturbs the scene once more.
        if (s == 100) w.addForce(bodies[3], {200, 0, 0}, ForceMode::Impulse);
        w.step();
        // Copied after each step, since the next one brings its own list.
        for (const ContactEvent& e : w.events()) r.events.push_back(e);
    }
    for (BodyId b : bodies) r.poses.push_back(w.pose(b));
    return r;
}

TEST(PhysicsWorld, TwoIdenticalRunsGiveBitIdenticalPosesAndEvents) {
    RunResult a = runScene();
    RunResult b = runScene();
    ASSERT_EQ(a.poses.size(), b.poses.size());
    // Compares bytes, which is stricter than ==: 0.0 and -0.0 count as different. The size check
    // before it keeps the length right for both buffers.
    EXPECT_EQ(std::memcmp(a.poses.data(), b.poses.data(), a.poses.size() * sizeof(PhysicsPose)), 0);
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(a.events[i].a, b.events[i].a);
        EXPECT_EQ(a.events[i].b, b.events[i].b);
        EXPECT_EQ(a.events[i].phase, b.events[i].phase);
        EXPECT_EQ(std::memcmp(&a.events[i].point, &b.events[i].point, sizeof(Vec3)), 0);
    }
    EXPECT_GT(a.events.size(), 1000u);  // the scene really collides
}

// --- vehicles -------------------------------------------------------------------------

struct CarRig {
    PhysicsWorld w;
    BodyId chassis;
    VehicleId car;
    // Leaves a car at rest on its suspension, so tests start from a steady ride height. The
    // chassis body comes before its collider and the vehicle, as both need its handle.
    CarRig() {
        staticBox(w, {0, -0.5f, 0}, {200, 0.5f, 200});
        BodyDesc d;
        d.pose = at({0, 1.0f, 0});
        d.mass = 1200;
        chassis = w.createBody(d);
        bodyCollider(w, chassis, ShapeDesc::box({0.9f, 0.35f, 2.0f}));
        VehicleDesc vd;
        // z is the outer loop, so wheels 0 and 1 are the front pair and 2 and 3 the rear. drive
        // relies on this order when it tests wheel < 2.
        for (float z : {1.4f, -1.4f})
            for (float x : {-0.85f, 0.85f})
                vd.wheels.push_back({.connection = {x, -0.2f, z}, .front = z > 0});
        car = w.createVehicle(chassis, vd);
        for (int i = 0; i < 50; ++i) w.step();  // settle on the suspension
    }
    // Sends engine force to the rear wheels, steering to the front ones and the brake to all four,
    // and sets them again before every step. Passing 0 clears what an earlier call set. The engine
    // and brake values are per wheel, so 4000 means 8000 in total.
    void drive(float engine, float brake, float steer, int steps) {
        for (int i = 0; i < steps; ++i) {
            for (int wheel = 0; wheel < 4; ++wheel) {
                bool front = wheel < 2;
                w.setEngineForce(car, wheel, front ? 0.0f : engine);
                w.setBrake(car, wheel, brake);
                w.setSteering(car, wheel, front ? steer : 0.0f);
            }
            w.step();
        }
    }
};

TEST(PhysicsWorld, VehicleRestsOnItsWheels) {
    CarRig rig;
    ASSERT_EQ(rig.w.wheelCount(rig.car), 4);
    for (int i = 0; i < 4; ++i) {
        WheelState s = rig.w.wheelState(rig.car, i);
        EXPECT_TRUE(s.grounded) << i;
        EXPECT_NEAR(s.pose.position.y, 0.4f, 0.02f) << i;  // wheel centre one radius up
    }
    // The hull's half height is 0.35, so a chassis above 0.6 has at least 0.25 of clearance.
    EXPECT_GT(rig.w.pose(rig.chassis).position.y, 0.6f);  // the hull never touches ground
    EXPECT_NEAR(rig.w.speedKmh(rig.car), 0.0f, 0.1f);
}

TEST(PhysicsWorld, VehicleDrivesForwardAndStopsUnderBrake) {
    CarRig rig;
    rig.drive(4000, 0, 0, 150);  // 3 s
    PhysicsPose p = rig.w.pose(rig.chassis);
    EXPECT_GT(p.position.z, 5.0f);
    EXPECT_NEAR(p.position.x, 0.0f, 0.2f);
    // Two driven wheels of 4000 N on 1200 kg for 3 s: 20 m/s, 72 km/h, less a little slip.
    EXPECT_NEAR(rig.w.speedKmh(rig.car), 70.0f, 4.0f);
    // Wheel 2 is a driven rear wheel; after well over 5 m it must have turned more than once.
    EXPECT_GT(rig.w.wheelState(rig.car, 2).spinDegrees, 360.0f);  // the wheels roll

    rig.drive(0, 8000, 0, 150);
    EXPECT_NEAR(rig.w.speedKmh(rig.car), 0.0f, 0.5f);
    // One more second under full brake must not move the car, in either direction. This catches a
    // brake that pushes the car backwards once it has stopped.
    float stoppedAt = rig.w.pose(rig.chassis).position.z;
    rig.drive(0, 8000, 0, 50);
    EXPECT_NEAR(rig.w.pose(rig.chassis).position.z, stoppedAt, 0.05f);

    // Two wheels of -3000 N on 1200 kg for 2 s come to about -10 m/s, or -36 km/h. The bound is
    // loose and mainly checks that the speed is signed.
    rig.drive(-3000, 0, 0, 100);  // reverse
    EXPECT_LT(rig.w.speedKmh(rig.car), -5.0f);
}

TEST(PhysicsWorld, VehicleTurnsTowardsPositiveSteering) {
    CarRig rig;
    rig.drive(4000, 0, 20, 150);
    PhysicsPose p = rig.w.pose(rig.chassis);
    EXPECT_GT(p.position.x, 1.0f);
    Vec3 forward = p.rotation * Vec3::forward();
    // forward has length 1, so an x above 0.3 means that the car has turned more than about 17
    // degrees towards +X.
    EXPECT_GT(forward.x, 0.3f);
}

TEST(PhysicsWorld, VehicleDrivesThroughATriggerOnItsWheels) {
    CarRig rig;
    // A checkpoint volume over the road ahead, and a shallow one (a puddle) that the wheel
    // rays would take for ground if they saw triggers.
    ColliderId gate = staticBox(rig.w, {0, 0.5f, 15}, {4, 3, 2}, true);
    // Its top is at y = 0.25. Wheels standing on it would lift the chassis, which the ride height
    // check with its 0.05 tolerance would catch.
    staticBox(rig.w, {0, 0.1f, 7.5f}, {4, 0.15f, 2.5f}, true);
    float rideHeight = rig.w.pose(rig.chassis).position.y;
    ColliderId hull{0, 0};
    std::string seen;
    // At 2 * 3000 / 1200 = 5 m/s2 the car needs about 3.5 s, or 175 steps, to reach z = 30. The
    // limit of 200 only ends the loop if it fails to get there.
    for (int i = 0; i < 200 && rig.w.pose(rig.chassis).position.z < 30; ++i) {
        // One step at a time, because events have to be read after each of them.
        rig.drive(3000, 0, 0, 1);
        ASSERT_NEAR(rig.w.pose(rig.chassis).position.y, rideHeight, 0.05f) << "step " << i;
        for (const ContactEvent& e : rig.w.events())
            if (e.a == gate || e.b == gate) {
                hull = e.a == gate ? e.b : e.a;
                seen += e.phase == ContactPhase::Enter  ? "E"
                        : e.phase == ContactPhase::Stay ? "S"
                                                        : "X";
            }
        // Wheel rays pass through the trigger to the ground.
        for (int wheel = 0; wheel < 4; ++wheel)
            ASSERT_TRUE(rig.w.wheelState(rig.car, wheel).grounded) << "step " << i;
    }
    EXPECT_GT(rig.w.pose(rig.chassis).position.z, 30.0f);
    // An enter, a stay and an exit are the least a pass can give. The check also keeps seen.size()
    // - 2 from wrapping round below.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 'E');
    EXPECT_EQ(seen.back(), 'X');
    EXPECT_EQ(seen.substr(1, seen.size() - 2), std::string(seen.size() - 2, 'S'));
    // The gate must have met a collider of the chassis, so a game can find the car from the event.
    EXPECT_EQ(rig.w.colliderBody(hull), rig.chassis);
}

TEST(PhysicsWorld, KinematicChassisIsNotDriven) {
    CarRig rig;
    // The engine force is still applied to each step, so a position that stays exactly equal shows
    // that the vehicle leaves a kinematic body alone.
    rig.w.setKinematic(rig.chassis, true);
    PhysicsPose before = rig.w.pose(rig.chassis);
    rig.drive(4000, 0, 0, 50);
    EXPECT_EQ(rig.w.pose(rig.chassis).position, before.position);
    // Switching back must give a working car again: about a second of full drive has to carry it
    // forward, with a wide margin.
    rig.w.setKinematic(rig.chassis, false);
    rig.drive(4000, 0, 0, 50);
    EXPECT_GT(rig.w.pose(rig.chassis).position.z, before.position.z + 0.3f);
}

// --- sleeping ---------------------------------------------------------------------------

// A crate that may sleep, resting on static ground inside a static zone.
struct SleepyCrate {
    PhysicsWorld w;
    ColliderId ground, zone, crate;
    BodyId body;
    explicit SleepyCrate(bool canSleep = true) {
        ground = staticBox(w, {0, -0.5f, 0}, {10, 0.5f, 10});
        zone = staticBox(w, {0, 1, 0}, {3, 2, 3}, true);
        BodyDesc d;
        // Exactly at resting height, half size 0.5 over a ground top at 0, so there is no fall to
        // wait out before it can sleep.
        d.pose = at({0, 0.5f, 0});
        d.mass = 20;
        d.canSleep = canSleep;
        body = w.createBody(d);
        crate = bodyCollider(w, body, ShapeDesc::box({0.5f, 0.5f, 0.5f}));
    }
    // Steps until the crate sleeps (at most 10 s); true if it did.
    bool settle() {
        // Checks before it steps, so calling it on a crate that already sleeps costs nothing and
        // leaves the last events in place.
        for (int i = 0; i < 500 && !w.sleeping(body); ++i) w.step();
        return w.sleeping(body);
    }
};

TEST(PhysicsWorld, SleepingBodyCostsNoMotionAndKeepsReportingStay) {
    SleepyCrate rig;
    ASSERT_TRUE(rig.settle());
    // The position is later compared for exact equality: a sleeping body must not drift at all.
    const PhysicsPose rest = rig.w.pose(rig.body);
    for (int i = 0; i < 100; ++i) {
        rig.w.step();
        ASSERT_TRUE(rig.w.sleeping(rig.body)) << "step " << i;
        EXPECT_EQ(phasesOf(rig.w, rig.ground, rig.crate, ContactKind::Collision), "S");
        EXPECT_EQ(phasesOf(rig.w, rig.zone, rig.crate, ContactKind::Trigger), "S");
    }
    EXPECT_EQ(rig.w.pose(rig.body).position, rest.position);

    // settle steps 500 times here without success, so the events read next come from a body that
    // has rested awake for a long time.
    SleepyCrate awake(false);  // the default: never sleeps, same stays
    EXPECT_FALSE(awake.settle());
    EXPECT_EQ(phasesOf(awake.w, awake.ground, awake.crate, ContactKind::Collision), "S");
}

// Everything that should wake a sleeping crate; each case checks that it then moves as the
// change demands (or at least is awake when nothing pushes it).
struct WakeCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything; all they
    // need comes through the rig.
    void (*act)(SleepyCrate&);
    float minRise;  // how far up (+) or down (-) the crate must have gone 10 steps later
};
// GoogleTest finds this by argument-dependent lookup. Without it a case would be printed as raw
// bytes in the test output.
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }
class SleepWake : public ::testing::TestWithParam<WakeCase> {};

// Checks for waking after a single step, then for movement after ten steps, 0.2 s in all. A
// minRise of 0 leaves only the waking check.
TEST_P(SleepWake, WakesAndMoves) {
    SleepyCrate rig;
    ASSERT_TRUE(rig.settle());
    const float y0 = rig.w.pose(rig.body).position.y;
    GetParam().act(rig);
    rig.w.step();
    EXPECT_FALSE(rig.w.sleeping(rig.body));
    for (int i = 0; i < 9; ++i) rig.w.step();
    const float dy = rig.w.pose(rig.body).position.y - y0;
    if (GetParam().minRise > 0) {
        EXPECT_GT(dy, GetParam().minRise);
    } else if (GetParam().minRise < 0) {
        EXPECT_LT(dy, GetParam().minRise);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsWorld, SleepWake,
    ::testing::Values(
        WakeCase{"Impulse",
                 [](SleepyCrate& r) {
                     // 100 / 20 = 5 m/s upwards, which is 1.0 in 0.2 s, less about 0.2 for
                     // gravity.
                     r.w.addForce(r.body, {0, 100, 0}, ForceMode::Impulse);
                 },
                 0.5f},
        WakeCase{"Velocity",
                 [](SleepyCrate& r) {
                     // 4 m/s gives 0.8, less about 0.2, which is just above the bound of 0.5.
                     r.w.setLinearVelocity(r.body, {0, 4, 0});
                 },
                 0.5f},
        WakeCase{"Teleport",
                 [](SleepyCrate& r) {
                     // The rise of 2.5 comes from the teleport itself; the crate then falls about
                     // 0.2 in the ten steps if it is awake.
                     r.w.setPose(r.body, at({0, 3, 0}));
                 },
                 1.0f},
        WakeCase{"GroundSwitchedOff",
                 [](SleepyCrate& r) { r.w.setColliderEnabled(r.ground, false); }, -0.1f},
        WakeCase{"GroundMovedAway",
                 [](SleepyCrate& r) {
                     // Puts the ground's top at -2.5, so the crate falls freely for all ten steps,
                     // about 0.2. The other two ground cases expect the same.
                     r.w.setOwnerPose(r.ground, at({0, -3, 0}));
                 },
                 -0.1f},
        WakeCase{"GroundDestroyed", [](SleepyCrate& r) { r.w.destroyCollider(r.ground); }, -0.1f},
        WakeCase{"GravityTurned",
                 [](SleepyCrate& r) {
                     r.w.setGravity({0, 9.81f, 0});
                 },
                 0.1f},
        WakeCase{"BoxDroppedOnTop",
                 [](SleepyCrate& r) {
                     BodyDesc d;
                     // The new box's underside is at 1.1 and the crate's top at 1.0. The crate
                     // must be awake after one step, when the box has fallen only a few
                     // millimetres of that gap.
                     d.pose = at({0, 1.6f, 0});
                     d.mass = 20;
                     BodyId top = r.w.createBody(d);
                     bodyCollider(r.w, top, ShapeDesc::box({0.5f, 0.5f, 0.5f}));
                 },
                 0.0f}),
    [](const ::testing::TestParamInfo<WakeCase>& i) { return std::string(i.param.name); });

TEST(PhysicsWorld, SleeperMeetsAZoneMovedOntoItOrSwitchedOnAroundIt) {
    SleepyCrate rig;
    ColliderId far = staticBox(rig.w, {20, 1, 0}, {1, 1, 1}, true);
    ColliderId later = staticBox(rig.w, {0, 0.5f, 0}, {1, 1, 1}, true);
    // Switched off before the crate settles, so it surrounds a sleeping crate without having met
    // it.
    rig.w.setColliderEnabled(later, false);
    ASSERT_TRUE(rig.settle());
    rig.w.setOwnerPose(far, at({0, 0.5f, 0}));
    EXPECT_EQ(stepAndRecord(rig.w, 3, far, rig.crate), "ESS");
    // Settles again before each change, so that every part of the test starts from a sleeping
    // crate even if the change before woke it.
    ASSERT_TRUE(rig.settle());
    rig.w.setColliderEnabled(later, true);
    EXPECT_EQ(stepAndRecord(rig.w, 3, later, rig.crate), "ESS");
    ASSERT_TRUE(rig.settle());
    // The exit must come in the first step and be reported once, although the crate itself never
    // moved.
    rig.w.setOwnerPose(far, at({20, 1, 0}));  // and away again: an exit
    EXPECT_EQ(stepAndRecord(rig.w, 2, far, rig.crate), "X.");
}

TEST(PhysicsWorld, SleeperFallsWhenWhatItRestsOnIsTeleportedAway) {
    SleepyCrate rig;
    BodyDesc d;
    d.pose = at({0, 1.5f, 0});
    d.mass = 20;
    d.canSleep = true;
    BodyId top = rig.w.createBody(d);
    bodyCollider(rig.w, top, ShapeDesc::box({0.5f, 0.5f, 0.5f}));
    // Waits for both boxes, since one may fall asleep before the other. The limit is again 10 s.
    for (int i = 0; i < 500 && !(rig.w.sleeping(top) && rig.w.sleeping(rig.body)); ++i)
        rig.w.step();
    ASSERT_TRUE(rig.w.sleeping(top) && rig.w.sleeping(rig.body));
    const float y0 = rig.w.pose(top).position.y;
    // Moves the lower box sideways but keeps it on the ground, which reaches to x = 10. The upper
    // one is not touched by the call and has to be woken through its lost support.
    rig.w.setPose(rig.body, at({5, 0.5f, 0}));
    for (int i = 0; i < 25; ++i) rig.w.step();
    // In the 0.5 s of these steps the upper box can drop the full 1.0 to the ground, so half of
    // that is a clear sign that it fell.
    EXPECT_LT(rig.w.pose(top).position.y, y0 - 0.5f);
}

}  // namespace
}  // namespace plat
