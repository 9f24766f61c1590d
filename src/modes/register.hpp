#pragma once
// Registers the component types of every play mode (one folder each under src/modes/).

#include "platform/core/type_registry.hpp"

void registerModeTypes(plat::TypeRegistry& types);
