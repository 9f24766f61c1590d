/*
 * Registers the helicopter mode's component types, each under its own class name, then has
 * registerHelicopterParts add the remaining parts to the same registry.
 */
#include "modes/helicopter/register.hpp"

#include "modes/helicopter/heli_explosion.hpp"
#include "modes/helicopter/heli_hud.hpp"
#include "modes/helicopter/heli_parts.hpp"
#include "modes/helicopter/heli_transport.hpp"
#include "modes/helicopter/helicopter_mode.hpp"

void registerHelicopterModeTypes(plat::TypeRegistry& types) {
    types.add<HelicopterMode>("HelicopterMode");
    types.add<HeliHud>("HeliHud");
    types.add<HeliExplosion>("HeliExplosion");
    types.add<heli_transport>("heli_transport");
    registerHelicopterParts(types);
}
