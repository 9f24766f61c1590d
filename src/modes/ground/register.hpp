#pragma once
// Registers the ground mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerGroundModeTypes(plat::TypeRegistry& types);
