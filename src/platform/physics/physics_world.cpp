/*
 * Simulates rigid bodies, colliders and vehicles on Bullet and hands them out as ids made of a
 * slot and a generation. Public calls look the id up, change the slot's record and its Bullet
 * object, and mark a body dirty when its set of solid shapes changes; flush rebuilds dirty bodies
 * before a step or query reads them. A step flushes, simulates once, moves carried triggers after
 * their bodies, then compares the contacts found with the pairs of the step before to produce
 * events. Dropping a collider's pairs by hand is what keeps a disabled, moved or destroyed
 * collider from sending an exit.
 */
#include "platform/physics/physics_world.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>

// How the world maps onto Bullet:
// - a body is one btRigidBody whose shape is a compound of its enabled solid colliders
//   (child index -> collider), so its colliders never touch each other;
// - a trigger collider, and every static collider, is a btCollisionObject of its own;
//   triggers have no contact response and follow their body after every step and pose write;
// - an overlap filter decides which broadphase pairs reach the narrowphase (the pairing
//   rules live in wantsPair), and after a step the contact manifolds are read back into our
//   own pair table, which hands out enter/stay/exit in pair creation order.

namespace plat {

// Takes half extents, so a box 2 wide on each side is {1, 1, 1}. makeShape raises each component
// to at least kMinSize.
ShapeDesc ShapeDesc::box(Vec3 he) {
    ShapeDesc s;
    s.kind = ShapeKind::Box;
    s.halfExtents = he;
    return s;
}
ShapeDesc ShapeDesc::sphere(float r) {
    ShapeDesc s;
    s.kind = ShapeKind::Sphere;
    s.radius = r;
    return s;
}
// The height counts both round caps, not just the straight part between them.
ShapeDesc ShapeDesc::capsule(float r, float h, Axis a) {
    ShapeDesc s;
    s.kind = ShapeKind::Capsule;
    s.radius = r;
    s.height = h;
    s.axis = a;
    return s;
}
// The plane holds the points whose distance along the normal is off. makeShape normalizes the
// normal but leaves off as it is, so off is a true distance whatever the length of n.
ShapeDesc ShapeDesc::plane(Vec3 n, float off) {
    ShapeDesc s;
    s.kind = ShapeKind::Plane;
    s.normal = n;
    s.offset = off;
    return s;
}
ShapeDesc ShapeDesc::convexHull(std::vector<Vec3> pts) {
    ShapeDesc s;
    s.kind = ShapeKind::ConvexHull;
    s.points = std::move(pts);
    return s;
}

namespace {

// Stands for no slot. A collider whose body is kNone is static. It has to be tested for before a
// slot is used as an index.
constexpr std::uint32_t kNone = 0xffffffffu;
// The kind goes into user index 2 of a Bullet object and says whether its user index is a slot in
// bodies or in colliders. The probe of an overlap query carries 0 there, so it resolves to
// neither.
constexpr int kKindBody = 1;
constexpr int kKindCollider = 2;
// Sizes below this are raised to it, so a zero or negative size still gives a shape with some
// volume.
constexpr float kMinSize = 1e-3f;
// Bullet takes a mass of zero to mean an immovable body, so setMass with 0 gives 0.001 instead and
// the body stays dynamic.
constexpr float kMinMass = 1e-3f;
// Hull margins grow the hull outwards; keep them small so triggers stay close to exact.
constexpr float kHullMargin = 0.005f;
// A body that may sleep does so after resting below these speeds (m/s, rad/s) for two
// seconds; a pile of crates settles under them within a few seconds.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
// Normalizes first, so a quaternion that has drifted off unit length through repeated products
// still enters Bullet as a plain rotation.
btQuaternion toBt(Quat q) {
    Quat n = q.normalized();
    return {n.x, n.y, n.z, n.w};
}
btTransform toBt(const PhysicsPose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
// Bullet keeps the rotation as a matrix, so the quaternion is worked out anew. It can come back
// with the opposite sign of the one written, which is the same rotation.
PhysicsPose fromBt(const btTransform& t) {
    return {fromBt(t.getOrigin()), fromBt(t.getRotation())};
}

// Gives a shape on every path: degenerate sizes, an empty hull and a zero normal are replaced by
// something small or sensible, so callers need no null check.
std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& d) {
    switch (d.kind) {
        case ShapeKind::Box: {
            Vec3 h{std::max(d.halfExtents.x, kMinSize), std::max(d.halfExtents.y, kMinSize),
                   std::max(d.halfExtents.z, kMinSize)};
            auto s = std::make_unique<btBoxShape>(toBt(h));
            // The margin lives inside a box's extents; thin boxes need a thinner one.
            float m = std::min({0.04f, h.x * 0.5f, h.y * 0.5f, h.z * 0.5f});
            // Half extents {1, 0.02, 1} give a margin of 0.01, while {1, 1, 1} keep 0.04. With
            // 0.04 on the thin box the core inside the margin would have a negative size.
            // setMargin moves that core and leaves the outer size alone.
            s->setMargin(m);
            return s;
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(d.radius, kMinSize));
        case ShapeKind::Capsule: {
            float r = std::max(d.radius, kMinSize);
            // Bullet wants the distance between the cap centres. Radius 0.5 and height 2 give 1; a
            // height of 1 or less gives 0, and the capsule is then a plain sphere.
            float cyl = std::max(d.height - 2.0f * r, 0.0f);
            switch (d.axis) {
                case Axis::X:
                    return std::make_unique<btCapsuleShapeX>(r, cyl);
                case Axis::Z:
                    return std::make_unique<btCapsuleShapeZ>(r, cyl);
                case Axis::Y:
                    // Y is the axis of btCapsuleShape itself, so this case leaves the switch for
                    // the return below.
                    break;
            }
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
        case ShapeKind::Plane: {
            Vec3 n = d.normal.normalized();
            // A unit vector has a squared length of 1, so a result below 0.5 means the input had
            // no usable direction. Such a plane faces up.
            if (n.lengthSquared() < 0.5f) n = Vec3::up();
            return std::make_unique<btStaticPlaneShape>(toBt(n), d.offset);
        }
        case ShapeKind::ConvexHull: {
            // A hull without points has no extent to compute, so a tiny sphere takes its place.
            if (d.points.empty()) return std::make_unique<btSphereShape>(kMinSize);
            auto s = std::make_unique<btConvexHullShape>();
            // The false puts off the bounds, which addPoint would otherwise work out again over
            // the whole list for each point. recalcLocalAabb must therefore follow the loop.
            for (Vec3 p : d.points) s->addPoint(toBt(p), false);
            s->recalcLocalAabb();
            s->setMargin(kHullMargin);
            return s;
        }
    }
    // Reached by a kind that has no case above.
    return std::make_unique<btSphereShape>(0.5f);
}

// Compares exactly, so a collider with even a tiny offset fails the test. In rebuild that costs
// nothing but the use of the compound.
bool isIdentity(const btTransform& t) {
    return t.getOrigin() == btVector3(0, 0, 0) && t.getRotation() == btQuaternion::getIdentity();
}

// Packs two slots with the first in the upper half, so slots 2 and 5 give 0x0000000200000005.
// gatherCandidates passes the smaller slot first, which gives a pair one key whichever side Bullet
// lists first; updatePairs and forgetPairsOf take it apart the same way.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

// ----------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    float stepLength = kFixedStep;
    // One collider slot. The Bullet object is made for a solid collider on a body too, where it
    // just stays out of the world, so a change of role only adds or removes it. The shape is used
    // by that object and by the body's compound, so it may be freed only after both have let go.
    struct Collider {
        std::uint32_t generation = 0;
        bool alive = false;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;  // used when static or trigger
        std::uint32_t body = kNone;
        btTransform local = btTransform::getIdentity();
        // World pose of the owner, used only while the collider has no body. The collider's own
        // world pose is owner * local then, and body pose * local otherwise.
        btTransform owner = btTransform::getIdentity();
        bool trigger = false;
        bool enabled = true;
        bool inWorld = false;  // own object added to the Bullet world
        std::uint8_t layer = 0;
        std::uint64_t user = 0;
        int child = -1;  // index in the body's compound, -1 if not in it
    };
    // One body slot. rb points at the shape that rebuild chose, which may belong to this record,
    // to a collider or to the world's placeholder, so that shape has to outlive the choice. The
    // generation goes on counting when the slot is reused, which is what makes old ids fail.
    struct Body {
        std::uint32_t generation = 0;
        bool alive = false;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rb;
        float mass = 1;
        bool kinematic = false;
        bool gravity = true;
        bool enabled = true;
        bool inWorld = false;
        bool dirty = false;   // compound or mass must be rebuilt before the next use
        bool direct = false;  // the single collider's shape is the body's shape
        bool canSleep = false;
        std::uint64_t user = 0;
        std::vector<std::uint32_t> colliders;  // attachment order
        std::vector<std::uint32_t> children;   // compound child index -> collider
        // Linear velocity from just before the solver ran. Events report this one because the
        // solver has already changed the other: a ball that flies into a wall at 10 m/s may be
        // almost at rest after the step.
        btVector3 preVelocity{0, 0, 0};
    };
    struct Vehicle;

    // Bullet asks when it pairs two objects and then keeps an accepted pair. A change that alters
    // the answer therefore has to take the object out of the world and add it again, as rebuild
    // and setKinematic do.
    struct Filter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->wantsPair(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                                   *static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // A pair that touched in the last step. seq is its creation number, kept from enter to exit.
    // kind is stored because an exit has no contact left to read it from.
    struct Pair {
        std::uint64_t key = 0;
        std::uint64_t seq = 0;
        ContactKind kind = ContactKind::Trigger;
    };
    // A pair found touching in this step, before it is known to be new or old. The vectors are
    // filled for collisions only; a trigger pair leaves them as they are.
    struct Candidate {
        std::uint64_t key = 0;
        ContactKind kind = ContactKind::Trigger;
        Vec3 point, normal, relVel;
    };
    struct Ordered {
        std::uint64_t seq;
        ContactEvent event;
    };

    // Bullet takes the near callback as a plain function pointer, so the dispatcher passed to it
    // is the way back to this world.
    struct Dispatcher : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        const Impl* impl = nullptr;
    };

    // The solver sizes some of its scratch lists to exactly what a step needs, so every new
    // high of bodies or contacts in one island batch costs an allocation. This one sizes the
    // body list for every body of the world and grows the contact lists ahead, by doubling,
    // before each batch; the solving itself is untouched.
    struct Solver : btSequentialImpulseConstraintSolver {
        int bodySlots = 0;  // an island batch never holds more bodies than the world
        template <class List>
        static void growAhead(List& list, int needed) {
            // Reserves twice the need: 12 rows against a capacity of 10 reserve 24, and later
            // batches of up to 24 then cost no allocation.
            if (list.capacity() < needed) list.reserve(needed * 2);
        }
        btScalar solveGroup(btCollisionObject** bodies, int numBodies,
                            btPersistentManifold** manifolds, int numManifolds,
                            btTypedConstraint** constraints, int numConstraints,
                            const btContactSolverInfo& info, btIDebugDraw* debug,
                            btDispatcher* dispatcher) override {
            int points = 0;
            // The number of contact points in the batch is the measure for the row lists below.
            for (int i = 0; i < numManifolds; ++i) points += manifolds[i]->getNumContacts();
            // The extra slot is for the fixed body that the solver adds to stand for sides that
            // cannot move.
            if (m_tmpSolverBodyPool.capacity() < numBodies + 1)
                m_tmpSolverBodyPool.reserve(std::max(numBodies, bodySlots) + 1);
            growAhead(m_tmpSolverContactConstraintPool, points);
            // Leaves room for two friction directions at each contact point.
            growAhead(m_tmpSolverContactFrictionConstraintPool, points * 2);
            growAhead(m_orderTmpConstraintPool, points);
            growAhead(m_orderFrictionConstraintPool, points * 2);
            return btSequentialImpulseConstraintSolver::solveGroup(
                bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info,
                debug, dispatcher);
        }
    };

    // Members are built in this order and destroyed in reverse. The world keeps pointers to the
    // configuration, dispatcher, broadphase and solver, so it has to come after them.
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Solver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    btSphereShape placeholder{0.05f};  // shape of a body without solid colliders
    btVector3 gravity{0, -9.81f, 0};

    // Slots keep their index for good, but a create call may grow the vector and move the records,
    // so a reference to a record must not be held across one. Bullet is not disturbed by that, as
    // its objects are on the heap.
    std::vector<Body> bodies;
    std::vector<std::uint32_t> freeBodies;
    std::vector<Collider> colliders;
    std::vector<std::uint32_t> freeColliders;
    std::vector<std::unique_ptr<Vehicle>> vehicles;
    std::vector<std::uint32_t> vehicleGenerations;
    std::vector<std::uint32_t> freeVehicles;
    // Lets flush return without walking the bodies when nothing has changed.
    bool anyDirty = false;
    // Set once a body that may sleep exists. Until then nothing sleeps and every sleep rule
    // below is skipped, so worlds without such bodies step exactly as they always have.
    bool sleepers = false;
    std::vector<std::uint32_t> freshStatic;  // static colliders added since the last step
    // Kept between near callbacks so that its memory is reused. It is mutable because the callback
    // sees Impl as const.
    mutable btManifoldArray scratchManifolds;

    std::vector<Pair> pairs, nextPairs;  // sorted by key
    std::vector<Candidate> candidates;
    std::vector<Ordered> ordered;
    std::vector<ContactEvent> events;
    std::uint64_t nextSeq = 1;

    Impl() {
        // The filter and the dispatcher keep this address, so an Impl must not move. Moving a
        // PhysicsWorld just hands over the pointer to it.
        filter.impl = this;
        dispatcher.impl = this;
        dispatcher.setNearCallback(&nearCallback);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Only awake objects get their bounds refreshed by the step.
        world.setForceUpdateAllAabbs(false);
        world.setGravity(gravity);
    }
    ~Impl();

    // --- lookups ---------------------------------------------------------------------
    Body* body(BodyId id) {
        // The generation must match as well as the slot. Once a body is destroyed and its slot
        // reused, the number has gone up and the old id gives null; public calls then do nothing
        // or return a default.
        if (!id || id.index >= bodies.size()) return nullptr;
        Body& b = bodies[id.index];
        return b.alive && b.generation == id.generation ? &b : nullptr;
    }
    const Body* body(BodyId id) const { return const_cast<Impl*>(this)->body(id); }
    Collider* collider(ColliderId id) {
        if (!id || id.index >= colliders.size()) return nullptr;
        Collider& c = colliders[id.index];
        return c.alive && c.generation == id.generation ? &c : nullptr;
    }
    const Collider* collider(ColliderId id) const { return const_cast<Impl*>(this)->collider(id); }
    ColliderId colliderId(std::uint32_t slot) const { return {slot, colliders[slot].generation}; }
    BodyId bodyId(std::uint32_t slot) const {
        return slot == kNone ? BodyId{} : BodyId{slot, bodies[slot].generation};
    }

    bool dynamicBody(std::uint32_t slot) const { return slot != kNone && !bodies[slot].kinematic; }
    // A disabled body silences its colliders without touching their own enabled flags, so they are
    // as before when it comes back.
    bool live(const Collider& c) const {
        return c.enabled && (c.body == kNone || bodies[c.body].enabled);
    }

    // The collider a contact point or ray hit on Bullet object o with child index belongs
    // to, or kNone.
    std::uint32_t colliderOf(const btCollisionObject& o, int childIndex) const {
        int kind = o.getUserIndex2();
        auto slot = static_cast<std::uint32_t>(o.getUserIndex());
        // An object of its own stands for one collider, so the child index has no meaning here.
        if (kind == kKindCollider) return slot;
        if (kind != kKindBody) return kNone;
        const Body& b = bodies[slot];
        if (b.children.empty()) return kNone;
        if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < b.children.size())
            return b.children[static_cast<std::size_t>(childIndex)];
        // A body that uses its lone collider's shape directly reports no child index, often -1,
        // and the one collider must be meant. With several children an unknown index stays
        // unresolved.
        return b.children.size() == 1 ? b.children[0] : kNone;
    }

