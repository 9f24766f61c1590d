/*
 * Makes GroundMode known to the type registry under the name "GroundMode".
 */
#include "modes/ground/register.hpp"

#include "modes/ground/ground_mode.hpp"

void registerGroundModeTypes(plat::TypeRegistry& types) { types.add<GroundMode>("GroundMode"); }
