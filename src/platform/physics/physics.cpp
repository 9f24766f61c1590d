/*
 * Connects physics components to the simulated world. Components register when enabled and receive
 * a slot index, which the world stores as user data so that events and query results can be mapped
 * back to component pointers. Before a step or query, poses written to objects are pushed into the
 * world; after a step, dynamic bodies write theirs back, and events are then delivered from a
 * copy. The last poses stored on each component tell outside moves from the system's own writes,
 * so every path that changes a pose must keep them up to date.
 */
#include "platform/physics/physics.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"
#include "platform/physics/contact_events.hpp"
#include "platform/physics/register.hpp"

namespace plat {

namespace {

// Treats b as given in a's frame and returns it in the frame a is given in: an unrotated a at
// (0,0,5) and b at (1,0,0) give (1,0,5). Normalizing keeps rounding in the product from denting
// the unit length.
PhysicsPose compose(const PhysicsPose& a, const PhysicsPose& b) {
    return {a.position + a.rotation * b.position, (a.rotation * b.rotation).normalized()};
}
// Composing this with a gives the identity, so compose(inverse(body), child) is the child's pose
// as seen from the body.
PhysicsPose inverse(const PhysicsPose& a) {
    Quat inv = a.rotation.inverse();
    return {inv * -a.position, inv};
}
Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float maxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
// Relative poses recomputed from the hierarchy carry rounding noise; this ignores it.
bool nearlySame(Vec3 a, Vec3 b) { return (a - b).lengthSquared() < 1e-10f; }
// For unit quaternions d is the cosine of half the angle between them. The absolute value makes q
// and -q match, since both stand for the same rotation.
bool nearlySame(Quat a, Quat b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return d > 1.0f - 1e-7f;
}

PhysicsSystem& systemOf(const Component& c) { return c.runtime().get<PhysicsSystem>(); }

// Calls `fn` on every live component of `o`, by index, so handlers that add components
// do not invalidate the walk.
template <class F>
void forLiveComponents(Object& o, F&& fn) {
    // The list is held by reference and its size is read again on each turn, so a component added
    // by a handler is visited too if it is active by then.
    const auto& cs = o.components();
    for (std::size_t i = 0; i < cs.size(); ++i) {
        Component* c = cs[i].get();
        if (c->isActiveAndEnabled()) fn(*c);
    }
}

}  // namespace

// --- RigidBody ---------------------------------------------------------------------------

void RigidBody::describe(TypeInfo<RigidBody>& t) {
    // These bind the private members directly, so a value stored through them bypasses the
    // clamping in the setters; addBody checks the mass again for that reason.
    t.field("mass", &RigidBody::mass_);
    t.field("isKinematic", &RigidBody::isKinematic_);
    t.field("useGravity", &RigidBody::useGravity_);
    t.field("drag", &RigidBody::drag_);
    t.field("angularDrag", &RigidBody::angularDrag_);
    t.field("friction", &RigidBody::friction_);
    t.field("bounciness", &RigidBody::bounciness_);
    t.field("freezeRotation", &RigidBody::freezeRotation_);
    t.field("canSleep", &RigidBody::canSleep_);
    t.method("setKinematic", &RigidBody::setKinematic);
    t.method("setUseGravity", &RigidBody::setUseGravity);
}

// Zero, negative and NaN masses all fail the comparison and become 0.001. Without a system only
// the field changes, and addBody hands it to the world later.
void RigidBody::setMass(float m) {
    mass_ = m > 0 ? m : 0.001f;
    if (system_) system_->world().setMass(id_, mass_);
}
void RigidBody::setKinematic(bool on) {
    if (system_) {
        // A pose written just before the switch is kept: "place, then make dynamic".
        system_->syncBody(*this, true);
        // This comes after the sync, which still has to see the pending pose, and before the flag
        // below, which decides how later syncs and write-backs treat the body.
        system_->world().setKinematic(id_, on);
    }
    isKinematic_ = on;
}
void RigidBody::setCanSleep(bool on) {
    canSleep_ = on;
    if (system_) system_->world().setCanSleep(id_, on);
}
bool RigidBody::sleeping() const { return system_ && system_->world().sleeping(id_); }
void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (system_) system_->world().setUseGravity(id_, on);
}
// The world takes both damping values in one call, so each drag setter passes the other's stored
// value along unchanged.
void RigidBody::setDrag(float linear) {
    drag_ = std::max(0.0f, linear);
    if (system_) system_->world().setDamping(id_, drag_, angularDrag_);
}
void RigidBody::setAngularDrag(float angular) {
    angularDrag_ = std::max(0.0f, angular);
    if (system_) system_->world().setDamping(id_, drag_, angularDrag_);
}
void RigidBody::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (system_) system_->world().setAngularFactor(id_, on ? Vec3::zero() : Vec3::one());
}

