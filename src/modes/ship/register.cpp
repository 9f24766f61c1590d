/*
 * Makes the sea battle's components known to the type registry: the mode, its HUD, the player's
 * ship, the enemies, the shells and the rocking visual.
 */
#include "modes/ship/register.hpp"

#include "modes/ship/enemy_ships.hpp"
#include "modes/ship/ship_controller.hpp"
#include "modes/ship/ship_hud.hpp"
#include "modes/ship/ship_mode.hpp"

// Each string repeats its class name exactly, the underscore in Ship_Controller included.
void registerShipModeTypes(plat::TypeRegistry& types) {
    types.add<ShipMode>("ShipMode");
    types.add<ShipHud>("ShipHud");
    types.add<Ship_Controller>("Ship_Controller");
    types.add<EnemyBurstAttack>("EnemyBurstAttack");
    types.add<EnemyScript>("EnemyScript");
    types.add<EnemyShipBullet>("EnemyShipBullet");
    types.add<Bullet>("Bullet");
    types.add<ShipRocking>("ShipRocking");
    types.add<ShellSplash>("ShellSplash");
}
