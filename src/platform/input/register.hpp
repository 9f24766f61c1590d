#pragma once
// Input has no component types; it installs the Input and VirtualInput services.

#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

void registerInputTypes(TypeRegistry& types);
// Emplaces Input and VirtualInput (install before the UI so input is sampled first).
void installInput(Runtime& rt);

}  // namespace plat
