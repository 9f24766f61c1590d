#include "modes/jet_fight/register.hpp"

#include "modes/jet_fight/jet_fight_mode.hpp"
#include "modes/jet_fight/jet_firing.hpp"
#include "modes/jet_fight/plane_controller_base.hpp"

void registerJetFightModeTypes(plat::TypeRegistry& types) {
    types.add<JetFightMode>("JetFightMode");
    types.add<Jet_Firing>("Jet_Firing");
    types.add<PlaneControllerBase>("PlaneControllerBase");
}
