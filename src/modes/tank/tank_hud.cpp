/*
 * Makes the tank convoy's HUD widgets reachable through the first TankHud created, and takes the
 * tank panel off the screen when hideAtEnd is called.
 */
#include "modes/tank/tank_hud.hpp"

#include "mission/hub_util.hpp"

void TankHud::onCreate() {
    if (!instance) instance = ref<TankHud>();
}

void TankHud::hideAtEnd() { mission::show(tank_panel, false); }

void TankHud::describe(plat::TypeInfo<TankHud>& t) {
    using T = TankHud;
    t.field("tank_panel", &T::tank_panel)
        .field("tankFireBtn", &T::tankFireBtn)
        .field("tankGunControl", &T::tankGunControl)
        .field("tank_RespawnBtn", &T::tank_RespawnBtn)
        .field("Remainwalltext", &T::Remainwalltext);
}
