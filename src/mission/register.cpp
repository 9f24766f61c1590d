#include "mission/register.hpp"

#include "ads/ads_manager.hpp"
#include "levels/victory_panel.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/player_manager.hpp"
#include "mission/register_timer.hpp"
#include "mission/ui_manager.hpp"

void registerMissionTypes(plat::TypeRegistry& types) {
    // A rewarded video's revive is the running mission's hub's.
    AdsManager::Revive = [] {
        GameManager* gm = GameManager::instance.get();
        if (gm) gm->videoReward();
        return gm != nullptr;
    };
    // The victory panel's last step brings up the hub's mission-complete panels.
    VictoryPanel::ShowCompletePanels = [] {
        if (UiManager* ui = UiManager::instance.get()) ui->showCompletePanels();
    };
    types.add<GameManager>("GameManager");
    types.add<PlayerManager>("PlayerManager");
    types.add<UiManager>("UiManager");
    types.add<GameLevelData>("GameLevelData");
    registerMissionTimerTypes(types);
}