Vec3 RigidBody::velocity() const { return system_ ? system_->world().linearVelocity(id_) : Vec3{}; }
Vec3 RigidBody::angularVelocity() const {
    return system_ ? system_->world().angularVelocity(id_) : Vec3{};
}
// Unlike mass or drag, a velocity has no field here: set while the body is not registered, it is
// dropped and not applied on enabling. The same holds for the forces and torques below.
void RigidBody::setVelocity(Vec3 v) {
    if (system_) system_->world().setLinearVelocity(id_, v);
}
void RigidBody::setAngularVelocity(Vec3 w) {
    if (system_) system_->world().setAngularVelocity(id_, w);
}
void RigidBody::addForce(Vec3 f, ForceMode mode) {
    if (system_) system_->world().addForce(id_, f, mode, ForceSpace::World);
}
void RigidBody::addRelativeForce(Vec3 f, ForceMode mode) {
    if (system_) system_->world().addForce(id_, f, mode, ForceSpace::Local);
}
void RigidBody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    if (system_) system_->world().addForceAtPosition(id_, f, p, mode);
}
void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    if (system_) system_->world().addTorque(id_, t, mode, ForceSpace::World);
}
void RigidBody::addRelativeTorque(Vec3 t, ForceMode mode) {
    if (system_) system_->world().addTorque(id_, t, mode, ForceSpace::Local);
}

void RigidBody::onEnable() { systemOf(*this).addBody(*this); }
void RigidBody::onDisable() {
    if (system_) system_->removeBody(*this);
}
// After a normal disable system_ is already null and this does nothing; it matters when the
// component is destroyed while still registered, as the system would otherwise keep a dangling
// pointer.
RigidBody::~RigidBody() {
    if (system_) system_->removeBody(*this);
}

// --- colliders ---------------------------------------------------------------------------

void Collider::setTrigger(bool on) {
    isTrigger = on;
    if (system_) system_->world().setTrigger(id_, on);
}
// Does nothing while the collider is not registered. No change is lost, because enabling it builds
// the shape from the current fields.
void Collider::refreshShape() {
    if (system_) system_->rebuildCollider(*this);
}
// The default is no offset; ConvexCollider and PlaneCollider rely on it, as they have no center
// field.
PhysicsPose Collider::offset(Vec3) const { return {}; }
void Collider::onEnable() { systemOf(*this).addCollider(*this); }
void Collider::onDisable() {
    if (system_) system_->removeCollider(*this);
}
Collider::~Collider() {
    if (system_) system_->removeCollider(*this);
}

void BoxCollider::describe(TypeInfo<BoxCollider>& t) {
    t.field("isTrigger", &BoxCollider::isTrigger);
    t.field("size", &BoxCollider::size);
    t.field("center", &BoxCollider::center);
    t.method("setTrigger", &BoxCollider::setTrigger);
}
// The box is described by half extents: size (2,2,2) at scale 1 gives (1,1,1). Taking absolute
// values keeps the extents positive under a mirrored scale.
ShapeDesc BoxCollider::shape(Vec3 s) const { return ShapeDesc::box(absVec(scale(size, s)) * 0.5f); }
// The centre keeps the sign of the scale, so mirroring an object moves the shape to its other
// side.
PhysicsPose BoxCollider::offset(Vec3 s) const { return {scale(center, s), {}}; }