    // The pairing rules: which two Bullet objects may meet in the narrowphase.
    bool wantsPair(const btCollisionObject& o0, const btCollisionObject& o1) const {
        struct Side {
            std::uint32_t body = kNone;
            bool trigger = false;
            bool emptyBody = false;
        };
        auto side = [this](const btCollisionObject& o) {
            Side s;
            auto slot = static_cast<std::uint32_t>(o.getUserIndex());
            if (o.getUserIndex2() == kKindBody) {
                s.body = slot;
                s.emptyBody = bodies[slot].children.empty();
            } else if (o.getUserIndex2() == kKindCollider) {
                s.body = colliders[slot].body;
                s.trigger = colliders[slot].trigger;
            }
            return s;
        };
        Side a = side(o0), b = side(o1);
        // A body without solid colliders carries only the placeholder sphere, which must neither
        // push nor be hit.
        if (a.emptyBody || b.emptyBody) return false;
        if (a.body == kNone && b.body == kNone) return false;  // static with static
        if (a.body == b.body) return false;                    // same body
        // Triggers meet kinematic bodies too, which is how a body moved by pose writes sets off a
        // static zone.
        if (a.trigger || b.trigger) return true;
        // Two solids: only a dynamic body needs a response or produces events.
        bool dynA = o0.getUserIndex2() == kKindBody && dynamicBody(a.body);
        // Two kinematic bodies, or a kinematic body and a static wall, thus pass through each
        // other without an event.
        bool dynB = o1.getUserIndex2() == kKindBody && dynamicBody(b.body);
        return dynA || dynB;
    }

    // --- structure ---------------------------------------------------------------------
    void addBodyToWorld(Body& b) {
        if (b.inWorld || !b.enabled) return;
        // Group and mask let everything through, as the installed filter callback makes the
        // decision in their place.
        world.addRigidBody(b.rb.get(), 1, -1);
        // Must follow the add. A kinematic body has mass zero, which flags it as static for
        // Bullet, and addRigidBody puts static objects to sleep; the add may also write the
        // world's gravity into a dynamic body.
        applyActivation(b);
        applyGravity(b);
        b.inWorld = true;
    }
    void removeBodyFromWorld(Body& b) {
        if (!b.inWorld) return;
        // Has to come before the removal, which destroys the body's manifolds and with them the
        // record of what was touching it.
        wakeTouching(*b.rb);
        world.removeRigidBody(b.rb.get());
        b.inWorld = false;
    }

