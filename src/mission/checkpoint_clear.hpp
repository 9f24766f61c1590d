#pragma once
// A mission checkpoint. The player's vehicle ("player") or the helicopter ("Heli") clears
// it on entry: the game manager's checkpoint count grows (a respawn puts the vehicle back at
// the last one cleared), the respawn button appears, the route markers show and the
// checkpoint's own trigger and visuals switch off until GameManager::resetCheckPoints arms
// it again. Anything that enters plays the parked sound.

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Collider;
}

class CheckPointClear : public plat::Component {
public:
    bool popup = true;  // show the route markers when cleared

    void onTriggerEnter(plat::Collider& other) override;
    // Hides the train panel and fails the mission (no caller in the game; for bindings).
    void Levelfail();

    // Checked at load: children 0 and 1 are the marks that clearing hides and a respawn
    // shows again, and a trigger collider on the object is what the vehicle enters.
    static void describe(plat::TypeInfo<CheckPointClear>& t);
};
