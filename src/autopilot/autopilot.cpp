#include "autopilot/autopilot.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/preferences.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

using plat::Object;
using plat::Quat;
using plat::Runtime;
using plat::Vec3;

namespace autopilot {

namespace {

constexpr float kDecel = 3.0f;           // m/s² planned braking (a jeep manages about 6)
constexpr float kStoppedSpeed = 0.8f;    // m/s: counts as standing still
constexpr float kMinCornerSpeed = 4.0f;  // m/s through the tightest corner
constexpr double kClickGap = 0.5;        // real seconds between clicks on the same panel
constexpr double kStuckAfter = 2.5;      // game seconds without moving while driving
constexpr double kReverseFor = 1.5;      // game seconds of reversing to get loose
constexpr std::size_t kMaxLegEvents = 4096;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

bool live(const Object* o) { return o && o->activeInHierarchy(); }
bool live(const plat::Ref<Object>& o) { return live(o.get()); }

// The first button in the subtree (pre-order) that is live and interactable.
Object* liveButtonUnder(Object& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (auto* b = o.getComponent<plat::Button>(); b && b->enabled() && b->interactable) return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (Object* hit = liveButtonUnder(*o.child(i))) return hit;
    return nullptr;
}

bool fieldMatches(const nlohmann::ordered_json& have, const nlohmann::json& want) {
    if (have.is_number() && want.is_number()) return have.get<double>() == want.get<double>();
    if (want.is_string() && !have.is_string()) return have.dump() == want.get<std::string>();
    return nlohmann::json(have) == want;
}

bool eventMatches(const plat::Trace::Json& e, const AutopilotHint& h) {
    auto kind = e.find("kind");
    if (kind == e.end() || !kind->is_string() || kind->get<std::string>() != h.event) return false;
    for (auto it = h.fields.begin(); it != h.fields.end(); ++it) {
        auto f = e.find(it.key());
        if (f == e.end() || !fieldMatches(*f, it.value())) return false;
    }
    return true;
}

// Length of the route from `pos` (projected on the leg into `target`) to point `until`.
float distanceAlong(const std::vector<Vec3>& pts, std::size_t target, Vec3 pos, std::size_t until) {
    if (target >= pts.size()) return 0;
    float d = distance(flat(pos), flat(pts[target]));
    for (std::size_t i = target; i < until && i + 1 < pts.size(); ++i)
        d += distance(flat(pts[i]), flat(pts[i + 1]));
    return d;
}

// The turn at point i in degrees (0: straight on).
float turnAt(const std::vector<Vec3>& pts, std::size_t i) {
    if (i == 0 || i + 1 >= pts.size()) return 0;
    Vec3 a = flat(pts[i] - pts[i - 1]), b = flat(pts[i + 1] - pts[i]);
    float la = a.length(), lb = b.length();
    if (la < 1e-3f || lb < 1e-3f) return 0;
    float c = std::clamp(dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * plat::kRad2Deg;
}

}  // namespace

// --- geometry ------------------------------------------------------------------------------

bool reachedPoint(const std::vector<Vec3>& pts, std::size_t t, Vec3 pos, float arriveRadius) {
    if (t >= pts.size()) return false;
    Vec3 to = flat(pts[t] - pos);
    if (to.length() <= arriveRadius) return true;
    if (t == 0) return false;
    Vec3 leg = flat(pts[t] - pts[t - 1]);
    // Past the plane through the point, across the leg: it was driven by, a little wide.
    return leg.length() > 1e-3f && dot(leg, to) < 0;
}

Vec3 aimPoint(const std::vector<Vec3>& pts, std::size_t target, Vec3 pos, float lookahead,
              std::size_t limit) {
    if (pts.empty()) return pos;
    limit = std::min(limit, pts.size() - 1);
    if (target == 0 || target > limit) return pts[std::min(target, limit)];
    // Projection on the leg into the target.
    Vec3 a = pts[target - 1], b = pts[target];
    Vec3 ab = flat(b - a);
    float len = ab.length();
    float s = len > 1e-3f ? std::clamp(dot(flat(pos - a), ab) / (len * len), 0.0f, 1.0f) : 1;
    Vec3 p = a + (b - a) * s;
    float left = lookahead;
    std::size_t i = target;
    while (true) {
        float seg = distance(flat(p), flat(pts[i]));
        if (seg >= left) return p + (pts[i] - p) * (left / seg);
        left -= seg;
        p = pts[i];
        if (i >= limit) return p;
        ++i;
    }
}

float pursuitSteer(Vec3 pos, Quat rotation, Vec3 aim, float wheelbase, float lockDegrees) {
    Vec3 local = rotation.inverse() * (aim - pos);
    local.y = 0;
    float ld = local.length();
    if (ld < 1e-3f || lockDegrees <= 0) return 0;
    float alpha = std::atan2(local.x, local.z);                             // + right
    if (std::fabs(alpha) > plat::kPi / 2) return alpha > 0 ? 1.0f : -1.0f;  // behind: full lock
    float curvature = 2 * std::sin(alpha) / ld;
    float wheel = std::atan(wheelbase * curvature) * plat::kRad2Deg;
    return std::clamp(wheel / lockDegrees, -1.0f, 1.0f);
}

std::size_t nearestLeg(const std::vector<Vec3>& pts, Vec3 pos, std::size_t from, std::size_t upTo) {
    if (pts.size() < 2) return 0;
    upTo = std::min(upTo, pts.size() - 1);
    from = std::clamp<std::size_t>(from, 1, upTo);
    std::size_t best = from;
    float bestD = 1e30f;
    for (std::size_t i = from; i <= upTo; ++i) {
        Vec3 a = flat(pts[i - 1]), b = flat(pts[i]), p = flat(pos);
        Vec3 ab = b - a;
        float l2 = dot(ab, ab);
        float s = l2 > 1e-6f ? std::clamp(dot(p - a, ab) / l2, 0.0f, 1.0f) : 0;
        float d = distance(p, a + ab * s);
        if (d <= bestD) {  // ties: the later leg (nearer the end of the drive so far)
            bestD = d;
            best = i;
        }
    }
    return best;
}

float stoppingSpeed(float distance, float decel) {
    return distance <= 0 ? 0 : std::sqrt(2 * decel * distance);
}

// --- the system ----------------------------------------------------------------------------

Autopilot::Autopilot(Runtime& rt, AutopilotOptions options) : rt_(rt), options_(options) {
    traceListener_ = rt_.trace().addListener([this](const plat::Trace::Json& e) { onTrace(e); });
}

Autopilot::~Autopilot() { rt_.trace().removeListener(traceListener_); }

void Autopilot::onTrace(const plat::Trace::Json& e) {
    if (legEvents_.size() < kMaxLegEvents) legEvents_.push_back(e);
    auto kind = e.find("kind");
    if (kind != e.end() && kind->is_string() && kind->get<std::string>() == "mission")
        events_.push_back(e);
}

void Autopilot::setActivity(std::string a) {
    if (a == activity_) return;
    // Console only (--log-level debug): the trace stays what the game wrote.
    spdlog::debug("autopilot at {:.2f} s: {}", rt_.time().gameTime, a);
    if (!finished() && !completeSeen_ && !failedSeen_) lastDriving_ = a;
    activity_ = std::move(a);
}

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
            routeStarted_ = false;
        } else if (what == "complete") {
            if (!completeSeen_) endTime_ = at;
            completeSeen_ = true;
        } else if (what == "fail") {
            if (!failedSeen_) endTime_ = at;
            failedSeen_ = true;
        } else if (what == "revive") {
            failedSeen_ = false;
        } else if (what == "respawn") {
            relocate_ = true;
            livesLeft_ = e.value("lives", livesLeft_);
        } else if (what == "panel" && e.value("panel", "") == "failure" && failedSeen_) {
            outcome_ = Outcome::Failed;
        }
    }
    if (auto* prefs = Preferences::_instance.get()) livesLeft_ = prefs->Life();
    checkEnd(rt);
    if (finished()) {
        feed(rt, {});
        return;
    }
    if (!started_) {
        setActivity("waiting for the mission to start");
        return;
    }
    if (completeSeen_ || failedSeen_) {  // hands off while the end panels come up
        setActivity(completeSeen_ ? "waiting for the mission-complete buttons"
                                  : "waiting for the failure panel");
        feed(rt, {});
        return;
    }
    if (closeObjectivePanel(rt)) {
        feed(rt, hold(0));
        return;
    }
    // The route of the running mission: the active one.
    if (!route_ || !route_->isActiveAndEnabled()) {
        route_ = {};
        if (auto* r = rt.findComponent<AutopilotRoute>(); r && r->isActiveAndEnabled())
            route_ = r->ref<AutopilotRoute>();
        routeStarted_ = false;
    }
    AutopilotRoute* route = route_.get();
    Object* vehicle = nullptr;
    if (route && route->vehicle) vehicle = route->vehicle.get();
    if (!vehicle)
        if (auto* pm = PlayerManager::instance.get()) vehicle = pm->player.get();
    if (!vehicle) vehicle = rt.findWithTag("player");
    plat::CarController* car =
        vehicle ? vehicle->getComponentInChildren<plat::CarController>(false) : nullptr;
    if (mustWait(rt, car) || !route || !vehicle) {
        if (!route)
            setActivity("no active AutopilotRoute");
        else if (!vehicle)
            setActivity("no player vehicle");
        feed(rt, hold(car ? car->speed() / 3.6f : 0));
        return;
    }
    feed(rt, follow(rt, *route, *vehicle, car));
}

