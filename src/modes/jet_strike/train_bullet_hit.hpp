#pragma once
// A train part the enemy tanks can destroy: each tank shell ("Bullet") that strikes it is
// a hit; the fifth hit blows it up (one explosion) and counts it once among the train's
// lost parts, and the part is gone half a second later.

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

class TrainBulletHit : public plat::Component {
public:
    static constexpr int kHitsTaken = 4;  // hits it survives
    static constexpr double kGoneAfter = 0.5;

    plat::Template Explosion;
    int HitCount = 0;
    bool isdestroy_no = false;  // counted among the lost parts

    void onFrame() override;
    void onCollisionEnter(const plat::Collision& c) override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<TrainBulletHit>& t);

private:
    void struck(plat::Object& shell);
};
