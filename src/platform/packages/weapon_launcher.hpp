#pragma once
// Weapons: a controller holding a list of launchers, the launchers, and the projectiles they
// fire.
//
// A WeaponLauncher fires from its muzzle (its own object unless set) along the aiming
// camera's forward (when set) or the muzzle's forward. shootOnce() fires when `fireInterval`
// seconds of game time have passed since its last shot and ammunition is left (ammo < 0:
// unlimited). A shot is either
//   - a projectile: the `projectile` template instantiated at the muzzle, facing the shot;
//     its Projectile component (added if the template has none) flies it, homing on the
//     launcher's target if one is set; or
//   - with bulletStream set, a particle along a ray of `range` metres, reported through the
//     physics system's particle hits (onParticleHit on the hit object and on the launcher's
//     object), trigger colliders included when hitTriggers is set.
// The crosshair is a UI object the launcher shows (activates) and hides.
//
// WeaponController::launch() fires the current launcher with shootOnce, so calling it every
// frame of a burst fires at the launcher's rate.
//
// A Projectile needs a dynamic body without gravity so that it reports collisions with
// kinematic (path-moved) targets as well as static and dynamic ones; it makes its body so.
// It flies straight at `speed` or turns towards `target` at `turnRate`, is destroyed after
// `lifetime` seconds, and, with destroyOnHit, stops at its first collision and is destroyed
// at the end of that frame (after both sides and all its components heard of the hit).

#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

namespace plat {

class Camera;
class RigidBody;

class Projectile : public Component {
public:
    static constexpr float kDefaultLifetime = 5;

    float speed = 60;                   // m/s
    float lifetime = kDefaultLifetime;  // seconds of game time; <= 0: lives until it hits
    Ref<Object> target;                 // homing when set
    float turnRate = 180;               // degrees per second while homing
    bool destroyOnHit = true;
    Ref<Object> owner;  // the launcher's object: hits on it are ignored

    [[nodiscard]] bool hasHit() const { return hit_; }
    [[nodiscard]] Object* hitObject() const { return hitObject_.get(); }

    void onEnable() override;
    void onPhysicsStep() override;
    void onAfterFrame() override;
    void onCollisionEnter(const Collision& c) override;
    static void describe(TypeInfo<Projectile>& t);

private:
    void registerHit(Object& other);
    Ref<RigidBody> body_;
    Ref<Object> hitObject_;
    bool hit_ = false;
    bool lifetimeSet_ = false;
};

class WeaponLauncher : public Component {
public:
    Template projectile;          // instantiated per shot (unless bulletStream)
    Ref<Object> muzzle;           // default: this object
    Ref<Camera> aimCamera;        // optional
    Ref<Object> crosshairObject;  // optional UI overlay
    Ref<Object> target;           // optional homing target handed to projectiles
    float fireInterval = 0.2f;    // seconds between shots
    int ammo = -1;                // < 0 unlimited
    float projectileSpeed = 0;    // > 0 overrides the template's Projectile speed
    bool bulletStream = false;
    float range = 200;
    std::uint32_t layerMask = 0xffffffffu;
    bool hitTriggers = false;

    // Shots built ahead, before the first frame, so that firing takes ready ones from the
    // pool: as many as fly at once at the fire rate (one flight time of them), at most this.
    static constexpr int kMaxReadyShots = 12;

    void onFirstFrame() override;
    // Fires one shot if the fire rate and ammunition allow; true when it fired.
    bool shootOnce();
    void showCrosshair(bool on);
    [[nodiscard]] bool crosshairShown() const { return crosshair_; }
    void setAimCamera(Camera* cam);
    void setTarget(Object* o);
    [[nodiscard]] int shotsFired() const { return shots_; }
    // The last projectile fired (empty when gone or for streams).
    [[nodiscard]] Object* lastProjectile() const { return last_.get(); }

    static void describe(TypeInfo<WeaponLauncher>& t);

private:
    [[nodiscard]] Object& muzzleObject() const;
    [[nodiscard]] Quat aimRotation() const;
    double lastShot_ = -1e9;
    int shots_ = 0;
    bool crosshair_ = false;
    Ref<Object> last_;
};

class WeaponController : public Component {
public:
    std::vector<Ref<WeaponLauncher>> WeaponLists;
    int currentWeapon = 0;

    // Fires the current launcher at its own rate (call every frame during a burst).
    bool launch();
    // Shows or hides the crosshair of every launcher.
    void crosshair(bool on);
    [[nodiscard]] WeaponLauncher* currentLauncher() const;

    static void describe(TypeInfo<WeaponController>& t);
};

}  // namespace plat
