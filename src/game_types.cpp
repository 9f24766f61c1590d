/*
 * Fills the caller's type registry by passing the same reference through one register function per
 * subsystem, in a fixed order; it keeps no state of its own.
 */
#include "game_types.hpp"

#include "ads/register.hpp"
#include "app/register.hpp"
#include "autopilot/register.hpp"
#include "camera_input/register.hpp"
#include "combat/tank_guns.hpp"
#include "levels/register.hpp"
#include "mission/register.hpp"
#include "mission/register_scene_effects.hpp"
#include "modes/register.hpp"
#include "triggers/register.hpp"
#include "triggers/register_convoy.hpp"

void registerGameTypes(plat::TypeRegistry& types) {
    registerAppTypes(types);
    registerAdsTypes(types);
    registerLevelsTypes(types);
    // Modes first: their full components take the names before any stand-in would.
    registerModeTypes(types);
    registerMissionTypes(types);
    registerSceneEffectsTypes(types);
    registerTriggersTypes(types);
    registerConvoyTypes(types);
    registerCameraInputTypes(types);
    registerTankGunTypes(types);
    registerAutopilotTypes(types);
}
