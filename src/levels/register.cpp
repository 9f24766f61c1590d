#include "levels/register.hpp"

#include "levels/victory_panel.hpp"

void registerLevelsTypes(plat::TypeRegistry& types) {
    types.add<VictoryPanel>("VictoryPanel");
}
