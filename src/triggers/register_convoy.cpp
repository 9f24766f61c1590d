/*
 * Adds the convoy and on-foot components to the type registry and gives GameManager a function
 * that finds the tanker and its camera position for the cut-scene shot.
 */
#include "triggers/register_convoy.hpp"

#include "mission/game_manager.hpp"
#include "triggers/oil_tanker.hpp"
#include "triggers/soldiers.hpp"

void registerConvoyTypes(plat::TypeRegistry& types) {
    // The mission driver's oil-tanker shot follows the running mission's tanker.
    GameManager::OilTanker = [] {
        Tanker_Speed* tanker = Tanker_Speed::instance.get();
        // Without a tanker the caller gets a default-made shot, so the pointer is not followed.
        if (!tanker) return GameManager::OilTankerShot{};
        return GameManager::OilTankerShot{&tanker->object(), tanker->Oiltanker_camera_pos.get()};
    };
    types.add<Tanker_Speed>("Tanker_Speed");
    types.add<TankerCamera>("TankerCamera");
    types.add<TankerTyres>("TankerTyres");
    types.add<TankerStop>("TankerStop");
    types.add<Tankerhit>("Tankerhit");
    types.add<Officers>("Officers");
    types.add<Driver>("Driver");
    types.add<personmovemnttwo>("personmovemnttwo");
}
