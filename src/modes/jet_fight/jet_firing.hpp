#pragma once
// The player's fire control in the jet fight: one missile from the jet's muzzle per press,
// at most one per FireRate seconds. Disabled until the fight starts.

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

class Jet_Firing : public plat::Component {
public:
    float FireRate = 1;   // seconds between shots
    float FireTimer = 0;  // seconds since the last shot

    void onFrame() override;
    void fire();

    static void describe(plat::TypeInfo<Jet_Firing>& t);
};
