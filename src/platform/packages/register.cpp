#include "platform/packages/register.hpp"

#include "platform/core/runtime.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/mover_system.hpp"
#include "platform/packages/navigation_agent.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/packages/swipe.hpp"

namespace plat {

void registerPackagesTypes(TypeRegistry& types) {
    types.add<Path>("Path");
    types.add<Waypoint>("Waypoint");
    types.add<PathFollower>("PathFollower");
    types.add<NavigationAgent>("NavigationAgent");
    types.add<Minimap>("Minimap");
    types.add<MinimapItem>("MinimapItem");
    types.add<Swipe>("Swipe");
}

void installPackages(Runtime& rt) {
    if (!rt.find<MoverSystem>()) rt.emplace<MoverSystem>();
}

}  // namespace plat