void SphereCollider::describe(TypeInfo<SphereCollider>& t) {
    t.field("isTrigger", &SphereCollider::isTrigger);
    t.field("radius", &SphereCollider::radius);
    t.field("center", &SphereCollider::center);
    t.method("setTrigger", &SphereCollider::setTrigger);
}
// A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1,-3,2) gives 1.5.
ShapeDesc SphereCollider::shape(Vec3 s) const {
    return ShapeDesc::sphere(std::fabs(radius) * maxAbs(s));
}
PhysicsPose SphereCollider::offset(Vec3 s) const { return {scale(center, s), {}}; }

void CapsuleCollider::describe(TypeInfo<CapsuleCollider>& t) {
    t.field("isTrigger", &CapsuleCollider::isTrigger);
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
    t.field("center", &CapsuleCollider::center);
    t.method("setTrigger", &CapsuleCollider::setTrigger);
}
// Height follows the scale along the capsule's axis, radius the larger of the other two. The total
// height never drops below 2r, where the caps meet: radius 0.5, height 2, direction 1 and scale
// (2,1,1) give r = 1 and h = 2, in effect a sphere.
ShapeDesc CapsuleCollider::shape(Vec3 s) const {
    Vec3 a = absVec(s);
    // The direction is a plain scene value; clamping it keeps both the axis choice and the cast to
    // Axis within 0 to 2.
    int d = std::clamp(direction, 0, 2);
    float along = d == 0 ? a.x : d == 1 ? a.y : a.z;
    float across = d == 0 ? std::max(a.y, a.z) : d == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
    float r = std::fabs(radius) * across;
    float h = std::max(std::fabs(height) * along, 2 * r);
    return ShapeDesc::capsule(r, h, static_cast<Axis>(d));
}
PhysicsPose CapsuleCollider::offset(Vec3 s) const { return {scale(center, s), {}}; }

void ConvexCollider::describe(TypeInfo<ConvexCollider>& t) {
    t.field("isTrigger", &ConvexCollider::isTrigger);
    t.field("points", &ConvexCollider::points);
    t.method("setTrigger", &ConvexCollider::setTrigger);
}
// Scale is baked into each point with its sign, so a mirrored object gets a mirrored hull. Too few
// points are dealt with in placeCollider, not here.
ShapeDesc ConvexCollider::shape(Vec3 s) const {
    std::vector<Vec3> pts;
    pts.reserve(points.size());
    for (Vec3 p : points) pts.push_back(scale(p, s));
    return ShapeDesc::convexHull(std::move(pts));
}

void PlaneCollider::describe(TypeInfo<PlaneCollider>& t) {
    t.field("isTrigger", &PlaneCollider::isTrigger);
}
ShapeDesc PlaneCollider::shape(Vec3) const { return ShapeDesc::plane(); }

// --- the system ----------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() {
    events_.reserve(256);
    scratchIds_.reserve(64);
    particleIds_.reserve(64);
}
PhysicsSystem::~PhysicsSystem() {
    // Components outliving the system (runtime teardown order) must not call back into it.
    for (RigidBody* b : bodies_)
        if (b) b->system_ = nullptr;
    for (Collider* c : colliders_)
        if (c) c->system_ = nullptr;
}

