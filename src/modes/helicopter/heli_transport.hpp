#pragma once
// The helicopter's transport anchors (one per mission group; the first created is the
// shared instance): where the pull draws the helicopter, the parked copy shown once the
// player has left it, and where the carried car comes out.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class heli_transport : public plat::Component {
public:
    inline static plat::Ref<heli_transport> instance;
    plat::Ref<plat::Object> heli_Dumy;     // the parked helicopter shown after landing
    plat::Ref<plat::Object> heli_Car_Pos;  // the car's pose when it leaves the helicopter
    plat::Ref<plat::Object> target;        // where the pull draws the helicopter

    void onCreate() override {
        if (!instance) instance = ref<heli_transport>();
    }
    static void describe(plat::TypeInfo<heli_transport>& t) {
        t.field("heli_Dumy", &heli_transport::heli_Dumy)
            .field("heli_Car_Pos", &heli_transport::heli_Car_Pos)
            .field("target", &heli_transport::target);
    }
};
