#pragma once
// Registers the jet_fight mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerJetFightModeTypes(plat::TypeRegistry& types);
