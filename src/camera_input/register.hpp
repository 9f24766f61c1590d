#pragma once
// Registers the camera rigs and on-screen controls under their class names.

#include "platform/core/type_registry.hpp"

void registerCameraInputTypes(plat::TypeRegistry& types);
