#pragma once
// Registers the mission runtime's component types (the hubs, the countdown) and the stand-ins
// of later missions' components that the hubs call.

#include "platform/core/type_registry.hpp"

void registerMissionTypes(plat::TypeRegistry& types);
