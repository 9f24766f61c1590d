#include "modes/machine_gun/register.hpp"

#include "modes/machine_gun/machine_gun_mode.hpp"
#include "modes/machine_gun/machine_gun_shooting.hpp"

void registerMachineGunModeTypes(plat::TypeRegistry& types) {
    types.add<MachineGunMode>("MachineGunMode");
    types.add<MachineGunShooting>("MachineGunShooting");
}
