#pragma once
// Registers the mission countdown's component type.

#include "platform/core/type_registry.hpp"

void registerMissionTimerTypes(plat::TypeRegistry& types);
