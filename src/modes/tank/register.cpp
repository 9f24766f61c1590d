/*
 * Adds the tank mode's component types to the registry under fixed names, taking the tank control
 * and jet types through their own registration functions.
 */
#include "modes/tank/register.hpp"

#include "modes/tank/jets.hpp"
#include "modes/tank/tank_camera.hpp"
#include "modes/tank/tank_chase_camera.hpp"
#include "modes/tank/tank_control.hpp"
#include "modes/tank/tank_hud.hpp"
#include "modes/tank/tank_mode.hpp"

void registerTankModeTypes(plat::TypeRegistry& types) {
    registerTankControlTypes(types);
    types.add<Tank_Camera>("Tank_Camera");
    types.add<Tank_CameraNew>("Tank_CameraNew");
    registerJetTypes(types);
    types.add<TankMode>("TankMode");
    types.add<TankHud>("TankHud");
}
