/*
 * Makes Timer_Script known to a registry under its own name.
 */
#include "mission/register_timer.hpp"

#include "mission/timer_script.hpp"

void registerMissionTimerTypes(plat::TypeRegistry& types) {
    types.add<Timer_Script>("Timer_Script");
}
