/*
 * Ties the component classes of the level screens to the strings that scene files give as a
 * component's `type`. Changing a string here cuts off the scene files that still carry the old
 * one.
 */
#include "levels/register.hpp"

#include "levels/level_selection.hpp"
#include "levels/main_menu.hpp"
#include "levels/vehicle_showcase.hpp"
#include "levels/victory_panel.hpp"

void registerLevelsTypes(plat::TypeRegistry& types) {
    types.add<VictoryPanel>("VictoryPanel");
    types.add<LevelSelection>("LevelSelection");
    types.add<lvlinteract>("lvlinteract");
    types.add<LevelButton>("LevelButton");
    types.add<BriefingNext>("BriefingNext");
    types.add<MainMenu>("MainMenu");
    types.add<VolumeController>("VolumeController");
    types.add<QualitySwitch>("QualitySwitch");
    types.add<PanelSwitch>("PanelSwitch");
    types.add<ScrollbarHandle>("ScrollbarHandle");
    types.add<NetCode>("NetCode");
    types.add<VehicleShowcase>("VehicleShowcase");
}
