#include "mission/register.hpp"

#include "camera_input/orbital_mouse.hpp"
#include "combat/camera_script.hpp"
#include "combat/heli_explosion.hpp"
#include "combat/heli_transport.hpp"
#include "combat/jet_firing.hpp"
#include "combat/machine_gun_shooting.hpp"
#include "combat/plane_controller_base.hpp"
#include "combat/ship_controller.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/player_manager.hpp"
#include "mission/register_timer.hpp"
#include "mission/ui_manager.hpp"
#include "triggers/tank_control.hpp"

void registerMissionTypes(plat::TypeRegistry& types) {
    types.add<GameManager>("GameManager");
    types.add<PlayerManager>("PlayerManager");
    types.add<UiManager>("UiManager");
    types.add<GameLevelData>("GameLevelData");
    registerMissionTimerTypes(types);
    // Stand-ins until their missions arrive; each registers where its full component will.
    // Registered only when not yet there, so the full components' own registration wins.
    if (!types.find("OrbitalMouse")) types.add<OrbitalMouse>("OrbitalMouse");
    if (!types.find("CameraScript")) types.add<CameraScript>("CameraScript");
    if (!types.find("HeliExplosion")) types.add<HeliExplosion>("HeliExplosion");
    if (!types.find("heli_transport")) types.add<heli_transport>("heli_transport");
    if (!types.find("Jet_Firing")) types.add<Jet_Firing>("Jet_Firing");
    if (!types.find("MachineGunShooting")) types.add<MachineGunShooting>("MachineGunShooting");
    if (!types.find("PlaneControllerBase"))
        types.add<PlaneControllerBase>("PlaneControllerBase");
    if (!types.find("Ship_Controller")) types.add<Ship_Controller>("Ship_Controller");
    if (!types.find("TankControl")) types.add<TankControl>("TankControl");
}
