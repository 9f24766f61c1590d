#pragma once
// An enemy missile of the jet fight (tag "enemyjetbullet"): it homes on the player-side jet
// it was given at launch and lives 15 seconds. Ground and water destroy it; the jet it
// enters decides what the hit does.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class Enemyjetbullet : public plat::Component {
public:
    static constexpr double kLifetime = 15;

    plat::Ref<plat::Object> player;  // the homing target
    float speed = 0.8f;              // distance per frame of 1/60 s

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<Enemyjetbullet>& t);
};
