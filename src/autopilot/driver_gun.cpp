// The gun's driver: the machine gun rides along (its train runs by itself), so it aims,
// fires and stops the train. It turns the gun with the virtual axes "Mouse X" and "Mouse Y"
// (as a swipe or the right stick does) towards the nearest target that can still be shot
// (tagged kTargetTag, its collider on: a destroyed jeep is left alone) within kRange, and
// holds "Fire" while the aim is within kFireCone of it. The aim is the forward axis of the
// driven object (AutopilotRoute::vehicle: the gun's rig). While the stop button is up (the
// train is in a junction) and a target is within kStopRange, it presses it. The route's
// hints still run at their points.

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
#include "platform/physics/physics.hpp"

using plat::Object;
using plat::Vec3;

namespace autopilot {

namespace {

constexpr const char* kTargetTag = "enemy";
constexpr float kFireCone = 3.0f;      // degrees
constexpr float kAimGain = 1 / 20.0f;  // axis per degree off
constexpr float kRange = 70;           // m: farther targets are left alone
constexpr float kStopRange = 45;       // m: a target this close makes a stop worth it

bool shootable(const Object& t) {
    if (!t.activeInHierarchy() || t.isDestroying()) return false;
    const auto* box = t.getComponent<plat::BoxCollider>();
    return !box || box->enabled();
}

class GunDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::gun; }
    void hold(DriveFrame& f) override { release(f); }
    void release(DriveFrame& f) override {
        f.controls.axis("Mouse X", 0);
        f.controls.axis("Mouse Y", 0);
        f.controls.button("Fire", false);
    }
    void drive(DriveFrame& f) override {
        AutopilotRoute& route = *f.route;
        const Object& gun = *f.vehicle;
        const Vec3 pos = gun.position();
        f.progress.begin(route, pos);
        if (f.progress.atStop()) f.progress.runStopHints(f);
        while (f.progress.target() < route.points.size() &&
               reachedPoint(route.points, f.progress.target(), pos, route.arriveRadius)) {
            if (RouteProgress::isStopPoint(route, f.progress.target())) {
                f.progress.arriveAtStop();
                break;
            }
            f.progress.passPoint(route);
        }

        std::vector<Object*> targets;
        f.rt.findAllWithTag(kTargetTag, targets);
        const Object* best = nullptr;
        float bestD = 1e30f;
        for (const Object* t : targets) {
            if (!shootable(*t)) continue;
            const float d = distance(t->position(), pos);
            if (d > kRange) continue;
            if (d < bestD) {
                bestD = d;
                best = t;
            }
        }
        if (!best) {
            release(f);
            f.say("no target in sight");
            return;
        }
        if (plat::Object* stop = f.hud.stopTrainButton(); stop && bestD < kStopRange)
            f.controls.click(*stop);
        const Vec3 to = best->position() - pos;
        const Vec3 fwd = gun.forward();
        const float yawOff = std::atan2(dot(flat(to), flat(gun.right()).normalized()),
                                        dot(flat(to), flat(fwd).normalized())) *
                             plat::kRad2Deg;
        const float pitchOff =
            (std::atan2(to.y, flat(to).length()) - std::asin(std::clamp(fwd.y, -1.0f, 1.0f))) *
            plat::kRad2Deg;
        f.controls.axis("Mouse X", std::clamp(yawOff * kAimGain, -1.0f, 1.0f));
        f.controls.axis("Mouse Y", std::clamp(pitchOff * kAimGain, -1.0f, 1.0f));
        const bool onTarget = std::hypot(yawOff, pitchOff) <= kFireCone;
        f.controls.button("Fire", onTarget);
        f.sayf("{} {}", onTarget ? "firing at" : "aiming at", best->name());
    }
};

}  // namespace

std::unique_ptr<Driver> makeGunDriver() { return std::make_unique<GunDriver>(); }

}  // namespace autopilot
