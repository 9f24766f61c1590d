#pragma once
// Registers the app shell's component types under their class names.

#include "platform/core/type_registry.hpp"

void registerAppTypes(plat::TypeRegistry& types);
