#include "modes/register.hpp"

// Each mode folder adds its register call here, one line per mode.
void registerModeTypes(plat::TypeRegistry&) {}
