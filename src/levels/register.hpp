#pragma once
// Registers the level subsystem's component types under their class names.

#include "platform/core/type_registry.hpp"

void registerLevelsTypes(plat::TypeRegistry& types);
