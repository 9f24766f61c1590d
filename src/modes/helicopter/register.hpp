#pragma once
// Registers the helicopter mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerHelicopterModeTypes(plat::TypeRegistry& types);
