#pragma once
// The geometry of following a route, free of the runtime (unit-tested on its own). Ground
// drivers work on the ground plane: the points' height is not used here.

#include <cstddef>
#include <vector>

#include "platform/core/math.hpp"

namespace autopilot {

// The point on the ground plane.
[[nodiscard]] inline plat::Vec3 flat(plat::Vec3 v) { return {v.x, 0, v.z}; }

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

// Length of the route on the ground from `pos` (projected on the leg into `target`) to
// point `until`.
float distanceAlong(const std::vector<plat::Vec3>& points, std::size_t target, plat::Vec3 pos,
                    std::size_t until);

// The turn at point i in degrees on the ground (0: straight on).
float turnAt(const std::vector<plat::Vec3>& points, std::size_t i);

}  // namespace autopilot
