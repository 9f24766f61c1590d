/*
 * Plane geometry for a driver that follows a list of points, where leg i joins point i - 1 to
 * point i. The functions keep no state: the caller holds the target index, moves it on with
 * reachedPoint(), steers by passing the result of aimPoint() to pursuitSteer(), and can limit
 * speed with distanceAlong(), turnAt() and stoppingSpeed(). Lengths and angles are measured with
 * height removed.
 */
#include "autopilot/route_geometry.hpp"

#include <algorithm>
#include <cmath>

using plat::Quat;
using plat::Vec3;

namespace autopilot {

// Straight line to the target, then the leg lengths up to until. With points at z 0, 10 and 30, a
// vehicle at z 4, target 1 and until 2, that is 6 + 20 = 26.
float distanceAlong(const std::vector<Vec3>& pts, std::size_t target, Vec3 pos, std::size_t until) {
    if (target >= pts.size()) return 0;
    float d = distance(flat(pos), flat(pts[target]));
    for (std::size_t i = target; i < until && i + 1 < pts.size(); ++i)
        d += distance(flat(pts[i]), flat(pts[i + 1]));
    return d;
}

float turnAt(const std::vector<Vec3>& pts, std::size_t i) {
    if (i == 0 || i + 1 >= pts.size()) return 0;
    Vec3 a = flat(pts[i] - pts[i - 1]), b = flat(pts[i + 1] - pts[i]);
    float la = a.length(), lb = b.length();
    if (la < 1e-3f || lb < 1e-3f) return 0;
    // Rounding can push the cosine just past 1 on a straight road, and acos would then return NaN.
    float c = std::clamp(dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * plat::kRad2Deg;
}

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
    // A leg of no length has no direction to project on, so the walk starts at the target itself.
    float s = len > 1e-3f ? std::clamp(dot(flat(pos - a), ab) / (len * len), 0.0f, 1.0f) : 1;
    Vec3 p = a + (b - a) * s;
    float left = lookahead;
    std::size_t i = target;
    // Uses up the lookahead leg by leg. With points at z 0, 10 and 30, a vehicle at z 4 and
    // lookahead 10, the first leg takes 6 and the other 4 end at z 14.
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
    // Past 90 degrees the sine shrinks again and would ease the steering just when the turn needed
    // is largest.
    if (std::fabs(alpha) > plat::kPi / 2) return alpha > 0 ? 1.0f : -1.0f;  // behind: full lock
    float curvature = 2 * std::sin(alpha) / ld;
    // Wheelbase 2.5, aim 10 away at 30 degrees: curvature 0.1, wheel about 14 degrees, or 0.4 of a
    // 35 degree lock.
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
        // Clamping keeps the nearest point on the leg itself, not on its extension.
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
    // From v² = 2ad: 8 metres at 4 m/s² allow 8 m/s.
    return distance <= 0 ? 0 : std::sqrt(2 * decel * distance);
}

}  // namespace autopilot