    // --- sleeping ----------------------------------------------------------------------
    bool sleepy(const Body& b) const { return b.canSleep && !b.kinematic; }
    // Kinematic bodies and bodies that may not sleep stay awake for good.
    void applyActivation(Body& b) {
        if (sleepy(b)) {
            b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
            // The forced form is needed: setActivationState leaves a body in DISABLE_DEACTIVATION
            // as it is, so a body that is newly allowed to sleep would stay awake.
            b.rb->forceActivationState(ACTIVE_TAG);
            b.rb->setDeactivationTime(0);
        } else {
            b.rb->setSleepingThresholds(0, 0);
            b.rb->forceActivationState(DISABLE_DEACTIVATION);
        }
    }
    void wake(Body& b) {
        // The call also restarts the rest time of a body that is still awake, so one that is
        // adjusted in every step does not fall asleep.
        if (sleepy(b) && b.inWorld) b.rb->activate(true);
    }
    void wakeBodyOf(const btCollisionObject& o) {
        auto slot = static_cast<std::uint32_t>(o.getUserIndex());
        if (o.getUserIndex2() == kKindBody) wake(bodies[slot]);
        if (o.getUserIndex2() == kKindCollider && colliders[slot].body != kNone)
            wake(bodies[colliders[slot].body]);
    }
    // Whatever rests on or against o wakes: o is about to move, change or go.
    void wakeTouching(const btCollisionObject& o) {
        // The walk below covers every manifold in the world, so its cost grows with the scene.
        // Worlds in which nothing may sleep leave here.
        if (!sleepers) return;
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getBody0() == &o) wakeBodyOf(*m->getBody1());
            if (m->getBody1() == &o) wakeBodyOf(*m->getBody0());
        }
    }
    // Sleeping bodies within o's bounds wake, so that the next step meets o where it is now.
    void wakeNear(const btCollisionObject& o) {
        if (!sleepers) return;
        struct Waker : btBroadphaseAabbCallback {
            Impl* impl = nullptr;
            bool process(const btBroadphaseProxy* proxy) override {
                impl->wakeBodyOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
                return true;
            }
        } waker;
        waker.impl = this;
        btVector3 lo, hi;
        // The bounds come from the pose o has now, so o must be placed before this is called.
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        broadphase.aabbTest(lo, hi, waker);
    }
    // A static collider moved: what rested on it and what it now reaches wake.
    void stirStatic(std::uint32_t slot) {
        Collider& c = colliders[slot];
        if (!sleepers || c.body != kNone || !c.inWorld) return;
        // The manifolds still date from the last step, so this finds what rested on the collider
        // at its old place although it has already moved. The next call covers the new place.
        wakeTouching(*c.object);
        wakeNear(*c.object);
    }
    void applyGravity(Body& b) {
        // The flag keeps Bullet from writing the world's gravity into this body, both when the
        // body is added and when the world's gravity changes.
        if (b.gravity && !b.kinematic) {
            b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(gravity);
        } else {
            b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(btVector3(0, 0, 0));
        }
    }
    void applyMass(Body& b) {
        btRigidBody& rb = *b.rb;
        if (b.kinematic) {
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Zero mass keeps the solver from moving the body. b.mass is not touched, so a body
            // that turns dynamic again gets its old mass back.
            rb.setMassProps(0, btVector3(0, 0, 0));
        } else {
            rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            btVector3 inertia(0, 0, 0);
            // The inertia comes from the shape the rigid body has at this moment, so a new shape
            // needs applyMass again. Without solid colliders that shape is the small placeholder
            // sphere.
            b.rb->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
            rb.setMassProps(b.mass, inertia);
        }
        rb.updateInertiaTensor();
        // Bullet stores gravity as a force, acceleration times mass, so it must be set again after
        // each change of mass.
        applyGravity(b);
    }
    // Rebuilds the compound from the enabled solid colliders and re-enters the world, so
    // that Bullet's cached pairs and algorithms match the new shape.
    void rebuild(Body& b) {
        b.dirty = false;
        bool wasIn = b.inWorld;
        removeBodyFromWorld(b);
        for (std::uint32_t c : b.children) colliders[c].child = -1;
        // Removal goes from the back, because Bullet fills a gap with the last child and so
        // renumbers it.
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        b.children.clear();
        for (std::uint32_t c : b.colliders) {
            Collider& col = colliders[c];
            if (col.trigger || !col.enabled) continue;
            // The collider's place in children must equal Bullet's child index, since colliderOf
            // maps contacts and ray hits back through it. The two lists therefore grow together.
            col.child = static_cast<int>(b.children.size());
            b.compound->addChildShape(col.local, col.shape.get());
            b.children.push_back(c);
        }
        // A lone collider without offset is used as the body's shape itself: Bullet's
        // compound pairs allocate on the heap whenever they meet something new.
        b.direct = b.children.size() == 1 && isIdentity(colliders[b.children[0]].local);
        btCollisionShape* shape = b.compound.get();
        if (b.children.empty()) shape = &placeholder;
        if (b.direct) shape = colliders[b.children[0]].shape.get();
        // The shape goes in before applyMass, which reads the inertia from it.
        b.rb->setCollisionShape(shape);
        applyMass(b);
        if (wasIn || b.enabled) addBodyToWorld(b);
    }
    void flush() {
        // Changes are collected until here, so attaching ten colliders to a body in a row costs
        // one rebuild, not ten.
        if (!anyDirty) return;
        anyDirty = false;
        for (Body& b : bodies)
            if (b.alive && b.dirty) rebuild(b);
    }
    void markDirty(std::uint32_t bodySlot) {
        bodies[bodySlot].dirty = true;
        anyDirty = true;
    }

    // A collider's own object (static or trigger) enters or leaves the world to match its
    // state; a body's solid collider lives in the compound instead.
    void syncColliderObject(std::uint32_t slot) {
        Collider& c = colliders[slot];
        bool wantOwn = c.body == kNone || c.trigger;
        bool want = wantOwn && live(c);
        if (c.inWorld && !want) {
            // While the collider is still in the world its manifolds show what leans on it; after
            // the removal they are gone.
            wakeTouching(*c.object);
            world.removeCollisionObject(c.object.get());
            c.inWorld = false;
        }
        // Even a trigger on a moving body is static to Bullet: placeTriggersOf moves it by hand,
        // and the solver has no part in it.
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        // Placed before it is added, so that it enters the broadphase with bounds at the right
        // spot and wakeNear below looks there.
        placeColliderObject(slot);
        if (!c.inWorld && want) {
            world.addCollisionObject(c.object.get(), 1, -1);
            c.object->forceActivationState(DISABLE_DEACTIVATION);
            c.inWorld = true;
            wakeNear(*c.object);
            // A static collider takes its full bounds (with the contact margin) in its first
            // step, then rests (see keepAllSeen).
            if (c.body == kNone) freshStatic.push_back(slot);
        }
    }
    void placeColliderObject(std::uint32_t slot) {
        Collider& c = colliders[slot];
        btTransform base = c.body == kNone ? c.owner : bodies[c.body].rb->getWorldTransform();
        btTransform t = base * c.local;
        c.object->setWorldTransform(t);
        // Both transforms get the same pose, so Bullet sees no movement between them.
        c.object->setInterpolationWorldTransform(t);
        // Outside the world the object has no broadphase entry whose bounds could be refreshed;
        // adding it computes them.
        if (c.inWorld) world.updateSingleAabb(c.object.get());
    }
    // Static colliders rest after their first step: the step no longer refreshes their
    // bounds (a pose write does), and they still meet everything that moves, which is awake.
    // A trigger carried by a body stays awake, so it also meets resting static colliders.
    void restFreshStatic() {
        for (std::uint32_t slot : freshStatic) {
            // Since it was listed, the collider may have been destroyed, disabled or attached to a
            // body, so its state is checked again. A slot listed twice does no harm.
            Collider& c = colliders[slot];
            if (c.alive && c.inWorld && c.body == kNone)
                c.object->forceActivationState(ISLAND_SLEEPING);
        }
        freshStatic.clear();
    }
    // Triggers carried by a body follow it.
    void placeTriggersOf(Body& b) {
        for (std::uint32_t c : b.colliders)
            if (colliders[c].trigger && colliders[c].inWorld) placeColliderObject(c);
    }

    void forgetPairsOf(std::uint32_t slot) {
        // With the pair gone, updatePairs has nothing to send an exit for. If the two still
        // overlap in the next step they count as new and get a fresh enter. Erasing keeps the rest
        // in key order, which the merge there depends on.
        std::erase_if(pairs, [slot](const Pair& p) {
            return static_cast<std::uint32_t>(p.key >> 32) == slot ||
                   static_cast<std::uint32_t>(p.key & 0xffffffffu) == slot;
        });
    }
    void forgetPairsOfBody(const Body& b) {
        for (std::uint32_t c : b.colliders) forgetPairsOf(c);
    }

    // Detaches a collider from whatever it is on (compound or own object in the world).
    void unlink(std::uint32_t slot) {
        Collider& c = colliders[slot];
        if (c.inWorld) {
            wakeTouching(*c.object);
            world.removeCollisionObject(c.object.get());
            c.inWorld = false;
        }
        if (c.body != kNone) {
            Body& b = bodies[c.body];
            std::erase(b.colliders, slot);
            // A trigger is not part of the compound, so only a solid collider calls for a rebuild.
            // Until flush runs, the compound still points at the shape; a caller that frees the
            // shape has to flush first, as destroyCollider does.
            if (!c.trigger) markDirty(c.body);
            c.body = kNone;
        }
    }

    // --- stepping ----------------------------------------------------------------------
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                             const btDispatcherInfo& info);
    bool isTriggerObject(const btCollisionObject& o) const {
        return o.getUserIndex2() == kKindCollider &&
               colliders[static_cast<std::uint32_t>(o.getUserIndex())].trigger;
    }
    void step();
    void keepAllSeen();
    void gatherCandidates();
    void updatePairs();

    // Gives the linear velocity alone, without what spin adds at the contact point. A static
    // collider counts as at rest.
    Vec3 bodyVelocityAt(std::uint32_t colliderSlot) const {
        std::uint32_t b = colliders[colliderSlot].body;
        return b == kNone ? Vec3{} : fromBt(bodies[b].preVelocity);
    }
};

// A vehicle ray that ignores its own chassis and every trigger, and hits any solid.
struct PhysicsWorld::Impl::Vehicle {
    // Called back by btRaycastVehicle for each wheel while the action below runs inside a step.
    struct Raycaster : btVehicleRaycaster {
        Impl* impl = nullptr;
        std::uint32_t chassis = kNone;
        void* castRay(const btVector3& from, const btVector3& to,
                      btVehicleRaycasterResult& result) override;
    };
    // Drives the vehicle only while its chassis is a dynamic body in the world.
    struct Action : btActionInterface {
        Vehicle* owner = nullptr;
        void updateAction(btCollisionWorld*, btScalar dt) override;
        void debugDraw(btIDebugDraw*) override {}
    };
    std::uint32_t chassis = kNone;
    // The Bullet vehicle points at this raycaster and the action points at the whole record, so a
    // Vehicle must keep its address. createVehicle makes it on the heap for that reason, and the
    // raycaster stands before the vehicle so that it is destroyed after it.
    Raycaster raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    Action action;
    Impl* impl = nullptr;
};

namespace {

// Closest hit over colliders accepted by the query filter.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl* impl;
    QueryFilter filter;
    // kNone matches no body slot, so by default nothing is ignored.
    std::uint32_t ignoreBodySlot = kNone;
    btVector3 from, to;
    std::uint32_t hitCollider = kNone;
    const btCollisionObject* hitObject = nullptr;
    btVector3 hitNormal{0, 1, 0};

    ClosestRay(const PhysicsWorld::Impl* i, const QueryFilter& f, btVector3 a, btVector3 b)
        : impl(i), filter(f), from(a), to(b) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override;
};

}  // namespace

// Accepts or rejects a collider for a query.
static bool acceptForQuery(const PhysicsWorld::Impl& impl, std::uint32_t slot, const QueryFilter& f,
                           std::uint32_t ignoreBody) {
    if (slot == kNone) return false;
    const auto& c = impl.colliders[slot];
    if (c.trigger && !f.includeTriggers) return false;
    if (!impl.live(c)) return false;
    // The first test matters: a static collider has kNone as its body, and without it every static
    // collider would be rejected whenever no body is to be ignored.
    if (ignoreBody != kNone && c.body == ignoreBody) return false;
    // Layer 4 passes a mask with bit 4 set: 0x10 >> 4 ends in 1, while ~0x10 >> 4 ends in 0. The &
    // 31 keeps the shift below the width of the mask.
    return (f.layerMask >> (c.layer & 31u)) & 1u;
}

