#pragma once
// A companion jet of the jet fight: listed on the player's side while enabled, it fires one
// missile at the enemies each time the fight's schedule picks it. An enemy missile or a
// crash into ground or water destroys it.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class PlayerjetsShooting : public plat::Component {
public:
    inline static plat::Ref<PlayerjetsShooting> instance;  // the first created

    bool fire = false;  // one shot is due

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    // Its missile and its blast are built ahead, so the fight makes nothing new.
    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<PlayerjetsShooting>& t);

private:
    void blowUp();
};
