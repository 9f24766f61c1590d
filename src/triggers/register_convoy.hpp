#pragma once
// Registers the oil-tanker cut-scene and the people on foot under their class names.

#include "platform/core/type_registry.hpp"

void registerConvoyTypes(plat::TypeRegistry& types);