// The existence check comes first because a stale handle has no user slot to read. The slot itself
// may also hold null, so callers must handle a null result.
Collider* PhysicsSystem::colliderOf(ColliderId id) const {
    if (!world_.exists(id)) return nullptr;
    auto slot = world_.colliderUser(id);
    return slot < colliders_.size() ? colliders_[slot] : nullptr;
}
RigidBody* PhysicsSystem::bodyOf(BodyId id) const {
    if (!id || !world_.exists(id)) return nullptr;
    auto slot = world_.bodyUser(id);
    return slot < bodies_.size() ? bodies_[slot] : nullptr;
}

// Climbs from the collider's own object to the root and returns the first body registered here
// with a world id. A body in the middle of removeBody has its id cleared already and is passed
// over.
RigidBody* PhysicsSystem::resolveBody(const Collider& c, const RigidBody* excluded) const {
    for (const Object* o = &c.object(); o; o = o->parent()) {
        for (const auto& comp : o->components()) {
            auto* b = dynamic_cast<RigidBody*>(comp.get());
            if (b && b != excluded && b->system_ == this && b->id_) return b;
        }
    }
    return nullptr;
}

void PhysicsSystem::addBody(RigidBody& b) {
    if (b.system_) return;
    std::uint32_t slot;
    // Freed slots are reused before the list grows and entries are never shifted, because the
    // world holds each slot number as the body's user value.
    if (!freeBodySlots_.empty()) {
        slot = freeBodySlots_.back();
        freeBodySlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(bodies_.size());
        bodies_.push_back(nullptr);
    }
    bodies_[slot] = &b;
    b.slot_ = slot;
    b.system_ = this;
    Object& o = b.object();
    // Recording the starting pose keeps the next syncBody from mistaking it for an outside move.
    b.lastPosition_ = o.position();
    b.lastRotation_ = o.rotation();
    BodyDesc d;
    d.pose = {b.lastPosition_, b.lastRotation_};
    d.mass = b.mass_ > 0 ? b.mass_ : 0.001f;
    d.kinematic = b.isKinematic_;
    d.useGravity = b.useGravity_;
    d.linearDamping = b.drag_;
    d.angularDamping = b.angularDrag_;
    d.friction = b.friction_;
    d.restitution = b.bounciness_;
    d.canSleep = b.canSleep_;
    d.user = slot;
    // The id must be set before the collider loop below, since resolveBody skips bodies without
    // one.
    b.id_ = world_.createBody(d);
    if (b.freezeRotation_) world_.setAngularFactor(b.id_, Vec3::zero());
    // Colliders already live in the subtree that now belong to this body move onto it.
    for (Collider* c : colliders_) {
        if (!c) continue;
        bool below = false;
        for (const Object* a = &c->object(); a && !below; a = a->parent()) below = a == &o;
        // A collider under a nearer body still resolves to that one and is left alone. For a
        // static collider on a child of this object the result changes from null to b, so it is
        // attached again.
        if (below && resolveBody(*c, nullptr) != c->body_) placeCollider(*c);
    }
}

void PhysicsSystem::removeBody(RigidBody& b) {
    if (b.system_ != this) return;
    BodyId id = b.id_;
    b.id_ = {};  // resolveBody skips it from here on
    for (Collider* c : colliders_)
        if (c && c->body_ == &b) {
            c->body_ = nullptr;
            placeCollider(*c);  // onto the next body up, or static
        }
    // Destroyed only after the loop has moved every collider off it, so none is left attached to a
    // body that is gone.
    world_.destroyBody(id);
    bodies_[b.slot_] = nullptr;
    freeBodySlots_.push_back(b.slot_);
    b.system_ = nullptr;
}

void PhysicsSystem::addCollider(Collider& c) {
    if (c.system_) return;
    std::uint32_t slot;
    if (!freeColliderSlots_.empty()) {
        slot = freeColliderSlots_.back();
        freeColliderSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(colliders_.size());
        colliders_.push_back(nullptr);
    }
    colliders_[slot] = &c;
    c.slot_ = slot;
    c.system_ = this;
    c.body_ = nullptr;
    // An empty id is what tells placeCollider to create a collider rather than attach an existing
    // one.
    c.id_ = {};
    placeCollider(c);
}

