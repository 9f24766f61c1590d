#pragma once
// The flight and effect types both jet modes use (the flight model, its controls, the jet's
// chase camera, missile trails, the jet freeze). Each jet mode's register calls it; the
// types are added once.

#include "platform/core/type_registry.hpp"

void registerJetCombatTypes(plat::TypeRegistry& types);
