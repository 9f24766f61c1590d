#pragma once
// The HUD panels of one play mode. A mode with panels of its own keeps them in a component of
// its folder under src/modes/, placed in the gameplay scene on the HUD hub beside UiManager
// (every mode's HUD is there, whichever mission runs). UiManager holds only the panels that
// every mission shares; what it and the other hubs do to a mode's panels goes through these
// hooks, for each mode HUD on the hub in the scene's order (UiManager::forEachModeHud).

#include <string_view>

#include "platform/core/component.hpp"

class ModeHud : public plat::Component {
public:
    // The mission ended, won or lost: the mode's play panels leave the screen.
    virtual void hideAtEnd() {}
    // The player's vehicle was wrecked and the mission fails: the mode's driving panel leaves
    // the screen before the failure panel comes up.
    virtual void crashed() {}
    // A checkpoint of the flight route was passed: the mode's respawn button shows.
    virtual void airCheckpointPassed() {}
    // The mode's timed messages close with the shared ones when a mission ends.
    virtual void closeMessages() {}
    // A HUD button by its Btn_Press name; true when it is one of this mode's.
    virtual bool press(std::string_view) { return false; }
};

// Part `field` of the scene's HUD of type H (H::instance), or an empty reference when the
// scene has none.
template <class H, class T>
T hudPart(T H::*field) {
    const H* hud = H::instance.get();
    return hud ? hud->*field : T{};
}
