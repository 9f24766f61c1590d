#pragma once
// The helicopter's orbit camera. Only what the mission hubs use is here; the full component
// arrives with the camera rigs.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class OrbitalMouse : public plat::Component {
public:
    inline static plat::Ref<OrbitalMouse> instance;
    bool swipe = false;  // the orbit follows swipes

    void onCreate() override {
        if (!instance) instance = ref<OrbitalMouse>();
    }
    static void describe(plat::TypeInfo<OrbitalMouse>& t) {
        t.field("swipe", &OrbitalMouse::swipe);
    }
};
