/*
 * Plays the running mission one decision per frame. Trace events are queued as they arrive and
 * read at the next onFrameBegin, which updates the mission flags, checks for an end, picks the
 * driver, deals with the objective panel and the waits, and only then lets the driver follow the
 * active route. The stages run in that order and may return early, so a later one relies on the
 * earlier ones having passed. onFrameEnd asks the runtime to quit once there is an outcome, if the
 * options say so.
 */
#include "autopilot/autopilot.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mission/mission_record.hpp"
#include "mission/player_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/ui_system.hpp"

using plat::Object;
using plat::Runtime;

namespace autopilot {

namespace {

constexpr double kClickGap = 0.5;  // real seconds between clicks on the same panel

}  // namespace

// --- the driver's choice -----------------------------------------------------------------

VehicleKind runningVehicleKind(Runtime& rt) {
    if (const PlayMode* mode = MissionRecord::runningMode(rt)) return mode->vehicleKind();
    return VehicleKind::car;  // a scene without a mission record: what it drives is on wheels
}

// --- the system ----------------------------------------------------------------------------

Autopilot::Autopilot(Runtime& rt, AutopilotOptions options)
    : rt_(rt),
      options_(options),
      ownHud_(options.hud ? nullptr : std::make_unique<GameHudView>(rt)),
      hud_(options.hud ? options.hud : ownHud_.get()),
      controls_(rt),
      driver_(makeDriver(VehicleKind::car)) {
    controls_.setByTouch(options.byTouch);
    controls_.setByPad(options.byPad);
    controls_.setByKeys(options.byKeys);
    traceListener_ =
        rt_.trace().addListener([this](const plat::Trace::Json& e) { onTrace(e); }, {"mission"});
}

// The listener captures this, so it has to be removed before the object is gone.
Autopilot::~Autopilot() { rt_.trace().removeListener(traceListener_); }

// Mission events are only queued here and acted on at the next frame's begin; route progress hears
// every delivered event at once, since a route's wait may name another kind.
void Autopilot::onTrace(const plat::Trace::Json& e) {
    progress_.noteEvent(e);
    auto kind = e.find("kind");
    if (kind != e.end() && kind->is_string() && kind->get<std::string>() == "mission")
        events_.push_back(e);
}

void Autopilot::listenFor(const AutopilotRoute* route) {
    // The mission's own events, and those the route's waits name: the trace builds no
    // event that nothing here reads.
    std::vector<std::string> kinds{"mission"};
    // Duplicates are dropped: hints naming door, door and mission give the kinds mission and door.
    // A null route leaves mission alone.
    if (route)
        for (const auto& h : route->hints)
            if (!h.event.empty() && std::find(kinds.begin(), kinds.end(), h.event) == kinds.end())
                kinds.push_back(h.event);
    rt_.trace().setListenerKinds(traceListener_, std::move(kinds));
}

// Logs changes only. lastDriving_ is no longer updated once an end is seen, so a failure summary
// names what the autopilot was doing before it and not the wait for the panel.
void Autopilot::setActivity(std::string_view a) {
    if (a == activity_) return;
    // Console only (--log-level debug): the trace stays what the game wrote.
    spdlog::debug("autopilot at {:.2f} s: {}", rt_.time().gameTime, a);
    // Assigned into the strings' own storage: a driver that switches between two
    // activities every few frames allocates nothing once both have been seen.
    if (!finished() && !completeSeen_ && !failedSeen_) lastDriving_.assign(a);
    activity_.assign(a);
}

DriveFrame Autopilot::frame(AutopilotRoute* route, Object* vehicle) {
    auto activity = [this](std::string_view a) { setActivity(a); };
    return DriveFrame{rt_, *hud_, controls_, progress_, route, vehicle, activity};
}

void Autopilot::chooseDriver(DriveFrame& f) {
    const VehicleKind kind = runningVehicleKind(rt_);
    if (chosen_ == kind) return;
    chosen_ = kind;
    driver_->release(f);
    controls_.releaseAll();  // whatever it held, even what its release forgot
    spdlog::debug("autopilot: the {} driver takes over", vehicleKindName(kind));
    driver_ = makeDriver(kind);
}

// Stops at endTime_ once an end is seen, but a revive clears the failure and the clock runs on:
// start at 10 and fail at 50 gives 40; revived and complete at 90 gives 80.
double Autopilot::missionSeconds() const {
    if (!started_) return 0;
    return (finished() || completeSeen_ || failedSeen_ ? endTime_ : rt_.time().gameTime) -
           startTime_;
}

std::string Autopilot::summary() const {
    std::string lives = fmt::format("{} {} left", livesLeft_, livesLeft_ == 1 ? "life" : "lives");
    std::string who = mission_ > 0 ? fmt::format("mission {}", mission_) : "mission ?";
    switch (outcome_) {
        case Outcome::Complete:
            return fmt::format("{}: complete in {:.1f} s, {}", who, missionSeconds(), lives);
        case Outcome::Failed:  // what it was doing tells a broken route from a hard mission
            return fmt::format("{}: failed after {:.1f} s ({}), {}", who, missionSeconds(),
                               lastDriving_.empty() ? "no drive" : lastDriving_, lives);
        case Outcome::Running:
            break;
    }
    return fmt::format("{}: unfinished after {:.1f} s ({}), {}", who, missionSeconds(),
                       activity_.empty() ? "no mission started" : activity_, lives);
}

void Autopilot::onFrameBegin(Runtime& rt) {
    controls_.beginFrame();
    // Closes the controls' frame on every return path below.
    struct EndFrame {
        Controls& c;
        ~EndFrame() { c.endFrame(); }
    } endFrame{controls_};
    // Mission events of the previous frame.
    while (!events_.empty()) {
        const auto e = std::move(events_.front());
        events_.pop_front();
        const std::string what = e.value("event", "");
        const double at = e.value("time", rt.time().gameTime);
        if (what == "start") {
            mission_ = e.value("number", 0);
            started_ = true;
            startTime_ = at;
            completeSeen_ = failedSeen_ = false;
            progress_.restart();
        } else if (what == "complete") {
            if (!completeSeen_) endTime_ = at;
            completeSeen_ = true;
        } else if (what == "fail") {
            if (!failedSeen_) endTime_ = at;
            failedSeen_ = true;
        } else if (what == "revive") {
            failedSeen_ = false;
        } else if (what == "respawn") {
            progress_.respawned();
            livesLeft_ = e.value("lives", livesLeft_);
        } else if (what == "panel" && e.value("panel", "") == "failure" && failedSeen_) {
            // A second way to a failure besides the HUD check in checkEnd, from the trace alone.
            outcome_ = Outcome::Failed;
        }
    }
    if (auto lives = hud_->livesLeft()) livesLeft_ = *lives;
    checkEnd(rt);
    if (finished()) {
        DriveFrame f = frame();
        driver_->release(f);
        return;
    }
    if (!started_) {
        setActivity("waiting for the mission to start");
        return;
    }
    {
        DriveFrame f = frame();
        // Chosen before the end check, so the release below goes to the driver of the current
        // kind.
        chooseDriver(f);
        if (completeSeen_ || failedSeen_) {  // hands off while the end panels come up
            setActivity(completeSeen_ ? "waiting for the mission-complete buttons"
                                      : "waiting for the failure panel");
            driver_->release(f);
            return;
        }
        if (closeObjectivePanel(rt)) {
            driver_->hold(f);
            return;
        }
    }
    // The route of the running mission: the active one.
    if (!route_ || !route_->isActiveAndEnabled()) {
        // Progress counts the points of one route, so a change of route starts it over. With no
        // active route this block repeats every frame until one turns up.
        route_ = {};
        if (auto* r = rt.findComponent<AutopilotRoute>(); r && r->isActiveAndEnabled())
            route_ = r->ref<AutopilotRoute>();
        progress_.restart();
        listenFor(route_.get());
    }
    AutopilotRoute* route = route_.get();
    Object* vehicle = nullptr;
    // The route's own vehicle comes first, then the player manager's, then the object tagged
    // player.
    if (route && route->vehicle) vehicle = route->vehicle.get();
    if (!vehicle)
        if (auto* pm = PlayerManager::instance.get()) vehicle = pm->player.get();
    if (!vehicle) vehicle = rt.findWithTag("player");
    DriveFrame f = frame(route, vehicle);
    // mustWait is asked first, so the driver's underControl can get a frame with a null route or
    // vehicle; the message for the missing one then replaces the wait's activity.
    if (mustWait(rt, f) || !route || !vehicle) {
        if (!route)
            setActivity("no active AutopilotRoute");
        else if (!vehicle)
            setActivity("no player vehicle");
        driver_->hold(f);
        return;
    }
    driver_->drive(f);
}

void Autopilot::onFrameEnd(Runtime& rt) {
    // quitAsked_ keeps it to one request, even if more frames follow.
    if (finished() && options_.endRunWithMission && !quitAsked_) {
        quitAsked_ = true;
        rt.requestQuit();
    }
}

void Autopilot::checkEnd(Runtime& rt) {
    if (finished()) return;
    if (failedSeen_ && hud_->failureShown()) outcome_ = Outcome::Failed;
    // A failure seen beside a completion holds back the victory until a revive or a new start
    // clears it.
    if (completeSeen_ && !failedSeen_) {
        if (!hud_->present() || hud_->missionComplete().button)  // no HUD: nothing to wait for
            outcome_ = Outcome::Complete;
    }
    if (finished()) {
        if (!completeSeen_ && !failedSeen_) endTime_ = rt.time().gameTime;
        setActivity(outcome_ == Outcome::Complete ? "victory" : "failure");
    }
}

// True means the panel takes this frame and the caller only holds. It runs before mustWait, so a
// panel that shows while the time scale is 0 still gets closed.
bool Autopilot::closeObjectivePanel(Runtime& rt) {
    if (!hud_->present() || !rt.find<plat::UiSystem>()) return false;
    const HudPanel panel = hud_->objectivePanel();
    if (!panel.shown) return false;
    if (!panel.button) {
        setActivity("waiting for the objective panel's button");
        return true;
    }
    // Real time, as game time may stand still: after a click at 10.0 the next comes at 10.5 or
    // later. lastClick_ begins far in the past, so the first click is not delayed.
    if (rt.time().realTime - lastClick_ >= kClickGap) {
        lastClick_ = rt.time().realTime;
        controls_.click(*panel.button);
    }
    setActivity("closing the objective panel");
    return true;
}

bool Autopilot::mustWait(Runtime& rt, DriveFrame& f) {
    if (rt.time().timeScale <= 0 || hud_->paused()) {
        setActivity("waiting: the game is paused");
        return true;
    }
    if (!driver_->underControl(f)) {
        setActivity("waiting: the vehicle is out of the player's control");
        return true;
    }
    if (hud_->parkingBarShown()) {
        setActivity("waiting for the parking bar");
        // Called on each frame that waits for the bar, so stageDone has to bear repeated calls for
        // one stage.
        progress_.stageDone();  // a stage of the mission is done
        return true;
    }
    if (hud_->cutSceneShown()) {
        setActivity("waiting for the cut-scene");
        return true;
    }
    return false;
}

}  // namespace autopilot
