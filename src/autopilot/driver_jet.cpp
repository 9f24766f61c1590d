// The jet's driver. In the jet missions it flies through the jet panel: the axes "Pitch"
// (+1 nose down) and "Roll" (+1 right) that the panel's controls read, and clicks on the
// panel's FAST and FIRE buttons. Each frame it picks a target (in the fight the enemy jet
// every missile homes on, in the strike the tank the train reaches next), turns and climbs
// onto it by tracking the stick position it wants, keeps inside the battle edge and above
// ground and water, and fires when the target is in reach. While the jet panel is not up
// (the strike's intro) it keeps its hands off. Without a fight or a strike it flies at each
// route point in 3-D: banking towards the point and pitching to its height; a point counts
// as passed within arriveRadius on the ground plane or once flown by.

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
#include "combat/missile_lock.hpp"
#include "combat/plane_controller_base.hpp"
#include "modes/jet_fight/enemyjet_shooting.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "modes/jet_strike/camera_script.hpp"
#include "modes/jet_strike/enemy_tank.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

using plat::Vec3;

namespace autopilot {

namespace {

constexpr float kFloor = 30;         // lowest height it flies at (metres)
constexpr float kStrikeHeight = 55;  // above the city's roofs
constexpr float kEdgeMargin = 170;   // turns back this far inside the battle edge
constexpr float kFullTurn = 35;      // heading error (degrees) that asks for the full stick
constexpr float kFightReach = 420;   // a homing missile reaches this far in its lifetime
constexpr double kFireGap = 0.35;    // seconds between clicks on FIRE
constexpr float kStickBand = 0.06f;

plat::Object* liveChild(plat::Object& panel, const char* name) {
    plat::Object* o = panel.find(name);
    return o && o->activeInHierarchy() ? o : nullptr;
}

// +1 pushes the stick position up, -1 down, 0 lets it be, so that `stick` tracks `wanted`.
int stickCommand(float stick, float wanted) {
    if (stick < wanted - kStickBand) return 1;
    if (stick > wanted + kStickBand) return -1;
    return 0;
}

// Signed horizontal angle (degrees, + to the right) from `forward` to `toTarget`.
float headingError(Vec3 forward, Vec3 toTarget) {
    forward = flat(forward);
    toTarget = flat(toTarget);
    if (forward.length() < 1e-4f || toTarget.length() < 1e-4f) return 0;
    const float a = std::atan2(forward.x, forward.z) * plat::kRad2Deg;
    const float b = std::atan2(toTarget.x, toTarget.z) * plat::kRad2Deg;
    return plat::deltaAngle(a, b);
}

bool combatMission() { return JetFightMode::instance || CameraScript::instance; }

class JetDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::jet; }
    void hold(DriveFrame& f) override { release(f); }
    void release(DriveFrame& f) override {
        f.controls.axis("Pitch", 0);
        f.controls.axis("Roll", 0);
    }
    void drive(DriveFrame& f) override {
        if (!combatMission()) return followRoute(f);
        plat::Object* panel = f.hud.jetPanel();
        if (!panel) {
            f.say("waiting for the jet panel");
            return release(f);
        }
        fight(f, *panel);
    }

private:
    void findArena(plat::Runtime& rt) {
        std::vector<plat::Object*> walls;
        rt.findAllWithTag("JetDestroyer", walls);
        arenaKnown_ = true;
        if (walls.empty()) return;
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (auto* w : walls) {
            const Vec3 p = w->position();
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
        centre_ = {(x0 + x1) / 2, 0, (z0 + z1) / 2};
        // Turn back well inside the edge, but never closer to the middle than 70 % of the way.
        const float mx = std::min(kEdgeMargin, 0.3f * (x1 - x0) / 2);
        const float mz = std::min(kEdgeMargin, 0.3f * (z1 - z0) / 2);
        minX_ = x0 + mx;
        maxX_ = x1 - mx;
        minZ_ = z0 + mz;
        maxZ_ = z1 - mz;
    }

    static plat::Object* pickTarget(plat::Runtime& rt, const plat::Object& jet) {
        if (JetFightMode::instance) {
            // Every missile homes on the enemy found first: fly at that one.
            auto* first = rt.findComponent<Enemyjetshooting>();
            return first ? &first->object() : nullptr;
        }
        CameraScript* director = CameraScript::instance.get();
        if (!director) return nullptr;
        const plat::Object* lead = director->Train.get();
        plat::Object* best = nullptr;
        float bestScore = 1e9f;
        for (const auto& follower : director->Tanks) {
            if (!follower) continue;
            plat::Object& tank = follower->object();
            auto* enemy = tank.getComponent<EnemyTank>();
            if (!tank.activeInHierarchy() || !enemy || enemy->destroyed()) continue;
            // The tank the train reaches next first; tanks the train has passed last.
            float score = plat::distance(tank.position(), jet.position()) * 0.2f;
            if (lead) {
                const float ahead = dot(tank.position() - lead->position(), lead->forward());
                score += ahead < -40 ? 5000 - ahead : ahead;
            }
            if (score < bestScore) {
                bestScore = score;
                best = &tank;
            }
        }
        return best;
    }

    void fight(DriveFrame& f, plat::Object& panel) {
        auto* controls = panel.getComponent<PlaneMobileControls>();
        PlaneControllerBase* plane = controls ? controls->planeController.get() : nullptr;
        if (!plane && f.vehicle) plane = f.vehicle->getComponent<PlaneControllerBase>();
        if (!plane) {
            f.say("no jet to fly");
            return release(f);
        }
        if (!arenaKnown_) findArena(f.rt);
        const plat::Object& jet = plane->object();
        plat::Object* target = pickTarget(f.rt, jet);
        const bool strike = CameraScript::instance.get() != nullptr;
        const Vec3 pos = jet.position();
        const Vec3 nose = jet.forward();
        // Beyond the turn-back box and still heading outward: back toward the middle first.
        const bool outside = (pos.x < minX_ && nose.x < 0) || (pos.x > maxX_ && nose.x > 0) ||
                             (pos.z < minZ_ && nose.z < 0) || (pos.z > maxZ_ && nose.z > 0);
        Vec3 aim = target ? target->position() : centre_;
        float wantedHeight = strike ? kStrikeHeight : std::clamp(aim.y, 45.0f, 120.0f);
        if (outside || !target) {
            aim = centre_;
            f.say(outside ? "turning back from the battle edge" : "no target");
        } else {
            f.sayf("{}{}", strike ? "attacking tank " : "chasing ", target->name());
        }
        // Turn: the stick position wanted grows with the heading error.
        const float wantedX = std::clamp(headingError(nose, aim - pos) / kFullTurn, -1.0f, 1.0f);
        const int turn = stickCommand(plane->joyPos.x, wantedX);
        // Climb or dive: a pitch of up to 25 degrees toward the wanted height (nose down is +,
        // as the stick's y is).
        if (pos.y < kFloor) wantedHeight = std::max(wantedHeight, kFloor + 25);
        const float pitch = std::clamp((pos.y - wantedHeight) * 0.6f, -25.0f, 25.0f);
        const int dive = stickCommand(plane->joyPos.y, pitch / 15.0f);
        f.controls.axis("Roll", static_cast<float>(turn));
        f.controls.axis("Pitch", static_cast<float>(pos.y < kFloor ? std::min(dive, 0) : dive));

        if (!fastClicked_ && !strike) {
            if (plat::Object* fast = liveChild(panel, "SpeedUp")) f.controls.click(*fast);
            fastClicked_ = true;
            return;
        }
        bool shoot = false;
        if (target && !outside) {
            if (strike) {
                auto* lock = jet.getComponent<MissileLock>();
                shoot = lock && lock->locked() == target;
            } else {
                shoot = plat::distance(target->position(), pos) < kFightReach;
            }
        }
        const double now = f.rt.time().realTime;
        if (shoot && now - lastFire_ >= kFireGap)
            if (plat::Object* fire = liveChild(panel, "Fire")) {
                f.controls.click(*fire);
                lastFire_ = now;
            }
    }

    void followRoute(DriveFrame& f) {
        AutopilotRoute& route = *f.route;
        const plat::Object& o = *f.vehicle;
        const auto& pts = route.points;
        const Vec3 pos = o.position();
        if (pts.empty()) {
            f.say("the route has no points");
            return release(f);
        }
        f.progress.begin(route, pos);
        if (f.progress.atStop() && !f.progress.runStopHints(f)) return release(f);
        while (f.progress.target() < pts.size() &&
               reachedPoint(pts, f.progress.target(), pos, route.arriveRadius)) {
            if (RouteProgress::isStopPoint(route, f.progress.target())) {
                f.progress.arriveAtStop();  // a jet does not stop: its hints run in flight
                return;
            }
            f.progress.passPoint(route);
        }
        if (f.progress.target() >= pts.size()) {
            f.say("at the end of the route, waiting for the mission to end");
            return release(f);
        }
        const Vec3 to = pts[f.progress.target()] - pos;
        const Vec3 fwd = o.forward(), right = o.right();
        const float ahead = dot(flat(to), flat(fwd).normalized());
        const float side = dot(flat(to), flat(right).normalized());
        const float turn = std::atan2(side, ahead) * plat::kRad2Deg;  // + right
        const float climb = std::atan2(to.y, flat(to).length()) * plat::kRad2Deg;
        const float nose = std::asin(std::clamp(fwd.y, -1.0f, 1.0f)) * plat::kRad2Deg;
        f.controls.axis("Roll", std::clamp(turn / 30.0f, -1.0f, 1.0f));
        f.controls.axis("Pitch", std::clamp((nose - climb) / 20.0f, -1.0f, 1.0f));
        f.sayf("flying to point {}", f.progress.target());
    }

    bool arenaKnown_ = false;
    Vec3 centre_{};
    // The box inside the battle edge it turns back at (x and z, world).
    float minX_ = -1e9f, maxX_ = 1e9f, minZ_ = -1e9f, maxZ_ = 1e9f;
    double lastFire_ = -1e9;
    bool fastClicked_ = false;
};

}  // namespace

std::unique_ptr<Driver> makeJetDriver() { return std::make_unique<JetDriver>(); }

}  // namespace autopilot
