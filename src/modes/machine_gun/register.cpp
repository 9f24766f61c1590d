/*
 * Hands the machine gun mode's components to the type registry, each under its class name, and
 * installs the hook through which the parking trigger silences the gun.
 */
#include "modes/machine_gun/register.hpp"

#include "modes/machine_gun/junctions.hpp"
#include "modes/machine_gun/machine_gun_hud.hpp"
#include "modes/machine_gun/machine_gun_mode.hpp"
#include "modes/machine_gun/machine_gun_shooting.hpp"
#include "platform/anim/animator.hpp"
#include "triggers/parking_collision.hpp"

void registerMachineGunModeTypes(plat::TypeRegistry& types) {
    // The lambda captures nothing and clears a static flag, so it needs no gun instance to exist
    // when it runs.
    ParkingCollision::StopFiring = [] { MachineGunShooting::isfire = false; };
    types.add<MachineGunMode>("MachineGunMode");
    types.add<MachineGunHud>("MachineGunHud");
    types.add<MachineGunShooting>("MachineGunShooting");
    types.add<MachineGunBullet>("MachineGunBullet");
    types.add<JunctionCube>("JunctionCube");
    types.add<JunctionTwoCarStartObject>("JunctionTwoCarStartObject");
    types.add<JuctionOneCars>("JuctionOneCars");
    types.add<JunctionTwoCars>("JunctionTwoCars");
    types.add<JuctionThreeCars>("JuctionThreeCars");
    types.add<JunctionFourCars>("JunctionFourCars");
    types.add<TrainSpeed>("TrainSpeed");
}