bool ClosestRay::needsCollision(btBroadphaseProxy* proxy) const {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    int kind = o->getUserIndex2();
    auto slot = static_cast<std::uint32_t>(o->getUserIndex());
    // Only a coarse test. The colliders of one body can have different layers, so the layer is
    // checked in addSingleResult, where the child that was hit is known.
    if (kind == kKindBody) return slot != ignoreBodySlot && !impl->bodies[slot].children.empty();
    if (kind == kKindCollider) return acceptForQuery(*impl, slot, filter, ignoreBodySlot);
    return false;
}

btScalar ClosestRay::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) {
    // For a compound, Bullet puts the child index into m_triangleIndex. A plain shape comes
    // without shape info, and the -1 leaves the choice to colliderOf.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    std::uint32_t slot = impl->colliderOf(*r.m_collisionObject, child);
    // Returning the old fraction makes the ray go on. With layer 4 masked out it passes a box on
    // that layer at z 3 and can still hit one behind it at z 6.
    if (!acceptForQuery(*impl, slot, filter, ignoreBodySlot)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hitObject = r.m_collisionObject;
    hitCollider = slot;
    // A normal given in the object's frame is turned by its rotation alone, as a direction has no
    // position.
    hitNormal = normalInWorld
                    ? r.m_hitNormalLocal
                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
}

void* PhysicsWorld::Impl::Vehicle::Raycaster::castRay(const btVector3& from, const btVector3& to,
                                                      btVehicleRaycasterResult& result) {
    QueryFilter f;
    ClosestRay cb(impl, f, from, to);
    cb.ignoreBodySlot = chassis;
    impl->world.rayTest(from, to, cb);
    // For btRaycastVehicle null means there is no ground under the wheel; the pointer returned
    // below marks contact.
    if (cb.hitCollider == kNone) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, cb.m_closestHitFraction);
    result.m_hitNormalInWorld = cb.hitNormal.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.hitObject);
}

void PhysicsWorld::Impl::Vehicle::Action::updateAction(btCollisionWorld*, btScalar dt) {
    // The body is looked up by slot each time, because the vector may have moved its records since
    // the vehicle was made.
    const Body& b = owner->impl->bodies[owner->chassis];
    // A chassis that is kinematic or out of the world is skipped here, and step places its wheels
    // afterwards instead.
    if (b.inWorld && !b.kinematic) owner->vehicle->updateVehicle(dt);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet objects must leave the world before they die.
    for (auto& v : vehicles)
        if (v) world.removeAction(&v->action);
    for (Collider& c : colliders)
        if (c.alive && c.inWorld) world.removeCollisionObject(c.object.get());
    for (Body& b : bodies)
        if (b.alive && b.inWorld) world.removeRigidBody(b.rb.get());
}

namespace {

// Overlap tests for trigger pairs, with the shapes as the contact generation sees them: a
// box is its full extents against another box, and a box with rounded edges (its margin)
// against a sphere. Touching counts.
bool boxesOverlap(const btBoxShape& a, const btTransform& ta, const btBoxShape& b,
                  const btTransform& tb) {
    // A separating axis test: two boxes are apart exactly when their projections part on one of 15
    // axes, the three face directions of each box and the nine cross products of their edges. One
    // gap settles it, so each test returns as soon as it finds one.
    const btVector3 ea = a.getHalfExtentsWithMargin();
    const btVector3 eb = b.getHalfExtentsWithMargin();
    const btMatrix3x3& ra = ta.getBasis();
    const btMatrix3x3& rb = tb.getBasis();
    // b's axes and centre in a's frame.
    btMatrix3x3 r = ra.transposeTimes(rb);
    // A vector times a matrix multiplies by the transpose in Bullet, which turns the distance
    // between the centres into a's frame.
    btVector3 t = (tb.getOrigin() - ta.getOrigin()) * ra;
    btMatrix3x3 abs;
    constexpr btScalar kParallel = 1e-5f;  // keeps near-parallel edge axes from vanishing
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) abs[i][j] = btFabs(r[i][j]) + kParallel;
    for (int i = 0; i < 3; ++i) {  // a's faces
        btScalar rb = eb[0] * abs[i][0] + eb[1] * abs[i][1] + eb[2] * abs[i][2];
        // With half extents 1 and 0.5 and aligned axes, centres 1.5 apart just touch: 1.5 is not
        // above 1 + 0.5, so the boxes count as overlapping, while 1.6 parts them.
        if (btFabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {  // b's faces
        btScalar ra2 = ea[0] * abs[0][j] + ea[1] * abs[1][j] + ea[2] * abs[2][j];
        // The distance between the centres along b's axis j, put together from its components in
        // a's frame.
        btScalar d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (btFabs(d) > ra2 + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {  // edge pairs: a's axis i crossed with b's axis j
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            btScalar ra2 = ea[i1] * abs[i2][j] + ea[i2] * abs[i1][j];
            btScalar rb = eb[j1] * abs[i][j2] + eb[j2] * abs[i][j1];
            // The crossed axis is not of unit length, but the distance and both radii carry the
            // same factor, so no division is needed. For parallel edges all three would come to
            // zero and rounding could decide; kParallel keeps the radii above that.
            btScalar d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (btFabs(d) > ra2 + rb) return false;
        }
    }
    return true;
}

bool sphereBoxOverlap(const btSphereShape& s, const btTransform& ts, const btBoxShape& b,
                      const btTransform& tb) {
    const btVector3 local = tb.invXform(ts.getOrigin());
    const btVector3 inner = b.getHalfExtentsWithoutMargin();
    btVector3 nearest = local;
    // The closest point of the core, which is the box less its margin. For half extent 1 and
    // margin 0.04 the core ends at 0.96, so a sphere of radius 0.5 with its centre at 1.5 is 0.54
    // away, just the reach of 0.5 + 0.04.
    for (int i = 0; i < 3; ++i) nearest[i] = btClamped(local[i], -inner[i], inner[i]);
    const btScalar reach = s.getRadius() + b.getMargin();
    return (local - nearest).length2() <= reach * reach;
}

bool spheresOverlap(const btSphereShape& a, const btTransform& ta, const btSphereShape& b,
                    const btTransform& tb) {
    const btScalar reach = a.getRadius() + b.getRadius();
    return (ta.getOrigin() - tb.getOrigin()).length2() <= reach * reach;
}

// A compound is not simple, so a body with several colliders, or with one that has an offset, goes
// through Bullet's own algorithms.
bool simpleShape(const btCollisionShape& s) {
    return s.getShapeType() == BOX_SHAPE_PROXYTYPE || s.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

bool shapesOverlap(const btCollisionObject& o0, const btCollisionObject& o1) {
    // Both shapes must be boxes or spheres, which nearCallback checks beforehand: the casts below
    // take whatever is not a box for a sphere.
    const btCollisionShape& s0 = *o0.getCollisionShape();
    const btCollisionShape& s1 = *o1.getCollisionShape();
    const btTransform& t0 = o0.getWorldTransform();
    const btTransform& t1 = o1.getWorldTransform();
    const bool box0 = s0.getShapeType() == BOX_SHAPE_PROXYTYPE;
    const bool box1 = s1.getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (box0 && box1)
        return boxesOverlap(static_cast<const btBoxShape&>(s0), t0,
                            static_cast<const btBoxShape&>(s1), t1);
    if (box0)
        return sphereBoxOverlap(static_cast<const btSphereShape&>(s1), t1,
                                static_cast<const btBoxShape&>(s0), t0);
    if (box1)
        return sphereBoxOverlap(static_cast<const btSphereShape&>(s0), t0,
                                static_cast<const btBoxShape&>(s1), t1);
    return spheresOverlap(static_cast<const btSphereShape&>(s0), t0,
                          static_cast<const btSphereShape&>(s1), t1);
}

// A trigger pair of boxes and spheres needs a yes or no, not contact points. Its manifold
// is created and released exactly when the contact algorithm's would be (the solver's
// contact order depends on the dispatcher's manifold list), and holds one point while the
// shapes overlap.
struct TriggerPairAlgorithm : btCollisionAlgorithm {
    // Comes from the dispatcher, so the destructor gives it back there and does not delete it.
    btPersistentManifold* manifold = nullptr;
    explicit TriggerPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci)
        : btCollisionAlgorithm(ci) {}
    ~TriggerPairAlgorithm() override {
        if (manifold) m_dispatcher->releaseManifold(manifold);
    }
    // Left empty because nearCallback calls update directly and has the answer from there.
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*,
                          const btDispatcherInfo&, btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& out) override {
        if (manifold) out.push_back(manifold);
    }
    void update(const btCollisionObject& o0, const btCollisionObject& o1) {
        if (!manifold) manifold = m_dispatcher->getNewManifold(&o0, &o1);
        const bool overlap = shapesOverlap(o0, o1);
        // While the answer stays the same the manifold is not touched, so its one point lasts from
        // the step in which the overlap begins to the one in which it ends.
        if (overlap == (manifold->getNumContacts() > 0)) return;
        manifold->clearManifold();
        if (overlap) {
            // Only the distance counts: -1 passes the check for real overlap in gatherCandidates,
            // which reads neither the position nor the normal of a trigger pair.
            btManifoldPoint p(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), -1);
            manifold->addManifoldPoint(p);
        }
    }
};

}  // namespace

