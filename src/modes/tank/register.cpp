#include "modes/tank/register.hpp"

#include "modes/tank/tank_control.hpp"
#include "modes/tank/tank_mode.hpp"

void registerTankModeTypes(plat::TypeRegistry& types) {
    types.add<TankMode>("TankMode");
    types.add<TankControl>("TankControl");
}
