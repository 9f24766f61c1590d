/*
 * Connects the packages to a Runtime in two separate steps. One gives each component type the name
 * under which the type registry finds it; the other creates the shared objects the Runtime holds
 * for them, such as the MoverSystem.
 */
#include "platform/packages/register.hpp"

#include "platform/core/runtime.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/ground_dust.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/mover_system.hpp"
#include "platform/packages/navigation_agent.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/packages/swipe.hpp"
#include "platform/packages/weapon_launcher.hpp"

namespace plat {

// The strings are the type names used in scene data and in calls, for example "type":
// "PathFollower", so renaming one breaks content that uses it.
void registerPackagesTypes(TypeRegistry& types) {
    types.add<Path>("Path");
    types.add<Waypoint>("Waypoint");
    types.add<PathFollower>("PathFollower");
    types.add<NavigationAgent>("NavigationAgent");
    types.add<Minimap>("Minimap");
    types.add<MinimapItem>("MinimapItem");
    types.add<Swipe>("Swipe");
    types.add<CarController>("CarController");
    types.add<CarPedal>("CarPedal");
    types.add<CarHoodCamera>("CarHoodCamera");
    types.add<CarWheelCamera>("CarWheelCamera");
    types.add<CarFixedCamera>("CarFixedCamera");
    types.add<CarCamera>("CarCamera");
    types.add<HelicopterController>("HelicopterController");
    types.add<RotorSpin>("RotorSpin");
    types.add<WeaponController>("WeaponController");
    types.add<WeaponLauncher>("WeaponLauncher");
    types.add<Projectile>("Projectile");
}

// Each object is created only if the Runtime has none, so calling this again keeps the existing
// instances and their state.
void installPackages(Runtime& rt) {
    if (!rt.find<MoverSystem>()) rt.emplace<MoverSystem>();
    if (!rt.find<GroundDust>()) rt.emplace<GroundDust>();
    if (!rt.find<CarInputMode>()) rt.emplace<CarInputMode>();
    if (!rt.find<VehicleTunings>()) rt.emplace<VehicleTunings>();
    if (!rt.find<CurrentHelicopter>()) rt.emplace<CurrentHelicopter>();
}

}  // namespace plat
