#pragma once
// Registers the jet_strike mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerJetStrikeModeTypes(plat::TypeRegistry& types);
