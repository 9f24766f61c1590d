/*
 * Keeps the first HUD created as the shared instance and registers its scene references by name.
 */
#include "modes/ship/ship_hud.hpp"

void ShipHud::onCreate() {
    if (!instance) instance = ref<ShipHud>();
}

void ShipHud::describe(plat::TypeInfo<ShipHud>& t) {
    using T = ShipHud;
    t.field("Ship_Panel", &T::Ship_Panel)
        .field("shipSlider", &T::shipSlider)
        .field("shipEnemies", &T::shipEnemies);
}
