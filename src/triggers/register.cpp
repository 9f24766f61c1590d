/*
 * Ties the trigger and hazard components to the platform at start-up. It adds each class to the
 * type registry under the name that scene files give as a component's type, and it hands the
 * progress record a function for reading the shared trigger point's objectives.
 */
#include "triggers/register.hpp"

#include "mission/game_level_data.hpp"
#include "triggers/explosions.hpp"
#include "triggers/gates_traffic.hpp"
#include "triggers/landslide.hpp"
#include "triggers/parking_collision.hpp"
#include "triggers/spinning_parts.hpp"
#include "triggers/vehicle_hazards.hpp"

void registerTriggersTypes(plat::TypeRegistry& types) {
    // The progress record reads the shared point's objectives.
    GameLevelData::SharedParkingPoints = []() -> const std::vector<plat::Ref<plat::Object>>* {
        // The shared point is looked up on each call, so the answer follows the current mission.
        // The result is null without one, and otherwise points into the live component, which
        // still owns the list.
        ParkingCollision* shared = ParkingCollision::instance.get();
        return shared ? &shared->ParkingPoints : nullptr;
    };
    types.add<ParkingCollision>("ParkingCollision");
    types.add<Rcc_Car_Collision>("Rcc_Car_Collision");
    types.add<TransportCar>("TransportCar");
    types.add<TransportCarBlasting>("TransportCarBlasting");
    types.add<Explosion>("Explosion");
    types.add<JumpCarExplosion>("JumpCarExplosion");
    types.add<Rock_Trigger>("Rock_Trigger");
    types.add<Rock_Stop_Trigger>("Rock_Stop_Trigger");
    types.add<Stones>("Stones");
    types.add<StonesRotation>("StonesRotation");
    types.add<Stoneschild>("Stoneschild");
    types.add<RelativeTorque>("RelativeTorque");
    types.add<GateAnimations>("GateAnimations");
    types.add<GateScript>("GateScript");
    types.add<TrafficBehaviour>("TrafficBehaviour");
    types.add<Tyers_Rotations>("Tyers_Rotations");
    types.add<EnemyCarTyreRotation>("EnemyCarTyreRotation");
    types.add<Rcc_Wheel_Rotation>("Rcc_Wheel_Rotation");
    types.add<Auto_Rotation>("Auto_Rotation");
}
