/*
 * Fills the given type registry by passing it through five registration functions, one module's
 * types after another's.
 */
#include "app/game_types.hpp"

#include "ads/register.hpp"
#include "app/register.hpp"
#include "autopilot/register.hpp"
#include "levels/register.hpp"
#include "mission/register_timer.hpp"

void registerGameTypes(plat::TypeRegistry& types) {
    registerAppTypes(types);
    registerAdsTypes(types);
    registerLevelsTypes(types);
    registerMissionTimerTypes(types);
    registerAutopilotTypes(types);
}
