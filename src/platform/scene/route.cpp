/*
 * Turns a polyline description into plain JSON objects and answers where a given distance along a
 * polyline falls. Expansion first validates the points, width and template names and stops on any
 * error, so the geometry below works on at least two sound points. It then appends segments,
 * joints and placed entries to one children array, with the authored children last. Leg headings
 * and lengths come from the same small helpers throughout, so pieces and placed objects agree on
 * direction. Angles are kept in degrees and converted to radians only for trigonometry.
 */
#include "platform/scene/route.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace plat {

using nlohmann::json;

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

float horizontal(Vec3 d) { return std::sqrt(d.x * d.x + d.z * d.z); }

// Heading about Y (+Z is 0, +X is 90) and slope about X (climbing is negative) of a leg.
Vec3 legEuler(Vec3 d) {
    // Taking x before z puts zero on +Z: a leg of (50, 5, 0) gives yaw 90 and pitch about -5.7. A
    // vertical leg has no heading and gets yaw 0.
    float yaw = std::atan2(d.x, d.z) * kRadToDeg;
    float pitch = -std::atan2(d.y, horizontal(d)) * kRadToDeg;
    return {pitch, yaw, 0};
}

float legLength(Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

// Leaves out untouched unless all three elements are numbers.
bool readVec3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (const auto& c : j)
        if (!c.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

// An absent key succeeds and leaves out at the caller's default; why is written only on failure.
bool optionalNumber(const json& item, const char* key, float& out, std::string& why) {
    auto it = item.find(key);
    if (it == item.end()) return true;
    if (!it->is_number()) {
        why = fmt::format("\"{}\" must be a number", key);
        return false;
    }
    out = it->get<float>();
    return true;
}

}  // namespace

float routeLength(const std::vector<Vec3>& points) {
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += legLength(points[i - 1], points[i]);
    return total;
}

// Walks the legs, using up the distance as it goes. With legs of 100 and 50 m, distance 120 leaves
// 20 for the second leg, so t is 0.4.
RoutePose routePoseAt(const std::vector<Vec3>& points, float distance) {
    if (points.empty()) return {};
    if (points.size() == 1) return {points[0], {}};
    float left = distance < 0 ? 0 : distance;
    for (std::size_t i = 1; i < points.size(); ++i) {
        float len = legLength(points[i - 1], points[i]);
        Vec3 d = points[i] - points[i - 1];
        // A distance exactly on an inner point belongs to the leg that ends there, so the pose
        // faces along the incoming leg. The last leg takes whatever is left, and the fmin below
        // holds it at the final point.
        if (left <= len || i + 1 == points.size()) {
            // A zero-length leg would divide by zero, so it yields its start point.
            float t = len > 0 ? std::fmin(left / len, 1.0f) : 0;
            return {points[i - 1] + d * t, legEuler(d)};
        }
        left -= len;
    }
    return {points.back(), {}};
}

namespace detail {

// The caller must have found "route" in j already, since the const lookup below does not tolerate
// a missing key.
json expandRoute(const json& j, std::vector<RouteError>& errors) {
    json out = json::object();
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "route") out[it.key()] = it.value();
    const json& r = j["route"];
    auto fail = [&](std::string pointer, std::string cause) {
        errors.push_back({"/route" + pointer, std::move(cause)});
    };
    if (!r.is_object()) {
        fail("", "expected an object with \"points\"");
        return out;
    }
    for (auto it = r.begin(); it != r.end(); ++it) {
        static constexpr std::string_view kKeys[] = {"points", "width", "segment",
                                                     "joint",  "mitre", "place"};
        bool known = false;
        for (auto k : kKeys) known = known || it.key() == k;
        if (!known) fail("/" + it.key(), "unknown key '" + it.key() + "'");
    }

    std::vector<Vec3> points;
    auto pts = r.find("points");
    if (pts == r.end() || !pts->is_array() || pts->size() < 2) {
        fail("/points", "expected at least two points [x, y, z]");
    } else {
        for (std::size_t i = 0; i < pts->size(); ++i) {
            Vec3 p;
            if (!readVec3((*pts)[i], p))
                fail(fmt::format("/points/{}", i), "expected a point [x, y, z]");
            // A bad point is pushed too; its recorded error ends the expansion before the points
            // are used.
            points.push_back(p);
        }
    }
    float width = 8;
    if (auto w = r.find("width"); w != r.end()) {
        if (!w->is_number() || w->get<float>() <= 0)
            fail("/width", "expected a width in metres above 0");
        else
            width = w->get<float>();
    }
    // An empty name afterwards means the key was absent and that kind of piece is not wanted,
    // which is why an authored empty string is refused.
    auto templateName = [&](const char* key, std::string& name) {
        auto it = r.find(key);
        if (it == r.end()) return;
        if (!it->is_string() || it->get<std::string>().empty())
            fail(std::string("/") + key, "expected a template name");
        else
            name = it->get<std::string>();
    };
    std::string segment, joint, mitre;
    templateName("segment", segment);
    templateName("joint", joint);
    templateName("mitre", mitre);
    // An error already in the vector at entry stops the expansion here as well.
    if (!errors.empty()) return out;

    // The heading change at each inner point, in degrees (right turns positive).
    auto turnAt = [&](std::size_t i) {
        // The first and last points have no bend, so the route's outer ends stay square.
        if (i == 0 || i + 1 >= points.size()) return 0.0f;
        // Wraps the difference to -180..180: from heading 170 to -170 the raw -340 becomes a right
        // turn of 20.
        return std::remainder(
            legEuler(points[i + 1] - points[i]).y - legEuler(points[i] - points[i - 1]).y, 360.0f);
    };
    json children = json::array();
    if (!segment.empty())
        for (std::size_t i = 1; i < points.size(); ++i) {
            Vec3 a = points[i - 1], b = points[i];
            json piece = {{"template", segment},
                          {"name", fmt::format("Segment{}", i)},
                          {"position", vec((a + b) * 0.5f)},
                          {"rotation", vec(legEuler(b - a))},
                          {"scale", vec({width, 1, legLength(a, b)})}};
            if (!mitre.empty()) {
                // Each end on the bisector of the bend it meets: the inner side shorter by
                // half the width times tan(turn / 2), the outer side longer, in the piece's
                // unit length (its horizontal run). Capped so the inner side keeps a length.
                const float run = std::max(horizontal(b - a), 1e-3f);
                auto slant = [&](float turn) {
                    // Width 8, a 90 degree turn and a 40 m run give 8 * 1 / 40 = 0.2.
                    const float s = width * std::tan(turn * 0.5f / kRadToDeg) / run;
                    return std::clamp(s, -1.0f, 1.0f);
                };
                // A brace list of pairs that start with a string becomes a JSON object, while the
                // two slants become an array: back end first, front end second. The front is
                // negated because the same bend shortens the same side from the opposite end.
                piece["set"] = {{mitre,
                                 {{"MeshRenderer",
                                   {{"endSlant", {slant(turnAt(i - 1)), -slant(turnAt(i))}}}}}}};
            }
            children.push_back(std::move(piece));
        }
    // A route of two points has no inner point and so gets no joint.
    if (!joint.empty())
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            Vec3 in = legEuler(points[i] - points[i - 1]);
            Vec3 outE = legEuler(points[i + 1] - points[i]);
            float turn = std::remainder(outE.y - in.y, 360.0f);
            // The joint lies flat: where a leg falls away from the point (a crest, the foot
            // of a climb seen from above) it would stand above that leg's road as a lip a
            // wheel catches on, so it sits lower by the most a leg falls within its reach.
            const float halfTurn = turn * 0.5f / kRadToDeg;
            // Half the width on a straight line, growing with the turn; the 0.5 floor caps it at
            // the full width, reached at a turn of 120 degrees.
            const float reach = width * 0.5f / std::max(0.5f, std::cos(halfTurn));
            // Metres dropped per horizontal metre when leaving the point; a climbing, level or
            // near-vertical leg counts as 0.
            auto fall = [](Vec3 away) {
                const float h = horizontal(away);
                return h > 1e-4f ? std::max(0.0f, -away.y / h) : 0.0f;
            };
            // Width 8 on a straight line with one leg falling 4 m over 60 m: 4 * 4 / 60 lowers the
            // joint by about 0.27 m.
            const float drop =
                reach * std::max(fall(points[i - 1] - points[i]), fall(points[i + 1] - points[i]));
            // Adding half the wrapped turn gives the mean heading even across 180: 170 and -170
            // give 180, where a plain average would give 0.
            children.push_back({{"template", joint},
                                {"name", fmt::format("Joint{}", i)},
                                {"position", vec(points[i] - Vec3{0, drop, 0})},
                                {"rotation", vec({0, in.y + turn * 0.5f, 0})},
                                {"scale", vec({width, 1, width})}});
        }

    const float length = routeLength(points);
    if (auto place = r.find("place"); place != r.end()) {
        if (!place->is_array()) {
            fail("/place", "expected an array of objects placed along the route");
        } else {
            // A bad entry is reported and skipped, so one pass covers the remaining entries too.
            for (std::size_t i = 0; i < place->size(); ++i) {
                const json& item = (*place)[i];
                const std::string at = fmt::format("/place/{}", i);
                if (!item.is_object()) {
                    fail(at, "expected an object with \"at\"");
                    continue;
                }
                // Both keys are written below and would silently replace authored values.
                if (item.contains("position") || item.contains("rotation")) {
                    fail(at,
                         "a placed object takes its pose from \"at\", \"side\", \"up\" and "
                         "\"turn\"");
                    continue;
                }
                auto a = item.find("at");
                if (a == item.end() || !a->is_number()) {
                    fail(at + "/at", "expected metres along the route (negative: from the end)");
                    continue;
                }
                float d = a->get<float>();
                // On a 150 m route, -10 becomes 140. Both ends of the line are allowed.
                if (d < 0) d += length;
                if (d < 0 || d > length) {
                    fail(at + "/at", fmt::format("{} is off the route, which is {:.1f} m long",
                                                 a->get<float>(), length));
                    continue;
                }
                float side = 0, up = 0, turn = 0;
                std::string why;
                // Stops at the first bad value, so an entry reports one of these at a time.
                if (!optionalNumber(item, "side", side, why) ||
                    !optionalNumber(item, "up", up, why) ||
                    !optionalNumber(item, "turn", turn, why)) {
                    fail(at, why);
                    continue;
                }
                RoutePose pose = routePoseAt(points, d);
                float yaw = pose.euler.y / kRadToDeg;
                // The heading turned 90 degrees clockwise seen from above: facing +Z gives +X,
                // facing +X gives -Z. It has no height, so "side" never raises or lowers the
                // object.
                Vec3 right{std::cos(yaw), 0, -std::sin(yaw)};
                json placed = json::object();
                // The route-only keys are dropped; the rest, such as a template or components,
                // passes through unchanged.
                for (auto it = item.begin(); it != item.end(); ++it)
                    if (it.key() != "at" && it.key() != "side" && it.key() != "up" &&
                        it.key() != "turn")
                        placed[it.key()] = it.value();
                placed["position"] = vec(pose.position + right * side + Vec3{0, up, 0});
                // The slope is left out so that placed objects stand upright on a climb.
                placed["rotation"] = vec({0, pose.euler.y + turn, 0});
                children.push_back(std::move(placed));
            }
        }
    }
    // Generated objects come first, so authored indices shift: after two segments and one joint,
    // the first authored child is at /children/3.
    if (auto c = j.find("children"); c != j.end() && c->is_array())
        for (const auto& child : *c) children.push_back(child);
    else if (c != j.end())
        children = *c;  // not an array: let the builder report it
    // Replaces the authored list copied into out at the start, which was merged above.
    out["children"] = std::move(children);
    return out;
}

}  // namespace detail
}  // namespace plat