void PhysicsSystem::removeCollider(Collider& c) {
    if (c.system_ != this) return;
    world_.destroyCollider(c.id_);
    c.id_ = {};
    c.body_ = nullptr;
    colliders_[c.slot_] = nullptr;
    freeColliderSlots_.push_back(c.slot_);
    c.system_ = nullptr;
}

// Clearing the id forces placeCollider down its creating path, where the shape is read anew. The
// body is looked up again as well, and code that kept the old id must fetch the new one.
void PhysicsSystem::rebuildCollider(Collider& c) {
    if (c.system_ != this) return;
    world_.destroyCollider(c.id_);
    c.id_ = {};
    placeCollider(c);
}

// Used for the first placement, for rebuilding and for a change of body or parent. With a body at
// (0,0,3), its child at (0,1,3) and a center of (0,0.5,0), rel is (0,1,0) and local is (0,1.5,0).
// A static collider keeps its plain offset as local and the object's world pose as owner.
void PhysicsSystem::placeCollider(Collider& c) {
    Object& o = c.object();
    Vec3 scale = o.lossyScale();
    c.lastPosition_ = o.position();
    c.lastRotation_ = o.rotation();
    c.lastLayer_ = o.layer();
    c.lastParent_ = o.parent();
    PhysicsPose own{c.lastPosition_, c.lastRotation_};
    PhysicsPose off = c.offset(scale);
    RigidBody* b = resolveBody(c, nullptr);
    PhysicsPose local = off;
    PhysicsPose owner = own;
    if (b) {
        PhysicsPose bodyPose{b->object().position(), b->object().rotation()};
        PhysicsPose rel = compose(inverse(bodyPose), own);
        local = compose(rel, off);
        c.lastPosition_ = rel.position;  // body colliders remember their relative pose
        c.lastRotation_ = rel.rotation;
    }
    // Layers are bits of a 32-bit mask, hence 0 to 31. lastLayer_ keeps the unclamped value so
    // that syncPoses compares like with like.
    auto layer = static_cast<std::uint8_t>(std::clamp(c.lastLayer_, 0, 31));
    // The shape is built only on creation. Attaching again refreshes the offset but not the size,
    // so a new object scale needs refreshShape to resize the solid.
    if (!c.id_) {
        ShapeDesc shape = c.shape(scale);
        // The collider stays registered with an empty id: syncPoses skips it, and refreshShape
        // tries again once there are enough points.
        if (shape.kind == ShapeKind::ConvexHull && shape.points.size() < 4) {
            c.body_ = nullptr;
            return;  // no solid to make
        }
        ColliderDesc d;
        d.shape = std::move(shape);
        d.body = b ? b->id_ : BodyId{};
        d.ownerPose = owner;
        d.local = local;
        d.trigger = c.isTrigger;
        d.layer = layer;
        d.user = c.slot_;
        c.id_ = world_.createCollider(d);
    } else {
        world_.attach(c.id_, b ? b->id_ : BodyId{}, local, owner);
        world_.setLayer(c.id_, layer);
    }
    // The world reports no body although one was asked for, so the collider is tracked as static,
    // and the world pose replaces the relative one stored above.
    if (!world_.colliderBody(c.id_) && b) {  // planes stay static
        c.lastPosition_ = own.position;
        c.lastRotation_ = own.rotation;
        b = nullptr;
    }
    c.body_ = b;
}

