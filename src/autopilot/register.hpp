#pragma once
// The autopilot: its route component for scene files, and the system that plays a mission
// through player inputs.

#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"

void registerAutopilotTypes(plat::TypeRegistry& types);

class HudView;

struct AutopilotOptions {
    // Ends the run when the mission does: quits with 0 after a victory, 1 after a failure,
    // and prints a one-line summary.
    bool endRunWithMission = true;
    // What the bot sees of the HUD; null: the game's own (GameHudView). Must outlive it.
    const HudView* hud = nullptr;
    // Drives the car through the on-screen pedals and arrows (touches), not the axes.
    bool byTouch = false;
    // Plays through a game controller's sticks, triggers and buttons only (the bindings in
    // use), the mission's panels by the d-pad's focus and A.
    bool byPad = false;
    // Plays through the keys bound in use and the mouse only: the mouse drags to aim and
    // clicks the buttons that have no key.
    bool byKeys = false;
};

// Emplaces the Autopilot system. It feeds input, so install it before the input system.
void installAutopilot(plat::Runtime& rt, AutopilotOptions options = {});
