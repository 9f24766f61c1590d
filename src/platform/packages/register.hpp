#pragma once
// The packages area: path followers, navigation agents, the minimap, the swipe gesture
// (and the vehicle, camera, helicopter and weapon packages). Component types are
// registered under their class names; installPackages emplaces the mover system.

namespace plat {
class TypeRegistry;
class Runtime;

void registerPackagesTypes(TypeRegistry& types);
void installPackages(Runtime& rt);
}  // namespace plat
