#pragma once
// A player-side missile of the jet fight (tag "jetbullet"): it homes on the enemy jet found
// first when it was launched, the same one for every missile in flight, and lives `range`
// seconds. Ground and water destroy it; the enemy jet it enters reports the kill.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class Jetbulletscript : public plat::Component {
public:
    plat::Ref<plat::Object> enemy;  // the homing target
    float speed = 1.5f;             // distance per frame of 1/60 s
    float range = 5;                // lifetime in seconds

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<Jetbulletscript>& t);
};
