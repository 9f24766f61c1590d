#include "mission/register.hpp"

#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/player_manager.hpp"
#include "mission/register_timer.hpp"
#include "mission/ui_manager.hpp"

void registerMissionTypes(plat::TypeRegistry& types) {
    types.add<GameManager>("GameManager");
    types.add<PlayerManager>("PlayerManager");
    types.add<UiManager>("UiManager");
    types.add<GameLevelData>("GameLevelData");
    registerMissionTimerTypes(types);
}