void Autopilot::onFrameEnd(Runtime& rt) {
    if (finished() && options_.endRunWithMission && !quitAsked_) {
        quitAsked_ = true;
        rt.requestQuit();
    }
}

void Autopilot::checkEnd(Runtime& rt) {
    if (finished()) return;
    UiManager* ui = UiManager::instance.get();
    if (failedSeen_ && ui && live(ui->levelfail_panel)) outcome_ = Outcome::Failed;
    if (completeSeen_ && !failedSeen_) {
        if (!ui) {
            outcome_ = Outcome::Complete;  // no HUD to wait for
        } else {
            for (const auto* panel : {&ui->mission_complete_panel, &ui->mission_complete_panel2})
                if (Object* p = panel->get(); p && liveButtonUnder(*p))
                    outcome_ = Outcome::Complete;
        }
    }
    if (finished()) {
        if (!completeSeen_ && !failedSeen_) endTime_ = rt.time().gameTime;
        setActivity(outcome_ == Outcome::Complete ? "victory" : "failure");
    }
}

bool Autopilot::closeObjectivePanel(Runtime& rt) {
    UiManager* ui = UiManager::instance.get();
    auto* uis = rt.find<plat::UiSystem>();
    if (!ui || !uis) return false;
    for (const auto* panel :
         {&ui->Instruction_panel, &ui->RCC_Instruction_Panel, &ui->heli_Instruction_Panel}) {
        Object* p = panel->get();
        if (!live(p)) continue;
        Object* button = liveButtonUnder(*p);
        if (!button) {
            setActivity("waiting for the objective panel's button");
            return true;
        }
        if (rt.time().realTime - lastClick_ >= kClickGap) {
            lastClick_ = rt.time().realTime;
            uis->clickButton(*button);
        }
        setActivity("closing the objective panel");
        return true;
    }
    return false;
}

