#pragma once
// Input has no component types; it installs the Input and VirtualInput services.

#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

void registerInputTypes(TypeRegistry& types);
// Emplaces Input, VirtualInput and the InputBindings that feed it from keys (install
// before the UI so input is sampled first).
void installInput(Runtime& rt);

}  // namespace plat
