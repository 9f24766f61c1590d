#pragma once
// The enemy jets of the tank convoy. JeetsController flies each jet on its path and fires
// rocket volleys on cue (TankControl.jetsFiring, a waypoint event): one Rocket from each
// launch point in order, 0.6 s of real time apart. JetsStops holds the jet on its path
// (its child 5, the engine glow, goes off) until jetsResume, or for `holdSeconds` when that
// is set; once the tank is in the shelter (`isjetfire` cleared) the jets no longer stop.
// A Rocket homes straight on one of four targets picked at random (the truck, the convoy's
// leader, the jeep, the player's tank) and explodes on what it meets; it is gone after its
// `Range` seconds. JeetParticle turns a jet's gun effect toward the tank within 200 units.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

namespace plat {
class PathFollower;
}

class JeetsController : public plat::Component {
public:
    static constexpr double kVolleyGap = 0.6;  // real seconds between rockets
    static constexpr std::size_t kStoppedChild = 5;

    inline static plat::Ref<JeetsController> instance;  // the first created
    std::vector<plat::Ref<plat::Object>> RocketPoint;
    plat::Template Rocket;
    bool isjetfire = true;  // cleared once the tank is in the shelter
    float holdSeconds = 0;  // a stop's longest hold (0: until jetsResume)

    void onCreate() override;
    void onFirstFrame() override;
    void JetsShot();
    void JetsStops();
    void jetsResume();

    static void describe(plat::TypeInfo<JeetsController>& t);

private:
    plat::Sequence jetsFiring();
    plat::PathFollower* path();
    plat::Ref<plat::PathFollower> path_;
};

class Rocket : public plat::Component {
public:
    plat::Template Explosion;
    plat::Ref<plat::Object> Target;
    float speed = 40;  // units per second
    float Range = 6;   // seconds
    int randomNum = 0;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(plat::Collider& other) override;
    void onCollisionEnter(const plat::Collision& c) override;
    // Shows the explosion and removes the rocket; once.
    void explode();

    static void describe(plat::TypeInfo<Rocket>& t);

private:
    void meet(plat::Object& other, bool otherIsTrigger);
    bool exploded_ = false;
};

class JeetParticle : public plat::Component {
public:
    static constexpr float kAimDistance = 200;
    plat::Ref<plat::Object> Player;  // the object tagged "Tank"

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<JeetParticle>& t) {
        t.field("Player", &JeetParticle::Player);
    }
};

// On the jets' gunfire (an emitter whose particles report their hits): the burst is gone
// once a particle meets the tank ("tank") or the ground ("plane").
class jeetbulletspeed : public plat::Component {
public:
    void onParticleHit(plat::Object& hit) override;

    static void describe(plat::TypeInfo<jeetbulletspeed>&) {}
};

void registerJetTypes(plat::TypeRegistry& types);