bool Autopilot::mustWait(Runtime& rt, plat::CarController* car) {
    if (rt.time().timeScale <= 0) {
        setActivity("waiting: the game is paused");
        return true;
    }
    if (car && (!car->canControl || !car->isActiveAndEnabled())) {
        setActivity("waiting: the vehicle is out of the player's control");
        return true;
    }
    if (UiManager* ui = UiManager::instance.get()) {
        if (live(ui->rcc_Parking_Slider) || live(ui->heli_Parking_Slider)) {
            setActivity("waiting for the parking bar");
            stageStart_ = std::max(stageStart_, target_);  // a stage of the mission is done
            return true;
        }
        if (live(ui->cutScene_Canvas)) {
            setActivity("waiting for the cut-scene");
            return true;
        }
    }
    return false;
}

Autopilot::Drive Autopilot::hold(float speedMs) const {
    Drive d;
    if (speedMs > kStoppedSpeed)
        d.brake = 1;
    else
        d.handbrake = true;
    return d;
}

bool Autopilot::isStopPoint(const AutopilotRoute& route, std::size_t point) {
    for (const auto& h : route.hints)
        if (static_cast<std::size_t>(h.at) == point &&
            (h.hint == "stop-and-wait" || h.hint == "click"))
            return true;
    return false;
}

bool Autopilot::handbrakeLeg(const AutopilotRoute& route, std::size_t point) {
    for (const auto& h : route.hints)
        if (static_cast<std::size_t>(h.at) == point && h.hint == "handbrake") return true;
    return false;
}

