#pragma once
// Registers the ads and analytics component types under their class names.

#include "platform/core/type_registry.hpp"

void registerAdsTypes(plat::TypeRegistry& types);
