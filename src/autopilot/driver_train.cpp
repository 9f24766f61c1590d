// The train's driver (first version): the train keeps to its track, so only its speed is
// played, with the throttle slider on screen. Along the route it drags the slider to the
// speed the hints ask for (the slider's own units, clamped to its range), down to its
// minimum into a stop point, where it stands while the hints run. While the HUD's stop
// readout shows the distance to the station (the train transport's ride), it goes by that
// instead, as a player would: full ahead, then slow from kSlowDistance on, so the train rolls
// into the station.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/hud_view.hpp"
#include "autopilot/route_geometry.hpp"
#include "autopilot/route_progress.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/widgets.hpp"

using plat::Vec3;

namespace autopilot {

namespace {

constexpr float kDecel = 1.0f;          // m/s² planned braking of a loaded train
constexpr float kSliderStep = 0.5f;     // a smaller change is not worth a drag
constexpr float kSlowDistance = 90;     // m to the station: from here on the slow throttle
constexpr float kSlowFraction = 0.35f;  // of the slider's range

class TrainDriver final : public Driver {
public:
    [[nodiscard]] VehicleKind kind() const override { return VehicleKind::train; }
    void hold(DriveFrame& f) override { throttle(f, 0); }
    void release(DriveFrame&) override {}  // a slider stays where it was left, as a player's
    void drive(DriveFrame& f) override {
        if (const auto toStation = f.hud.stopDistance()) return station(f, *toStation);
        AutopilotRoute& route = *f.route;
        const auto& pts = route.points;
        const Vec3 pos = f.vehicle->position();
        if (pts.empty()) {
            f.say("the route has no points");
            return hold(f);
        }
        f.progress.begin(route, pos);
        if (f.progress.atStop() && !f.progress.runStopHints(f)) return hold(f);
        if (f.progress.advanceFlat(route, pos)) {
            f.sayf("stopped at point {}", f.progress.target());
            return hold(f);
        }
        const std::size_t target = f.progress.target();
        if (target >= pts.size()) {
            f.say("at the end of the route, waiting for the mission to end");
            return hold(f);
        }
        const std::size_t limit = f.progress.stopLimit(route);
        float want = f.progress.targetSpeed() > 0 ? f.progress.targetSpeed() : route.cruiseSpeed;
        if (limit + 1 == pts.size() || RouteProgress::isStopPoint(route, limit))
            want = std::min(want, stoppingSpeed(distanceAlong(pts, target, pos, limit), kDecel));
        throttle(f, want);
        f.sayf("driving to point {}", target);
    }

private:
    static void station(DriveFrame& f, float toStation) {
        plat::Slider* s = f.hud.throttleSlider();
        if (!s) return;
        const float range = s->maxValue - s->minValue;
        throttle(f, toStation > kSlowDistance ? s->maxValue : s->minValue + range * kSlowFraction);
        f.sayf("driving the train, {:.0f} m to the station", toStation);
    }
    static void throttle(DriveFrame& f, float value) {
        plat::Slider* s = f.hud.throttleSlider();
        if (!s) return;
        value = std::clamp(value, s->minValue, s->maxValue);
        if (std::fabs(value - s->value()) > kSliderStep ||
            (value == s->minValue && s->value() != value))
            f.controls.dragSlider(*s, value);
    }
};

}  // namespace

std::unique_ptr<Driver> makeTrainDriver() { return std::make_unique<TrainDriver>(); }

}  // namespace autopilot
