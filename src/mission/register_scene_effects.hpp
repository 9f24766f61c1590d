#pragma once
// Registers the instruction text, checkpoint and scene-effect component types.

#include "platform/core/type_registry.hpp"

void registerSceneEffectsTypes(plat::TypeRegistry& types);
