#pragma once
// The train's machine gun. Only what the mission hubs use is here; the full component
// arrives with the machine-gun mission.

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

class MachineGunShooting : public plat::Component {
public:
    inline static bool isfire = false;  // the fire button is held

    static void describe(plat::TypeInfo<MachineGunShooting>&) {}
};
