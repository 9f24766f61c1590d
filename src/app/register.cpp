#include "app/register.hpp"

#include "app/fade_in_out.hpp"
#include "app/preferences.hpp"
#include "app/sound_manager.hpp"

void registerAppTypes(plat::TypeRegistry& types) {
    types.add<Preferences>("Preferences");
    types.add<Sound_Manager>("Sound_Manager");
    types.add<fadeInOut>("fadeInOut");
}
