#pragma once
// The autopilot: plays a drive mission through a player's inputs only. Each frame, in
// frame step 2 (it is installed before the input system, so what it feeds is latched in the
// same frame), it reads the vehicle's pose, the HUD's active flags and the mission events of
// the trace, and feeds the virtual axes "Throttle", "Brake", "Steer", the virtual button
// "Handbrake" and pointer clicks on HUD buttons (through UiSystem hit-testing). It never
// moves objects or writes game state.
//
//   - the objective panel: clicks its button once it is up;
//   - driving: pure-pursuit steering along the active AutopilotRoute, speed from the
//     route's hints, slower into tight corners and stops, a short reverse when stuck;
//   - waits: while a parking bar shows, while the vehicle is out of the player's control
//     (captions, cut-scenes, fades), and at "stop-and-wait" and "click" hints;
//   - a respawn puts it back on the route at the leg nearest to the vehicle;
//   - the end: a victory counts once the mission-complete buttons are up, a failure once
//     the failure panel is; the run then ends (when asked to) with exitStatus() 0 or 1 and
//     a one-line summary().

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/register.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/trace.hpp"

namespace plat {
class CarController;
}

namespace autopilot {

// --- the geometry, free of the runtime (unit-tested on its own) --------------------------

// True when the vehicle at `pos` has reached point `t`: within `arriveRadius`, or (for
// t > 0) beyond the point along the leg into it.
bool reachedPoint(const std::vector<plat::Vec3>& points, std::size_t t, plat::Vec3 pos,
                  float arriveRadius);

// The pure-pursuit aim: the point `lookahead` metres along the route ahead of the vehicle's
// projection on the leg into `target` (clamped to the last point, and never past `limit`).
plat::Vec3 aimPoint(const std::vector<plat::Vec3>& points, std::size_t target, plat::Vec3 pos,
                    float lookahead, std::size_t limit);

// Steering in -1..1 (+ right) that bends the path of a vehicle at `pos` facing `rotation`
// through `aim`: curvature 2 sin(alpha) / distance, turned into a wheel angle with the
// wheelbase and scaled by the steering lock available (degrees).
float pursuitSteer(plat::Vec3 pos, plat::Quat rotation, plat::Vec3 aim, float wheelbase,
                   float lockDegrees);

// The index of the leg end nearest to `pos` among legs from..upTo (leg i runs from point
// i - 1 to point i): a respawn's new target. `from` is the first leg after the last place the
// vehicle waited, so a respawn never sends it back to a stage it has finished.
std::size_t nearestLeg(const std::vector<plat::Vec3>& points, plat::Vec3 pos, std::size_t from,
                       std::size_t upTo);

// The speed (m/s) to have now so as to stop `distance` metres ahead with `decel` m/s².
float stoppingSpeed(float distance, float decel);

// --- the system ------------------------------------------------------------------------

enum class Outcome : std::uint8_t { Running, Complete, Failed };

class Autopilot : public plat::System {
public:
    Autopilot(plat::Runtime& rt, AutopilotOptions options);
    ~Autopilot() override;
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    void onFrameBegin(plat::Runtime& rt) override;
    void onFrameEnd(plat::Runtime& rt) override;

    [[nodiscard]] Outcome outcome() const { return outcome_; }
    [[nodiscard]] bool finished() const { return outcome_ != Outcome::Running; }
    // 0 after a victory, 1 after a failure or when the run ended before the mission did.
    [[nodiscard]] int exitStatus() const { return outcome_ == Outcome::Complete ? 0 : 1; }
    // "mission 18: complete in 74.3 s, 3 lives left"; failures and unfinished runs add what
    // the autopilot was last doing: "mission 18: failed after 240.0 s (waiting at point 3
    // for the event mission), 0 lives left".
    [[nodiscard]] std::string summary() const;
    // Mission number seen in the trace's start event (0 before it).
    [[nodiscard]] int mission() const { return mission_; }
    // Game seconds from the mission's start to its end (or to now while running).
    [[nodiscard]] double missionSeconds() const;
    // The route point being driven to (tests, debugging).
    [[nodiscard]] std::size_t target() const { return target_; }
    // What it is doing, for the debug overlay and failure messages ("driving to 3", ...).
    [[nodiscard]] const std::string& activity() const { return activity_; }

private:
    struct Drive {
        float throttle = 0, brake = 0, steer = 0;
        bool handbrake = false;
    };
    void onTrace(const plat::Trace::Json& e);
    void checkEnd(plat::Runtime& rt);
    bool closeObjectivePanel(plat::Runtime& rt);
    bool mustWait(plat::Runtime& rt, plat::CarController* car);
    Drive follow(plat::Runtime& rt, AutopilotRoute& route, plat::Object& vehicle,
                 plat::CarController* car);
    Drive hold(float speedMs) const;
    // Runs the hints of the reached point from hintCursor_; false while one still waits.
    bool runHints(plat::Runtime& rt, const AutopilotRoute& route);
    bool hintDone(plat::Runtime& rt, const AutopilotHint& h);
    void applySpeedHints(const AutopilotRoute& route, std::size_t point);
    [[nodiscard]] static bool isStopPoint(const AutopilotRoute& route, std::size_t point);
    [[nodiscard]] static bool handbrakeLeg(const AutopilotRoute& route, std::size_t point);
    void feed(plat::Runtime& rt, const Drive& d);
    void setActivity(std::string a);

    plat::Runtime& rt_;
    AutopilotOptions options_;
    int traceListener_ = 0;
    std::deque<plat::Trace::Json> events_;      // mission events not yet handled
    std::vector<plat::Trace::Json> legEvents_;  // every event since the current leg began

    int mission_ = 0;
    double startTime_ = 0;
    double endTime_ = 0;
    int livesLeft_ = 0;
    bool started_ = false;
    bool completeSeen_ = false;
    bool failedSeen_ = false;
    Outcome outcome_ = Outcome::Running;
    bool quitAsked_ = false;

    plat::Ref<AutopilotRoute> route_;
    std::size_t target_ = 0;
    bool routeStarted_ = false;
    std::size_t hintCursor_ = 0;        // next hint (in list order) at the reached point
    std::size_t hintPoint_ = SIZE_MAX;  // the stop point whose hints run now
    bool handbrakeHeld_ = false;
    bool waitStarted_ = false;
    double waitStart_ = 0;
    float targetSpeed_ = 0;       // m/s from speed hints (0: cruise)
    bool relocate_ = false;       // a respawn moved the vehicle
    std::size_t stageStart_ = 1;  // first leg after the last wait (see nearestLeg)
    double lastClick_ = -1e9;
    double stuckSince_ = -1;
    double reverseUntil_ = -1;
    std::string activity_;
    std::string lastDriving_;  // the activity before the end
};

}  // namespace autopilot
