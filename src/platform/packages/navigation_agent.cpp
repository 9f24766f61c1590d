/*
 * Moves an object along a list of points, spending a per-frame distance budget that carries over
 * from one point to the next. Setting a destination appends it to a copy of the corridor, and
 * setting a route restarts at its first point. next_ marks the point being walked to, and arrived_
 * ends the work until a new route is set.
 */
#include "platform/packages/navigation_agent.hpp"

#include <algorithm>

#include "platform/core/object.hpp"

namespace plat {

namespace {
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

void NavigationAgent::describe(TypeInfo<NavigationAgent>& t) {
    t.field("speed", &NavigationAgent::speed);
    t.field("angularSpeed", &NavigationAgent::angularSpeed);
    t.field("stoppingDistance", &NavigationAgent::stoppingDistance);
    t.field("updateRotation", &NavigationAgent::updateRotation);
    t.field("corridor", &NavigationAgent::corridor);
    t.method("stop", &NavigationAgent::stop);
}

void NavigationAgent::setDestination(Vec3 point) {
    std::vector<Vec3> r = corridor;
    r.push_back(point);
    setRoute(std::move(r));
}

void NavigationAgent::setRoute(std::vector<Vec3> points) {
    route_ = std::move(points);
    next_ = 0;
    // An empty route counts as arrived, the same state that stop() leaves.
    arrived_ = route_.empty();
}

void NavigationAgent::stop() {
    route_.clear();
    next_ = 0;
    arrived_ = true;
}

float NavigationAgent::remainingDistance() const {
    if (arrived_ || next_ >= route_.size()) return 0;
    Vec3 from = flat(object().position());
    float d = 0;
    for (std::size_t i = next_; i < route_.size(); ++i) {
        d += distance(from, flat(route_[i]));
        from = flat(route_[i]);
    }
    return d;
}

void NavigationAgent::advance(double gameDt, double) {
    if (arrived_ || route_.empty() || gameDt <= 0) return;
    Object& o = object();
    Vec3 pos = o.position();
    float budget = std::max(0.0f, speed) * static_cast<float>(gameDt);
    Vec3 heading{};
    while (next_ < route_.size()) {
        const bool last = next_ + 1 == route_.size();
        // Taking the agent's own height makes the distance purely horizontal.
        const Vec3 goal{route_[next_].x, pos.y, route_[next_].z};
        const Vec3 to = goal - pos;
        const float dist = to.length();
        // Only the destination honours the stopping distance; corridor points are walked right up
        // to.
        const float stopAt = last ? std::max(0.0f, stoppingDistance) : 0.0f;
        if (dist <= stopAt + 1e-4f) {
            if (last) {
                arrived_ = true;
                break;
            }
            ++next_;
            continue;
        }
        // Never oversteps the point. A budget of 0.5 with 0.2 left to a corner leaves 0.3 for the
        // next leg.
        const float step = std::min(budget, dist - stopAt);
        heading = to / dist;
        pos += heading * step;
        budget -= step;
        if (budget <= 1e-6f) {
            // Reports arrival in the frame that gets there, not one frame later.
            if (last && dist - step <= stopAt + 1e-4f) arrived_ = true;
            break;
        }
    }
    o.setPosition(pos);
    // The heading is that of the last leg walked, and stays zero if no leg was.
    if (updateRotation && heading.lengthSquared() > 0) {
        const Quat want = lookRotation(heading);
        o.setRotation(rotateTowards(o.rotation(), want,
                                    std::max(0.0f, angularSpeed) * static_cast<float>(gameDt)));
    }
}

}  // namespace plat
