/*
 * Puts the mode and its HUD into the type registry under their string names.
 */
#include "modes/train_transport/register.hpp"

#include "modes/train_transport/train_hud.hpp"
#include "modes/train_transport/train_transport_mode.hpp"

void registerTrainTransportModeTypes(plat::TypeRegistry& types) {
    types.add<TrainTransportMode>("TrainTransportMode");
    types.add<TrainHud>("TrainHud");
}