void PhysicsSystem::syncBody(RigidBody& b, bool teleport) {
    if (b.system_ != this) return;
    Object& o = b.object();
    Vec3 p = o.position();
    Quat q = o.rotation();
    // Exact comparison works because the stored pose was itself read from the object, so an
    // untouched object gives the same values.
    if (p == b.lastPosition_ && q == b.lastRotation_) return;
    Vec3 jump = p - b.lastPosition_;
    // Squared lengths are compared: a 0.1 m move is swept, a 10 m one gives 100 against 25 and is
    // set directly. Exactly 5 m still counts as a sweep, and a dynamic body always takes the
    // direct branch.
    if (!teleport && b.isKinematic_ && jump.lengthSquared() <= kKinematicJump * kKinematicJump)
        world_.moveKinematic(b.id_, {p, q});
    else
        world_.setPose(b.id_, {p, q});
    b.lastPosition_ = p;
    b.lastRotation_ = q;
}

void PhysicsSystem::syncPoses() {
    for (RigidBody* b : bodies_)
        if (b) syncBody(*b, false);
    for (Collider* c : colliders_) {
        if (!c || !c->id_) continue;
        Object& o = c->object();
        if (o.parent() != c->lastParent_) {
            placeCollider(*c);  // reparented: it may belong to another body now
            continue;
        }
        if (o.layer() != c->lastLayer_) {
            c->lastLayer_ = o.layer();
            world_.setLayer(c->id_, static_cast<std::uint8_t>(std::clamp(c->lastLayer_, 0, 31)));
        }
        if (c->body_) {
            Object& bo = c->body_->object();
            // On the same object the relative pose is the identity and cannot change, so syncing
            // the body is enough.
            if (&bo == &o) continue;  // rides on its own body
            // A child collider keeps its pose relative to the body unless the child itself
            // was moved (lastPosition_/lastRotation_ hold that relative pose here).
            PhysicsPose rel =
                compose(inverse({bo.position(), bo.rotation()}), {o.position(), o.rotation()});
            // The position tolerance is a squared 1e-10, about 0.00001 m. The stored pose is left
            // as it is on a match, so slow creep adds up against it until it crosses the limit and
            // is applied.
            if (nearlySame(rel.position, c->lastPosition_) &&
                nearlySame(rel.rotation, c->lastRotation_))
                continue;
            c->lastPosition_ = rel.position;
            c->lastRotation_ = rel.rotation;
            world_.setLocalPose(c->id_, compose(rel, c->offset(o.lossyScale())));
        } else {
            Vec3 p = o.position();
            Quat q = o.rotation();
            // A static pose is read straight from the object and not derived from a body, so an
            // exact comparison is enough here.
            if (p == c->lastPosition_ && q == c->lastRotation_) continue;
            world_.setOwnerPose(c->id_, {p, q});
            c->lastPosition_ = p;
            c->lastRotation_ = q;
        }
    }
}

void PhysicsSystem::onPhysicsSimulate(Runtime&, double step) {
    // Must run before the step: the write-back below would otherwise overwrite poses that game
    // code set since the last one.
    syncPoses();
    world_.setStepLength(static_cast<float>(step));
    world_.step();
    // Dynamic bodies carry their objects (and child colliders, which keep their offsets).
    for (RigidBody* b : bodies_) {
        // For kinematic bodies the object drives the body, so nothing is written back.
        if (!b || b->isKinematic_) continue;
        if (b->canSleep_ && world_.sleeping(b->id_)) continue;  // still where it was written
        PhysicsPose p = world_.pose(b->id_);
        Object& o = b->object();
        o.setPose(p.position, p.rotation);
        // Read back from the object instead of taken from p, because going through the parent's
        // transform may round it; syncBody would then see a difference and teleport the body at
        // every step.
        b->lastPosition_ = o.position();
        b->lastRotation_ = o.rotation();
    }
}

void PhysicsSystem::onPhysicsEvents(Runtime&) {
    auto evs = world_.events();
    events_.assign(evs.begin(), evs.end());
    for (const ContactEvent& e : events_) deliver(e);
}

