#pragma once
// The player jet's flight model. Only what the mission hubs call is here; the full
// component arrives with the jet missions.

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

class PlaneControllerBase : public plat::Component {
public:
    // Held state of the four direction buttons, class-wide for the whole run.
    inline static bool up = false;
    inline static bool down = false;
    inline static bool left = false;
    inline static bool right = false;

    static void describe(plat::TypeInfo<PlaneControllerBase>&) {}
};
