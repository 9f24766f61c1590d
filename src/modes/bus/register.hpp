#pragma once
// Registers the bus mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerBusModeTypes(plat::TypeRegistry& types);