void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
    const Impl& impl = *static_cast<Dispatcher&>(d).impl;
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Two resting sides (a sleeping body against static scenery or another sleeper) keep
    // their points as they are.
    if (!d.needsCollision(o0, o1)) return;
    const bool quick = (impl.isTriggerObject(*o0) || impl.isTriggerObject(*o1)) &&
                       simpleShape(*o0->getCollisionShape()) &&
                       simpleShape(*o1->getCollisionShape());
    if (!quick) {
        // Other trigger pairs take fresh contact points every step: a kept point is only
        // tested along its old normal, so a body driving straight out of a zone would stay
        // "inside" until the bounds part.
        if (pair.m_algorithm && (impl.isTriggerObject(*o0) || impl.isTriggerObject(*o1))) {
            impl.scratchManifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(impl.scratchManifolds);
            for (int i = 0; i < impl.scratchManifolds.size(); ++i)
                impl.scratchManifolds[i]->clearManifold();
        }
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    if (!pair.m_algorithm) {
        btCollisionAlgorithmConstructionInfo ci(&d, 0);
        // The memory is the dispatcher's. When Bullet drops the pair it runs the destructor and
        // hands the memory back there, so the object is built in place and not with a plain new.
        void* mem = d.allocateCollisionAlgorithm(sizeof(TriggerPairAlgorithm));
        pair.m_algorithm = new (mem) TriggerPairAlgorithm(ci);
    }
    // The cast relies on a pair staying quick, or not quick, for as long as it is cached.
    // setTrigger, setShape and rebuild keep to that by taking the object out of the world first,
    // which drops its pairs and their algorithms.
    static_cast<TriggerPairAlgorithm*>(pair.m_algorithm)->update(*o0, *o1);
}

void PhysicsWorld::Impl::gatherCandidates() {
    candidates.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject& o0 = *m->getBody0();
        const btCollisionObject& o1 = *m->getBody1();
        // No pair can have this key, as both of its halves would have to be kNone. It skips
        // repeated points of a pair within one manifold; repeats that come apart or from other
        // manifolds fall to the unique below.
        std::uint64_t lastKey = ~0ull;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            std::uint32_t c0 = colliderOf(o0, pt.m_index0);
            std::uint32_t c1 = colliderOf(o1, pt.m_index1);
            if (c0 == kNone || c1 == kNone || c0 == c1) continue;
            const Collider& k0 = colliders[c0];
            const Collider& k1 = colliders[c1];
            if (!live(k0) || !live(k1)) continue;
            bool trigger = k0.trigger || k1.trigger;
            // A trigger pair needs a real overlap; Bullet keeps points up to a small
            // positive distance for solids, which counts as touching.
            if (trigger && pt.getDistance() > 0) continue;
            // Slots 7 and 3 become a = 3 and b = 7, and the normal is turned round to match.
            bool swap = c0 > c1;
            std::uint32_t a = swap ? c1 : c0, b = swap ? c0 : c1;
            std::uint64_t key = pairKey(a, b);
            if (key == lastKey) continue;
            lastKey = key;
            Candidate cand;
            cand.key = key;
            cand.kind = trigger ? ContactKind::Trigger : ContactKind::Collision;
            if (!trigger) {
                // Manifold normal points from body1 to body0; ours from b to a.
                btVector3 nrm = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                cand.point = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                cand.normal = fromBt(nrm);
                // How a moves as seen from b, before the solver changed it. With a static a and a
                // b flying at {0, 0, 10} it is {0, 0, -10}.
                cand.relVel = bodyVelocityAt(a) - bodyVelocityAt(b);
            }
            candidates.push_back(cand);
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
    // One candidate survives for each pair, so a collision event carries a single contact point
    // however many there were.
    auto last = std::unique(candidates.begin(), candidates.end(),
                            [](const Candidate& x, const Candidate& y) { return x.key == y.key; });
    candidates.erase(last, candidates.end());
}

void PhysicsWorld::Impl::updatePairs() {
    ordered.clear();
    nextPairs.clear();
    auto emit = [this](std::uint64_t seq, std::uint64_t key, ContactKind kind, ContactPhase phase,
                       const Candidate* c) {
        Ordered o;
        o.seq = seq;
        auto a = static_cast<std::uint32_t>(key >> 32);
        auto b = static_cast<std::uint32_t>(key & 0xffffffffu);
        o.event.kind = kind;
        o.event.phase = phase;
        // The slots need no check for being alive: destroying a collider drops its pairs, and
        // candidates come from live colliders only.
        o.event.a = colliderId(a);
        o.event.b = colliderId(b);
        o.event.userA = colliders[a].user;
        o.event.userB = colliders[b].user;
        if (c) {
            o.event.point = c->point;
            o.event.normal = c->normal;
            o.event.relativeVelocity = c->relVel;
        }
        ordered.push_back(o);
    };
    // Merges two lists sorted by key: a key only in pairs has ended, one only in candidates is
    // new, one in both goes on. Pairs 3 and 5 against candidates 5 and 8 give exit for 3, stay for
    // 5 and enter for 8.
    std::size_t i = 0, j = 0;
    while (i < pairs.size() || j < candidates.size()) {
        bool takeOld =
            j == candidates.size() || (i < pairs.size() && pairs[i].key < candidates[j].key);
        bool takeNew =
            i == pairs.size() || (j < candidates.size() && candidates[j].key < pairs[i].key);
        if (takeOld) {
            // An exit has no contact any more, so its point, normal and relative velocity keep the
            // defaults of the event.
            emit(pairs[i].seq, pairs[i].key, pairs[i].kind, ContactPhase::Exit, nullptr);
            ++i;
        } else if (takeNew) {
            Pair p{candidates[j].key, nextSeq++, candidates[j].kind};
            emit(p.seq, p.key, p.kind, ContactPhase::Enter, &candidates[j]);
            nextPairs.push_back(p);
            ++j;
        } else {
            emit(pairs[i].seq, pairs[i].key, pairs[i].kind, ContactPhase::Stay, &candidates[j]);
            // The old record is carried over with its seq, so the pair keeps its place in the
            // event order. Its kind cannot have changed, since setTrigger drops the pairs of the
            // collider.
            nextPairs.push_back(pairs[i]);
            ++i;
            ++j;
        }
    }
    // nextPairs was filled in rising key order, so pairs is sorted as the next merge needs it.
    pairs.swap(nextPairs);
    // Turns key order into order of age: a pair with seq 2 reports before one with seq 9 even if
    // its key is larger. Pairs that start in the same step were numbered in key order.
    std::sort(ordered.begin(), ordered.end(),
              [](const Ordered& x, const Ordered& y) { return x.seq < y.seq; });
    events.clear();
    for (const Ordered& o : ordered) events.push_back(o.event);
}

// Resting static colliders are left out of the step's bounds refresh. The broadphase moves
// whatever it has not seen in the last step into its tree of fixed objects, which would change
// the order in which it finds pairs and, through the solver's contact order, the simulation.
// Marking everything it knows as seen in this step, as a refresh of unchanged bounds does,
// keeps every object where it was.
void PhysicsWorld::Impl::keepAllSeen() {
    const int current = broadphase.m_stageCurrent;
    btDbvtProxy*& head = broadphase.m_stageRoots[current];
    // The loop stops before STAGECOUNT, because the list at that index holds the objects that are
    // already in the fixed tree, and they stay there.
    for (int stage = 0; stage < btDbvtBroadphase::STAGECOUNT; ++stage) {
        btDbvtProxy* first = broadphase.m_stageRoots[stage];
        if (stage == current || !first) continue;
        btDbvtProxy* last = first;
        // Relabels every entry and ends with last on the tail, so the whole chain can then be
        // hooked in front of the current list at once. links[0] leads to the previous entry and
        // links[1] to the next.
        for (btDbvtProxy* p = first; p; p = p->links[1]) {
            p->stage = current;
            last = p;
        }
        last->links[1] = head;
        if (head) head->links[0] = last;
        head = first;
        // With this list empty, the broadphase finds nothing to move to its fixed tree when it
        // goes on to the next stage.
        broadphase.m_stageRoots[stage] = nullptr;
    }
}

void PhysicsWorld::Impl::step() {
    // Has to come first: a dirty body would otherwise meet the others with its old shape, and
    // colliderOf would use its old child list.
    flush();
    keepAllSeen();
    solver.bodySlots = static_cast<int>(bodies.size());
    for (Body& b : bodies)
        if (b.alive && b.inWorld) b.preVelocity = b.rb->getLinearVelocity();
    // One fixed step, no sub-stepping or interpolation.
    world.stepSimulation(stepLength, 0, stepLength);
    restFreshStatic();
    // Bullet finds contacts before it moves the bodies, so the new place of a carried trigger
    // counts from the next step on.
    for (Body& b : bodies)
        if (b.alive && b.inWorld) placeTriggersOf(b);
    // A driven vehicle placed its wheels during the step; carry the others' along. (Placing
    // clears the ground contact, so driven ones must be left alone.)
    for (auto& v : vehicles) {
        if (!v) continue;
        // The slot is valid because destroyBody takes down the vehicles on a chassis first.
        const Body& c = bodies[v->chassis];
        if (c.inWorld && !c.kinematic) continue;
        for (int w = 0; w < v->vehicle->getNumWheels(); ++w)
            v->vehicle->updateWheelTransform(w, false);
    }
    gatherCandidates();
    updatePairs();
}

// ----------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the full Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravity = toBt(g);
    impl_->world.setGravity(impl_->gravity);
    // Bullet hands new gravity to awake bodies only, so each body gets it here as well. The wake
    // makes a resting body feel it.
    for (auto& b : impl_->bodies)
        if (b.alive) {
            impl_->applyGravity(b);
            impl_->wake(b);
        }
}
Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->gravity); }

void PhysicsWorld::step() { impl_->step(); }
void PhysicsWorld::setStepLength(float seconds) {
    // The test is false for zero, negative values and NaN, and the old length then stays.
    if (seconds > 0) impl_->stepLength = seconds;
}
float PhysicsWorld::stepLength() const { return impl_->stepLength; }
// A view of the vector that the next step refills, so it must be read or copied before then.
std::span<const ContactEvent> PhysicsWorld::events() const { return impl_->events; }

// --- bodies ------------------------------------------------------------------------------

