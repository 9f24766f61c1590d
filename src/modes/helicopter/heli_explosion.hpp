#pragma once
// The helicopter's explosion. Only what the mission hubs use is here; the full component
// arrives with the helicopter missions.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class HeliExplosion : public plat::Component {
public:
    inline static plat::Ref<HeliExplosion> instance;
    bool isblast = false;  // the helicopter has blown up; cleared by the respawn

    void onCreate() override {
        if (!instance) instance = ref<HeliExplosion>();
    }
    static void describe(plat::TypeInfo<HeliExplosion>& t) {
        t.field("isblast", &HeliExplosion::isblast);
    }
};
