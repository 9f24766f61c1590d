#pragma once
// A rigid-body world with its own handles: bodies, colliders, ray-cast vehicles, queries
// and contact events. It knows nothing of objects or components; the component layer maps
// handles to its objects through the per-collider and per-body user values.
//
// Conventions: metres, seconds, kilograms; Y up, Z forward, X right. Steering angles are
// degrees, angular velocities radians per second. One call of step() advances exactly
// kFixedStep. Same calls in the same order give bit-identical results.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/math.hpp"

namespace plat {

// Index plus generation, so a handle to a removed item never reaches its successor.
template <class Tag>
struct PhysicsHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = empty handle
    [[nodiscard]] constexpr bool valid() const { return generation != 0; }
    constexpr explicit operator bool() const { return valid(); }
    constexpr bool operator==(const PhysicsHandle&) const = default;
};
using BodyId = PhysicsHandle<struct PhysicsBodyTag>;
using ColliderId = PhysicsHandle<struct PhysicsColliderTag>;
using VehicleId = PhysicsHandle<struct PhysicsVehicleTag>;

struct PhysicsPose {
    Vec3 position;
    Quat rotation;
};

enum class ForceMode : std::uint8_t {
    Force,           // newtons, spread over the next step (uses mass)
    Acceleration,    // m/s^2 over the next step (ignores mass)
    Impulse,         // N*s, applied at once (uses mass)
    VelocityChange,  // m/s, applied at once (ignores mass)
};
// Named apart from the scene graph's Space, which headers of the component layer also see.
enum class ForceSpace : std::uint8_t { World, Local };

struct BodyDesc {
    PhysicsPose pose;
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float friction = 0.6f;  // shared by every solid collider of the body
    float restitution = 0.0f;
    // A dynamic body that may sleep once it has rested for a while: it then costs nothing per
    // step, and its contacts keep reporting stay as they were when it fell asleep. Any
    // change to it (pose, velocity, force, mass, colliders), an awake body coming near, and
    // something it touches moving, going or changing wake it.
    bool canSleep = false;
    std::uint64_t user = 0;
};

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Plane, ConvexHull };
enum class Axis : std::uint8_t { X, Y, Z };

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                 // sphere, capsule
    float height = 2.0f;                 // capsule: total length, tip to tip
    Axis axis = Axis::Y;                 // capsule
    Vec3 normal = Vec3::up();            // plane: normal . p = offset (static only)
    float offset = 0.0f;
    std::vector<Vec3> points;  // convex hull, in collider space

    static ShapeDesc box(Vec3 halfExtents);
    static ShapeDesc sphere(float radius);
    static ShapeDesc capsule(float radius, float height, Axis axis = Axis::Y);
    static ShapeDesc plane(Vec3 normal = Vec3::up(), float offset = 0.0f);
    static ShapeDesc convexHull(std::vector<Vec3> points);
};

struct ColliderDesc {
    ShapeDesc shape;
    BodyId body;            // empty: a static collider placed at ownerPose
    PhysicsPose ownerPose;  // static colliders: world pose of what carries the collider
    PhysicsPose local;      // offset from the body (or from ownerPose): centre and rotation
    bool trigger = false;
    bool enabled = true;
    std::uint8_t layer = 0;  // 0..31, selects the collider in query layer masks
    std::uint64_t user = 0;
    float friction = 0.6f;  // static colliders only; body colliders use the body's
    float restitution = 0.0f;
};

enum class ContactKind : std::uint8_t { Trigger, Collision };
enum class ContactPhase : std::uint8_t { Enter, Stay, Exit };

// One event of the last step. a and b are the two colliders in a fixed order. For
// collisions: point is the first contact point, normal points from b towards a, and
// relativeVelocity is velocity(a) - velocity(b) as it was before the step.
struct ContactEvent {
    ContactKind kind = ContactKind::Trigger;
    ContactPhase phase = ContactPhase::Enter;
    ColliderId a, b;
    std::uint64_t userA = 0, userB = 0;
    Vec3 point, normal, relativeVelocity;
};

