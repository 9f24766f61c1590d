/*
 * Runs the enemy side of a sea battle and the shots in flight. Enemy fire is gated by battleOn,
 * which reads the shared Ship_Controller, so starting, losing or winning the battle there switches
 * it on or off here. Damage travels back the same way: a sunk enemy reports to enemySunk, and a
 * shell that hits the player waits a moment and then ends the battle through lvlfail. The
 * remaining components move a bullet, end a spent shell and rock a hull, and need nothing from the
 * battle state.
 */
#include "modes/ship/enemy_ships.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/ship/ship_controller.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/trace.hpp"
#include "platform/packages/weapon_launcher.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/particles.hpp"
#include "platform/scene/object_pool.hpp"

using plat::Vec3;

namespace {
// {"kind": "ship", "event": <event>, "name": <the ship or shell>}
void traceShip(plat::Runtime& rt, const char* event, const plat::Object& o) {
    if (rt.trace().wanted("ship")) rt.trace().event("ship", {{"event", event}, {"name", o.name()}});
}

// The battle is on: the player's ship sails.
bool battleOn() {
    // No ship yet, a battle not started and a ship switched off by a failure all count as no
    // battle.
    Ship_Controller* ship = Ship_Controller::instance.get();
    return ship && ship->gameStarted && ship->object().activeInHierarchy();
}
}  // namespace

// --- EnemyBurstAttack ----------------------------------------------------------------------

void EnemyBurstAttack::onFrame() {
    if (!battleOn() || weaponControllers.empty()) return;
    // Counter is tested before the frame's time is added. With AttackTime 2 and frames of 0.6 s it
    // runs 0.6, 1.2, 1.8, 2.4, so four frames fire and the fifth starts the pause. changeWeapon
    // then holds Counter at exactly AttackTime, where neither of the first two branches applies.
    if (Counter < AttackTime) {
        Counter += static_cast<float>(time().delta());
        // The modulo keeps the index inside the list even when CurrentWeapon was set too high: 5
        // with three weapons picks weapon 2.
        const std::size_t k = static_cast<std::size_t>(CurrentWeapon) % weaponControllers.size();
        attack(weaponControllers[k].get());
    } else if (Counter > AttackTime) {
        Counter = AttackTime;
        changeWeapon();
    } else if (!switching_) {
        changeWeapon();  // a burst that ends exactly on AttackTime pauses too
    }
}

void EnemyBurstAttack::attack(plat::WeaponController* w) {
    if (w && w->object().activeInHierarchy()) {
        // Asked on every frame of the burst; only a launch that reports success is traced.
        if (w->launch()) traceShip(runtime(), "enemy-fire", object());
    } else if (w == nullptr || !w->object().activeInHierarchy())
        changeWeapon();  // a missing (or sunk) weapon: on to the next after the pause
}

void EnemyBurstAttack::changeWeapon() {
    // Without this guard a second call during the pause would queue another weaponChanged and skip
    // a weapon.
    if (switching_) return;
    switching_ = true;
    Counter = AttackTime;
    invoke("weaponChanged", GunSwitchDelay);
}

void EnemyBurstAttack::describe(plat::TypeInfo<EnemyBurstAttack>& t) {
    t.field("weaponControllers", &EnemyBurstAttack::weaponControllers)
        .field("AttackTime", &EnemyBurstAttack::AttackTime)
        .field("GunSwitchDelay", &EnemyBurstAttack::GunSwitchDelay)
        .field("Counter", &EnemyBurstAttack::Counter)
        .field("CurrentWeapon", &EnemyBurstAttack::CurrentWeapon);
    // The name has to match the string changeWeapon passes to invoke.
    t.method("weaponChanged", &EnemyBurstAttack::weaponChanged);
}

// Ends the pause and wraps round the list: three weapons go 0, 1, 2, 0, and a single one stays at
// 0. An empty list is handled apart because a modulo by zero is undefined.
void EnemyBurstAttack::weaponChanged() {
    switching_ = false;
    const int n = static_cast<int>(weaponControllers.size());
    CurrentWeapon = n > 0 ? (CurrentWeapon + 1) % n : 0;
    Counter = 0;
}

// --- EnemyScript ---------------------------------------------------------------------------

void EnemyScript::onCreate() { instance = ref<EnemyScript>(); }

