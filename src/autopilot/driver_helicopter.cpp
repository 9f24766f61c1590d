// The helicopter's driver: flies the route in 3-D through the virtual axes "Lift", "Pitch",
// "Roll" and "Yaw" of the HelicopterController. Towards each point it climbs (or sinks) to
// the point's height, turns its nose to it and flies there, slowing for a stop point; at a
// stop point it comes down to the point's height (a landing when the point is on the
// ground) and stands while the hints run.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/route_geometry.hpp"
#include "autopilot/route_progress.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/physics/physics.hpp"

using plat::Object;
using plat::Vec3;

namespace autopilot {

namespace {

constexpr float kDecel = 1.5f;            // m/s² planned slowing (drag and tilt give about 3)
constexpr float kStoppedSpeed = 1.0f;     // m/s across the ground: hovering still
constexpr float kHeightTolerance = 2.0f;  // m: at a point's height
constexpr float kMaxSink = 3.0f;          // m/s: how fast it comes down
constexpr float kClimbFirst = 6.0f;       // m: further below the height, climb before going on

struct Sticks {
    float lift = 0, pitch = 0, roll = 0, yaw = 0;
};

class HelicopterDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::helicopter; }

    bool underControl(DriveFrame& f) override {
        const auto* heli = f.vehicle
                               ? f.vehicle->getComponentInChildren<plat::HelicopterController>(true)
                               : nullptr;
        return !heli || heli->isActiveAndEnabled();
    }

    void hold(DriveFrame& f) override {
        Sticks s;
        if (f.vehicle)
            if (plat::RigidBody* body = f.vehicle->getComponentInParent<plat::RigidBody>())
                s = brake(*f.vehicle, body->velocity());
        feed(f, s);
    }
    void release(DriveFrame& f) override { feed(f, {}); }
    void drive(DriveFrame& f) override { feed(f, fly(f)); }

private:
    static void feed(DriveFrame& f, const Sticks& s) {
        f.controls.axis("Lift", s.lift);
        f.controls.axis("Pitch", s.pitch);
        f.controls.axis("Roll", s.roll);
        f.controls.axis("Yaw", s.yaw);
    }
    // Sticks that bring it to a hover where it is.
    static Sticks brake(const Object& o, Vec3 v) {
        Sticks s;
        const Vec3 fwd = flat(o.forward()).normalized(), right = flat(o.right()).normalized();
        s.pitch = std::clamp(-0.3f * dot(v, fwd), -1.0f, 1.0f);
        s.roll = std::clamp(-0.3f * dot(v, right), -1.0f, 1.0f);
        return s;
    }
    Sticks fly(DriveFrame& f);
};

Sticks HelicopterDriver::fly(DriveFrame& f) {
    AutopilotRoute& route = *f.route;
    Object& o = *f.vehicle;
    RouteProgress& progress = f.progress;
    const auto& pts = route.points;
    plat::RigidBody* body = o.getComponentInParent<plat::RigidBody>();
    const Vec3 pos = o.position();
    const Vec3 v = body ? body->velocity() : Vec3{};
    const float ground = flat(v).length();
    if (pts.empty()) {
        f.say("the route has no points");
        return brake(o, v);
    }
    progress.begin(route, pos);
    if (progress.atStop() && !progress.runStopHints(f)) return brake(o, v);

    // Pass the points reached: at a point's height; a stop point also standing still.
    while (progress.target() < pts.size()) {
        const std::size_t t = progress.target();
        const float dy = pts[t].y - pos.y;
        // Below a point on the ground it can sink no further: that is its height too.
        const bool atHeight = std::fabs(dy) <= kHeightTolerance ||
                              (dy < 0 && std::fabs(v.y) < 0.3f && ground < kStoppedSpeed);
        if (RouteProgress::isStopPoint(route, t)) {
            if (distance(flat(pos), flat(pts[t])) <= route.arriveRadius && atHeight &&
                ground < kStoppedSpeed) {
                progress.arriveAtStop();
                f.sayf("hovering at point {}", t);
                return brake(o, v);
            }
            break;
        }
        if (!atHeight || !reachedPoint(pts, t, pos, route.arriveRadius)) break;
        progress.passPoint(route);
    }
    const std::size_t target = progress.target();
    if (target >= pts.size()) {
        f.say("at the end of the route, waiting for the mission to end");
        return brake(o, v);
    }
    const Vec3 p = pts[target];
    const std::size_t limit = progress.stopLimit(route);
    const bool stopAhead = limit + 1 == pts.size() || RouteProgress::isStopPoint(route, limit);

    Sticks s;
    // Height: a climb rate towards the point's, the controller holds it.
    const float dy = p.y - pos.y;
    const auto* heli = o.getComponentInChildren<plat::HelicopterController>(false);
    const float maxClimb = heli ? std::max(heli->maxClimbSpeed, 0.1f) : 6.0f;
    s.lift = std::clamp(std::clamp(0.8f * dy, -kMaxSink, maxClimb) / maxClimb, -1.0f, 1.0f);

    // Heading: nose to the point.
    const Vec3 to = flat(p - pos);
    const float dist = to.length();
    const Vec3 fwd = flat(o.forward()).normalized(), right = flat(o.right()).normalized();
    float err = 0;  // degrees, + right
    if (dist > 1.0f) err = std::atan2(dot(to, right), dot(to, fwd)) * plat::kRad2Deg;
    s.yaw = std::clamp(err / 45.0f, -1.0f, 1.0f);

    // Speed along the nose: cruise, slower into a stop, none while turning hard or still
    // far below the height.
    float want = progress.targetSpeed() > 0 ? progress.targetSpeed() : route.cruiseSpeed;
    if (stopAhead)
        want = std::min(want, stoppingSpeed(distanceAlong(pts, target, pos, limit) - 0.5f, kDecel));
    want *= std::max(0.0f, std::cos(std::min(std::fabs(err), 90.0f) * plat::kDeg2Rad));
    if (dy > kClimbFirst) want = 0;
    s.pitch = std::clamp(0.3f * (want - dot(v, fwd)), -1.0f, 1.0f);
    s.roll = std::clamp(-0.3f * dot(v, right), -1.0f, 1.0f);
    f.sayf("flying to point {}", target);
    return s;
}

}  // namespace

std::unique_ptr<Driver> makeHelicopterDriver() { return std::make_unique<HelicopterDriver>(); }

}  // namespace autopilot
