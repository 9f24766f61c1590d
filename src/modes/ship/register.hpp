#pragma once
// Registers the ship mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerShipModeTypes(plat::TypeRegistry& types);
