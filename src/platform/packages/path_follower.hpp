#pragma once
// Authored paths and the component that moves an object along one.
//
// A Path holds ordered waypoints, either as its own list of points (local to the path's
// object) or as its child objects (their positions, in child order). It joins them with
// straight segments or a Catmull-Rom curve through every waypoint, open or closed, and is
// measured by arc length: pointAt(d) / tangentAt(d) take a distance from the start.
// Each waypoint may carry calls that a follower fires when it passes it: in the list form
// {"position": [x,y,z], "events": [call, ...]} (a bare [x,y,z] is a point without calls),
// in the child form a Waypoint component on the child.
//
// A PathFollower moves its object along a Path at `speed` units per second of game time
// (it stands still at time scale 0) and writes the object's world pose, so a kinematic
// body on the object follows.
//   enable     starts or continues; also clears a pending pause. The first start (and the
//              first after stop) places the object at `startDistance` when
//              startAtPathStart is set, else at the point of the path nearest to it.
//   disable    stops moving, keeps the pose.
//   pause      no time limit or for N seconds; idempotent. resume: idempotent, harmless
//              when not paused.
//   stop       halts for good and disables the follower: resume does nothing; enabling
//              again restarts from the start.
//   changeSpeed takes effect at once (negative speeds count as 0: followers never reverse).
// Waypoint calls fire once per pass, in path order, even when one frame passes several;
// the follower is placed at each waypoint before its calls run, and a call that pauses,
// stops or disables it leaves it there. At the end of an open run it loops (jumps back to
// the start; a closed path simply continues) or stops with reachedEnd() and fires onEnd.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/mover_system.hpp"

namespace plat {

struct PathWaypoint {
    Vec3 position{};
    std::vector<Call> events;
};

template <>
struct FieldCodec<PathWaypoint> {
    static std::string decode(const nlohmann::json& j, PathWaypoint& out, LoadContext& ctx);
    static void encode(const PathWaypoint& w, nlohmann::json& out);
};

// The calls of a waypoint given as a child object of a Path.
class Waypoint : public Component {
public:
    std::vector<Call> events;

    static void describe(TypeInfo<Waypoint>& t) { t.field("events", &Waypoint::events); }
};

class Path : public Component {
public:
    std::vector<PathWaypoint> waypoints;  // local to the path's object
    bool useChildren = false;             // waypoints are the child objects instead
    bool curve = false;                   // Catmull-Rom through the waypoints
    bool closed = false;                  // the last waypoint joins the first
    int curveSamples = 16;                // samples per curve segment for arc length

    // Replaces the list of points (local) and remeasures.
    void setPoints(const std::vector<Vec3>& localPoints);
    // Remeasures after waypoints, children or options changed (done lazily at first use).
    void rebuild();

    [[nodiscard]] float length() const;
    // World point and unit tangent at a distance from the start (clamped to 0..length; a
    // closed path wraps).
    [[nodiscard]] Vec3 pointAt(float distance) const;
    [[nodiscard]] Vec3 tangentAt(float distance) const;
    // The distance of the point of the path nearest to a world point.
    [[nodiscard]] float closestDistance(Vec3 worldPoint) const;

    [[nodiscard]] std::size_t waypointCount() const;
    [[nodiscard]] float waypointDistance(std::size_t i) const;
    [[nodiscard]] Vec3 waypointPosition(std::size_t i) const;  // world
    // The calls of waypoint i (empty when it has none).
    [[nodiscard]] const std::vector<Call>& waypointEvents(std::size_t i) const;

    static void describe(TypeInfo<Path>& t);

private:
    struct Sample {
        float distance = 0;
        std::uint32_t segment = 0;
        float u = 0;  // parameter within the segment
    };
    void ensureBuilt() const;
    [[nodiscard]] Vec3 localPoint(std::uint32_t segment, float u) const;
    [[nodiscard]] Vec3 localDerivative(std::uint32_t segment, float u) const;
    [[nodiscard]] const Sample* locate(float distance, float& u) const;  // u within segment
    [[nodiscard]] float wrap(float distance) const;

    mutable bool built_ = false;
    mutable std::vector<Vec3> points_;           // local positions in order
    mutable std::vector<Ref<Object>> children_;  // the child form's waypoint objects
    mutable std::vector<Sample> samples_;
    mutable std::vector<float> waypointDistances_;
    mutable float length_ = 0;
};

class PathFollower : public MovingComponent {
public:
    Ref<Path> path;
    float speed = 5;               // units per second
    bool orientToPath = true;      // turn the object along the path's tangent
    Vec3 rotationOffset{};         // Euler degrees applied on top of the path orientation
    bool loop = false;             // at the end: start over (true) or stop (false)
    bool startAtPathStart = true;  // first start at startDistance (else nearest point)
    float startDistance = 0;
    std::vector<Call> onEnd;       // fired once when an open run reaches its end

    // enable / disable are also plain setEnabled; these add the follower's rules when the
    // component is already in the asked state (enable() then still clears a pause).
    void enable();
    void disable();
    void pause();
    void pause(double seconds);
    void resume();
    void stop();
    // Back to the start (as the first start) and moving, whatever the state.
    void restart();
    void changeSpeed(float v);

    [[nodiscard]] bool isPaused() const { return paused_; }
    [[nodiscard]] bool isStopped() const { return stopped_; }
    [[nodiscard]] bool reachedEnd() const { return reachedEnd_; }
    [[nodiscard]] float distanceAlongPath() const { return static_cast<float>(distance_); }
    // Total distance moved since the last (re)start, laps included.
    [[nodiscard]] float distanceTravelled() const { return static_cast<float>(travelled_); }

    void onEnable() override;
    void advance(double gameDt, double realDt) override;

    static void describe(TypeInfo<PathFollower>& t);

private:
    void begin();  // first start: place at the start and arm the waypoints
    void writePose();
    // Fires the calls of waypoint nextEvent_; false when the follower may no longer move.
    bool fireNext(Path& p);
    [[nodiscard]] bool canMove() const;

    double distance_ = 0;
    double travelled_ = 0;
    double pauseLeft_ = -1;  // < 0: no time limit
    std::size_t nextEvent_ = 0;  // the next waypoint whose calls fire
    bool started_ = false;
    bool paused_ = false;
    bool stopped_ = false;
    bool reachedEnd_ = false;
};

}  // namespace plat