struct QueryFilter {
    std::uint32_t layerMask = 0xffffffffu;
    bool includeTriggers = false;
    BodyId ignoreBody;  // colliders of this body are skipped
};

struct RayHit {
    ColliderId collider;
    BodyId body;  // empty for static colliders
    std::uint64_t user = 0;
    Vec3 point, normal;
    float distance = 0;
};

// Suspension figures follow the ray-cast vehicle model: stiffness and damping are per unit
// of chassis mass, frictionSlip is the tyre's grip coefficient.
struct WheelDesc {
    Vec3 connection;  // chassis space, where the suspension hangs from
    float radius = 0.4f;
    float suspensionRestLength = 0.3f;
    float maxSuspensionTravel = 0.3f;  // metres
    float suspensionStiffness = 30.0f;
    float dampingCompression = 4.4f;
    float dampingRelaxation = 2.3f;
    float maxSuspensionForce = 1.0e6f;  // newtons
    float frictionSlip = 1.5f;
    float rollInfluence = 0.1f;  // 1 = full roll torque, lower keeps tall vehicles upright
    bool front = false;
};
struct VehicleDesc {
    std::vector<WheelDesc> wheels;
};
struct WheelState {
    PhysicsPose pose;  // includes steering and spin
    bool grounded = false;
    Vec3 contactPoint, contactNormal;
    float suspensionLength = 0;
    float spinDegrees = 0;
};

class PhysicsWorld {
public:
    static constexpr float kFixedStep = 0.02f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

    void setGravity(Vec3 g);
    [[nodiscard]] Vec3 gravity() const;

    // Advances one fixed step and replaces events() with this step's events.
    void step();
    // The length of one step (kFixedStep unless the program runs another physics rate).
    void setStepLength(float seconds);
    [[nodiscard]] float stepLength() const;
    // Events in pair creation order (older pairs first). Valid until the next step().
    [[nodiscard]] std::span<const ContactEvent> events() const;

    // --- bodies ------------------------------------------------------------------------
    BodyId createBody(const BodyDesc& desc);
    // Its colliders stay, as static colliders at their current world pose; vehicles on it
    // are removed.
    void destroyBody(BodyId id);
    [[nodiscard]] bool exists(BodyId id) const;
    // A disabled body and its colliders take part in nothing; their pairs are forgotten.
    void setBodyEnabled(BodyId id, bool enabled);
    [[nodiscard]] bool bodyEnabled(BodyId id) const;

    [[nodiscard]] PhysicsPose pose(BodyId id) const;
    // Teleport: no sweep, velocity unchanged (a kinematic body keeps zero velocity).
    void setPose(BodyId id, const PhysicsPose& p);
    // Kinematic bodies only: reach p by the end of the next step, pushing what is in the
    // way with the implied velocity.
    void moveKinematic(BodyId id, const PhysicsPose& p);

    void setKinematic(BodyId id, bool kinematic);  // zeroes both velocities, keeps the pose
    [[nodiscard]] bool kinematic(BodyId id) const;
    void setMass(BodyId id, float mass);
    [[nodiscard]] float mass(BodyId id) const;
    void setUseGravity(BodyId id, bool on);
    [[nodiscard]] bool useGravity(BodyId id) const;
    void setDamping(BodyId id, float linear, float angular);
    void setMaterial(BodyId id, float friction, float restitution);
    // 1 lets the body move or turn along that world axis, 0 locks it.
    void setLinearFactor(BodyId id, Vec3 factor);
    void setAngularFactor(BodyId id, Vec3 factor);
    void setCanSleep(BodyId id, bool on);  // off wakes it
    [[nodiscard]] bool canSleep(BodyId id) const;
    [[nodiscard]] bool sleeping(BodyId id) const;
    void setBodyUser(BodyId id, std::uint64_t user);
    [[nodiscard]] std::uint64_t bodyUser(BodyId id) const;

