#pragma once
// The autopilot: plays a mission through a player's inputs only. Each frame, in frame step 2
// (it is installed before the input system, so what it feeds is latched in the same frame),
// it reads the vehicle's pose, the HUD (through a HudView) and the mission events of the
// trace, and plays through the player's controls: virtual axes and buttons, pointer clicks on
// HUD buttons (through UiSystem hit-testing), slider drags. It never moves objects or writes
// game state.
//
//   - the objective panel: clicks its button once it is up;
//   - playing: the driver of the running mission's vehicle kind (driver.hpp: car,
//     helicopter, jet, ship, train, gun) follows the active AutopilotRoute; the car's is
//     pure-pursuit steering with speed from the route's hints, slower into tight corners and
//     stops, a short reverse when stuck;
//   - waits: while a parking bar shows, while the vehicle is out of the player's control
//     (captions, cut-scenes, fades), and at "stop-and-wait" and "click" hints;
//   - a respawn puts it back on the route at the leg nearest to the vehicle;
//   - the end: a victory counts once the mission-complete buttons are up, a failure once
//     the failure panel is; the run then ends (when asked to) with exitStatus() 0 or 1 and
//     a one-line summary().

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/hud_view.hpp"
#include "autopilot/register.hpp"
#include "autopilot/route_geometry.hpp"
#include "autopilot/route_progress.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/trace.hpp"

namespace autopilot {

// The vehicle kind of the running mission: its play mode's (car without a mission record).
[[nodiscard]] VehicleKind runningVehicleKind(plat::Runtime& rt);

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
    [[nodiscard]] std::size_t target() const { return progress_.target(); }
    // The vehicle kind whose driver plays now.
    [[nodiscard]] VehicleKind driverKind() const { return driver_->kind(); }
    // What it is doing, for the debug overlay and failure messages ("driving to 3", ...).
    [[nodiscard]] const std::string& activity() const { return activity_; }

private:
    void onTrace(const plat::Trace::Json& e);
    void listenFor(const AutopilotRoute* route);
    void checkEnd(plat::Runtime& rt);
    bool closeObjectivePanel(plat::Runtime& rt);
    bool mustWait(plat::Runtime& rt, DriveFrame& f);
    // The driver of the running mission's vehicle kind (the one before lets go first).
    void chooseDriver(DriveFrame& f);
    DriveFrame frame(AutopilotRoute* route = nullptr, plat::Object* vehicle = nullptr);
    void setActivity(std::string_view a);

    plat::Runtime& rt_;
    AutopilotOptions options_;
    std::unique_ptr<HudView> ownHud_;
    const HudView* hud_;
    Controls controls_;
    RouteProgress progress_;
    std::unique_ptr<Driver> driver_;
    VehicleKind chosen_ = VehicleKind::car;  // the kind asked for (a driver may stand in)
    int traceListener_ = 0;
    std::deque<plat::Trace::Json> events_;  // mission events not yet handled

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
    double lastClick_ = -1e9;
    std::string activity_;
    std::string lastDriving_;  // the activity before the end
};

}  // namespace autopilot
