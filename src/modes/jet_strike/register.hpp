#pragma once
// The jet strike's types: the director, the train parts' damage, the jet's crash
// component and the enemy tanks' destruction.

#include "platform/core/type_registry.hpp"

void registerJetStrikeModeTypes(plat::TypeRegistry& types);
