#pragma once
// The autopilot: its route component for scene files, and the system that plays a mission
// through player inputs.

#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"

void registerAutopilotTypes(plat::TypeRegistry& types);

struct AutopilotOptions {
    // Ends the run when the mission does: quits with 0 after a victory, 1 after a failure,
    // and prints a one-line summary.
    bool endRunWithMission = true;
};

// Emplaces the Autopilot system. It feeds input, so install it before the input system.
void installAutopilot(plat::Runtime& rt, AutopilotOptions options = {});
