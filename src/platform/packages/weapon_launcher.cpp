/*
 * Turns a fire request into a projectile or a particle ray and flies the projectile until it hits
 * or times out. A controller picks the current launcher, whose shootOnce checks rate and
 * ammunition, then spawns the template and hands it speed, target and owner. From then on the
 * projectile steers itself in each physics step, records its first valid contact and, with
 * destroyOnHit, is removed in onAfterFrame. Before the first frame the launcher reserves enough
 * ready projectiles for its rate of fire.
 */
#include "platform/packages/weapon_launcher.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/object_pool.hpp"
#include "platform/scene/template_data.hpp"

namespace plat {

// --- Projectile ----------------------------------------------------------------------------

void Projectile::describe(TypeInfo<Projectile>& t) {
    t.field("speed", &Projectile::speed);
    t.field("lifetime", &Projectile::lifetime);
    t.field("target", &Projectile::target);
    t.field("turnRate", &Projectile::turnRate);
    t.field("destroyOnHit", &Projectile::destroyOnHit);
}

void Projectile::onEnable() {
    RigidBody* b = object().getComponent<RigidBody>();
    if (!b) b = &object().addComponent<RigidBody>();
    // Dynamic without gravity: it reports contacts with kinematic targets too, and its
    // flight is its own.
    if (b->isKinematic()) b->setKinematic(false);
    b->setUseGravity(false);
    // Flight follows the object's forward, so a contact must not spin the body off its course.
    b->setFreezeRotation(true);
    body_ = b->ref<RigidBody>();
    // Enabling can happen more than once; the flag keeps a later one from scheduling a second
    // timed destruction.
    if (!lifetimeSet_ && lifetime > 0) {
        lifetimeSet_ = true;
        runtime().destroy(&object(), lifetime);
    }
}

// Turns first, then rebuilds the velocity from the new forward, so rotation alone decides the path
// and any velocity left by a contact is overwritten. After a hit with destroyOnHit it returns
// early, which keeps the zero velocity set by registerHit.
void Projectile::onPhysicsStep() {
    RigidBody* b = body_.get();
    if (!b || (hit_ && destroyOnHit)) return;
    Object& o = object();
    if (Object* t = target.get(); t && t->activeInHierarchy()) {
        Vec3 to = t->position() - o.position();
        // A target at almost the same position gives no usable direction to look along, so the
        // heading stays as it is.
        if (to.lengthSquared() > 1e-6f) {
            // At 180 degrees per second and a 0.02 s step, the shot turns at most 3.6 degrees per
            // step.
            float step = turnRate * static_cast<float>(time().fixedStep);
            o.setRotation(rotateTowards(o.rotation(), lookRotation(to), step));
        }
    }
    // Fast shots would pass through thin targets between two steps: when something solid
    // lies within this step's travel, arrive at it instead, so the contact is seen.
    Vec3 dir = o.forward();
    float dt = static_cast<float>(time().fixedStep);
    float travel = speed * dt;
    QueryFilter f;
    // The ray starts at the projectile's own position, so its own body must not count as an
    // obstacle.
    f.ignoreBody = b->id();
    auto ahead = runtime().get<PhysicsSystem>().world().rayCast(o.position(), dir, travel, f);
    // At speed 60 and a 0.02 s step, travel is 1.2 m; an obstacle 0.6 m ahead lowers the velocity
    // to 30 m/s, which ends the step at the obstacle.
    b->setVelocity(dir * (ahead ? ahead->distance / dt : speed));
}

// Only the first accepted hit is kept, even when destroyOnHit is off and the projectile flies on.
// A hit on the owner returns before hit_ is set, so a later contact can still count.
void Projectile::registerHit(Object& other) {
    if (hit_) return;
    if (Object* own = owner.get()) {
        // Walks up from the struck object, so a hit on any descendant of the owner is ignored as
        // well.
        for (const Object* a = &other; a; a = a->parent())
            if (a == own) return;  // its own launcher's vehicle
    }
    hit_ = true;
    hitObject_ = other.ref();
    // Destroyed after this frame's hooks (onAfterFrame), so the projectile's other
    // components hear of the hit too.
    if (destroyOnHit)
        if (RigidBody* b = body_.get()) b->setVelocity({});
}

void Projectile::onAfterFrame() {
    if (hit_ && destroyOnHit) runtime().destroy(&object());
}

void Projectile::onCollisionEnter(const Collision& c) {
    if (c.object) registerHit(*c.object);
}

// --- WeaponLauncher ------------------------------------------------------------------------

void WeaponLauncher::describe(TypeInfo<WeaponLauncher>& t) {
    t.field("projectile", &WeaponLauncher::projectile);
    t.field("muzzle", &WeaponLauncher::muzzle);
    t.field("aimCamera", &WeaponLauncher::aimCamera);
    t.field("crosshairObject", &WeaponLauncher::crosshairObject);
    t.field("target", &WeaponLauncher::target);
    t.field("fireInterval", &WeaponLauncher::fireInterval);
    t.field("ammo", &WeaponLauncher::ammo);
    t.field("projectileSpeed", &WeaponLauncher::projectileSpeed);
    t.field("bulletStream", &WeaponLauncher::bulletStream);
    t.field("range", &WeaponLauncher::range);
    t.field("layerMask", &WeaponLauncher::layerMask);
    t.field("hitTriggers", &WeaponLauncher::hitTriggers);
    t.method("shootOnce", &WeaponLauncher::shootOnce);
    t.method("showCrosshair", &WeaponLauncher::showCrosshair);
}

Object& WeaponLauncher::muzzleObject() const {
    Object* m = muzzle.get();
    return m ? *m : object();
}

// The camera supplies only the direction; the shot still starts at the muzzle's position.
Quat WeaponLauncher::aimRotation() const {
    if (Camera* c = aimCamera.get()) return c->object().rotation();
    return muzzleObject().rotation();
}

void WeaponLauncher::setAimCamera(Camera* cam) {
    aimCamera = cam ? cam->ref<Camera>() : Ref<Camera>();
}
void WeaponLauncher::setTarget(Object* o) { target = o ? o->ref() : Ref<Object>(); }

void WeaponLauncher::showCrosshair(bool on) {
    crosshair_ = on;
    if (Object* c = crosshairObject.get()) c->setActive(on);
}

void WeaponLauncher::onFirstFrame() {
    if (bulletStream || !projectile || ammo == 0) return;
    // The flight time the template gives its projectile (a shot that flies until it hits
    // counts as one in the air).
    float lifetime = Projectile::kDefaultLifetime;
    // Reads the template's JSON because no instance exists yet; a projectile without a lifetime
    // entry keeps the default.
    for (const auto& c : projectile.data()->object.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "Projectile") lifetime = c.value("lifetime", lifetime);
    int ready = 1;
    // With a lifetime of 5 and an interval of 0.5 this gives 10 shots; an interval of 0.2 gives
    // 25, which the clamp cuts to 12, and 6 rounds of ammunition cut that to 6. A zero lifetime or
    // interval leaves one.
    if (lifetime > 0 && fireInterval > 0)
        ready = static_cast<int>(std::ceil(lifetime / std::max(fireInterval, 1e-3f)));
    ready = std::clamp(ready, 1, kMaxReadyShots);
    if (ammo > 0) ready = std::min(ready, ammo);
    reserve(runtime(), projectile, static_cast<std::size_t>(ready));
}

bool WeaponLauncher::shootOnce() {
    if (!isActiveAndEnabled()) return false;
    double now = time().gameTime;
    // The small tolerance lets a gap that rounding left a hair short still count. With an interval
    // of 0.5, a shot at 10.0 blocks a call at 10.4 and allows one at 10.5. The first shot passes
    // because lastShot_ starts far in the past.
    if (now - lastShot_ + 1e-9 < fireInterval) return false;
    if (ammo == 0) return false;
    Object& m = muzzleObject();
    Vec3 pos = m.position();
    Quat rot = aimRotation();
    muzzleFlash(runtime(), pos, rot * Vec3::forward(), bulletStream ? 0.6f : 1.2f);
    if (bulletStream) {
        RigidBody* own = object().getComponentInParent<RigidBody>();
        runtime().get<PhysicsSystem>().particleRay(object(), pos, rot * Vec3::forward(), range,
                                                   layerMask, hitTriggers, own);
    } else {
        if (!projectile) {
            logError(
                fmt::format("WeaponLauncher on \"{}\": no projectile template", object().path()));
            return false;
        }
        Object* p = spawn(runtime(), projectile, pos, rot);
        if (!p) return false;
        Projectile* pr = p->getComponent<Projectile>();
        if (!pr) pr = &p->addComponent<Projectile>();
        // These are set after the spawn, which works because onPhysicsStep reads speed and target
        // afresh in each step. A projectileSpeed of zero or less keeps the template's own speed.
        if (projectileSpeed > 0) pr->speed = projectileSpeed;
        if (Object* t = target.get()) pr->target = t->ref();
        // The owner is the object carrying the body when there is one, so registerHit ignores the
        // whole vehicle and not just the launcher's part of it.
        Object* shooter = &object();
        if (RigidBody* own = object().getComponentInParent<RigidBody>()) shooter = &own->object();
        pr->owner = shooter->ref();
        last_ = p->ref();
    }
    // Failed shots return before this point, so they use up neither the interval nor ammunition.
    // Negative ammo is never decremented and stays unlimited.
    lastShot_ = now;
    if (ammo > 0) --ammo;
    ++shots_;
    return true;
}

// --- WeaponController ----------------------------------------------------------------------

void WeaponController::describe(TypeInfo<WeaponController>& t) {
    t.field("WeaponLists", &WeaponController::WeaponLists);
    t.field("currentWeapon", &WeaponController::currentWeapon);
    t.method("launch", &WeaponController::launch);
    t.method("crosshair", &WeaponController::crosshair);
}

WeaponLauncher* WeaponController::currentLauncher() const {
    // The negative check must come before the cast to size_t, which would turn -1 into a huge
    // index. A null result makes launch return false.
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(WeaponLists.size())) return nullptr;
    return WeaponLists[static_cast<std::size_t>(currentWeapon)].get();
}

bool WeaponController::launch() {
    WeaponLauncher* l = currentLauncher();
    return l && l->shootOnce();
}

void WeaponController::crosshair(bool on) {
    for (auto& l : WeaponLists)
        if (WeaponLauncher* w = l.get()) w->showCrosshair(on);
}

}  // namespace plat
