#pragma once
// Every component type of the game, registered for scene files and calls by name.

#include "platform/core/type_registry.hpp"

void registerGameTypes(plat::TypeRegistry& types);
