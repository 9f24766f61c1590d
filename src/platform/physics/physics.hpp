#pragma once
// The physics components: a rigid body, colliders (box, sphere, capsule, convex hull, ground
// plane) and the system that steps the world and hands its events to the components.
//
// A collider belongs to the nearest RigidBody on its own object or an ancestor; without one
// it is static. Colliders take part while enabled and active in the hierarchy; a disabled,
// deactivated or destroyed collider leaves the world at once, its pairs are forgotten and no
// exit callback follows (re-enabling gives a fresh enter). The collider's object's layer is
// its query layer; object scale multiplies sizes.
//
// Each physics step the PhysicsSystem:
//   1 syncs pose writes: an object whose world pose differs from what its body last
//     reported is moved there (a dynamic body is teleported, velocity kept; a kinematic body
//     is swept there within the step so it pushes what is in the way; a jump of more than
//     kKinematicJump metres is a teleport); static and child colliders follow their objects;
//   2 steps the world;
//   3 writes the pose of every dynamic body back to its object;
//   4 delivers the step's trigger and collision events in pair order, to the components of
//     the object carrying each collider and, when different, of the object carrying that
//     collider's body, each with the other collider. Events of a collider that an earlier
//     handler disabled, deactivated or destroyed are dropped.
// Bodies never sleep out of stay callbacks.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/physics/physics_world.hpp"

namespace plat {

class Collider;
class RigidBody;
class PhysicsSystem;

// What onCollisionEnter/Stay receive: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    Object* object = nullptr;      // the other collider's object
    RigidBody* body = nullptr;     // the other collider's body, null when static
    Vec3 relativeVelocity;         // this side's velocity minus the other's, before the step
    Vec3 point;                    // the first contact point (world)
    Vec3 normal;                   // from the other collider towards this one
};

// A hit of a query.
struct PhysicsHit {
    Collider* collider = nullptr;
    RigidBody* body = nullptr;
    Object* object = nullptr;  // the collider's object
    Vec3 point, normal;
    float distance = 0;
};

class RigidBody : public Component {
public:
    [[nodiscard]] float mass() const { return mass_; }
    void setMass(float m);
    [[nodiscard]] bool isKinematic() const { return isKinematic_; }
    // Switching either way zeroes both velocities and keeps the pose.
    void setKinematic(bool on);
    [[nodiscard]] bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    [[nodiscard]] float drag() const { return drag_; }
    [[nodiscard]] float angularDrag() const { return angularDrag_; }
    void setDrag(float linear);
    void setAngularDrag(float angular);
    // Locks rotation about every axis (upright characters, projectiles).
    [[nodiscard]] bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    // A dynamic body the scene lets sleep once it rests (crates, rubble): it then costs
    // nothing per step and its contacts go on reporting stay. Off by default.
    [[nodiscard]] bool canSleep() const { return canSleep_; }
    void setCanSleep(bool on);
    [[nodiscard]] bool sleeping() const;

    [[nodiscard]] Vec3 velocity() const;         // world, m/s
    [[nodiscard]] Vec3 angularVelocity() const;  // world, rad/s
    void setVelocity(Vec3 v);                    // ignored while kinematic
    void setAngularVelocity(Vec3 w);

    // Forces act over the next step (Force, Acceleration) or at once (Impulse,
    // VelocityChange); all are ignored while kinematic.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);  // own axes
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);  // own axes

    // The body in the world; empty while the component is not live.
    [[nodiscard]] BodyId id() const { return id_; }

    void onEnable() override;
    void onDisable() override;
    ~RigidBody() override;

    static void describe(TypeInfo<RigidBody>& t);

private:
    friend class PhysicsSystem;
    float mass_ = 1;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float friction_ = 0.6f;
    float bounciness_ = 0;
    bool freezeRotation_ = false;
    bool canSleep_ = false;

    PhysicsSystem* system_ = nullptr;
    BodyId id_;
    Vec3 lastPosition_;  // the object's world pose as last written or seen by the system
    Quat lastRotation_;
    std::uint32_t slot_ = 0;
};

class Collider : public Component {
public:
    bool isTrigger = false;  // scene value; change at run time with setTrigger

    void setTrigger(bool on);
    // The body this collider belongs to (null: static).
    [[nodiscard]] RigidBody* attachedRigidBody() const { return body_; }
    [[nodiscard]] ColliderId id() const { return id_; }
    // Rebuild the shape after a size field changed at run time.
    void refreshShape();

    void onEnable() override;
    void onDisable() override;
    ~Collider() override;

protected:
    // The shape in the collider's object space, object scale applied.
    [[nodiscard]] virtual ShapeDesc shape(Vec3 scale) const = 0;
    // The shape's centre and rotation in the object's space, scale applied.
    [[nodiscard]] virtual PhysicsPose offset(Vec3 scale) const;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    RigidBody* body_ = nullptr;
    ColliderId id_;
    // Static: the object's world pose when last placed. On a body: the object's pose
    // relative to the body's object.
    Vec3 lastPosition_;
    Quat lastRotation_;
    int lastLayer_ = 0;
    const Object* lastParent_ = nullptr;  // a new parent may mean a new body
    std::uint32_t slot_ = 0;
};

