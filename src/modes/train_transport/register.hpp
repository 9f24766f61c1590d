#pragma once
// Registers the train_transport mode's component types: the mode and the parts it owns.

#include "platform/core/type_registry.hpp"

void registerTrainTransportModeTypes(plat::TypeRegistry& types);
