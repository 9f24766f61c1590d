#pragma once
// The tank of the convoy mission. Only what the mission hubs and the countdown use is here;
// the full component arrives with the tank mission.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class TankControl : public plat::Component {
public:
    inline static plat::Ref<TankControl> instance;
    plat::Ref<plat::Object> tank_Gun;  // child 0 is shown again on resume
    plat::Ref<plat::Object> jets;      // the enemy jets; their path follower starts them
    plat::Ref<plat::Object> TankCamera;
    plat::Ref<plat::Object> Tank_1;
    bool TimerStop = false;  // the countdown runs only while set

    void onCreate() override {
        if (!instance) instance = ref<TankControl>();
    }
    void TankLevelPauseBtn() {}

    static void describe(plat::TypeInfo<TankControl>& t) {
        t.field("tank_Gun", &TankControl::tank_Gun)
            .field("jets", &TankControl::jets)
            .field("TankCamera", &TankControl::TankCamera)
            .field("Tank_1", &TankControl::Tank_1)
            .field("TimerStop", &TankControl::TimerStop);
    }
};