void Autopilot::applySpeedHints(const AutopilotRoute& route, std::size_t point) {
    for (const auto& h : route.hints) {
        if (static_cast<std::size_t>(h.at) != point) continue;
        if (h.hint == "slow")
            targetSpeed_ = h.speed > 0 ? h.speed : 5.0f;
        else if (h.hint == "cruise")
            targetSpeed_ = h.speed > 0 ? h.speed : 0.0f;
    }
}

bool Autopilot::hintDone(Runtime& rt, const AutopilotHint& h) {
    const double now = rt.time().gameTime;
    if (!waitStarted_) {
        waitStarted_ = true;
        waitStart_ = now;
    }
    if (h.hint == "click") {
        Object* o = rt.findPath(h.button);
        auto* uis = rt.find<plat::UiSystem>();
        auto* b = o ? o->getComponent<plat::Button>() : nullptr;
        if (!uis || !live(o) || !b || !b->enabled() || !b->interactable) {
            setActivity(fmt::format("waiting at point {} for the button {}", h.at, h.button));
            return false;
        }
        uis->clickButton(*o);
        return true;
    }
    // stop-and-wait
    const bool hasCondition = !h.active.empty() || !h.inactive.empty() || !h.event.empty();
    const double waited = now - waitStart_;
    if (!hasCondition) {
        setActivity(fmt::format("waiting at point {} for {:.1f} s", h.at, h.seconds));
        return waited + 1e-9 >= h.seconds;
    }
    if (h.seconds > 0 && waited + 1e-9 >= h.seconds) return true;  // time limit: drive on
    if (!h.active.empty() && live(rt.findPath(h.active))) return true;
    if (!h.inactive.empty() && !live(rt.findPath(h.inactive))) return true;
    if (!h.event.empty())
        for (const auto& e : legEvents_)
            if (eventMatches(e, h)) return true;
    std::string what = !h.event.empty()    ? "the event " + h.event
                       : !h.active.empty() ? h.active + " to show"
                                           : h.inactive + " to hide";
    setActivity(fmt::format("waiting at point {} for {}", h.at, what));
    return false;
}

bool Autopilot::runHints(Runtime& rt, const AutopilotRoute& route) {
    while (hintCursor_ < route.hints.size()) {
        const AutopilotHint& h = route.hints[hintCursor_];
        if (static_cast<std::size_t>(h.at) == hintPoint_) {
            if (h.hint == "slow" || h.hint == "cruise") {
                if (h.hint == "slow")
                    targetSpeed_ = h.speed > 0 ? h.speed : 5.0f;
                else
                    targetSpeed_ = h.speed > 0 ? h.speed : 0.0f;
            } else if (h.hint == "stop-and-wait" || h.hint == "click") {
                if (!hintDone(rt, h)) return false;
            }
        }
        waitStarted_ = false;
        ++hintCursor_;
    }
    return true;
}