BodyId PhysicsWorld::createBody(const BodyDesc& d) {
    Impl& I = *impl_;
    std::uint32_t slot;
    if (!I.freeBodies.empty()) {
        slot = I.freeBodies.back();
        I.freeBodies.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(I.bodies.size());
        I.bodies.emplace_back();
    }
    Impl::Body& b = I.bodies[slot];
    // Each use of a slot gets the next generation, starting at 1. After 0xffffffff the count goes
    // back to 1, so 0 is not handed out.
    b.generation = b.generation + 1 == 0 ? 1 : b.generation + 1;
    b.alive = true;
    b.mass = std::max(d.mass, kMinMass);
    b.kinematic = d.kinematic;
    b.gravity = d.useGravity;
    b.enabled = true;
    b.inWorld = false;
    b.dirty = false;
    b.user = d.user;
    b.canSleep = d.canSleep;
    I.sleepers = I.sleepers || d.canSleep;
    b.colliders.clear();
    b.children.clear();
    b.compound = std::make_unique<btCompoundShape>(true, 0);
    // Without a motion state, poses are read from and written to the body's world transform
    // directly. The placeholder serves until a flush finds solid colliders.
    btRigidBody::btRigidBodyConstructionInfo ci(b.mass, nullptr, &I.placeholder);
    ci.m_startWorldTransform = toBt(d.pose);
    ci.m_linearDamping = std::clamp(d.linearDamping, 0.0f, 1.0f);
    ci.m_angularDamping = std::clamp(d.angularDamping, 0.0f, 1.0f);
    ci.m_friction = d.friction;
    ci.m_restitution = d.restitution;
    b.rb = std::make_unique<btRigidBody>(ci);
    b.rb->setUserIndex(static_cast<int>(slot));
    b.rb->setUserIndex2(kKindBody);
    b.rb->setSleepingThresholds(0, 0);
    I.applyMass(b);
    I.addBodyToWorld(b);
    return {slot, b.generation};
}

void PhysicsWorld::destroyBody(BodyId id) {
    Impl& I = *impl_;
    Impl::Body* b = I.body(id);
    if (!b) return;
    // A Bullet vehicle holds a plain pointer to this rigid body, so it has to go first.
    for (std::size_t v = 0; v < I.vehicles.size(); ++v)
        if (I.vehicles[v] && I.vehicles[v]->chassis == id.index)
            destroyVehicle({static_cast<std::uint32_t>(v), I.vehicleGenerations[v]});
    btTransform bodyPose = b->rb->getWorldTransform();
    // A copy, because unlink erases from b->colliders while the loop runs.
    std::vector<std::uint32_t> cols = b->colliders;
    for (std::uint32_t c : cols) {
        I.forgetPairsOf(c);
        I.unlink(c);
        Impl::Collider& col = I.colliders[c];
        col.owner = bodyPose;  // stays where it was, now static
        I.syncColliderObject(c);
    }
    // The world holds a plain pointer to rb, so the body leaves it before rb is freed below.
    I.removeBodyFromWorld(*b);
    b->rb.reset();
    b->compound.reset();
    b->alive = false;
    b->dirty = false;
    b->colliders.clear();
    b->children.clear();
    I.freeBodies.push_back(id.index);
}

bool PhysicsWorld::exists(BodyId id) const { return impl_->body(id) != nullptr; }

void PhysicsWorld::setBodyEnabled(BodyId id, bool enabled) {
    Impl& I = *impl_;
    Impl::Body* b = I.body(id);
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    if (!enabled) {
        I.forgetPairsOfBody(*b);
        I.removeBodyFromWorld(*b);
    } else {
        // Changes made while the body was disabled may still be waiting. rebuild may already add
        // it to the world, and the next call then returns at once.
        if (b->dirty) I.rebuild(*b);
        I.addBodyToWorld(*b);
    }
    // Brings in or takes out the triggers that the body carries. Its solid colliders have no
    // object of their own in the world, so nothing happens for them.
    for (std::uint32_t c : b->colliders) I.syncColliderObject(c);
}
bool PhysicsWorld::bodyEnabled(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b && b->enabled;
}

PhysicsPose PhysicsWorld::pose(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? fromBt(b->rb->getWorldTransform()) : PhysicsPose{};
}

void PhysicsWorld::setPose(BodyId id, const PhysicsPose& p) {
    Impl& I = *impl_;
    Impl::Body* b = I.body(id);
    if (!b) return;
    btTransform t = toBt(p);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);  // a kinematic body gets no implied velocity
    // A dynamic body keeps its velocity across a pose write and flies on from the new place. A
    // kinematic body loses what earlier moves implied.
    if (b->kinematic) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    I.wake(*b);
    if (b->inWorld) I.wakeTouching(*b->rb);  // what rested on it must not hang in the air
    if (b->inWorld) I.world.updateSingleAabb(b->rb.get());
    I.placeTriggersOf(*b);
}

void PhysicsWorld::moveKinematic(BodyId id, const PhysicsPose& p) {
    Impl& I = *impl_;
    Impl::Body* b = I.body(id);
    if (!b) return;
    // A dynamic body takes its motion from the solver and not from pose changes, so for it the
    // move is a plain teleport.
    if (!b->kinematic) {
        setPose(id, p);
        return;
    }
    // Bullet derives the kinematic velocity from the interpolation transform (the last
    // pose) to the world transform during the next step.
    b->rb->setWorldTransform(toBt(p));
    if (b->inWorld) I.world.updateSingleAabb(b->rb.get());
    I.placeTriggersOf(*b);
}

void PhysicsWorld::setKinematic(BodyId id, bool on) {
    Impl& I = *impl_;
    Impl::Body* b = I.body(id);
    if (!b) return;
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    // Without this, the gap left by a moveKinematic that has not been stepped yet could still turn
    // into a velocity.
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    b->rb->clearForces();
    // Comes after the lines above, so a call that changes nothing about the mode still stops the
    // body.
    if (b->kinematic == on) return;
    b->kinematic = on;
    // Re-enter the world: Bullet files static and moving bodies in different lists, and the
    // pair filter's answers change.
    bool wasIn = b->inWorld;
    I.removeBodyFromWorld(*b);
    I.applyMass(*b);
    if (wasIn) I.addBodyToWorld(*b);
}
bool PhysicsWorld::kinematic(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b && b->kinematic;
}

void PhysicsWorld::setMass(BodyId id, float m) {
    Impl::Body* b = impl_->body(id);
    if (!b) return;
    b->mass = std::max(m, kMinMass);
    // If collider changes are still waiting, the inertia set here comes from the old shape;
    // rebuild calls applyMass again with the new one.
    impl_->applyMass(*b);
    impl_->wake(*b);
}
float PhysicsWorld::mass(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::setUseGravity(BodyId id, bool on) {
    Impl::Body* b = impl_->body(id);
    if (!b) return;
    b->gravity = on;
    impl_->applyGravity(*b);
    impl_->wake(*b);
}
bool PhysicsWorld::useGravity(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b && b->gravity;
}

void PhysicsWorld::setDamping(BodyId id, float linear, float angular) {
    if (Impl::Body* b = impl_->body(id)) {
        b->rb->setDamping(std::clamp(linear, 0.0f, 1.0f), std::clamp(angular, 0.0f, 1.0f));
        impl_->wake(*b);
    }
}
void PhysicsWorld::setMaterial(BodyId id, float friction, float restitution) {
    if (Impl::Body* b = impl_->body(id)) {
        b->rb->setFriction(friction);
        b->rb->setRestitution(restitution);
        impl_->wake(*b);
    }
}
void PhysicsWorld::setLinearFactor(BodyId id, Vec3 f) {
    if (Impl::Body* b = impl_->body(id)) {
        // A factor for each world axis: {1, 0, 1} keeps forces and contacts from changing the
        // velocity along y.
        b->rb->setLinearFactor(toBt(f));
        impl_->wake(*b);
    }
}
void PhysicsWorld::setAngularFactor(BodyId id, Vec3 f) {
    if (Impl::Body* b = impl_->body(id)) {
        b->rb->setAngularFactor(toBt(f));
        impl_->wake(*b);
    }
}
void PhysicsWorld::setBodyUser(BodyId id, std::uint64_t user) {
    if (Impl::Body* b = impl_->body(id)) b->user = user;
}
void PhysicsWorld::setCanSleep(BodyId id, bool on) {
    Impl& I = *impl_;
    Impl::Body* b = I.body(id);
    if (!b || b->canSleep == on) return;
    b->canSleep = on;
    // Is not set back when the body may no longer sleep: once a world has had such a body, its
    // sleep rules stay on.
    I.sleepers = I.sleepers || on;
    // Works both ways: a body that loses the right to sleep is forced awake at once.
    if (b->inWorld) I.applyActivation(*b);
}
bool PhysicsWorld::canSleep(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b && b->canSleep;
}
bool PhysicsWorld::sleeping(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    // A body that is only about to fall asleep still counts as awake. One outside the world may
    // keep an old state, so inWorld is asked first.
    return b && b->inWorld && b->rb->getActivationState() == ISLAND_SLEEPING;
}
std::uint64_t PhysicsWorld::bodyUser(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? b->user : 0;
}

Vec3 PhysicsWorld::linearVelocity(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? fromBt(b->rb->getLinearVelocity()) : Vec3{};
}
Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? fromBt(b->rb->getAngularVelocity()) : Vec3{};
}
void PhysicsWorld::setLinearVelocity(BodyId id, Vec3 v) {
    Impl::Body* b = impl_->body(id);
    // A kinematic body takes its velocity from its moves, so a value written here is ignored.
    if (b && !b->kinematic) {
        b->rb->setLinearVelocity(toBt(v));
        impl_->wake(*b);
    }
}
void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 w) {
    Impl::Body* b = impl_->body(id);
    if (b && !b->kinematic) {
        b->rb->setAngularVelocity(toBt(w));
        impl_->wake(*b);
    }
}

void PhysicsWorld::addForce(BodyId id, Vec3 force, ForceMode mode, ForceSpace space) {
    Impl::Body* b = impl_->body(id);
    if (!b || b->kinematic) return;
    impl_->wake(*b);
    btRigidBody& rb = *b->rb;
    btVector3 f = toBt(force);
    if (space == ForceSpace::Local) f = rb.getWorldTransform().getBasis() * f;
    // Force and Acceleration gather until the next step, the other two change the velocity at
    // once. With mass 5, a value of 10 and a step of 0.02 s, the speed changes by 0.04 for Force,
    // 0.2 for Acceleration, 2 for Impulse and 10 for VelocityChange.
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            rb.applyCentralForce(f * b->mass);
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity takes its value as it is, so the axis factor is applied by hand;
            // the force and impulse calls do that themselves.
            rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor());
            break;
    }
}

void PhysicsWorld::addForceAtPosition(BodyId id, Vec3 force, Vec3 point, ForceMode mode) {
    Impl::Body* b = impl_->body(id);
    if (!b || b->kinematic) return;
    impl_->wake(*b);
    btRigidBody& rb = *b->rb;
    btVector3 f = toBt(force);
    // The arm from the centre of mass, in world axes. With the point on the centre it is zero and
    // the push causes no spin.
    btVector3 rel = toBt(point) - rb.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            rb.applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            rb.applyForce(f * b->mass, rel);
            break;
        case ForceMode::Impulse:
            rb.applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            // An impulse of mass times f changes the velocity of the centre by f, and the arm adds
            // the spin that goes with it.
            rb.applyImpulse(f * b->mass, rel);
            break;
    }
}

