#pragma once
// Tank guns and their shells, shared by the tank convoy and the jet strike over the train.
//
// TankShoot sits on an enemy tank: while a collider tagged "tankobject" is inside the tank's
// trigger (the target is in its sights) and the target is closer than kFireDistance, it
// fires a `Bullet` from `ShotPoint` every `FireRate` seconds at most.
// TankBulletNew is the shell: it flies `speed` units per frame along its own forward axis
// and is gone `damage` seconds after its first frame, or at once when it meets a train car
// ("trainchild"), the ground ("plane") or water ("water"). Water is a trigger volume, so
// the shell reacts to entering one as well as to touching a solid one.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

class TankShoot : public plat::Component {
public:
    static constexpr float kFireDistance = 80;

    inline static plat::Ref<TankShoot> instance;  // the first created
    plat::Ref<plat::Object> TankGun;              // not read
    plat::Ref<plat::Object> TargetObject;
    plat::Ref<plat::Object> ShotPoint;  // the muzzle
    plat::Template Bullet;              // the shell
    float range = 20;                   // not read
    float FireRate = 0.2f;              // seconds between shells
    float Firetimer = 0;                // seconds since the last shell
    bool isshoot = false;               // a "tankobject" is inside the trigger
    bool isTankHit = false;
    bool hit = false;  // not read
    bool a = false;
    plat::Ref<plat::Object> Blast;  // not read
    int HitCount = 0;               // not read

    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(plat::Collider& other) override;
    void onTriggerExit(plat::Collider& other) override;

    static void describe(plat::TypeInfo<TankShoot>& t);
};

class TankBulletNew : public plat::Component {
public:
    float speed = 1;   // units per frame
    float damage = 3;  // the shell's lifetime in seconds

    void onFirstFrame() override;
    void onFrame() override;
    void onCollisionEnter(const plat::Collision& c) override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<TankBulletNew>& t);

private:
    void meet(const plat::Object& other);
};

// Registers both under their class names.
void registerTankGunTypes(plat::TypeRegistry& types);
