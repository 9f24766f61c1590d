#pragma once
// The director of the jet strike over the train. Only what the mission hubs call is here;
// the full component arrives with that mission.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class CameraScript : public plat::Component {
public:
    inline static plat::Ref<CameraScript> instance;
    plat::Ref<plat::Object> jetPos;  // where the jet is put back on a respawn

    void onCreate() override {
        if (!instance) instance = ref<CameraScript>();
    }
    void closePanel() {}

    static void describe(plat::TypeInfo<CameraScript>& t) {
        t.field("jetPos", &CameraScript::jetPos);
    }
};
