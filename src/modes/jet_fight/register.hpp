#pragma once
// The jet fight's types: the mode and its jets and missiles.

#include "platform/core/type_registry.hpp"

void registerJetFightModeTypes(plat::TypeRegistry& types);
