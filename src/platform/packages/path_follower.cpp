/*
 * Measures a path by arc length and moves an object along it, firing the calls attached to its
 * waypoints. The path is built lazily: the first query after a rebuild() turns waypoints or child
 * objects into points and a table of distances, and later queries search that table. The follower
 * keeps only a distance along the path and the index of the next waypoint to fire. Each frame it
 * spends its time step from waypoint to waypoint, writing the pose before handlers run, because
 * those may pause, stop or restart it.
 */
#include "platform/packages/path_follower.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codec_json.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

// --- scene-file form of a waypoint ------------------------------------------------------

std::string FieldCodec<PathWaypoint>::decode(const nlohmann::json& j, PathWaypoint& out,
                                             LoadContext& ctx) {
    // The array form carries no events, so any left in a reused waypoint must go first. An empty
    // string returned from here means success.
    out.events.clear();
    if (j.is_array()) return FieldCodec<Vec3>::decode(j, out.position, ctx);
    if (!j.is_object()) return "expected [x, y, z] or {\"position\", \"events\"}";
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "position" && it.key() != "events")
            return "unknown key '" + it.key() + "' in a waypoint";
    if (!j.contains("position")) return "a waypoint needs a \"position\"";
    if (auto err = FieldCodec<Vec3>::decode(j["position"], out.position, ctx); !err.empty())
        return "position: " + err;
    if (j.contains("events")) {
        if (auto err = FieldCodec<std::vector<Call>>::decode(j["events"], out.events, ctx);
            !err.empty())
            return "events" + err;
    }
    return {};
}

void FieldCodec<PathWaypoint>::encode(const PathWaypoint& w, nlohmann::json& out) {
    auto p = encoded(w.position);
    // A waypoint without events is written in the short array form, which decode() reads back.
    if (w.events.empty()) {
        out = p;
        return;
    }
    out = {{"position", p}, {"events", encoded(w.events)}};
}

// --- Path ---------------------------------------------------------------------------------

void Path::describe(TypeInfo<Path>& t) {
    t.field("waypoints", &Path::waypoints);
    t.field("useChildren", &Path::useChildren);
    t.field("curve", &Path::curve);
    t.field("closed", &Path::closed);
    t.field("curveSamples", &Path::curveSamples);
    t.method("rebuild", &Path::rebuild);
}

void Path::setPoints(const std::vector<Vec3>& localPoints) {
    waypoints.clear();
    for (const Vec3& p : localPoints) waypoints.push_back(PathWaypoint{p, {}});
    // With useChildren left on, the child objects would be used and the new points ignored.
    useChildren = false;
    rebuild();
}

// Only marks the tables as stale; the next query builds them. Call it after editing waypoints or
// shape settings, or after moving child waypoints, since the tables do not notice such changes.
void Path::rebuild() { built_ = false; }

void Path::ensureBuilt() const {
    if (built_) return;
    built_ = true;
    points_.clear();
    children_.clear();
    samples_.clear();
    waypointDistances_.clear();
    length_ = 0;
    const Object& self = object();
    if (useChildren) {
        for (std::size_t i = 0; i < self.childCount(); ++i) {
            Object* c = self.child(i);
            // Skipped children take no index, so children_ stays in step with points_.
            if (!c || c->isDestroying()) continue;
            points_.push_back(self.inverseTransformPoint(c->position()));
            // Stored in local space, so the path's points follow when its object moves. The
            // measured distances do not, so a change of scale needs a rebuild().
            children_.push_back(c->ref());
        }
    } else {
        for (const auto& w : waypoints) points_.push_back(w.position);
    }
    const std::size_t n = points_.size();
    if (n == 0) return;
    waypointDistances_.assign(n, 0.0f);
    // A single point gets one sample and length 0, which the queries treat as a special case.
    samples_.push_back(Sample{0, 0, 0});
    if (n < 2) return;
    // A closed path has one more segment, from the last point back to the first: four points give
    // four segments instead of three.
    const std::size_t segments = closed ? n : n - 1;
    // A straight segment is exact with its end point alone; a curve is approximated by short
    // chords.
    const int perSegment = curve ? std::clamp(curveSamples, 1, 256) : 1;
    // Arc length is measured in world units, so a scaled path object measures true.
    Vec3 prev = self.transformPoint(points_[0]);
    float d = 0;
    for (std::size_t s = 0; s < segments; ++s) {
        waypointDistances_[s] = d;
        for (int k = 1; k <= perSegment; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(perSegment);
            const Vec3 p = self.transformPoint(localPoint(static_cast<std::uint32_t>(s), u));
            d += distance(prev, p);
            prev = p;
            samples_.push_back(Sample{d, static_cast<std::uint32_t>(s), u});
        }
    }
    // The last waypoint of an open path starts no segment, so the loop has not set its distance.
    if (!closed) waypointDistances_[n - 1] = d;
    length_ = d;
}

