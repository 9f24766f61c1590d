#pragma once
// The enemy fleet of the sea battles and the shells of both sides.
//
// EnemyBurstAttack (on an enemy group) fires its weapon controllers in turn: weapon k for
// AttackTime seconds, a pause of GunSwitchDelay seconds, then weapon k + 1, round and round,
// a single weapon included. EnemyScript (on each enemy ship) turns its gun towards the
// player's ship and fires every FireRate seconds while the player is within Range; a shell
// tagged "jetrocket" sinks it (once) and counts the kill. Neither fires before the battle
// has started nor after it ended: only while the player's ship sails.
// EnemyShipBullet (on an enemy shell) fails the mission half a second after its trigger meets
// the player's ship. Bullet is a plain straight shot by pose writes. ShellSplash drops a
// spent shell into the sea. ShipRocking rocks a ship's visual on the waves.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

namespace plat {
class WeaponController;
}

class EnemyBurstAttack : public plat::Component {
public:
    std::vector<plat::Ref<plat::WeaponController>> weaponControllers;
    float AttackTime = 2;
    float GunSwitchDelay = 3;
    float Counter = 0;
    int CurrentWeapon = 0;

    void onFrame() override;
    void weaponChanged();  // the pause after a burst is over: the next weapon
    [[nodiscard]] bool switching() const { return switching_; }
    static void describe(plat::TypeInfo<EnemyBurstAttack>& t);

private:
    void attack(plat::WeaponController* w);
    void changeWeapon();
    bool switching_ = false;
};

class EnemyScript : public plat::Component {
public:
    inline static plat::Ref<EnemyScript> instance;  // the last one created
    plat::Template shipBlast;
    float FireTimer = 0;
    float FireRate = 3;
    float Range = 140;               // metres: the player farther off is not fired at
    plat::Ref<plat::Object> turret;  // turned towards the player (default: none)
    plat::Ref<plat::WeaponController> weaponController;

    void onCreate() override;
    void onFrame() override;
    void onCollisionEnter(const plat::Collision& c) override;
    [[nodiscard]] bool sunk() const { return sunk_; }
    static void describe(plat::TypeInfo<EnemyScript>& t);

private:
    bool sunk_ = false;
};

class EnemyShipBullet : public plat::Component {
public:
    plat::Template blast;
    static constexpr double kLifetime = 15;
    static constexpr double kFailDelay = 0.5;

    void onFirstFrame() override;
    // Metres past its nearest pass by the player's ship at which a shell that missed falls.
    static constexpr float kFallPastMiss = 10;

    // A shell that comes down into the sea (one that missed falls once it has flown
    // kFallPastMiss past the ship) throws up a splash there and is gone.
    void onFrame() override;
    void onTriggerEnter(plat::Collider& other) override;
    void lvlfail();
    static void describe(plat::TypeInfo<EnemyShipBullet>& t);

private:
    bool hitShip_ = false;
    float nearest_ = 1e30f;  // metres: its nearest pass by the player's ship so far
};

class Bullet : public plat::Component {
public:
    float speed = 80;
    float Range = 3;  // lifetime in seconds

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(plat::Collider& other) override;
    static void describe(plat::TypeInfo<Bullet>& t);
};

// A shell that has flown `after` seconds without hitting anything falls into the sea: the
// splash is left on the water under it and the shell is gone.
class ShellSplash : public plat::Component {
public:
    plat::Template splash;
    float after = 2.5f;

    void onFrame() override;
    static void describe(plat::TypeInfo<ShellSplash>& t);

private:
    float flown_ = 0;
};

class ShipRocking : public plat::Component {
public:
    float roll = 2.5f;    // degrees
    float pitch = 1.2f;   // degrees
    float heave = 0.25f;  // metres
    float period = 5;     // seconds
    float phase = 0;      // seconds

    void onFrame() override;
    static void describe(plat::TypeInfo<ShipRocking>& t);
};
