// The ship's driver: steers through the virtual axis "Steer" (+1 right) and sets its speed
// with the throttle slider on screen (the axis "Throttle" when no slider shows).
//  - With enemy ships about (objects tagged "enemy"), it fights: it closes on the nearest
//    one to a stand-off range just beyond the enemies' gun range, turns in place to aim
//    ahead of it (leading its course by the shell's flight time) and holds "Fire" while
//    the aim is on; it sails out of range when an enemy comes too close, and turns across
//    the path of an enemy shell that would hit it.
//  - Otherwise it sails the route's points (to its minimum speed at a stop point).

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/hud_view.hpp"
#include "autopilot/route_geometry.hpp"
#include "autopilot/route_progress.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/widgets.hpp"

using plat::Vec3;

namespace autopilot {

namespace {

constexpr float kDecel = 1.0f;  // m/s² planned slowing on the water

// The fight. The enemies' guns reach 130 m; the ship's shells fly at 110 m/s.
constexpr const char* kEnemyTag = "enemy";
constexpr const char* kEnemyShellTag = "enemyshell";
constexpr float kShellSpeed = 110;
constexpr float kMuzzleAhead = 11;    // m from the ship's origin
constexpr float kStandOffNear = 148;  // closer than this to any enemy: sail away
constexpr float kStandOffFar = 185;   // farther than this from the target: close in
constexpr float kFireRange = 230;
constexpr float kFireCone = 1.2f;  // degrees
constexpr float kShellDanger = 9;  // m: a shell passing closer is dodged
constexpr float kBattleSpeed = 12;

class ShipDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::ship; }
    void hold(DriveFrame& f) override { set(f, 0, 0); }
    void release(DriveFrame& f) override {
        f.controls.axis("Steer", 0);
        f.controls.axis("Throttle", 0);
        f.controls.button("Fire", false);
    }
    void drive(DriveFrame& f) override {
        if (fight(f)) return;
        AutopilotRoute& route = *f.route;
        const plat::Object& o = *f.vehicle;
        const auto& pts = route.points;
        const Vec3 pos = o.position();
        if (pts.empty()) {
            f.say("the route has no points");
            return hold(f);
        }
        f.progress.begin(route, pos);
        if (f.progress.atStop() && !f.progress.runStopHints(f)) return hold(f);
        if (f.progress.advanceFlat(route, pos)) return hold(f);
        const std::size_t target = f.progress.target();
        if (target >= pts.size()) {
            f.say("at the end of the route, waiting for the mission to end");
            return hold(f);
        }
        const std::size_t limit = f.progress.stopLimit(route);
        const Vec3 aim = aimPoint(pts, target, pos, route.lookahead, limit);
        const Vec3 to = flat(aim - pos);
        const float turn = std::atan2(dot(to, flat(o.right()).normalized()),
                                      dot(to, flat(o.forward()).normalized()));
        float want = f.progress.targetSpeed() > 0 ? f.progress.targetSpeed() : route.cruiseSpeed;
        if (limit + 1 == pts.size() || RouteProgress::isStopPoint(route, limit))
            want = std::min(want, stoppingSpeed(distanceAlong(pts, target, pos, limit), kDecel));
        set(f, std::clamp(turn * plat::kRad2Deg / 30.0f, -1.0f, 1.0f), want);
        f.sayf("sailing to point {}", target);
    }

private:
    struct Seen {
        const plat::Object* who = nullptr;
        Vec3 pos;
        Vec3 vel;
        double at = -1;
    };

    // Signed angle (degrees, + right) from the ship's bow to a point.
    static float bearing(const plat::Object& o, Vec3 point) {
        const Vec3 to = flat(point - o.position());
        return std::atan2(dot(to, flat(o.right()).normalized()),
                          dot(to, flat(o.forward()).normalized())) *
               plat::kRad2Deg;
    }

