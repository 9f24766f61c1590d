#pragma once
// Registers the physics components by their class names ("RigidBody", "BoxCollider",
// "SphereCollider", "CapsuleCollider", "ConvexCollider", "PlaneCollider", "ContactEvents")
// and installs the PhysicsSystem that steps the world and delivers its events.

namespace plat {
class TypeRegistry;
class Runtime;

void registerPhysicsTypes(TypeRegistry& types);
void installPhysics(Runtime& rt);
}  // namespace plat