Autopilot::Drive Autopilot::follow(Runtime& rt, AutopilotRoute& route, Object& vehicle,
                                   plat::CarController* car) {
    const auto& pts = route.points;
    const Vec3 pos = vehicle.position();
    const Quat rot = vehicle.rotation();
    float speed = 0;  // m/s, + forward
    if (car)
        speed = car->speed() / 3.6f;
    else if (auto* body = vehicle.getComponentInParent<plat::RigidBody>())
        speed = dot(body->velocity(), vehicle.forward());
    if (pts.empty()) {
        setActivity("the route has no points");
        return hold(speed);
    }
    if (!routeStarted_) {
        routeStarted_ = true;
        target_ = 0;
        hintPoint_ = SIZE_MAX;
        hintCursor_ = 0;
        targetSpeed_ = 0;
        stageStart_ = 1;
        legEvents_.clear();
    }
    if (relocate_) {
        relocate_ = false;
        // Back on the leg nearest to where the respawn put the vehicle; a wait it was in
        // starts again when the point is reached again.
        target_ = nearestLeg(pts, pos, stageStart_, std::max<std::size_t>(target_, 1));
        hintPoint_ = SIZE_MAX;
        waitStarted_ = false;
        stuckSince_ = reverseUntil_ = -1;
    }

    // A stop point that was reached: its hints run while the vehicle stands.
    if (hintPoint_ != SIZE_MAX) {
        if (!runHints(rt, route)) return hold(speed);
        target_ = hintPoint_ + 1;
        stageStart_ = target_;
        hintPoint_ = SIZE_MAX;
        legEvents_.clear();
    }
    // Pass the points reached on the way (stop points need the vehicle to stand on them).
    while (target_ < pts.size()) {
        if (isStopPoint(route, target_)) {
            if (distance(flat(pos), flat(pts[target_])) <= route.arriveRadius &&
                std::fabs(speed) < kStoppedSpeed) {
                hintPoint_ = target_;
                hintCursor_ = 0;
                waitStarted_ = false;
                setActivity(fmt::format("stopped at point {}", target_));
                return hold(speed);
            }
            break;
        }
        if (!reachedPoint(pts, target_, pos, route.arriveRadius)) break;
        applySpeedHints(route, target_);
        ++target_;
        legEvents_.clear();
    }
    if (target_ >= pts.size()) {
        setActivity("at the end of the route, waiting for the mission to end");
        return hold(speed);
    }

    // Where the drive must come to a stop: the next stop point, else the last point.
    std::size_t limit = target_;
    while (limit + 1 < pts.size() && !isStopPoint(route, limit)) ++limit;
    const float toLimit = distanceAlong(pts, target_, pos, limit);

    const plat::VehicleTuning* tuning = car ? &car->tuning() : nullptr;
    const float wheelbase = tuning ? std::max(1.0f, tuning->frontZ - tuning->rearZ) : 2.6f;
    const float topMs = tuning ? tuning->topSpeedKmh / 3.6f : 20.0f;
    float lock = tuning ? tuning->maxSteerAngle : 35.0f;
    if (tuning) lock *= plat::lerp(1.0f, tuning->highSpeedSteer, std::fabs(speed) / topMs);
    const float lookahead = std::max(2.0f, route.lookahead + 0.3f * std::fabs(speed));
    const Vec3 aim = aimPoint(pts, target_, pos, lookahead, limit);

    Drive d;
    d.steer = pursuitSteer(pos, rot, aim, wheelbase, lock);
    d.handbrake = handbrakeLeg(route, target_);

    // Speed: the hint's (or cruise), slower for the corners ahead and the stop.
    float want = targetSpeed_ > 0 ? targetSpeed_ : route.cruiseSpeed;
    want = std::min(want, topMs);
    float along = distance(flat(pos), flat(pts[target_]));
    for (std::size_t i = target_; i < limit && along < 60; ++i) {
        float turn = turnAt(pts, i);
        float corner = std::max(kMinCornerSpeed, route.cruiseSpeed * (1 - turn / 110.0f));
        want = std::min(want, std::sqrt(corner * corner + 2 * kDecel * along));
        along += distance(flat(pts[i]), flat(pts[i + 1]));
    }
    if (limit + 1 == pts.size() || isStopPoint(route, limit))
        want = std::min(want, std::max(isStopPoint(route, limit) ? 0.0f : 3.0f,
                                       stoppingSpeed(toLimit - 1.0f, kDecel)));
    want = std::min(want, std::max(kMinCornerSpeed, want * (1 - 0.5f * std::fabs(d.steer))));
    if (isStopPoint(route, limit) && toLimit <= route.arriveRadius) want = 0;

    const double now = rt.time().gameTime;
    // Stuck against something: back off for a moment with the wheels the other way.
    if (reverseUntil_ > now) {
        setActivity(fmt::format("backing off, then driving to point {}", target_));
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
        Drive h = hold(speed);
        h.steer = d.steer;
        d = h;
    } else if (err > 0) {
        d.throttle = std::clamp(0.3f + 0.35f * err, 0.0f, 1.0f);
    } else if (err < -0.7f && speed > kStoppedSpeed) {
        d.brake = std::clamp(-0.3f * err, 0.0f, 1.0f);
    }
    setActivity(fmt::format("driving to point {}", target_));
    return d;
}

void Autopilot::feed(Runtime& rt, const Drive& d) {
    auto* vi = rt.find<plat::VirtualInput>();
    if (!vi) return;
    vi->setAxis("Throttle", d.throttle);
    vi->setAxis("Brake", d.brake);
    vi->setAxis("Steer", d.steer);
    if (d.handbrake != handbrakeHeld_) {
        handbrakeHeld_ = d.handbrake;
        if (d.handbrake)
            vi->press("Handbrake");
        else
            vi->release("Handbrake");
    }
}

}  // namespace autopilot
