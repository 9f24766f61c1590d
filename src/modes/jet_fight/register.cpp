/*
 * Makes the jet fight's components known to the type registry, so that data can create them by
 * name.
 */
#include "modes/jet_fight/register.hpp"

#include "combat/register_jets.hpp"
#include "modes/jet_fight/enemyjet_shooting.hpp"
#include "modes/jet_fight/enemyjetbullet.hpp"
#include "modes/jet_fight/jet_collision.hpp"
#include "modes/jet_fight/jet_fight_hud.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "modes/jet_fight/jet_firing.hpp"
#include "modes/jet_fight/jetbulletscript.hpp"
#include "modes/jet_fight/playerjets_shooting.hpp"

void registerJetFightModeTypes(plat::TypeRegistry& types) {
    registerJetCombatTypes(types);
    // The string is the name that data uses: a missile template asking for a component of type
    // "Enemyjetbullet" finds it through these entries, so changing a string breaks the data that
    // names it.
    types.add<JetFightMode>("JetFightMode");
    types.add<JetFightHud>("JetFightHud");
    types.add<Jet_Firing>("Jet_Firing");
    types.add<Jet_collision>("Jet_collision");
    types.add<Jetbulletscript>("Jetbulletscript");
    types.add<PlayerjetsShooting>("PlayerjetsShooting");
    types.add<Enemyjetshooting>("Enemyjetshooting");
    types.add<Enemyjetbullet>("Enemyjetbullet");
}
