#include "autopilot/register.hpp"

#include <stdexcept>

#include "autopilot/autopilot.hpp"
#include "autopilot/autopilot_route.hpp"
#include "platform/input/input.hpp"

void registerAutopilotTypes(plat::TypeRegistry& types) {
    types.add<AutopilotRoute>("AutopilotRoute");
}

void installAutopilot(plat::Runtime& rt, AutopilotOptions options) {
    // Installed after Input, its feed would be latched a frame late.
    if (rt.find<plat::Input>())
        throw std::logic_error("installAutopilot: install it before the input system");
    rt.emplace<autopilot::Autopilot>(rt, options);
}
