#pragma once
// An enemy jet of the jet fight. It is listed among the enemies while enabled, fires one
// missile at a random player-side jet each time the fight's schedule orders it, and leaves
// the fight as a kill when a player-side missile ("jetbullet") enters it or when it crashes
// into ground or water. Its child 2 carries its minimap marker.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

class Enemyjetshooting : public plat::Component {
public:
    inline static plat::Ref<Enemyjetshooting> instance;  // the first created

    plat::Template Bullet;  // the enemy missile
    plat::Ref<plat::Object> ShotPoint;
    bool fire = false;  // one shot is due

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<Enemyjetshooting>& t);

private:
    void goDown(bool shotDown);
};
