/*
 * Walks a vehicle along a route's points and carries out the hints attached to them. A driver
 * calls begin each frame, then either passes points on the way or, having arrived on a stop point,
 * calls runStopHints until it returns true. hintPoint_ separates the two modes, and target_ stays
 * on the stop point until its hints are done. Trace events are collected per leg, so a wait can
 * end on something that happened before arrival.
 */
#include "autopilot/route_progress.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "autopilot/autopilot.hpp"
#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/driver.hpp"
#include "autopilot/route_geometry.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

namespace autopilot {

namespace {

constexpr std::size_t kMaxLegEvents = 4096;

bool live(const plat::Object* o) { return o && o->activeInHierarchy(); }

// Numbers match by value, so 3 equals 3.0, and a wanted string also matches the JSON text of a
// non-string, so "true" matches true. Otherwise both sides are compared as plain json, where key
// order doesn't count.
bool fieldMatches(const nlohmann::ordered_json& have, const nlohmann::json& want) {
    if (have.is_number() && want.is_number()) return have.get<double>() == want.get<double>();
    if (want.is_string() && !have.is_string()) return have.dump() == want.get<std::string>();
    return nlohmann::json(have) == want;
}

bool eventMatches(const plat::Trace::Json& e, const AutopilotHint& h) {
    auto kind = e.find("kind");
    if (kind == e.end() || !kind->is_string() || kind->get<std::string>() != h.event) return false;
    // Only the fields the hint names are compared: extra event fields are ignored, and a hint
    // without fields matches on the kind alone.
    for (auto it = h.fields.begin(); it != h.fields.end(); ++it) {
        auto f = e.find(it.key());
        if (f == e.end() || !fieldMatches(*f, it.value())) return false;
    }
    return true;
}

}  // namespace

void RouteProgress::noteEvent(const plat::Trace::Json& e) {
    // Once the list is full, further events are dropped until it is next cleared.
    if (legEvents_.size() < kMaxLegEvents) legEvents_.push_back(e);
}

// The max keeps stageStart_ from moving back, and holds it at 1 while target_ is still 0.
void RouteProgress::stageDone() { stageStart_ = std::max(stageStart_, target_); }

bool RouteProgress::begin(const AutopilotRoute& route, plat::Vec3 pos) {
    if (!started_) {
        started_ = true;
        target_ = 0;
        hintPoint_ = kNone;
        hintCursor_ = 0;
        targetSpeed_ = 0;
        stageStart_ = 1;
        legEvents_.clear();
    }
    // A respawn flagged before the start is handled in the same call; with target_ at 0 the search
    // then gets 1 as both bounds.
    if (!relocate_) return false;
    relocate_ = false;
    // Back on the leg nearest to where the respawn put the vehicle; a wait it was in
    // starts again when the point is reached again.
    target_ = nearestLeg(route.points, pos, stageStart_, std::max<std::size_t>(target_, 1));
    hintPoint_ = kNone;
    waitStarted_ = false;
    return true;
}

void RouteProgress::arriveAtStop() {
    hintPoint_ = target_;
    hintCursor_ = 0;
    waitStarted_ = false;
}

void RouteProgress::passPoint(const AutopilotRoute& route) {
    applySpeedHints(route, target_);
    ++target_;
    legEvents_.clear();
}

bool RouteProgress::isStopPoint(const AutopilotRoute& route, std::size_t point) {
    for (const auto& h : route.hints)
        if (static_cast<std::size_t>(h.at) == point &&
            (h.hint == HintKind::stopAndWait || h.hint == HintKind::click))
            return true;
    return false;
}

bool RouteProgress::handbrakeLeg(const AutopilotRoute& route, std::size_t point) {
    for (const auto& h : route.hints)
        if (static_cast<std::size_t>(h.at) == point && h.hint == HintKind::handbrake) return true;
    return false;
}

// With 6 points and target 2, a stop at 4 gives 4, and no stop gives 5. Once target_ equals
// points.size() it comes back unchanged and is not a valid index.
std::size_t RouteProgress::stopLimit(const AutopilotRoute& route) const {
    std::size_t limit = target_;
    while (limit + 1 < route.points.size() && !isStopPoint(route, limit)) ++limit;
    return limit;
}

void RouteProgress::applySpeedHints(const AutopilotRoute& route, std::size_t point) {
    // The last slow or cruise hint listed for a point wins. Without a speed, slow means 5 m/s and
    // cruise means 0, the route's own cruise.
    for (const auto& h : route.hints) {
        if (static_cast<std::size_t>(h.at) != point) continue;
        if (h.hint == HintKind::slow)
            targetSpeed_ = h.speed > 0 ? h.speed : 5.0f;
        else if (h.hint == HintKind::cruise)
            targetSpeed_ = h.speed > 0 ? h.speed : 0.0f;
    }
}

bool RouteProgress::hintDone(DriveFrame& f, const AutopilotHint& h) {
    const double now = f.rt.time().gameTime;
    // The clock starts on the first call for a hint and is kept across frames until waitStarted_
    // is cleared.
    if (!waitStarted_) {
        waitStarted_ = true;
        waitStart_ = now;
    }
    if (h.hint == HintKind::click) {
        plat::Object* o = f.rt.findPath(h.button);
        auto* b = o ? o->getComponent<plat::Button>() : nullptr;
        // A click has no time limit: it is retried on each call until the button can take it.
        if (!f.rt.find<plat::UiSystem>() || !live(o) || !b || !b->enabled() || !b->interactable) {
            f.sayf("waiting at point {} for the button {}", h.at, h.button);
            return false;
        }
        f.controls.click(*o);
        return true;
    }
    // stop-and-wait
    const bool hasCondition = !h.active.empty() || !h.inactive.empty() || !h.event.empty();
    const double waited = now - waitStart_;
    if (!hasCondition) {
        f.sayf("waiting at point {} for {:.1f} s", h.at, h.seconds);
        return waited + 1e-9 >= h.seconds;
    }
    // Any one condition ends the wait; with seconds at 0 there is no time limit.
    if (h.seconds > 0 && waited + 1e-9 >= h.seconds) return true;  // time limit: drive on
    if (!h.active.empty() && live(f.rt.findPath(h.active))) return true;
    // A path that finds no object counts as hidden.
    if (!h.inactive.empty() && !live(f.rt.findPath(h.inactive))) return true;
    if (!h.event.empty())
        for (const auto& e : legEvents_)
            if (eventMatches(e, h)) return true;
    if (!h.event.empty())
        f.sayf("waiting at point {} for the event {}", h.at, h.event);
    else if (!h.active.empty())
        f.sayf("waiting at point {} for {} to show", h.at, h.active);
    else
        f.sayf("waiting at point {} for {} to hide", h.at, h.inactive);
    return false;
}

// Call only while atStop(): from kNone, the + 1 below would wrap target_ to 0. An unfinished hint
// leaves hintCursor_ in place, so the next frame resumes there, while finished hints can follow
// one another within a single frame.
bool RouteProgress::runStopHints(DriveFrame& f) {
    const AutopilotRoute& route = *f.route;
    while (hintCursor_ < route.hints.size()) {
        const AutopilotHint& h = route.hints[hintCursor_];
        if (static_cast<std::size_t>(h.at) == hintPoint_) {
            if (h.hint == HintKind::slow)
                targetSpeed_ = h.speed > 0 ? h.speed : 5.0f;
            else if (h.hint == HintKind::cruise)
                targetSpeed_ = h.speed > 0 ? h.speed : 0.0f;
            else if (h.hint == HintKind::stopAndWait || h.hint == HintKind::click)
                if (!hintDone(f, h)) return false;
        }
        // Each hint times its own wait, so the clock must not carry over.
        waitStarted_ = false;
        ++hintCursor_;
    }
    target_ = hintPoint_ + 1;
    stageStart_ = target_;
    hintPoint_ = kNone;
    legEvents_.clear();
    return true;
}

// Several points can be passed in one call. Don't call it while atStop(): target_ is still the
// stop point, so arriving again would restart its hints and their wait.
bool RouteProgress::advanceFlat(const AutopilotRoute& route, plat::Vec3 pos) {
    const auto& pts = route.points;
    while (target() < pts.size()) {
        const std::size_t t = target();
        if (isStopPoint(route, t)) {
            if (plat::distance(flat(pos), flat(pts[t])) > route.arriveRadius) return false;
            arriveAtStop();
            return true;
        }
        if (!reachedPoint(pts, t, pos, route.arriveRadius)) return false;
        passPoint(route);
    }
    return false;
}

}  // namespace autopilot