    // One frame of the battle; false when no enemy ship is left to fight.
    bool fight(DriveFrame& f) {
        enemies_.clear();
        f.rt.findAllWithTag(kEnemyTag, enemies_);
        const plat::Object& ship = *f.vehicle;
        const Vec3 pos = ship.position();
        const plat::Object* target = nullptr;
        float nearest = 1e30f;
        const plat::Object* closest = nullptr;
        for (const plat::Object* e : enemies_) {
            if (!e->activeInHierarchy()) continue;
            const float d = distance(flat(e->position()), flat(pos));
            if (d < nearest) {
                nearest = d;
                closest = e;
            }
        }
        if (!closest) return false;
        target = closest;
        const double now = f.rt.time().gameTime;
        // The target's velocity, from where it was seen last.
        if (seen_.who == target && seen_.at >= 0 && now - seen_.at > 1e-3)
            seen_.vel = (target->position() - seen_.pos) * static_cast<float>(1 / (now - seen_.at));
        else if (seen_.who != target)
            seen_.vel = {};
        seen_.who = target;
        seen_.pos = target->position();
        seen_.at = now;

        // A shell on course for the ship: turn across its path at full speed.
        shells_.clear();
        f.rt.findAllWithTag(kEnemyShellTag, shells_);
        for (const plat::Object* s : shells_) {
            if (!s->activeInHierarchy()) continue;
            const Vec3 rel = flat(pos - s->position());
            const Vec3 dir = flat(s->forward()).normalized();
            const float along = dot(rel, dir);
            if (along < 0 || along > 120) continue;
            const Vec3 miss = rel - dir * along;
            if (miss.length() > kShellDanger) continue;
            // Steer so that the bow points across the shell's line, away from it.
            const float side = dot(miss, flat(ship.right()).normalized()) >= 0 ? 1.0f : -1.0f;
            f.controls.button("Fire", false);
            set(f, side, kBattleSpeed + 2);
            f.say("dodging a shell");
            return true;
        }

        if (nearest < kStandOffNear) {
            // Too close: sail away from it, out of its guns' reach.
            const float away = bearing(ship, pos + (pos - closest->position()));
            f.controls.button("Fire", false);
            set(f, std::clamp(away / 25.0f, -1.0f, 1.0f), kBattleSpeed);
            f.say("opening the range");
            return true;
        }
        // Aim ahead of the target by the shell's flight time.
        const Vec3 muzzle = pos + flat(ship.forward()).normalized() * kMuzzleAhead;
        Vec3 aim = target->position();
        for (int i = 0; i < 3; ++i) {
            const float t = distance(flat(aim), flat(muzzle)) / kShellSpeed;
            aim = target->position() + seen_.vel * t;
        }
        const float off = bearing(ship, aim);
        const float dist = distance(flat(target->position()), flat(pos));
        const float speed = dist > kStandOffFar ? kBattleSpeed : 0.0f;
        f.controls.button("Fire", dist < kFireRange && std::fabs(off) < kFireCone);
        set(f, std::clamp(off / 15.0f, -1.0f, 1.0f), speed);
        f.sayf("engaging {} at {:.0f} m", target->name(), dist);
        return true;
    }

    Seen seen_;
    std::vector<plat::Object*> enemies_, shells_;

    // Steering, and the speed asked for (m/s; on the slider, in its own units).
    void set(DriveFrame& f, float steer, float speed) {
        f.controls.axis("Steer", steer);
        if (plat::Slider* s = f.hud.throttleSlider()) {
            const float value = std::clamp(speed, s->minValue, s->maxValue);
            if (std::fabs(value - s->value()) > 0.5f) f.controls.dragSlider(*s, value);
        } else {
            f.controls.axis("Throttle", speed > 0.5f ? 1.0f : 0.0f);
        }
    }
};

}  // namespace

std::unique_ptr<Driver> makeShipDriver() { return std::make_unique<ShipDriver>(); }

}  // namespace autopilot
