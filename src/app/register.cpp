/*
 * Binds six component classes to the strings that scene data gives as a component's "type", so an
 * entry such as "ScenesManager" can be matched to its class.
 */
#include "app/register.hpp"

#include "app/controls_panel.hpp"
#include "app/fade_in_out.hpp"
#include "app/preferences.hpp"
#include "app/scenes_manager.hpp"
#include "app/sound_manager.hpp"
#include "app/splash_controller.hpp"

void registerAppTypes(plat::TypeRegistry& types) {
    types.add<Preferences>("Preferences");
    types.add<Sound_Manager>("Sound_Manager");
    types.add<fadeInOut>("fadeInOut");
    types.add<ScenesManager>("ScenesManager");
    types.add<SplashController>("SplashController");
    types.add<ControlsPanel>("ControlsPanel");
}
