#pragma once
// The train's machine gun and its bullet stream.
//
// MachineGunShooting sits on the gun's muzzle. While the fire button is held (`isfire`,
// class-wide: the button, the pause and the mission's end write it) it creates one `Bullet`
// stream every `spwantime` seconds at the muzzle, plays `sound` on the muzzle's audio source
// and shakes the gun camera in exactly those frames.
//
// MachineGunBullet is the stream: a tracer that flies along its forward axis and reports
// the first collider it meets as a particle hit (plat::PhysicsSystem::particleRay). It
// meets only solid colliders of `hitLayers`: trigger volumes (the jeeps' carTrain points
// among them) and the train's own cars (layer Vehicle) are passed through, so the stream
// can only count a jeep through its health bar. A hit on a jeep body (tag "enemy") takes
// kHitDamage off the bar under it (the body's child 0 -> child 0, an image whose fill is the
// health; a mesh on it is scaled with the fill); at kDestroyedHealth or less the jeep is
// destroyed: counted once, exploded, painted `carDestroyed` (its own renderers only, so
// every other jeep keeps its colour), stopped, three loose parts thrown off, collider off,
// and removed after kRemoveDelay. A hit on the ground or water leaves `hitPlane` there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

namespace plat {
class AudioSource;
}
class ShakeCamera;

class MachineGunShooting : public plat::Component {
public:
    inline static bool isfire = false;  // the fire button is held

    plat::Template Bullet;
    float spwantime = 0.1f;  // seconds between streams
    float spawntimer = 0;    // seconds since the last stream
    plat::ClipRef sound;
    plat::Ref<plat::AudioSource> fire;  // the muzzle's source, taken before the first frame
    plat::Ref<ShakeCamera> shakeCamera;

    void OnFirePress() { isfire = true; }
    void OnFireRelease() { isfire = false; }

    void onFirstFrame() override;
    void onFrame() override;

    // The streams are made once, before the first frame (as many as can be in flight), and
    // reused: a stream that has lived its time is parked (hidden, still), so firing creates,
    // activates and allocates nothing once the gun is warm.
    [[nodiscard]] std::size_t poolSize() const { return pool_.size(); }

    static void describe(plat::TypeInfo<MachineGunShooting>& t);

private:
    void launch();
    std::vector<plat::Ref<plat::Object>> pool_;
    std::size_t next_ = 0;
};

class MachineGunBullet : public plat::Component {
public:
    static constexpr float kHitDamage = 0.06f;
    static constexpr float kDestroyedHealth = 0.2f;
    static constexpr double kLifetime = 2;  // s
    static constexpr double kGroundLifetime = 0.5;
    static constexpr double kRemoveDelay = 3;  // s: a destroyed jeep disappears
    static constexpr float kPartMass = 10;

    plat::Template EnemyExplosion;
    plat::Template hitPlane;
    plat::Color carDestroyed{0.12f, 0.1f, 0.09f, 1};
    float speed = 180;  // m/s
    std::vector<std::string> hitLayers{"Default", "plane", "Water", "MapWater"};

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onParticleHit(plat::Object& other) override;

    [[nodiscard]] bool spent() const { return spent_; }
    // A pooled stream between two shots: hidden and still.
    [[nodiscard]] bool parked() const { return parked_; }

    static void describe(plat::TypeInfo<MachineGunBullet>& t);

private:
    void hitJeep(plat::Object& body);
    void destroyJeep(plat::Object& body);
    void showTracer(bool on);
    void launch();  // a pooled stream leaves the muzzle again
    void park();
    friend class MachineGunShooting;
    std::uint32_t mask_ = 0;
    bool spent_ = false;   // the stream has hit something
    bool pooled_ = false;  // goes back to its gun's pool instead of being destroyed
    bool parked_ = false;
    double age_ = 0, life_ = kLifetime;
    plat::Vec3 hitPoint_{};
};
