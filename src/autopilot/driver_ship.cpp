// The ship's driver (first version): steers for each route point on the water through the
// virtual axis "Steer" (+1 right) and sets its speed with the throttle slider on screen
// (dragged to the route's speed, to its minimum for a stop point), or the axis "Throttle"
// when no slider shows. The ship missions' engineer extends it (firing at the enemy ships).

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/route_geometry.hpp"
#include "autopilot/route_progress.hpp"
#include "mission/hud_view.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/widgets.hpp"

using plat::Vec3;

namespace autopilot {

namespace {

constexpr float kDecel = 1.0f;  // m/s² planned slowing on the water

class ShipDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::ship; }
    void hold(DriveFrame& f) override { set(f, 0, 0); }
    void release(DriveFrame& f) override {
        f.controls.axis("Steer", 0);
        f.controls.axis("Throttle", 0);
    }
    void drive(DriveFrame& f) override {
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
        while (f.progress.target() < pts.size()) {
            const std::size_t t = f.progress.target();
            if (RouteProgress::isStopPoint(route, t)) {
                if (distance(flat(pos), flat(pts[t])) <= route.arriveRadius) {
                    f.progress.arriveAtStop();
                    return hold(f);
                }
                break;
            }
            if (!reachedPoint(pts, t, pos, route.arriveRadius)) break;
            f.progress.passPoint(route);
        }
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
        f.say(fmt::format("sailing to point {}", target));
    }

private:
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