void EnemyScript::onFrame() {
    // Passing battleOn also guarantees that the instance dereferenced below is not null.
    if (sunk_ || !battleOn()) return;
    const float dt = static_cast<float>(time().delta());
    plat::Object& ship = Ship_Controller::instance->object();
    if (plat::Object* t = turret.get()) {
        // Aims 1.5 above the ship's origin rather than at the origin itself.
        Vec3 to = ship.position() + Vec3{0, 1.5f, 0} - t->position();
        // Within one metre the direction is too short to give a steady rotation, so the turret
        // keeps its last one.
        if (to.lengthSquared() > 1) t->setRotation(plat::lookRotation(to));
    }
    if (FireTimer < FireRate) FireTimer += dt;
    if (FireTimer > FireRate) {
        const Vec3 d = ship.position() - object().position();
        // FireTimer is not reset here, so the waiting shot goes off as soon as the player is in
        // range.
        if (d.length() > Range) return;  // held until the player comes within range
        logInfo("shoot");
        if (weaponController && !weaponController->WeaponLists.empty())
            if (plat::WeaponLauncher* l = weaponController->WeaponLists.front().get();
                l && l->shootOnce())
                traceShip(runtime(), "enemy-fire", object());
        // Reset even when no launcher fired, so a failed attempt also waits for the next interval.
        FireTimer = 0;
    }
}

// sunk_ is set before the kill is reported, so several rockets striking the same ship add one
// kill. The ship is deactivated, not destroyed, and sunk() can still be asked.
void EnemyScript::onCollisionEnter(const plat::Collision& c) {
    if (sunk_ || !c.object || c.object->tag() != "jetrocket") return;
    plat::Object& self = object();
    if (shipBlast) plat::spawn(runtime(), shipBlast, self.position(), self.rotation());
    sunk_ = true;
    if (Ship_Controller* ship = Ship_Controller::instance.get()) ship->enemySunk();
    traceShip(runtime(), "enemy-sunk", self);
    self.setActive(false);
}

void EnemyScript::describe(plat::TypeInfo<EnemyScript>& t) {
    t.field("shipBlast", &EnemyScript::shipBlast)
        .field("FireTimer", &EnemyScript::FireTimer)
        .field("FireRate", &EnemyScript::FireRate)
        .field("Range", &EnemyScript::Range)
        .field("turret", &EnemyScript::turret)
        .field("weaponController", &EnemyScript::weaponController);
}

// --- EnemyShipBullet -----------------------------------------------------------------------

void EnemyShipBullet::onFirstFrame() {
    // The template of the enemy created last replaces the shell's own blast, whatever the shell
    // was set up with.
    if (EnemyScript* e = EnemyScript::instance.get()) blast = e->shipBlast;
    runtime().destroy(&object(), kLifetime);
}

void EnemyShipBullet::onFrame() {
    // A shell that has hit must outlive its delay; a splash here would destroy it before lvlfail
    // has run.
    if (hitShip_) return;
    const Ship_Controller* ship = Ship_Controller::instance.get();
    const float sea = ship ? ship->waterLine : 0;
    plat::Object& self = object();
    Vec3 p = self.position();
    bool down = p.y <= sea;
    if (ship) {
        // Once it flies away from the ship it never comes back (the ship is slower).
        const float d = plat::distance(p, ship->object().position());
        // nearest_ starts huge, so the first frame sets it to the real distance and cannot count
        // as a miss. If the closest pass was 4 m, the shell falls once it is more than 14 m away.
        nearest_ = std::min(nearest_, d);
        if (d > nearest_ + kFallPastMiss) down = true;
    }
    if (!down) return;
    // A shell that missed may still be high up, so the splash is moved to the surface below it.
    p.y = sea;
    plat::waterSplash(runtime(), p, 1.2f);
    runtime().destroy(&self);
}

// Only an object tagged "player" leads to a failure. Whatever else the trigger meets just removes
// the shell, and the tags tested at the end decide no more than the log line.
void EnemyShipBullet::onTriggerEnter(plat::Collider& other) {
    if (hitShip_) return;
    plat::Object& o = other.object();
    plat::Object& self = object();
    if (o.tag() == "player") {
        logInfo("trigger");
        hitShip_ = true;
        traceShip(runtime(), "ship-hit", self);
        if (blast) plat::spawn(runtime(), blast, self.position(), self.rotation());
        // The shell stays (still) until the failure.
        if (auto* p = self.getComponent<plat::Projectile>()) p->speed = 0;
        invoke("lvlfail", kFailDelay);
        return;
    }
    if (o.tag() == "plane" || o.tag() == "water") logInfo("trigger");
    runtime().destroy(&self);
}

