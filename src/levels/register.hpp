#pragma once
// Registers the level subsystem's component types (the selection screen, the main menu, the
// victory panel) under their class names.

#include "platform/core/type_registry.hpp"

void registerLevelsTypes(plat::TypeRegistry& types);
