#include "modes/jet_strike/register.hpp"

#include "modes/jet_strike/camera_script.hpp"
#include "modes/jet_strike/jet_strike_mode.hpp"

void registerJetStrikeModeTypes(plat::TypeRegistry& types) {
    types.add<JetStrikeMode>("JetStrikeMode");
    types.add<CameraScript>("CameraScript");
}
