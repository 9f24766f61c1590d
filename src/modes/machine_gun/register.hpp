#pragma once
// Registers the machine_gun mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerMachineGunModeTypes(plat::TypeRegistry& types);
