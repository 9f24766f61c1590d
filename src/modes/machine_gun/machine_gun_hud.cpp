/*
 * Publishes one HUD as the shared instance and hides the gun panel at the end.
 */
#include "modes/machine_gun/machine_gun_hud.hpp"

#include "mission/hub_util.hpp"

void MachineGunHud::onCreate() {
    // The first HUD keeps the slot while it is alive.
    if (!instance) instance = ref<MachineGunHud>();
}

void MachineGunHud::hideAtEnd() { mission::show(MachineGun_Panel, false); }

void MachineGunHud::describe(plat::TypeInfo<MachineGunHud>& t) {
    using T = MachineGunHud;
    t.field("MachineGun_Panel", &T::MachineGun_Panel)
        .field("machineGunCameraSwipe", &T::machineGunCameraSwipe);
}