void PhysicsSystem::deliver(const ContactEvent& e) {
    // A handler of an earlier event may have disabled, deactivated or destroyed either side.
    if (!world_.colliderLive(e.a) || !world_.colliderLive(e.b)) return;
    Collider* a = colliderOf(e.a);
    Collider* b = colliderOf(e.b);
    // The world's view is checked above and the component's own here, so a side must still be
    // active in both to take part.
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) return;

    auto sendTrigger = [&](Collider& self, Collider& other) {
        auto call = [&](Object& o) {
            forLiveComponents(o, [&](Component& comp) {
                switch (e.phase) {
                    case ContactPhase::Enter:
                        comp.onTriggerEnter(other);
                        break;
                    case ContactPhase::Stay:
                        comp.onTriggerStay(other);
                        break;
                    case ContactPhase::Exit:
                        comp.onTriggerExit(other);
                        break;
                }
            });
        };
        Object& own = self.object();
        RigidBody* body = self.body_;
        call(own);
        // A collider on the body's own object has been served by the line above; without the
        // comparison its components would get each event twice.
        if (body && &body->object() != &own) call(body->object());
    };
    auto sendCollision = [&](Collider& self, Collider& other, float sign) {
        if (e.phase == ContactPhase::Exit) return;  // no hook: nothing uses it
        Collision col;
        col.collider = &other;
        col.object = &other.object();
        col.body = other.body_;
        // Each side sees the contact from its own point of view. If a falls at (0,-3,0) onto a
        // resting b, a receives (0,-3,0) and b receives (0,3,0); the normal flips in the same way.
        col.relativeVelocity = e.relativeVelocity * sign;
        col.point = e.point;
        col.normal = e.normal * sign;
        auto call = [&](Object& o) {
            forLiveComponents(o, [&](Component& comp) {
                if (e.phase == ContactPhase::Enter)
                    comp.onCollisionEnter(col);
                else
                    comp.onCollisionStay(col);
            });
        };
        Object& own = self.object();
        RigidBody* body = self.body_;
        call(own);
        if (body && &body->object() != &own) call(body->object());
    };

    // Both sides hear of the event even if the first side's handler disables the second;
    // the handles only guard against a side that no longer exists at all.
    Ref<Collider> aRef = a->ref<Collider>();
    Ref<Collider> bRef = b->ref<Collider>();
    if (e.kind == ContactKind::Trigger) {
        sendTrigger(*a, *b);
        if (aRef && bRef) sendTrigger(*b, *a);
    } else {
        // The world's normal points from b towards a; relative velocity is a minus b.
        sendCollision(*a, *b, 1.0f);
        if (aRef && bRef) sendCollision(*b, *a, -1.0f);
    }
}

// An empty result means either that nothing was hit or that the handle no longer maps to a
// component, so a returned hit has a non-null collider and object. The body is null for static
// colliders.
std::optional<PhysicsHit> PhysicsSystem::toHit(const std::optional<RayHit>& h) const {
    if (!h) return std::nullopt;
    PhysicsHit out;
    out.collider = colliderOf(h->collider);
    if (!out.collider) return std::nullopt;
    out.body = out.collider->body_;
    out.object = &out.collider->object();
    out.point = h->point;
    out.normal = h->normal;
    out.distance = h->distance;
    return out;
}

std::optional<PhysicsHit> PhysicsSystem::rayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 std::uint32_t layerMask) {
    // Syncing first passes on poses written since the last step, so a query does not work from
    // outdated ones.
    syncPoses();
    QueryFilter f;
    f.layerMask = layerMask;
    return toHit(world_.rayCast(origin, direction, maxDistance, f));
}

std::optional<PhysicsHit> PhysicsSystem::lineCast(Vec3 from, Vec3 to, std::uint32_t layerMask) {
    syncPoses();
    QueryFilter f;
    f.layerMask = layerMask;
    return toHit(world_.lineCast(from, to, f));
}

