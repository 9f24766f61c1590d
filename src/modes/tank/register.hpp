#pragma once
// Registers the tank mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerTankModeTypes(plat::TypeRegistry& types);
