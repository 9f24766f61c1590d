// The jet's driver (first version): flies at each route point in 3-D through the virtual
// axes "Pitch" (+1 nose down) and "Roll" (+1 right), banking towards the point and
// pitching to its height. A point counts as passed within arriveRadius on the ground plane
// or once flown by. The jet missions' engineer extends it (speed, firing, the direction
// buttons of the touch controls).

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/route_geometry.hpp"
#include "autopilot/route_progress.hpp"
#include "platform/core/object.hpp"

using plat::Vec3;

namespace autopilot {

namespace {

class JetDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::jet; }
    void hold(DriveFrame& f) override { release(f); }
    void release(DriveFrame& f) override {
        f.controls.axis("Pitch", 0);
        f.controls.axis("Roll", 0);
    }
    void drive(DriveFrame& f) override {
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
        f.say(fmt::format("flying to point {}", f.progress.target()));
    }
};

}  // namespace

std::unique_ptr<Driver> makeJetDriver() { return std::make_unique<JetDriver>(); }

}  // namespace autopilot
