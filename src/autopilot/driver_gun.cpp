// The gun's driver (first version): the machine gun rides along (its train or vehicle runs
// by itself), so it only aims and fires. It turns the view with the virtual axes "Mouse X"
// and "Mouse Y" (as a swipe or the right stick does) towards the nearest live target, an
// object tagged kTargetTag, and holds "Fire" while the aim is within kFireCone of it. The
// aim is the forward axis of the driven object (AutopilotRoute::vehicle: put the gun's
// turret there). The route's hints still run at their points. The machine-gun mission's
// engineer extends it.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/route_geometry.hpp"
#include "autopilot/route_progress.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

using plat::Object;
using plat::Vec3;

namespace autopilot {

namespace {

constexpr const char* kTargetTag = "enemy";
constexpr float kFireCone = 3.0f;      // degrees
constexpr float kAimGain = 1 / 20.0f;  // axis per degree off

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
            if (!t->activeInHierarchy()) continue;
            const float d = distance(t->position(), pos);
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
        f.say(fmt::format("{} {}", onTarget ? "firing at" : "aiming at", best->name()));
    }
};

}  // namespace

std::unique_ptr<Driver> makeGunDriver() { return std::make_unique<GunDriver>(); }

}  // namespace autopilot
