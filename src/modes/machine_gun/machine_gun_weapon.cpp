/*
 * Fires the gun, flies its streams and applies their damage. The gun's onFrame decides when to
 * shoot and launch() puts a parked stream at the muzzle; from then on the stream moves itself in
 * onPhysicsStep until it hits something or its time runs out, and then parks for reuse. Hits enter
 * through onParticleHit, and one on a jeep goes on to hitJeep and, when the health is low enough,
 * destroyJeep, which reports to MachineGunMode::instance.
 */
#include <algorithm>
#include <cmath>

#include "camera_input/shake_camera.hpp"
#include "modes/machine_gun/machine_gun_mode.hpp"
#include "modes/machine_gun/machine_gun_shooting.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/layers.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/scene/object_pool.hpp"

// --- the gun -------------------------------------------------------------------------------

void MachineGunShooting::onFirstFrame() {
    // The flag is static and outlives any one gun, so a press left over from an earlier mission is
    // dropped here.
    isfire = false;
    if (auto* source = object().getComponent<plat::AudioSource>())
        fire = source->ref<plat::AudioSource>();
    // Enough streams for one full lifetime of steady fire, plus two: at 0.1 s that is 20 + 2 = 22.
    // The floor of 0.02 avoids a division by zero and keeps a tiny interval from making a huge
    // pool.
    const auto count = static_cast<std::size_t>(
                           std::ceil(MachineGunBullet::kLifetime / std::max(0.02f, spwantime))) +
                       2;
    for (std::size_t i = 0; i < count; ++i) {
        plat::Object* s =
            plat::spawn(runtime(), Bullet, object().position(), object().rotation());
        if (!s) break;
        auto* b = s->getComponent<MachineGunBullet>();
        if (!b) break;
        // This mark makes the stream park at the end of its life; without it onPhysicsStep would
        // destroy the object and leave a dead entry in the pool.
        b->pooled_ = true;
        b->park();
        pool_.push_back(s->ref());
    }
}

void MachineGunShooting::launch() {
    MachineGunBullet* stream = nullptr;
    // Goes round the pool once at most, starting after the stream tried last. With an empty pool
    // the loop body never runs, so the modulo by its size is never reached.
    for (std::size_t tries = 0; tries < pool_.size() && !stream; ++tries) {
        plat::Object* candidate = pool_[next_].get();
        next_ = (next_ + 1) % pool_.size();
        auto* b = candidate ? candidate->getComponent<MachineGunBullet>() : nullptr;
        if (b && b->parked()) stream = b;
    }
    if (!stream) {  // every stream in flight (or none pooled): a new one, removed after its time
        plat::spawn(runtime(), Bullet, object().position(), object().rotation());
        return;
    }
    // A parked stream still lies where it stopped, so it is moved to the muzzle before launch()
    // makes it visible and lets it fly.
    stream->object().setPose(object().position(), object().rotation());
    stream->launch();
}

void MachineGunShooting::onFrame() {
    // The timer also runs while nobody fires, so the first shot after a break leaves at once. It
    // is reset to 0 on a shot, so a long frame gives one stream, not several.
    spawntimer += static_cast<float>(time().delta());
    bool shot = false;
    // The fire button, or the "Fire" button of the keys and the pad.
    const auto* vi = runtime().find<plat::VirtualInput>();
    const bool firing = isfire || (vi && vi->isHeld("Fire"));
    if (firing && spawntimer >= spwantime) {
        launch();
        spawntimer = 0;
        if (fire) fire->playOneShot(sound);
        shot = true;
    }
    // Written on every frame, which is what switches the shake off again in the frame after a
    // shot.
    if (shakeCamera) shakeCamera->shake = shot;
}

void MachineGunShooting::describe(plat::TypeInfo<MachineGunShooting>& t) {
    using T = MachineGunShooting;
    t.field("Bullet", &T::Bullet)
        .field("spwantime", &T::spwantime)
        .field("spawntimer", &T::spawntimer)
        .field("sound", &T::sound)
        .field("fire", &T::fire)
        .field("shakeCamera", &T::shakeCamera)
        .method("OnFirePress", &T::OnFirePress)
        .method("OnFireRelease", &T::OnFireRelease);
}

// --- the stream ----------------------------------------------------------------------------

void MachineGunBullet::showTracer(bool on) {
    if (auto* tracer = object().getComponent<plat::MeshRenderer>()) tracer->setEnabled(on);
    for (std::size_t i = 0; i < object().childCount(); ++i)
        if (auto* r = object().child(i)->getComponent<plat::MeshRenderer>()) r->setEnabled(on);
}

void MachineGunBullet::launch() {
    spent_ = parked_ = false;
    age_ = 0;
    // A ground hit may have shortened the life of the previous flight, so the full time is
    // restored.
    life_ = kLifetime;
    showTracer(true);
}

void MachineGunBullet::park() {
    parked_ = spent_ = true;
    showTracer(false);
}

void MachineGunBullet::onFirstFrame() {
    // The layer names are turned into a mask once, so a later change to hitLayers has no effect on
    // this stream. Without a Layers object the mask stays 0.
    if (auto* layers = runtime().find<plat::Layers>()) mask_ = layers->mask(hitLayers);
}

