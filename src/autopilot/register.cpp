#include "autopilot/register.hpp"

#include "autopilot/autopilot_route.hpp"

void registerAutopilotTypes(plat::TypeRegistry& types) {
    types.add<AutopilotRoute>("AutopilotRoute");
}

void installAutopilot(plat::Runtime&, AutopilotOptions) {}
