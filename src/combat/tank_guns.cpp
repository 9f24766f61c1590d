/*
 * Runs a tank gun's fire gate and its shell's flight and end. Trigger callbacks set isshoot;
 * onFrame combines that flag with the target's distance and the reload timer before it spawns a
 * Bullet. From then on the shell moves itself each frame until its timed destroy or a contact
 * passed to meet removes it.
 */
#include "combat/tank_guns.hpp"

#include "app/sound_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/particles.hpp"
#include "platform/scene/object_pool.hpp"

void TankShoot::describe(plat::TypeInfo<TankShoot>& t) {
    using T = TankShoot;
    t.field("TankGun", &T::TankGun)
        .field("TargetObject", &T::TargetObject)
        .field("ShotPoint", &T::ShotPoint)
        .field("Bullet", &T::Bullet)
        .field("range", &T::range)
        .field("FireRate", &T::FireRate)
        .field("Firetimer", &T::Firetimer)
        .field("isshoot", &T::isshoot)
        .field("isTankHit", &T::isTankHit)
        .field("hit", &T::hit)
        .field("a", &T::a)
        .field("Blast", &T::Blast)
        .field("HitCount", &T::HitCount);
}

void TankShoot::onCreate() {
    if (!instance) instance = ref<TankShoot>();
}

void TankShoot::onFrame() {
    // Counts before the gates below, so a gun without a target still reloads and can fire on the
    // first frame all of them pass.
    if (Firetimer < FireRate) Firetimer += static_cast<float>(time().delta());
    if (!TargetObject) return;
    // Measured from the tank, not the muzzle; a target at exactly kFireDistance is not fired at.
    if (plat::distance(TargetObject->position(), object().position()) >= kFireDistance) return;
    if (!isshoot || Firetimer < FireRate) return;
    plat::Object* muzzle = ShotPoint ? ShotPoint.get() : &object();
    if (Bullet) plat::spawn(runtime(), Bullet, muzzle->position(), muzzle->rotation());
    plat::muzzleFlash(runtime(), muzzle->position(), muzzle->forward(), 1.4f);
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->fire);
    // Any time past FireRate is dropped, so the real gap between shells is FireRate rounded up to
    // whole frames.
    Firetimer = 0;
}

void TankShoot::onTriggerEnter(plat::Collider& other) {
    if (other.object().compareTag("tankobject")) isshoot = true;
}

void TankShoot::onTriggerExit(plat::Collider& other) {
    if (other.object().compareTag("tankobject")) isshoot = false;
}

void TankBulletNew::describe(plat::TypeInfo<TankBulletNew>& t) {
    t.field("speed", &TankBulletNew::speed).field("damage", &TankBulletNew::damage);
}

void TankBulletNew::onFirstFrame() { runtime().destroy(&object(), damage); }

void TankBulletNew::onFrame() {
    plat::Object& self = object();
    self.setPosition(self.position() + self.forward() * speed);
}

void TankBulletNew::onCollisionEnter(const plat::Collision& c) {
    if (c.object) meet(*c.object);
}

void TankBulletNew::onTriggerEnter(plat::Collider& other) { meet(other.object()); }

// Solid and trigger contacts share this rule; any other tag leaves the shell flying.
void TankBulletNew::meet(const plat::Object& other) {
    if (other.compareTag("trainchild") || other.compareTag("plane") || other.compareTag("water"))
        runtime().destroy(&object());
}

void registerTankGunTypes(plat::TypeRegistry& types) {
    types.add<TankShoot>("TankShoot");
    types.add<TankBulletNew>("TankBulletNew");
}