// Curved segments are uniform Catmull-Rom splines: u = 0 gives the segment's first point and u = 1
// its second, with the neighbours on both sides shaping the bend.
Vec3 Path::localPoint(std::uint32_t segment, float u) const {
    const std::size_t n = points_.size();
    const std::size_t i1 = segment, i2 = (segment + 1) % n;
    if (!curve) return lerpUnclamped(points_[i1], points_[i2], u);
    // A closed path takes its neighbours around the seam: with four points, segment 0 uses point 3
    // before it. An open path repeats its end point instead.
    const std::size_t i0 = closed ? (segment + n - 1) % n : (segment == 0 ? 0 : segment - 1);
    const std::size_t i3 = closed ? (segment + 2) % n : std::min<std::size_t>(segment + 2, n - 1);
    const Vec3 p0 = points_[i0], p1 = points_[i1], p2 = points_[i2], p3 = points_[i3];
    const float u2 = u * u, u3 = u2 * u;
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
           0.5f;
}

// The derivative by u of localPoint(), term by term. It picks the same four points, so a change to
// one function must be made in the other too.
Vec3 Path::localDerivative(std::uint32_t segment, float u) const {
    const std::size_t n = points_.size();
    const std::size_t i1 = segment, i2 = (segment + 1) % n;
    if (!curve) return points_[i2] - points_[i1];
    const std::size_t i0 = closed ? (segment + n - 1) % n : (segment == 0 ? 0 : segment - 1);
    const std::size_t i3 = closed ? (segment + 2) % n : std::min<std::size_t>(segment + 2, n - 1);
    const Vec3 p0 = points_[i0], p1 = points_[i1], p2 = points_[i2], p3 = points_[i3];
    return ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * u) +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (3.0f * u * u)) *
           0.5f;
}

float Path::wrap(float d) const {
    if (length_ <= 0) return 0;
    if (closed) {
        // fmod keeps the sign, hence the correction: with length 10, a distance of 23 gives 3 and
        // -3 gives 7. The full length itself becomes 0.
        d = std::fmod(d, length_);
        return d < 0 ? d + length_ : d;
    }
    return std::clamp(d, 0.0f, length_);
}

const Path::Sample* Path::locate(float d, float& u) const {
    if (samples_.size() < 2) {
        u = 0;
        return samples_.empty() ? nullptr : &samples_[0];
    }
    d = wrap(d);
    // Starts at the second sample so that the one before the result always exists.
    auto it = std::lower_bound(samples_.begin() + 1, samples_.end(), d,
                               [](const Sample& s, float v) { return s.distance < v; });
    if (it == samples_.end()) it = samples_.end() - 1;
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    // When the earlier sample closes the previous segment, the same place is u = 0 in this one.
    // Between distance 4 (segment 0, u = 1) and 6 (segment 1, u = 0.5), a distance of 5 gives u =
    // 0.25.
    const float ua = a.segment == b.segment ? a.u : 0.0f;
    const float span = b.distance - a.distance;
    // Samples at the same distance, as from repeated waypoints, have no span to divide by, so the
    // later one is taken.
    const float f = span > 1e-9f ? (d - a.distance) / span : 1.0f;
    u = ua + (b.u - ua) * std::clamp(f, 0.0f, 1.0f);
    return &b;
}

