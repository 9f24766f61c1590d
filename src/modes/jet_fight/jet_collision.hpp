#pragma once
// The player's jet in the jet fight: listed first on the player's side; an enemy missile
// lowers its health bar (and destroys it once the bar is nearly empty); ground, water or a
// "JetDestroyer" volume at the edge of the battle area puts it back at the respawn point.

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

class Jet_collision : public plat::Component {
public:
    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<Jet_collision>&) {}
};
