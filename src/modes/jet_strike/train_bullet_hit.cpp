/*
 * Contacts only raise the hit count; the frame update judges it, so several shells landing between
 * two frames still lead to one destruction.
 */
#include "modes/jet_strike/train_bullet_hit.hpp"

#include "modes/jet_strike/camera_script.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/object_pool.hpp"

void TrainBulletHit::struck(plat::Object& shell) {
    // A shell already marked for destruction has been counted, so a second contact from it adds
    // nothing.
    if (!shell.compareTag("Bullet") || shell.isDestroying()) return;
    ++HitCount;
    runtime().destroy(&shell);
}

void TrainBulletHit::onCollisionEnter(const plat::Collision& c) {
    if (c.object) struck(*c.object);
}

void TrainBulletHit::onTriggerEnter(plat::Collider& other) { struck(other.object()); }

void TrainBulletHit::onFrame() {
    // With kHitsTaken at 4, a count of 4 returns here and a count of 5 goes on.
    if (HitCount <= kHitsTaken || isdestroy_no) return;
    // One explosion and one count, however many frames pass before the part is gone.
    isdestroy_no = true;
    ++CameraScript::count;
    if (Explosion)
        plat::spawn(runtime(), Explosion, object().position(), object().rotation());
    runtime().destroy(&object(), kGoneAfter);
}

void TrainBulletHit::describe(plat::TypeInfo<TrainBulletHit>& t) {
    t.field("Explosion", &TrainBulletHit::Explosion).field("HitCount", &TrainBulletHit::HitCount);
}
