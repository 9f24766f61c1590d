/*
 * Registers the mode's component types by name, together with the jet combat types they are used
 * with.
 */
#include "modes/jet_strike/register.hpp"

#include "combat/register_jets.hpp"
#include "modes/jet_strike/camera_script.hpp"
#include "modes/jet_strike/enemy_tank.hpp"
#include "modes/jet_strike/jet_script.hpp"
#include "modes/jet_strike/jet_strike_hud.hpp"
#include "modes/jet_strike/jet_strike_mode.hpp"
#include "modes/jet_strike/train_bullet_hit.hpp"

void registerJetStrikeModeTypes(plat::TypeRegistry& types) {
    registerJetCombatTypes(types);
    // The string is the registered name and is separate from the class name, so renaming the class
    // does not change it.
    types.add<JetStrikeMode>("JetStrikeMode");
    types.add<JetStrikeHud>("JetStrikeHud");
    types.add<CameraScript>("CameraScript");
    types.add<TrainBulletHit>("TrainBulletHit");
    types.add<JetScript>("JetScript");
    types.add<EnemyTank>("EnemyTank");
}
