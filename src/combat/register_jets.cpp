/*
 * Fills a type registry with the jets' shared component types under their class names; the
 * registry itself is the only record of whether that was done.
 */
#include "combat/register_jets.hpp"

#include "combat/jet_chase_camera.hpp"
#include "combat/jet_control.hpp"
#include "combat/missile_lock.hpp"
#include "combat/missile_lock_target.hpp"
#include "combat/missile_trail.hpp"
#include "combat/plane_controller_base.hpp"

void registerJetCombatTypes(plat::TypeRegistry& types) {
    // PlaneControllerBase stands for the whole group: once it is found, a repeated call adds
    // nothing.
    if (types.find("PlaneControllerBase")) return;
    types.add<PlanesDataClass>("PlanesDataClass");
    types.add<PlaneControllerBase>("PlaneControllerBase");
    types.add<PlaneMobileControls>("PlaneMobileControls");
    types.add<JetChaseCamera>("JetChaseCamera");
    types.add<MissileTrail>("MissileTrail");
    types.add<JetControl>("JetControl");
    types.add<MissileLock>("MissileLock");
    types.add<MissileLockTarget>("MissileLockTarget");
}