void PhysicsWorld::addTorque(BodyId id, Vec3 torque, ForceMode mode, ForceSpace space) {
    impl_->flush();  // the inertia must match the colliders
    Impl::Body* b = impl_->body(id);
    if (!b || b->kinematic) return;
    impl_->wake(*b);
    btRigidBody& rb = *b->rb;
    btVector3 t = toBt(torque);
    const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
    if (space == ForceSpace::Local) t = basis * t;
    // Torque that gives angular acceleration t: R * I * R^T * t.
    auto scaleByInertia = [&](btVector3 v) {
        // Bullet keeps the inertia as one value for each body axis, so the vector is turned into
        // body axes, scaled and turned back. With inertia {2, 1, 1} and no rotation, an
        // acceleration of 3 about x needs a torque of 6. Bullet later divides by the same inertia.
        btVector3 local = basis.transpose() * v;
        return basis * (local * rb.getLocalInertia());
    };
    switch (mode) {
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            rb.applyTorque(scaleByInertia(t));
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
}

// --- colliders ---------------------------------------------------------------------------

ColliderId PhysicsWorld::createCollider(const ColliderDesc& d) {
    Impl& I = *impl_;
    std::uint32_t slot;
    if (!I.freeColliders.empty()) {
        slot = I.freeColliders.back();
        I.freeColliders.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(I.colliders.size());
        I.colliders.emplace_back();
    }
    Impl::Collider& c = I.colliders[slot];
    c.generation = c.generation + 1 == 0 ? 1 : c.generation + 1;
    c.alive = true;
    c.shape = makeShape(d.shape);
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(static_cast<int>(slot));
    c.object->setUserIndex2(kKindCollider);
    c.object->setFriction(d.friction);
    c.object->setRestitution(d.restitution);
    c.local = toBt(d.local);
    c.owner = toBt(d.ownerPose);
    c.trigger = d.trigger;
    c.enabled = d.enabled;
    c.inWorld = false;
    // Layers wrap into 0 to 31, so 33 becomes 1.
    c.layer = static_cast<std::uint8_t>(d.layer & 31u);
    c.user = d.user;
    c.child = -1;
    c.body = kNone;
    // A plane has no volume to move; it is always static ground.
    if (Impl::Body* b = I.body(d.body); b && d.shape.kind != ShapeKind::Plane) {
        c.body = d.body.index;
        b->colliders.push_back(slot);
        if (!c.trigger) I.markDirty(c.body);
    }
    // Static colliders and triggers enter the world here at once. A solid collider on a body joins
    // at the next flush.
    I.syncColliderObject(slot);
    return {slot, c.generation};
}

void PhysicsWorld::destroyCollider(ColliderId id) {
    Impl& I = *impl_;
    Impl::Collider* c = I.collider(id);
    if (!c) return;
    // The pair table knows colliders by slot alone, so the pairs must go before the slot can be
    // used again.
    I.forgetPairsOf(id.index);
    I.unlink(id.index);
    I.flush();  // the body's compound must drop the shape before it is freed
    c->object.reset();
    c->shape.reset();
    c->alive = false;
    I.freeColliders.push_back(id.index);
}

bool PhysicsWorld::exists(ColliderId id) const { return impl_->collider(id) != nullptr; }

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& I = *impl_;
    Impl::Collider* c = I.collider(id);
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    // Needed only when disabling, to hold back the exit. When enabling there are no pairs left,
    // and an overlap that is still there starts with an enter.
    if (!enabled) I.forgetPairsOf(id.index);
    if (c->body != kNone && !c->trigger) I.markDirty(c->body);
    I.syncColliderObject(id.index);
}
bool PhysicsWorld::colliderEnabled(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c && c->enabled;
}
bool PhysicsWorld::colliderLive(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c && impl_->live(*c);
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
    Impl& I = *impl_;
    Impl::Collider* c = I.collider(id);
    if (!c || c->trigger == trigger) return;
    // A pair stores its kind at the start, so without this a touch that goes on would be reported
    // under the old kind.
    I.forgetPairsOf(id.index);
    // Taking the object out drops Bullet's cached pairs, whose filter answers and algorithms
    // belong to the old role.
    if (c->inWorld) {
        I.world.removeCollisionObject(c->object.get());
        c->inWorld = false;
    }
    c->trigger = trigger;
    // Needed in both directions: a new trigger has to leave the compound and a new solid has to
    // join it.
    if (c->body != kNone) I.markDirty(c->body);
    I.syncColliderObject(id.index);
}
bool PhysicsWorld::isTrigger(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c && c->trigger;
}
void PhysicsWorld::setLayer(ColliderId id, std::uint8_t layer) {
    // Layers matter to queries but not to wantsPair, so the collider need not leave the world.
    if (Impl::Collider* c = impl_->collider(id)) c->layer = static_cast<std::uint8_t>(layer & 31u);
}
std::uint8_t PhysicsWorld::layer(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c ? c->layer : 0;
}
void PhysicsWorld::setColliderUser(ColliderId id, std::uint64_t user) {
    if (Impl::Collider* c = impl_->collider(id)) c->user = user;
}
std::uint64_t PhysicsWorld::colliderUser(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c ? c->user : 0;
}
BodyId PhysicsWorld::colliderBody(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c ? impl_->bodyId(c->body) : BodyId{};
}

void PhysicsWorld::setShape(ColliderId id, const ShapeDesc& shape) {
    Impl& I = *impl_;
    Impl::Collider* c = I.collider(id);
    if (!c) return;
    bool wasIn = c->inWorld;
    // The cached pairs hold algorithms picked for the old shape, so the object leaves the world
    // and syncColliderObject adds it again with the new one.
    if (wasIn) {
        I.world.removeCollisionObject(c->object.get());
        c->inWorld = false;
    }
    auto fresh = makeShape(shape);
    c->object->setCollisionShape(fresh.get());
    // After the swap, fresh holds the old shape and frees it when the function ends. By then the
    // flush below has taken it out of the body's compound.
    c->shape.swap(fresh);
    if (c->body != kNone && !c->trigger) {
        I.markDirty(c->body);
        I.flush();  // the compound must not keep the old shape
    }
    I.syncColliderObject(id.index);
}

void PhysicsWorld::setLocalPose(ColliderId id, const PhysicsPose& local) {
    Impl& I = *impl_;
    Impl::Collider* c = I.collider(id);
    if (!c) return;
    c->local = toBt(local);
    if (c->body != kNone && !c->trigger) {
        Impl::Body& b = I.bodies[c->body];
        // The cheap way moves the one child inside the compound. It is closed to a body that uses
        // the collider's shape directly, since a bare shape cannot carry an offset; such a body is
        // rebuilt and then uses its compound.
        if (c->child >= 0 && !b.dirty && !b.direct) {
            b.compound->updateChildTransform(c->child, c->local);
            if (b.inWorld) I.world.updateSingleAabb(b.rb.get());
        } else {
            I.markDirty(c->body);
        }
    } else {
        I.placeColliderObject(id.index);
        I.stirStatic(id.index);
    }
}

void PhysicsWorld::setOwnerPose(ColliderId id, const PhysicsPose& owner) {
    Impl& I = *impl_;
    Impl::Collider* c = I.collider(id);
    if (!c) return;
    c->owner = toBt(owner);
    // On a body the owner pose is only stored, as the body's pose decides where the collider is.
    if (c->body == kNone) {
        I.placeColliderObject(id.index);
        I.stirStatic(id.index);
    }
}

void PhysicsWorld::attach(ColliderId id, BodyId bodyId, const PhysicsPose& local,
                          const PhysicsPose& ownerPose) {
    Impl& I = *impl_;
    Impl::Collider* c = I.collider(id);
    if (!c) return;
    I.forgetPairsOf(id.index);
    I.unlink(id.index);
    c->local = toBt(local);
    c->owner = toBt(ownerPose);
    // An id that finds no body detaches the collider: it becomes static at ownerPose * local.
    Impl::Body* b = I.body(bodyId);
    if (b && c->shape->getShapeType() != STATIC_PLANE_PROXYTYPE) {
        c->body = bodyId.index;
        b->colliders.push_back(id.index);
        if (!c->trigger) I.markDirty(c->body);
    }
    I.syncColliderObject(id.index);
}

PhysicsPose PhysicsWorld::colliderWorldPose(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    if (!c) return {};
    btTransform base = c->body == kNone ? c->owner : impl_->bodies[c->body].rb->getWorldTransform();
    return fromBt(base * c->local);
}

// --- queries -----------------------------------------------------------------------------

std::optional<RayHit> PhysicsWorld::rayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                            const QueryFilter& filter) const {
    Vec3 dir = direction.normalized();
    // A direction that is still zero after normalizing points nowhere. The negated test also turns
    // away a NaN distance.
    if (dir.lengthSquared() == 0 || !(maxDistance > 0)) return std::nullopt;
    return lineCast(origin, origin + dir * maxDistance, filter);
}

std::optional<RayHit> PhysicsWorld::lineCast(Vec3 from, Vec3 to, const QueryFilter& filter) const {
    Impl& I = *impl_;
    // Changes to colliders show in a query without a step in between, even though the query itself
    // is const.
    I.flush();
    float length = distance(from, to);
    if (!(length > 0)) return std::nullopt;
    ClosestRay cb(&I, filter, toBt(from), toBt(to));
    // The id is checked first, so an old one ignores nothing, and not the newer body that may now
    // have its slot.
    if (const Impl::Body* b = I.body(filter.ignoreBody)) {
        (void)b;
        cb.ignoreBodySlot = filter.ignoreBody.index;
    }
    I.world.rayTest(cb.from, cb.to, cb);
    if (cb.hitCollider == kNone) return std::nullopt;
    RayHit hit;
    hit.collider = I.colliderId(cb.hitCollider);
    hit.body = I.bodyId(I.colliders[cb.hitCollider].body);
    hit.user = I.colliders[cb.hitCollider].user;
    hit.point = fromBt(cb.from.lerp(cb.to, cb.m_closestHitFraction));
    hit.normal = fromBt(cb.hitNormal.normalized());
    // The fraction runs from 0 to 1 along the segment. A ray from y 5 down to y -5 that hits at y
    // 1 gives 0.4, so the distance is 4.
    hit.distance = length * cb.m_closestHitFraction;
    return hit;
}

