#pragma once
// The player's ship. Only what the mission hubs call is here; the full component arrives
// with the ship missions.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class Ship_Controller : public plat::Component {
public:
    inline static plat::Ref<Ship_Controller> instance;
    float Speed = 0;
    bool left = false, right = false;  // turn buttons held (cleared at the delivery berth)

    void onCreate() override {
        if (!instance) instance = ref<Ship_Controller>();
    }
    void startGame() {}
    void revive() {}

    static void describe(plat::TypeInfo<Ship_Controller>& t) {
        t.field("Speed", &Ship_Controller::Speed);
    }
};