void PhysicsSystem::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                                  std::uint32_t layerMask, bool includeTriggers) {
    syncPoses();
    out.clear();
    QueryFilter f;
    f.layerMask = layerMask;
    f.includeTriggers = includeTriggers;
    // scratchIds_ is shared by the overlap queries. That works here because no handler runs while
    // the list is being read.
    world_.overlapSphere(center, radius, scratchIds_, f);
    for (ColliderId id : scratchIds_)
        if (Collider* c = colliderOf(id)) out.push_back(c);
}

// Handlers may destroy either object, so both are held as handles and resolved again before each
// call. If the hit side destroys the emitter, the second half is skipped.
void PhysicsSystem::deliverParticle(Object& emitter, Collider& hit) {
    Ref<Object> emitterRef = emitter.ref();
    Ref<Object> hitRef = hit.object().ref();
    forLiveComponents(hit.object(), [&](Component& comp) {
        if (Object* e = emitterRef.get()) comp.onParticleHit(*e);
    });
    if (Object* e = emitterRef.get())
        forLiveComponents(*e, [&](Component& comp) {
            if (Object* h = hitRef.get()) comp.onParticleHit(*h);
        });
}

int PhysicsSystem::particleHit(Object& emitter, Vec3 point, float radius, std::uint32_t layerMask,
                               bool hitTriggers) {
    syncPoses();
    QueryFilter f;
    f.layerMask = layerMask;
    f.includeTriggers = hitTriggers;
    world_.overlapSphere(point, radius, scratchIds_, f);
    int hits = 0;
    // Handlers may run queries of their own: a nested call gets its own list.
    std::vector<ColliderId> nested;
    // The outermost call borrows the member list to avoid allocating; a call made from inside a
    // handler uses its own, or it would overwrite the list the outer loop is walking.
    std::vector<ColliderId>& ids = particleDepth_++ == 0 ? particleIds_ : nested;
    // Copied out because a query made by a handler refills scratchIds_.
    ids.assign(scratchIds_.begin(), scratchIds_.end());
    for (ColliderId id : ids) {
        // Checked for each id just before delivery, since the handler of an earlier hit may have
        // removed this collider. Those skipped are not counted in the result.
        if (!world_.colliderLive(id)) continue;
        Collider* c = colliderOf(id);
        if (!c || !c->isActiveAndEnabled()) continue;
        ++hits;
        deliverParticle(emitter, *c);
    }
    // Balances the increment above; if the depth stayed raised, later calls would all be treated
    // as nested.
    --particleDepth_;
    return hits;
}

std::optional<PhysicsHit> PhysicsSystem::particleRay(Object& emitter, Vec3 origin, Vec3 direction,
                                                     float maxDistance, std::uint32_t layerMask,
                                                     bool hitTriggers, const RigidBody* ignore) {
    syncPoses();
    QueryFilter f;
    // Without a body to ignore, the filter keeps its default. The id is empty when that body is
    // not registered in the world.
    if (ignore) f.ignoreBody = ignore->id();
    f.layerMask = layerMask;
    f.includeTriggers = hitTriggers;
    auto hit = toHit(world_.rayCast(origin, direction, maxDistance, f));
    if (hit) deliverParticle(emitter, *hit->collider);
    return hit;
}

// --- registration --------------------------------------------------------------------------

void registerPhysicsTypes(TypeRegistry& types) {
    // These strings are the names the component types are registered under, so renaming one
    // affects whatever looks it up by name.
    types.add<RigidBody>("RigidBody");
    types.add<BoxCollider>("BoxCollider");
    types.add<SphereCollider>("SphereCollider");
    types.add<CapsuleCollider>("CapsuleCollider");
    types.add<ConvexCollider>("ConvexCollider");
    types.add<PlaneCollider>("PlaneCollider");
    types.add<ContactEvents>("ContactEvents");
}

void installPhysics(Runtime& rt) {
    // Calling this twice is harmless: an existing system is kept, along with the components
    // registered in it.
    if (!rt.find<PhysicsSystem>()) rt.emplace<PhysicsSystem>();
}

}  // namespace plat