class BoxCollider : public Collider {
public:
    Vec3 size = Vec3::one();
    Vec3 center{};

    static void describe(TypeInfo<BoxCollider>& t);

protected:
    ShapeDesc shape(Vec3 scale) const override;
    PhysicsPose offset(Vec3 scale) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Vec3 center{};

    static void describe(TypeInfo<SphereCollider>& t);

protected:
    ShapeDesc shape(Vec3 scale) const override;
    PhysicsPose offset(Vec3 scale) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;   // tip to tip
    int direction = 1;  // 0 X, 1 Y, 2 Z
    Vec3 center{};

    static void describe(TypeInfo<CapsuleCollider>& t);

protected:
    ShapeDesc shape(Vec3 scale) const override;
    PhysicsPose offset(Vec3 scale) const override;
};

// A convex hull around points given in the object's space (mesh-like solids added at run
// time). Fewer than four points make no solid: the collider then stays out of the world.
class ConvexCollider : public Collider {
public:
    std::vector<Vec3> points;

    static void describe(TypeInfo<ConvexCollider>& t);

protected:
    ShapeDesc shape(Vec3 scale) const override;
};

// An infinite static ground through the object's position, facing its up axis. On an object
// with a body it stays static all the same (planes cannot move).
class PlaneCollider : public Collider {
public:
    static void describe(TypeInfo<PlaneCollider>& t);

protected:
    ShapeDesc shape(Vec3 scale) const override;
};

class PhysicsSystem : public System {
public:
    // A kinematic body moved further than this in one step is teleported, not swept.
    static constexpr float kKinematicJump = 5.0f;

    PhysicsSystem();
    ~PhysicsSystem() override;

    [[nodiscard]] PhysicsWorld& world() { return world_; }
    [[nodiscard]] const PhysicsWorld& world() const { return world_; }

    void onPhysicsSimulate(Runtime& rt, double dt) override;
    void onPhysicsEvents(Runtime& rt) override;

    // Syncs pose writes now (also done before every step); queries call it themselves.
    void syncPoses();
    // One body; with teleport a kinematic body jumps instead of being swept.
    void syncBody(RigidBody& b, bool teleport);

    // Queries ignore triggers.
    [[nodiscard]] std::optional<PhysicsHit> rayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                                    std::uint32_t layerMask = 0xffffffffu);
    [[nodiscard]] std::optional<PhysicsHit> lineCast(Vec3 from, Vec3 to,
                                                     std::uint32_t layerMask = 0xffffffffu);
    // Colliders overlapping a sphere, in handle order; out is cleared first.
    void overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                       std::uint32_t layerMask = 0xffffffffu, bool includeTriggers = false);

    // Particle hits: one particle at `point` with `radius` touching colliders of layerMask
    // (trigger colliders too when hitTriggers). For each collider touched, once:
    // onParticleHit(emitter) goes to the components of the collider's object and
    // onParticleHit(hit object) to the components of `emitter`. Returns the colliders hit.
    int particleHit(Object& emitter, Vec3 point, float radius,
                    std::uint32_t layerMask = 0xffffffffu, bool hitTriggers = false);
    // A particle travelling along a ray: reports the first collider hit the same way
    // (colliders of `ignore`, the shooter's own body, are passed through).
    std::optional<PhysicsHit> particleRay(Object& emitter, Vec3 origin, Vec3 direction,
                                          float maxDistance, std::uint32_t layerMask = 0xffffffffu,
                                          bool hitTriggers = false,
                                          const RigidBody* ignore = nullptr);

    [[nodiscard]] Collider* colliderOf(ColliderId id) const;
    [[nodiscard]] RigidBody* bodyOf(BodyId id) const;

    // Internal: the components register themselves while live.
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void rebuildCollider(Collider& c);

private:
    [[nodiscard]] RigidBody* resolveBody(const Collider& c, const RigidBody* excluded) const;
    void placeCollider(Collider& c);  // creates or re-attaches in the world
    void deliver(const ContactEvent& e);
    void deliverParticle(Object& emitter, Collider& hit);
    std::optional<PhysicsHit> toHit(const std::optional<RayHit>& h) const;

    PhysicsWorld world_;
    std::vector<RigidBody*> bodies_;    // by slot; null = free
    std::vector<Collider*> colliders_;  // by slot; null = free
    std::vector<std::uint32_t> freeBodySlots_, freeColliderSlots_;
    std::vector<ContactEvent> events_;  // this step's events, copied (handlers may edit)
    std::vector<ColliderId> scratchIds_;
    std::vector<ColliderId> particleIds_;
    int particleDepth_ = 0;
};

}  // namespace plat
