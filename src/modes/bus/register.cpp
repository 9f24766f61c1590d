/*
 * Makes BusMode known to the type registry under the name "BusMode".
 */
#include "modes/bus/register.hpp"

#include "modes/bus/bus_mode.hpp"

void registerBusModeTypes(plat::TypeRegistry& types) { types.add<BusMode>("BusMode"); }