namespace {

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl* impl;
    const btCollisionObject* probe;
    QueryFilter filter;
    std::uint32_t ignoreBodySlot;
    std::vector<ColliderId>* out;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        int kind = o->getUserIndex2();
        auto slot = static_cast<std::uint32_t>(o->getUserIndex());
        if (kind == kKindBody)
            return slot != ignoreBodySlot && !impl->bodies[slot].children.empty();
        return kind == kKindCollider && acceptForQuery(*impl, slot, filter, ignoreBodySlot);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Bullet also reports points where the shapes are still slightly apart. Those do not count
        // as overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may put the probe on either side, so the other object and its child index are
        // picked to match.
        bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObject* other =
            firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = firstIsProbe ? index1 : index0;
        // Compound children report themselves through the shape wrapper's index.
        std::uint32_t slot = impl->colliderOf(*other, index);
        if (acceptForQuery(*impl, slot, filter, ignoreBodySlot))
            out->push_back({slot, impl->colliders[slot].generation});
        return 0;
    }
};

// A collider is collected once for each contact point. Sorting by slot brings the repeats together
// for unique and gives an order that does not depend on Bullet's.
void finishOverlap(std::vector<ColliderId>& out) {
    auto less = [](ColliderId a, ColliderId b) { return a.index < b.index; };
    std::sort(out.begin(), out.end(), less);
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace

static void overlapShape(PhysicsWorld::Impl& I, btCollisionShape& shape, const btTransform& t,
                         std::vector<ColliderId>& out, const QueryFilter& filter) {
    // Must run before contactTest, so that bodies are tested with the shapes they are meant to
    // have now.
    I.flush();
    out.clear();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(t);
    probe.setUserIndex(-1);
    probe.setUserIndex2(0);
    OverlapCollector cb;
    cb.impl = &I;
    cb.probe = &probe;
    cb.filter = filter;
    cb.ignoreBodySlot = I.body(filter.ignoreBody) ? filter.ignoreBody.index : kNone;
    cb.out = &out;
    I.world.contactTest(&probe, cb);
    finishOverlap(out);
}

void PhysicsWorld::overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                              std::vector<ColliderId>& out, const QueryFilter& filter) const {
    btBoxShape box(toBt(Vec3{std::max(halfExtents.x, kMinSize), std::max(halfExtents.y, kMinSize),
                             std::max(halfExtents.z, kMinSize)}));
    // A box shape keeps its outer size when its margin changes, so this sharpens the edges without
    // shrinking the box.
    box.setMargin(0);
    overlapShape(*impl_, box, btTransform(toBt(rotation), toBt(center)), out, filter);
}

void PhysicsWorld::overlapSphere(Vec3 center, float radius, std::vector<ColliderId>& out,
                                 const QueryFilter& filter) const {
    btSphereShape sphere(std::max(radius, kMinSize));
    overlapShape(*impl_, sphere, btTransform(btQuaternion::getIdentity(), toBt(center)), out,
                 filter);
}

// --- vehicles ----------------------------------------------------------------------------

VehicleId PhysicsWorld::createVehicle(BodyId chassis, const VehicleDesc& desc) {
    Impl& I = *impl_;
    Impl::Body* b = I.body(chassis);
    if (!b) return {};
    std::uint32_t slot;
    if (!I.freeVehicles.empty()) {
        slot = I.freeVehicles.back();
        I.freeVehicles.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(I.vehicles.size());
        I.vehicles.emplace_back();
        I.vehicleGenerations.push_back(0);
    }
    auto v = std::make_unique<Impl::Vehicle>();
    v->impl = &I;
    v->chassis = chassis.index;
    v->raycaster.impl = &I;
    v->raycaster.chassis = chassis.index;
    v->action.owner = v.get();
    btRaycastVehicle::btVehicleTuning tuning;
    v->vehicle = std::make_unique<btRaycastVehicle>(tuning, b->rb.get(), &v->raycaster);
    // Right, up and forward are the axes X, Y and Z, which fits the wheel directions given below.
    v->vehicle->setCoordinateSystem(0, 1, 2);
    for (const WheelDesc& w : desc.wheels) {
        // addWheel copies the values, so one tuning object serves all wheels and is filled anew
        // for each.
        tuning.m_suspensionStiffness = w.suspensionStiffness;
        tuning.m_suspensionCompression = w.dampingCompression;
        tuning.m_suspensionDamping = w.dampingRelaxation;
        // Bullet wants this one in centimetres: a travel of 0.3 m becomes 30.
        tuning.m_maxSuspensionTravelCm = w.maxSuspensionTravel * 100.0f;
        tuning.m_frictionSlip = w.frictionSlip;
        tuning.m_maxSuspensionForce = w.maxSuspensionForce;
        // Axle -X with the wheel pointing down makes the rolling direction +Z.
        btWheelInfo& info = v->vehicle->addWheel(
            toBt(w.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
            std::max(w.suspensionRestLength, 0.0f), std::max(w.radius, kMinSize), tuning, w.front);
        info.m_rollInfluence = w.rollInfluence;
    }
    // Gives the wheels a pose at once, so wheelState can be read before the first step.
    for (int w = 0; w < v->vehicle->getNumWheels(); ++w) v->vehicle->updateWheelTransform(w, false);
    // The world gets our action and not the vehicle itself, so that updateAction can leave out a
    // chassis that is not to be driven.
    I.world.addAction(&v->action);
    std::uint32_t& gen = I.vehicleGenerations[slot];
    gen = gen + 1 == 0 ? 1 : gen + 1;
    I.vehicles[slot] = std::move(v);
    return {slot, gen};
}

namespace {
btRaycastVehicle* findVehicle(const std::vector<std::unique_ptr<PhysicsWorld::Impl::Vehicle>>& vs,
                              const std::vector<std::uint32_t>& gens, VehicleId id) {
    // A freed slot holds null and a reused one has a newer generation, so an old id finds nothing
    // in either case.
    if (!id || id.index >= vs.size() || !vs[id.index] || gens[id.index] != id.generation)
        return nullptr;
    return vs[id.index]->vehicle.get();
}
btRaycastVehicle* findWheel(const std::vector<std::unique_ptr<PhysicsWorld::Impl::Vehicle>>& vs,
                            const std::vector<std::uint32_t>& gens, VehicleId id, int wheel) {
    btRaycastVehicle* v = findVehicle(vs, gens, id);
    return v && wheel >= 0 && wheel < v->getNumWheels() ? v : nullptr;
}
}  // namespace

void PhysicsWorld::destroyVehicle(VehicleId id) {
    Impl& I = *impl_;
    if (!findVehicle(I.vehicles, I.vehicleGenerations, id)) return;
    // The world holds a plain pointer to the action, which is part of the record freed on the next
    // line.
    I.world.removeAction(&I.vehicles[id.index]->action);
    I.vehicles[id.index].reset();
    I.freeVehicles.push_back(id.index);
}
bool PhysicsWorld::exists(VehicleId id) const {
    return findVehicle(impl_->vehicles, impl_->vehicleGenerations, id) != nullptr;
}
int PhysicsWorld::wheelCount(VehicleId id) const {
    btRaycastVehicle* v = findVehicle(impl_->vehicles, impl_->vehicleGenerations, id);
    return v ? v->getNumWheels() : 0;
}
void PhysicsWorld::setEngineForce(VehicleId id, int wheel, float newtons) {
    if (auto* v = findWheel(impl_->vehicles, impl_->vehicleGenerations, id, wheel)) {
        // Wakes the chassis only on a real change, so a parked car whose controls write the same
        // force in each frame can stay asleep.
        if (v->getWheelInfo(wheel).m_engineForce != newtons)
            impl_->wake(impl_->bodies[impl_->vehicles[id.index]->chassis]);
        v->applyEngineForce(newtons, wheel);
    }
}
void PhysicsWorld::setBrake(VehicleId id, int wheel, float newtons) {
    // The vehicle model caps the rolling impulse per step: force times the step.
    if (auto* v = findWheel(impl_->vehicles, impl_->vehicleGenerations, id, wheel)) {
        // A brake of 1000 at a step of 0.02 s becomes 20 for Bullet. Negative values count as no
        // brake.
        const float brake = std::max(newtons, 0.0f) * impl_->stepLength;
        if (v->getWheelInfo(wheel).m_brake != brake)
            impl_->wake(impl_->bodies[impl_->vehicles[id.index]->chassis]);
        v->setBrake(brake, wheel);
    }
}
void PhysicsWorld::setSteering(VehicleId id, int wheel, float degrees) {
    if (auto* v = findWheel(impl_->vehicles, impl_->vehicleGenerations, id, wheel)) {
        // Compared in radians, the form in which Bullet stores the angle, so writing the same
        // angle again does not wake the chassis.
        if (v->getSteeringValue(wheel) != degrees * kDeg2Rad)
            impl_->wake(impl_->bodies[impl_->vehicles[id.index]->chassis]);
        v->setSteeringValue(degrees * kDeg2Rad, wheel);
    }
}
WheelState PhysicsWorld::wheelState(VehicleId id, int wheel) const {
    WheelState s;
    auto* v = findWheel(impl_->vehicles, impl_->vehicleGenerations, id, wheel);
    if (!v) return s;
    const btWheelInfo& w = v->getWheelInfo(wheel);
    s.pose = fromBt(w.m_worldTransform);
    // For a chassis that is kinematic or out of the world, step places the wheels without a ray,
    // so they read as not grounded.
    s.grounded = w.m_raycastInfo.m_isInContact;
    s.contactPoint = fromBt(w.m_raycastInfo.m_contactPointWS);
    s.contactNormal = fromBt(w.m_raycastInfo.m_contactNormalWS);
    s.suspensionLength = w.m_raycastInfo.m_suspensionLength;
    s.spinDegrees = w.m_rotation * kRad2Deg;
    return s;
}
float PhysicsWorld::speedKmh(VehicleId id) const {
    auto* v = findVehicle(impl_->vehicles, impl_->vehicleGenerations, id);
    // The speed from the last update of the vehicle, negative when it rolls backwards.
    return v ? v->getCurrentSpeedKmHour() : 0.0f;
}

}  // namespace plat