float Path::length() const {
    ensureBuilt();
    return length_;
}

Vec3 Path::pointAt(float d) const {
    ensureBuilt();
    if (points_.empty()) return object().position();
    if (points_.size() == 1) return object().transformPoint(points_[0]);
    float u = 0;
    const Sample* s = locate(d, u);
    return object().transformPoint(localPoint(s->segment, u));
}

Vec3 Path::tangentAt(float d) const {
    ensureBuilt();
    const Object& self = object();
    if (points_.size() >= 2) {
        float u = 0;
        const Sample* s = locate(d, u);
        const Vec3 p = localPoint(s->segment, u);
        // Transforming two points and subtracting applies the object's rotation and scale to the
        // direction while its position cancels out.
        const Vec3 t = self.transformPoint(p + localDerivative(s->segment, u)) -
                       self.transformPoint(p);
        if (t.lengthSquared() > 1e-12f) return t.normalized();
        // A repeated waypoint: look across the gap instead.
        const Vec3 across = pointAt(d + 0.01f) - pointAt(d - 0.01f);
        // At an open end one side is clamped and the gap is half as wide. If both points still
        // coincide, the object's forward direction is used.
        if (across.lengthSquared() > 1e-12f) return across.normalized();
    }
    return self.forward();
}

// Projects the point onto each chord between samples, so on a curve the answer is as fine as the
// sampling. Where two stretches are equally near, the earlier one wins.
float Path::closestDistance(Vec3 world) const {
    ensureBuilt();
    if (samples_.size() < 2) return 0;
    float best = 0, bestSq = 1e30f;
    const Object& self = object();
    Vec3 a = self.transformPoint(localPoint(0, 0));
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        const Vec3 b = self.transformPoint(localPoint(samples_[i].segment, samples_[i].u));
        const Vec3 ab = b - a;
        const float l2 = ab.lengthSquared();
        const float f = l2 > 1e-12f ? std::clamp(dot(world - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
        const float dSq = (a + ab * f - world).lengthSquared();
        if (dSq < bestSq) {
            bestSq = dSq;
            // A projection a quarter of the way along a chord from distance 4 to 6 gives 4.5.
            best = samples_[i - 1].distance + (samples_[i].distance - samples_[i - 1].distance) * f;
        }
        a = b;
    }
    return closed ? wrap(best) : best;
}

std::size_t Path::waypointCount() const {
    ensureBuilt();
    return points_.size();
}

float Path::waypointDistance(std::size_t i) const {
    ensureBuilt();
    return i < waypointDistances_.size() ? waypointDistances_[i] : length_;
}

Vec3 Path::waypointPosition(std::size_t i) const {
    ensureBuilt();
    return i < points_.size() ? object().transformPoint(points_[i]) : object().position();
}

const std::vector<Call>& Path::waypointEvents(std::size_t i) const {
    // Gives the function something lasting to refer to when there are no events. Otherwise the
    // result refers to a list owned by the path or a child's Waypoint, valid only while that owner
    // and list stay as they are.
    static const std::vector<Call> kNone;
    ensureBuilt();
    if (useChildren) {
        if (i >= children_.size()) return kNone;
        Object* c = children_[i].get();
        const Waypoint* w = c ? c->getComponent<Waypoint>() : nullptr;
        return w ? w->events : kNone;
    }
    return i < waypoints.size() ? waypoints[i].events : kNone;
}

// --- PathFollower -------------------------------------------------------------------------

void PathFollower::describe(TypeInfo<PathFollower>& t) {
    t.field("path", &PathFollower::path);
    t.field("speed", &PathFollower::speed);
    t.field("orientToPath", &PathFollower::orientToPath);
    t.field("rotationOffset", &PathFollower::rotationOffset);
    t.field("loop", &PathFollower::loop);
    t.field("startAtPathStart", &PathFollower::startAtPathStart);
    t.field("startDistance", &PathFollower::startDistance);
    t.field("onEnd", &PathFollower::onEnd);
    t.method("enable", &PathFollower::enable);
    t.method("disable", &PathFollower::disable);
    // The cast picks one of the two pause() overloads, and each gets its own name for scene files.
    t.method("pause", static_cast<void (PathFollower::*)()>(&PathFollower::pause));
    t.method("pauseFor", static_cast<void (PathFollower::*)(double)>(&PathFollower::pause));
    t.method("resume", &PathFollower::resume);
    t.method("stop", &PathFollower::stop);
    t.method("restart", &PathFollower::restart);
    t.method("changeSpeed", &PathFollower::changeSpeed);
}

void PathFollower::enable() {
    // Cleared here as well because onEnable() does not run when the follower is already enabled.
    paused_ = false;
    pauseLeft_ = -1;
    if (!enabled()) setEnabled(true);
}

void PathFollower::disable() { setEnabled(false); }

void PathFollower::pause() {
    paused_ = true;
    pauseLeft_ = -1;
}

void PathFollower::pause(double seconds) {
    paused_ = true;
    // Zero or less becomes 0, which runs out at the next advance(). A negative pauseLeft_ is kept
    // for pauses without an end.
    pauseLeft_ = seconds > 0 ? seconds : 0;
}

void PathFollower::resume() {
    if (stopped_) return;
    paused_ = false;
    pauseLeft_ = -1;
}

void PathFollower::stop() {
    // Marks the run as over, so the next enable begins again from the start; disable() leaves the
    // mark unset and enabling then continues from the same distance.
    stopped_ = true;
    paused_ = false;
    pauseLeft_ = -1;
    setEnabled(false);
}

void PathFollower::restart() {
    paused_ = false;
    pauseLeft_ = -1;
    stopped_ = false;
    started_ = false;
    if (!enabled()) {
        setEnabled(true);  // onEnable begins
        return;
    }
    // On an inactive object nothing begins yet; started_ is false, so onEnable() does it later.
    if (isActiveAndEnabled()) begin();
}

void PathFollower::changeSpeed(float v) { speed = v; }

void PathFollower::onEnable() {
    // Registers with the mover system, without which advance() would not be called.
    MovingComponent::onEnable();
    paused_ = false;
    pauseLeft_ = -1;
    if (stopped_) {
        stopped_ = false;
        started_ = false;
    }
    if (!started_) begin();
}

void PathFollower::begin() {
    Path* p = path.get();
    if (!p) return;  // no path yet: begins at the first frame that has one
    started_ = true;
    stopped_ = false;
    reachedEnd_ = false;
    travelled_ = 0;
    const float length = p->length();
    if (startAtPathStart) {
        double d = startDistance;
        // A closed path wraps the start distance and an open one clamps it: with length 10, -3
        // becomes 7 or 0.
        if (p->closed && length > 0) {
            d = std::fmod(d, static_cast<double>(length));
            if (d < 0) d += length;
        } else {
            d = std::clamp<double>(d, 0.0, length);
        }
        distance_ = d;
    } else {
        distance_ = p->closestDistance(object().position());
    }
    // Skips waypoints already behind the start. The small tolerance keeps one exactly at the
    // start: with waypoints at 0, 4 and 9 and a start at 4, the one at 4 fires first.
    nextEvent_ = 0;
    const std::size_t n = p->waypointCount();
    while (nextEvent_ < n && p->waypointDistance(nextEvent_) < distance_ - 1e-4) ++nextEvent_;
    writePose();
}

bool PathFollower::canMove() const {
    return isActiveAndEnabled() && started_ && !stopped_ && !paused_ && !reachedEnd_;
}

void PathFollower::writePose() {
    Path* p = path.get();
    if (!p) return;
    const float d = static_cast<float>(distance_);
    const Vec3 pos = p->pointAt(d);
    if (orientToPath) {
        object().setPose(pos, lookRotation(p->tangentAt(d)) * fromEuler(rotationOffset));
    } else {
        object().setPosition(pos);
    }
}

bool PathFollower::fireNext(Path& p) {
    // Advanced before the handlers run, so that a handler calling restart() can set its own index
    // without it being changed afterwards.
    const std::size_t i = nextEvent_++;
    writePose();  // handlers see the follower at its waypoint
    // A copy: a handler may edit or destroy the path.
    const std::vector<Call> calls = p.waypointEvents(i);
    for (const Call& c : calls) runtime().invokeCall(c);
    // False tells advance() to drop the rest of the frame, because a handler paused, stopped or
    // disabled the follower.
    return canMove();
}

void PathFollower::advance(double gameDt, double) {
    if (!isActiveAndEnabled() || stopped_ || reachedEnd_) return;
    // Covers a follower that was enabled before it had a path.
    if (!started_) begin();
    Path* p = path.get();
    if (!started_ || !p) return;
    if (paused_ && pauseLeft_ < 0) return;
    double dt = gameDt;
    if (paused_) {
        pauseLeft_ -= dt;
        if (pauseLeft_ > 0) return;
        // With 0.010 s of pause left and a step of 0.016 s, the follower still moves for 0.006 s.
        dt = -pauseLeft_;  // the part of the frame after the pause ran out
        paused_ = false;
        pauseLeft_ = -1;
    }
    const double length = p->length();
    const std::size_t count = p->waypointCount();
    if (length <= 1e-6) {
        // Nothing to travel: every waypoint is passed at once, then the run is over.
        while (nextEvent_ < count)
            if (!fireNext(*p)) return;
        reachedEnd_ = true;
        // Runs over a copy, since a handler may change onEnd while it is being walked.
        for (const Call& c : std::vector<Call>(onEnd)) runtime().invokeCall(c);
        return;
    }
    // Bounded, so a handler that restarts the follower at a waypoint cannot spin forever.
    for (int guard = 0; guard < 100000 && dt > 0; ++guard) {
        const double v = std::max(0.0f, speed);
        // Zero or negative speed stands still; the follower never runs backwards.
        if (v <= 0) break;
        const bool eventAhead = nextEvent_ < count;
        const double target = eventAhead ? std::min<double>(p->waypointDistance(nextEvent_), length)
                                         : length;
        // Time needed to reach the next stop. At speed 10, from 4 to a waypoint at 5 with dt =
        // 0.15, it takes 0.1; the event fires and the remaining 0.05 carries on to 5.5.
        const double need = std::max(0.0, target - distance_) / v;
        if (need > dt) {
            distance_ += v * dt;
            // Unlike distance_, this total is not reset when a loop starts over.
            travelled_ += v * dt;
            dt = 0;
            break;
        }
        travelled_ += std::max(0.0, target - distance_);
        distance_ = target;
        dt -= need;
        if (eventAhead) {
            if (!fireNext(*p)) return;
            continue;
        }
        if (loop) {
            // Starts the next lap with the time left in this frame, and the waypoints fire again
            // from the first. An open path jumps back to its beginning.
            distance_ = 0;
            nextEvent_ = 0;
            continue;
        }
        // Set before the handlers run, so that a restart() from onEnd can clear it and the new run
        // stands.
        reachedEnd_ = true;
        writePose();
        for (const Call& c : std::vector<Call>(onEnd)) runtime().invokeCall(c);
        return;
    }
    // Places the object where the last partial step ended, after any waypoints passed on the way.
    writePose();
}

}  // namespace plat