void MachineGunBullet::onPhysicsStep() {
    if (parked_) return;
    age_ += time().delta();
    // The small tolerance absorbs rounding in the summed steps, which could otherwise keep the
    // stream alive for one step more. This check comes before the spent_ test, so a stream that
    // has hit something still ages and is parked or destroyed.
    if (age_ >= life_ - 1e-9) {
        if (pooled_)
            park();
        else
            runtime().destroy(&object());
        return;
    }
    if (spent_) return;
    auto* physics = runtime().find<plat::PhysicsSystem>();
    if (!physics) return;
    // The ray covers the whole distance of the step, 3.6 m at 180 m/s and a step of 0.02 s, so
    // thin colliders are not jumped over.
    const float step = speed * static_cast<float>(time().delta());
    const plat::Vec3 from = object().position();
    const plat::Vec3 dir = object().forward();
    // Triggers are never met (hitTriggers false): the jeeps' carTrain points stay out.
    if (auto hit = physics->particleRay(object(), from, dir, step, mask_, false)) {
        hitPoint_ = hit->point;
        object().setPosition(hit->point);
        spent_ = true;
        showTracer(false);
        return;
    }
    object().setPosition(from + dir * step);
}

void MachineGunBullet::onParticleHit(plat::Object& other) {
    if (other.compareTag("enemy")) {
        hitJeep(other);
    } else if (other.compareTag("plane") || other.compareTag("water")) {
        // The minimum only ever shortens the life: a hit at age 0.4 ends it at 0.9, one at 1.8
        // still ends it at 2.
        life_ = std::min(life_, age_ + kGroundLifetime);
        plat::spawn(runtime(), hitPlane, hitPoint_, object().rotation());
    }
}

void MachineGunBullet::hitJeep(plat::Object& body) {
    plat::Object* bar = body.child(0) ? body.child(0)->child(0) : nullptr;
    plat::Image* image = bar ? bar->getComponent<plat::Image>() : nullptr;
    if (!image) {
        logWarning(body.path() + ": no health bar (child 0 -> child 0 with an Image)");
        return;
    }
    MachineGunMode* mode = MachineGunMode::instance.get();
    float health = image->fillAmount;
    // The mode receives the fill as it was before this hit's damage.
    if (mode) mode->healthValue = health;
    health -= kHitDamage;
    image->setFillAmount(health);
    // The bar's mesh shrinks with the fill, from its left end.
    plat::Vec3 s = bar->localScale();
    s.x = std::max(0.0f, health);
    bar->setLocalScale(s);
    // Moving the centre by half the lost width keeps the left end fixed for a mesh one unit wide:
    // at 0.76 the centre is at -0.12 and the left end at -0.12 - 0.38 = -0.5, as at full health.
    bar->setLocalPosition({(s.x - 1) / 2, bar->localPosition().y, bar->localPosition().z});
    if (health <= kDestroyedHealth) destroyJeep(body);
}

void MachineGunBullet::destroyJeep(plat::Object& body) {
    plat::Runtime& rt = runtime();
    if (body.child(0)) body.child(0)->setActive(false);
    if (MachineGunMode* mode = MachineGunMode::instance.get()) mode->countJeep("gun");
    plat::spawn(rt, EnemyExplosion, body.position(), body.rotation());
    // Follower, minimap item and final removal belong to the parent; a body without one stands in
    // for it.
    plat::Object* root = body.parent() ? body.parent() : &body;
    if (auto* item = root->getComponent<plat::MinimapItem>()) rt.destroy(item);
    // Painted while the loose parts are still children of the body, so they take the destroyed
    // colour too.
    paintRenderers(body, carDestroyed);
    if (auto* path = root->getComponent<plat::PathFollower>()) path->pause();
    // Turns the forces below into the impulse of one fixed step. At 0.02 s, 3000 gives 60, which
    // moves a part of mass 10 at 6 m/s.
    const float dt = static_cast<float>(time().fixedStep);
    for (std::size_t k : {5u, 6u, 7u}) {
        plat::Object* part = body.child(k);
        if (!part) continue;
        // Thrown off as bodies of their own, removed with the jeep.
        part->setParent(nullptr, true);
        auto& box = part->addComponent<plat::BoxCollider>();
        (void)box;
        auto& rb = part->addComponent<plat::RigidBody>();
        rb.setMass(kPartMass);
        rb.addForce(part->up() * (1000 * dt) + part->right() * (3000 * dt) +
                        plat::Vec3::right() * (3000 * dt),
                    plat::ForceMode::Impulse);
        // The part no longer hangs under the jeep, so destroying the root would not remove it and
        // it needs its own delayed removal.
        rt.destroy(part, kRemoveDelay);
    }
    // The wreck stays for kRemoveDelay seconds; with its collider off, later streams pass through
    // and can't count it again.
    if (auto* box = body.getComponent<plat::BoxCollider>()) box->setEnabled(false);
    rt.destroy(root, kRemoveDelay);
}

void MachineGunBullet::describe(plat::TypeInfo<MachineGunBullet>& t) {
    using T = MachineGunBullet;
    // Only the settings are registered; the flight state, such as age_ and parked_, has no entry.
    t.field("EnemyExplosion", &T::EnemyExplosion)
        .field("hitPlane", &T::hitPlane)
        .field("carDestroyed", &T::carDestroyed)
        .field("speed", &T::speed)
        .field("hitLayers", &T::hitLayers);
}
