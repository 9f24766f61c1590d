// The car's driver: anything on wheels with a CarController (jeeps, trucks, the soldier
// bus, the tank's hull). Pure-pursuit steering along the route on the ground, speed from the
// route's hints, slower into tight corners and stops, a short reverse when stuck. Feeds the
// virtual axes "Throttle", "Brake", "Steer" and the button "Handbrake".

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
#include "platform/packages/car_controller.hpp"
#include "platform/physics/physics.hpp"

using plat::Object;
using plat::Quat;
using plat::Vec3;

namespace autopilot {

namespace {

constexpr float kDecel = 3.0f;           // m/s² planned braking (a jeep manages about 6)
constexpr float kStoppedSpeed = 0.8f;    // m/s: counts as standing still
constexpr float kMinCornerSpeed = 4.0f;  // m/s through the tightest corner
constexpr double kStuckAfter = 2.5;      // game seconds without moving while driving
constexpr double kReverseFor = 1.5;      // game seconds of reversing to get loose

plat::CarController* carOf(Object* vehicle) {
    return vehicle ? vehicle->getComponentInChildren<plat::CarController>(false) : nullptr;
}

class CarDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::car; }

    bool underControl(DriveFrame& f) override {
        plat::CarController* car = carOf(f.vehicle);
        return !car || (car->canControl && car->isActiveAndEnabled());
    }
    void hold(DriveFrame& f) override {
        plat::CarController* car = carOf(f.vehicle);
        feed(f, standStill(car ? car->speed() / 3.6f : 0));
    }
    void release(DriveFrame& f) override { feed(f, {}); }
    void drive(DriveFrame& f) override { feed(f, follow(f)); }

private:
    struct Pedals {
        float throttle = 0, brake = 0, steer = 0;
        bool handbrake = false;
    };
    static Pedals standStill(float speedMs) {
        Pedals d;
        if (speedMs > kStoppedSpeed)
            d.brake = 1;
        else
            d.handbrake = true;
        return d;
    }
    static void feed(DriveFrame& f, const Pedals& d) {
        f.controls.axis("Throttle", d.throttle);
        f.controls.axis("Brake", d.brake);
        f.controls.axis("Steer", d.steer);
        f.controls.button("Handbrake", d.handbrake);
    }
    Pedals follow(DriveFrame& f);

    double stuckSince_ = -1;
    double reverseUntil_ = -1;
};

CarDriver::Pedals CarDriver::follow(DriveFrame& f) {
    AutopilotRoute& route = *f.route;
    Object& vehicle = *f.vehicle;
    RouteProgress& progress = f.progress;
    plat::CarController* car = carOf(&vehicle);
    const auto& pts = route.points;
    const Vec3 pos = vehicle.position();
    const Quat rot = vehicle.rotation();
    float speed = 0;  // m/s, + forward
    if (car)
        speed = car->speed() / 3.6f;
    else if (auto* body = vehicle.getComponentInParent<plat::RigidBody>())
        speed = dot(body->velocity(), vehicle.forward());
    if (pts.empty()) {
        f.say("the route has no points");
        return standStill(speed);
    }
    if (progress.begin(route, pos)) stuckSince_ = reverseUntil_ = -1;

    // A stop point that was reached: its hints run while the vehicle stands.
    if (progress.atStop() && !progress.runStopHints(f)) return standStill(speed);
    // Pass the points reached on the way (stop points need the vehicle to stand on them).
    while (progress.target() < pts.size()) {
        const std::size_t t = progress.target();
        if (RouteProgress::isStopPoint(route, t)) {
            if (distance(flat(pos), flat(pts[t])) <= route.arriveRadius &&
                std::fabs(speed) < kStoppedSpeed) {
                progress.arriveAtStop();
                f.sayf("stopped at point {}", t);
                return standStill(speed);
            }
            break;
        }
        if (!reachedPoint(pts, t, pos, route.arriveRadius)) break;
        progress.passPoint(route);
    }
    const std::size_t target = progress.target();
    if (target >= pts.size()) {
        f.say("at the end of the route, waiting for the mission to end");
        return standStill(speed);
    }

    // Where the drive must come to a stop: the next stop point, else the last point.
    const std::size_t limit = progress.stopLimit(route);
    const float toLimit = distanceAlong(pts, target, pos, limit);

    const plat::VehicleTuning* tuning = car ? &car->tuning() : nullptr;
    const float wheelbase = tuning ? std::max(1.0f, tuning->frontZ - tuning->rearZ) : 2.6f;
    const float topMs = tuning ? tuning->topSpeedKmh / 3.6f : 20.0f;
    const float lock = car ? car->steerLock(speed * 3.6f) : 35.0f;
    const float lookahead = std::max(2.0f, route.lookahead + 0.3f * std::fabs(speed));
    const Vec3 aim = aimPoint(pts, target, pos, lookahead, limit);

    Pedals d;
    d.steer = pursuitSteer(pos, rot, aim, wheelbase, lock);
    d.handbrake = RouteProgress::handbrakeLeg(route, target);

    // Speed: the hint's (or cruise), slower for the corners ahead and the stop.
    const bool stopAtLimit = RouteProgress::isStopPoint(route, limit);
    float want = progress.targetSpeed() > 0 ? progress.targetSpeed() : route.cruiseSpeed;
    want = std::min(want, topMs);
    float along = distance(flat(pos), flat(pts[target]));
    for (std::size_t i = target; i < limit && along < 60; ++i) {
        float turn = turnAt(pts, i);
        float corner = std::max(kMinCornerSpeed, route.cruiseSpeed * (1 - turn / 110.0f));
        want = std::min(want, std::sqrt(corner * corner + 2 * kDecel * along));
        along += distance(flat(pts[i]), flat(pts[i + 1]));
    }
    if (limit + 1 == pts.size() || stopAtLimit)
        want = std::min(want,
                        std::max(stopAtLimit ? 0.0f : 3.0f, stoppingSpeed(toLimit - 1.0f, kDecel)));
    want = std::min(want, std::max(kMinCornerSpeed, want * (1 - 0.5f * std::fabs(d.steer))));
    if (stopAtLimit && toLimit <= route.arriveRadius) want = 0;

    const double now = f.rt.time().gameTime;
    // Stuck against something: back off for a moment with the wheels the other way.
    if (reverseUntil_ > now) {
        f.sayf("backing off, then driving to point {}", target);
        d.throttle = 0;
        d.brake = 1;  // under 2 km/h the brake reverses
        d.steer = -d.steer;
        d.handbrake = false;
        return d;
    }
    if (want > 1.0f && std::fabs(speed) < 0.3f) {
        if (stuckSince_ < 0) stuckSince_ = now;
        if (now - stuckSince_ > kStuckAfter) {
            reverseUntil_ = now + kReverseFor;
            stuckSince_ = -1;
        }
    } else {
        stuckSince_ = -1;
    }

    const float err = want - speed;
    if (want <= 0.05f) {
        Pedals h = standStill(speed);
        h.steer = d.steer;
        d = h;
    } else if (err > 0) {
        d.throttle = std::clamp(0.3f + 0.35f * err, 0.0f, 1.0f);
    } else if (err < -0.7f && speed > kStoppedSpeed) {
        d.brake = std::clamp(-0.3f * err, 0.0f, 1.0f);
    }
    f.sayf("driving to point {}", target);
    return d;
}

}  // namespace

std::unique_ptr<Driver> makeCarDriver() { return std::make_unique<CarDriver>(); }

}  // namespace autopilot
