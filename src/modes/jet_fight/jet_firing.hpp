#pragma once
// The jet fight's firing schedule on the player's jet. Only what the mission hubs refer to
// is here; the full component arrives with the jet fight mission.

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

class Jet_Firing : public plat::Component {
public:
    static void describe(plat::TypeInfo<Jet_Firing>&) {}
};