    [[nodiscard]] Vec3 linearVelocity(BodyId id) const;
    [[nodiscard]] Vec3 angularVelocity(BodyId id) const;
    void setLinearVelocity(BodyId id, Vec3 v);  // ignored for kinematic bodies
    void setAngularVelocity(BodyId id, Vec3 w);

    // All ignored for kinematic bodies.
    void addForce(BodyId id, Vec3 force, ForceMode mode = ForceMode::Force,
                  ForceSpace space = ForceSpace::World);
    void addForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint,
                            ForceMode mode = ForceMode::Force);
    void addTorque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force,
                   ForceSpace space = ForceSpace::World);

    // --- colliders ---------------------------------------------------------------------
    ColliderId createCollider(const ColliderDesc& desc);
    void destroyCollider(ColliderId id);  // no exit events for its pairs
    [[nodiscard]] bool exists(ColliderId id) const;
    void setColliderEnabled(ColliderId id, bool enabled);  // off: pairs forgotten
    [[nodiscard]] bool colliderEnabled(ColliderId id) const;
    // True while the collider is enabled and its body (if any) is enabled: what an event
    // deliverer checks before handing on an event whose collider a handler just disabled.
    [[nodiscard]] bool colliderLive(ColliderId id) const;
    void setTrigger(ColliderId id, bool trigger);  // pairs forgotten
    [[nodiscard]] bool isTrigger(ColliderId id) const;
    void setLayer(ColliderId id, std::uint8_t layer);
    [[nodiscard]] std::uint8_t layer(ColliderId id) const;
    void setColliderUser(ColliderId id, std::uint64_t user);
    [[nodiscard]] std::uint64_t colliderUser(ColliderId id) const;
    [[nodiscard]] BodyId colliderBody(ColliderId id) const;
    void setShape(ColliderId id, const ShapeDesc& shape);  // pairs kept
    void setLocalPose(ColliderId id, const PhysicsPose& local);
    void setOwnerPose(ColliderId id, const PhysicsPose& owner);  // static colliders
    // Moves a collider onto a body (or off it, with an empty id: static at ownerPose).
    // Pairs are forgotten.
    void attach(ColliderId id, BodyId body, const PhysicsPose& local,
                const PhysicsPose& ownerPose = {});
    [[nodiscard]] PhysicsPose colliderWorldPose(ColliderId id) const;

    // --- queries (they see the world as of the last step and pose writes since) ---------
    // A ray or line that starts inside a collider does not hit that collider.
    [[nodiscard]] std::optional<RayHit> rayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                                const QueryFilter& filter = {}) const;
    [[nodiscard]] std::optional<RayHit> lineCast(Vec3 from, Vec3 to,
                                                 const QueryFilter& filter = {}) const;
    // Overlapping colliders, sorted by handle, without duplicates. out is cleared first.
    void overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<ColliderId>& out,
                    const QueryFilter& filter = {}) const;
    void overlapSphere(Vec3 center, float radius, std::vector<ColliderId>& out,
                       const QueryFilter& filter = {}) const;

    // --- ray-cast vehicles ---------------------------------------------------------------
    // Wheels hang down (-Y) and roll forward (+Z) in chassis space. The chassis body must be
    // dynamic for the vehicle to drive; a kinematic chassis only carries its wheels along.
    VehicleId createVehicle(BodyId chassis, const VehicleDesc& desc);
    void destroyVehicle(VehicleId id);
    [[nodiscard]] bool exists(VehicleId id) const;
    [[nodiscard]] int wheelCount(VehicleId id) const;
    void setEngineForce(VehicleId id, int wheel, float newtons);
    void setBrake(VehicleId id, int wheel, float newtons);     // ignored while engine force != 0
    void setSteering(VehicleId id, int wheel, float degrees);  // positive turns right (+X)
    [[nodiscard]] WheelState wheelState(VehicleId id, int wheel) const;
    [[nodiscard]] float speedKmh(VehicleId id) const;  // signed, + along chassis forward

    struct Impl;  // opaque; public only so the implementation's helpers can name it

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