void EnemyShipBullet::lvlfail() {
    logInfo("fail");
    Ship_Controller* ship = Ship_Controller::instance.get();
    // One failure per sinking: later shells, or a battle already won, change nothing.
    if (ship && ship->gameStarted && ship->kills < Ship_Controller::kCompletionUnderWay) {
        // Cleared first, so that the delayed call of another shell finds the battle over and skips
        // the failure.
        ship->gameStarted = false;
        if (UiManager* ui = UiManager::instance.get()) mission::show(ui->RCC_Canvas, true);
        if (GameManager* gm = GameManager::instance.get()) gm->levelFail();
        // Switched off rather than destroyed, because revive activates this same object again.
        ship->object().setActive(false);
    }
    runtime().destroy(&object());
}

void EnemyShipBullet::describe(plat::TypeInfo<EnemyShipBullet>& t) {
    t.field("blast", &EnemyShipBullet::blast);
    t.method("lvlfail", &EnemyShipBullet::lvlfail);
}

// --- Bullet --------------------------------------------------------------------------------

void Bullet::onFirstFrame() { runtime().destroy(&object(), Range); }

void Bullet::onFrame() {
    plat::Object& o = object();
    // forward() is already a world direction, hence Space::World. At the default speed of 80 and
    // lifetime of 3 s a shot covers about 240 m.
    o.translate(o.forward() * speed * static_cast<float>(time().delta()), plat::Space::World);
}

void Bullet::onTriggerEnter(plat::Collider& other) {
    // Other tags are ignored: the bullet passes on until its lifetime ends.
    if (other.object().tag() == "enemy") runtime().destroy(&object());
}

void Bullet::describe(plat::TypeInfo<Bullet>& t) {
    t.field("speed", &Bullet::speed).field("Range", &Bullet::Range);
}

// --- ShellSplash ---------------------------------------------------------------------------

void ShellSplash::onFrame() {
    flown_ += static_cast<float>(time().delta());
    if (flown_ < after) return;
    plat::Object& o = object();
    Vec3 p = o.position();
    // Height 0 is used as the surface here; the ship's waterLine is not consulted.
    p.y = 0;
    if (splash) plat::spawn(runtime(), splash, p, plat::Quat{});
    plat::waterSplash(runtime(), p, 1.5f);
    runtime().destroy(&o);
}

void ShellSplash::describe(plat::TypeInfo<ShellSplash>& t) {
    t.field("splash", &ShellSplash::splash).field("after", &ShellSplash::after);
}

// --- ShipRocking ---------------------------------------------------------------------------

void ShipRocking::onFrame() {
    constexpr float kTwoPi = 6.2831853f;
    // The floor of 0.1 s keeps a zero or negative period from dividing by zero or reversing the
    // motion. The default 5 s gives about 1.26 radians per second.
    const float w = kTwoPi / (period > 0.1f ? period : 0.1f);
    // The pose follows from game time alone, with nothing accumulated; a different phase keeps two
    // ships from rocking in step.
    const float t = static_cast<float>(time().gameTime) + phase;
    plat::Object& o = object();
    // Pitch runs at 0.8 and heave at 1.1 times the roll's rate. With a period of 5 s they take
    // 6.25 s and about 4.5 s, so the combined motion repeats only after 50 s.
    o.setLocalRotation(
        plat::fromEuler({pitch * std::sin(w * t * 0.8f + 1.3f), 0, roll * std::sin(w * t)}));
    Vec3 p = o.localPosition();
    // Overwrites the local height, so any resting offset in y is lost; x and z are kept.
    p.y = heave * std::sin(w * t * 1.1f + 0.4f);
    o.setLocalPosition(p);
}

void ShipRocking::describe(plat::TypeInfo<ShipRocking>& t) {
    t.field("roll", &ShipRocking::roll)
        .field("pitch", &ShipRocking::pitch)
        .field("heave", &ShipRocking::heave)
        .field("period", &ShipRocking::period)
        .field("phase", &ShipRocking::phase);
}
