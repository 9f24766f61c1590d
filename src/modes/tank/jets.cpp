/*
 * Drives the jets' cues, rockets and gun effects. JetsShot starts a timed sequence that spawns a
 * Rocket at each launch point, and from then on each rocket runs by itself: it picks a target on
 * its first frame, steps toward it every frame and ends by contact, by losing its target or by its
 * time limit. Trigger and collision contacts both pass through meet, which decides what counts as
 * a hit, and then explode, whose flag keeps the explosion to one. JetsStops and jetsResume are a
 * pair around the jet's path follower.
 */
#include "modes/tank/jets.hpp"

#include "app/sound_manager.hpp"
#include "mission/player_manager.hpp"
#include "mission/scene_ops.hpp"
#include "modes/tank/tank_control.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/object_pool.hpp"

namespace {
void playOneShot(plat::ClipRef Sound_Manager::*clip) {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->*clip);
}
}  // namespace

void JeetsController::describe(plat::TypeInfo<JeetsController>& t) {
    using T = JeetsController;
    t.field("RocketPoint", &T::RocketPoint)
        .field("Rocket", &T::Rocket)
        .field("isjetfire", &T::isjetfire)
        .field("holdSeconds", &T::holdSeconds);
    t.method("JetsShot", &T::JetsShot)
        .method("JetsStops", &T::JetsStops)
        .method("jetsResume", &T::jetsResume);
}

void JeetsController::onCreate() {
    if (!instance) instance = ref<JeetsController>();
}

void JeetsController::onFirstFrame() { path(); }

// Looks the follower up on first need and keeps the reference. A cue that comes before
// onFirstFrame still finds it, and a failed lookup is tried again at the next call.
plat::PathFollower* JeetsController::path() {
    if (!path_)
        if (auto* f = object().getComponent<plat::PathFollower>())
            path_ = f->ref<plat::PathFollower>();
    return path_.get();
}

void JeetsController::JetsShot() {
    // A volley runs on the jet's own clock; an inactive jet (not yet on the scene) fires none.
    if (object().activeInHierarchy()) startSequence(jetsFiring());
}

plat::Sequence JeetsController::jetsFiring() {
    for (std::size_t i = 0; i < RocketPoint.size(); ++i) {
        // An empty launch point fires nothing but still takes its gap, so the others keep their
        // timing: the third point fires about 1.2 s after the first.
        if (plat::Object* point = RocketPoint[i].get(); point && Rocket) {
            plat::spawn(runtime(), Rocket, point->position(), point->rotation());
            playOneShot(&Sound_Manager::rocketFire);
        }
        co_await plat::RealSeconds(kVolleyGap);
    }
}

void JeetsController::JetsStops() {
    if (!isjetfire) return;  // the tank is sheltered: straight on to the final run
    if (plat::PathFollower* f = path()) f->pause();
    if (holdSeconds > 0) invoke("jetsResume", holdSeconds);
    sceneops::setActive(object().child(kStoppedChild), false);
}

void JeetsController::jetsResume() {
    if (plat::PathFollower* f = path()) f->resume();
    sceneops::setActive(object().child(kStoppedChild), true);
}

// --- rockets ------------------------------------------------------------------------------

void Rocket::describe(plat::TypeInfo<Rocket>& t) {
    using T = Rocket;
    t.field("Explosion", &T::Explosion)
        .field("Target", &T::Target)
        .field("speed", &T::speed)
        .field("Range", &T::Range)
        .field("randomNum", &T::randomNum);
}

void Rocket::onFirstFrame() {
    plat::Runtime& rt = runtime();
    randomNum = rt.random().range(0, 3);
    plat::Object* target = nullptr;
    switch (randomNum) {
        case 3:
            target = rt.findWithTag("Truck");
            break;
        case 2:
            target = rt.findWithTag("Tank_1");
            break;
        case 1:
            target = rt.findWithTag("jeep");
            break;
        default:
            if (PlayerManager* pm = PlayerManager::instance.get()) target = pm->player.get();
            break;
    }
    Target = target ? target->ref() : plat::Ref<plat::Object>();
    // The time limit removes the rocket directly, not through explode. At the default 40 units per
    // second and 6 s it flies about 240 units at most.
    rt.destroy(&object(), Range);
}

void Rocket::onFrame() {
    // No target found at the start, or one lost or switched off in flight, ends the rocket without
    // explosion or sound.
    if (!Target || !Target->activeInHierarchy()) {
        runtime().destroy(&object());
        return;
    }
    plat::Object& self = object();
    const plat::Vec3 to = Target->position() - self.position();
    const float d = to.length();
    const float step = speed * static_cast<float>(time().delta());
    // lookAt needs a direction, so it is skipped when the rocket is practically on the target.
    if (d > 1e-4f) self.lookAt(Target->position());
    // The last step lands exactly on the target instead of overshooting, which also keeps a
    // distance of 0 out of the division. At 40 units per second and a 0.02 s frame the step is
    // 0.8, so from 10 units away the rocket covers 0.08 of the way.
    self.setPosition(d <= step ? Target->position() : self.position() + to * (step / d));
}

void Rocket::onTriggerEnter(plat::Collider& other) { meet(other.object(), other.isTrigger); }

void Rocket::onCollisionEnter(const plat::Collision& c) {
    if (c.object) meet(*c.object, false);
}

void Rocket::meet(plat::Object& other, bool otherIsTrigger) {
    // Further contacts may arrive before the rocket is gone; only the first that counts has an
    // effect.
    if (exploded_) return;
    // Its own jet and the other rockets of the volley do not stop it, nor do the mission's
    // trigger volumes (points, checkpoints); water does.
    if (other.getComponentInParent<JeetsController>() || other.getComponentInParent<Rocket>())
        return;
    if (otherIsTrigger && !other.compareTag("water")) return;
    // The convoy's target vehicle reacts to the rocket itself, whichever side of the contact
    // is told first.
    if (auto* blast = other.getComponentInParent<VehicleBlast>()) {
        // Exploding first sets exploded_, so if rocketHit leads back to explode, that call returns
        // at once.
        explode();
        blast->rocketHit(object());
        return;
    }
    explode();
}

void Rocket::explode() {
    if (exploded_) return;
    exploded_ = true;
    plat::Object& self = object();
    if (Explosion) plat::spawn(runtime(), Explosion, self.position(), self.rotation());
    playOneShot(&Sound_Manager::Blast);
    runtime().destroy(&self);
}

// --- gun effects --------------------------------------------------------------------------

void JeetParticle::onFirstFrame() {
    if (plat::Object* tank = runtime().findWithTag("Tank")) Player = tank->ref();
}

void JeetParticle::onFrame() {
    if (!Player) return;
    plat::Object& self = object();
    // From 200 units outward the effect is no longer turned here.
    if (plat::distance(self.position(), Player->position()) < kAimDistance)
        self.lookAt(Player->position());
}

void jeetbulletspeed::onParticleHit(plat::Object& hit) {
    if (hit.compareTag("tank") || hit.compareTag("plane")) runtime().destroy(&object());
}

void registerJetTypes(plat::TypeRegistry& types) {
    types.add<JeetsController>("JeetsController");
    types.add<Rocket>("Rocket");
    types.add<JeetParticle>("JeetParticle");
    types.add<jeetbulletspeed>("jeetbulletspeed");
}
