#include "modes/ship/register.hpp"

#include "modes/ship/ship_controller.hpp"
#include "modes/ship/ship_mode.hpp"

void registerShipModeTypes(plat::TypeRegistry& types) {
    types.add<ShipMode>("ShipMode");
    types.add<Ship_Controller>("Ship_Controller");
}
