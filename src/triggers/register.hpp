#pragma once
// Registers the trigger points and the hazard components under their class names.

#include "platform/core/type_registry.hpp"

void registerTriggersTypes(plat::TypeRegistry& types);
