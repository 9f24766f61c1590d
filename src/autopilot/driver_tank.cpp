// The tank's driver: the hull drives as a car does (the car driver does it). The tank also
// plays while the mission holds it on a stop point of the route with its car controller off
// (standing before the cave wall, or carried along by the convoy): the point's hints still
// run, so the bot fires at the walls with the on-screen fire button and waits for the
// hand-back in the tunnel, as a player would.

#include <cmath>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/route_geometry.hpp"
#include "autopilot/route_progress.hpp"
#include "platform/core/object.hpp"
#include "platform/packages/car_controller.hpp"

namespace autopilot {

std::unique_ptr<Driver> makeCarDriver();  // driver_car.cpp

namespace {

constexpr float kStoppedSpeed = 0.8f;  // m/s: counts as standing still

class TankDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::tank; }

    bool underControl(DriveFrame& f) override { return hull_->underControl(f) || onStop(f); }
    void hold(DriveFrame& f) override { hull_->hold(f); }
    void release(DriveFrame& f) override { hull_->release(f); }
    void drive(DriveFrame& f) override { hull_->drive(f); }

private:
    // At a stop point whose hints run, or standing on the stop point driven to. The mission
    // takes the hull where its own trigger lies, which the tank reaches a few metres before
    // or after the route's point depending on how it was driven there: taken near the point
    // (within twice the arrival radius), the tank has arrived at it.
    static bool onStop(DriveFrame& f) {
        if (!f.route || !f.vehicle) return false;
        if (f.progress.atStop()) return true;
        const std::size_t t = f.progress.target();
        const auto& pts = f.route->points;
        if (t >= pts.size() || !RouteProgress::isStopPoint(*f.route, t)) return false;
        const auto* car = f.vehicle->getComponentInChildren<plat::CarController>(false);
        const float speed = car ? car->speed() / 3.6f : 0;
        const float away = distance(flat(f.vehicle->position()), flat(pts[t]));
        if (std::fabs(speed) >= kStoppedSpeed) return false;
        if (away <= f.route->arriveRadius) return true;
        if (!car || car->canControl || away > 2 * f.route->arriveRadius) return false;
        f.progress.arriveAtStop();
        return true;
    }

    std::unique_ptr<Driver> hull_ = makeCarDriver();
};

}  // namespace

std::unique_ptr<Driver> makeTankDriver() { return std::make_unique<TankDriver>(); }

}  // namespace autopilot
