#pragma once
// How far along its route the autopilot is, whatever it plays: the point driven to, the
// stop point whose hints run now, the speed the hints ask for, the mission events since the
// current leg began, and where a respawn may put it back. Every driver walks the route
// through this, so the hints mean the same for a car, a helicopter or a ship.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/trace.hpp"

class AutopilotRoute;
struct AutopilotHint;

namespace autopilot {

struct DriveFrame;

class RouteProgress {
public:
    static constexpr std::size_t kNone = SIZE_MAX;

    // A trace event (the stop-and-wait hints wait for events of the current leg).
    void noteEvent(const plat::Trace::Json& e);
    // A new mission or route: start again from point 0 when next driven.
    void restart() { started_ = false; }
    // A respawn moved the vehicle: the next frame finds the leg it now stands on.
    void respawned() { relocate_ = true; }
    // A stage of the mission is done (a parking bar shows): a respawn never goes back past it.
    void stageDone();

    // At the top of a driver's frame: starts the route when it is new; after a respawn puts
    // the target on the leg nearest to `pos` (true then: the driver forgets what it was
    // doing).
    bool begin(const AutopilotRoute& route, plat::Vec3 pos);

    // The point driven to (points.size() once at the end).
    [[nodiscard]] std::size_t target() const { return target_; }
    // Speed asked for by the slow and cruise hints passed, m/s (0: the route's cruise).
    [[nodiscard]] float targetSpeed() const { return targetSpeed_; }

    // The stop point whose hints run now, or kNone while driving.
    [[nodiscard]] bool atStop() const { return hintPoint_ != kNone; }
    // The vehicle stands on the stop point it drove to: its hints run from the next frame.
    void arriveAtStop();
    // Runs the hints of the stop point; true once all are done and the drive goes on.
    bool runStopHints(DriveFrame& f);
    // Passes the target point on the way (its speed hints apply).
    void passPoint(const AutopilotRoute& route);
    // Passes every point a vehicle on the water or the rails has reached at `pos` (measured
    // flat), up to the next stop point; true when it has just arrived on that stop point.
    bool advanceFlat(const AutopilotRoute& route, plat::Vec3 pos);

    // The drive must stop on this point (a stop-and-wait or click hint).
    [[nodiscard]] static bool isStopPoint(const AutopilotRoute& route, std::size_t point);
    // The leg into this point is driven with the handbrake held.
    [[nodiscard]] static bool handbrakeLeg(const AutopilotRoute& route, std::size_t point);
    // Where the drive must next come to a stop: the next stop point from the target, else
    // the last point.
    [[nodiscard]] std::size_t stopLimit(const AutopilotRoute& route) const;

private:
    bool hintDone(DriveFrame& f, const AutopilotHint& h);
    void applySpeedHints(const AutopilotRoute& route, std::size_t point);

    std::vector<plat::Trace::Json> legEvents_;  // every event since the current leg began
    bool started_ = false;
    bool relocate_ = false;
    std::size_t target_ = 0;
    std::size_t hintCursor_ = 0;     // next hint (in list order) at the reached point
    std::size_t hintPoint_ = kNone;  // the stop point whose hints run now
    bool waitStarted_ = false;
    double waitStart_ = 0;
    float targetSpeed_ = 0;
    std::size_t stageStart_ = 1;  // first leg after the last wait (see nearestLeg)
};

}  // namespace autopilot
