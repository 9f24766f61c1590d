#pragma once
// Routes: an object description with a "route" key is a polyline that the loader expands
// into ordinary objects before building them. Along each leg it lays one instance of the
// segment template (scaled to the leg: width x 1 x length, facing along the leg), at each
// inner point an optional joint instance (width x 1 x width, facing the mean heading), and
// it places the "place" entries at distances along the line, each facing along the route:
//
//   {"name": "Road", "position": [0, 0, 0],
//    "route": {"points": [[0, 0, 0], [0, 0, 120], [80, 0, 200]], "width": 8,
//              "segment": "road_segment", "joint": "road_joint",
//              "place": [{"template": "checkpoint", "name": "CP1", "at": 0},
//                        {"template": "water_pool", "name": "Pond", "at": 150, "side": 12},
//                        {"name": "Finish", "at": -10, "turn": 180, "components": [...]}]},
//    "children": [...]}
//
// The expanded object keeps every other key of the description; its children are the
// segments ("Segment1".., then "Joint1"..), then the placed entries in their order, then
// the authored children. A placed entry is any object or template instance without a pose;
// "at" is metres along the line from the first point (negative: from the last), "side"
// metres to the right of it, "up" metres above it, "turn" degrees added to its heading.
// Points are local to the route object.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.hpp"

namespace plat {

// A pose along a polyline: the point at `distance` (clamped to the line) and the rotation
// that turns +Z along the leg there (heading and slope, no roll).
struct RoutePose {
    Vec3 position;
    Vec3 euler;  // degrees
};
[[nodiscard]] RoutePose routePoseAt(const std::vector<Vec3>& points, float distance);
[[nodiscard]] float routeLength(const std::vector<Vec3>& points);

namespace detail {

struct RouteError {
    std::string pointer;  // JSON pointer below the route object ("/route/points/1", ...)
    std::string cause;
};

// Expands `j` (an object description with "route") into a plain object description.
// Errors are appended; the result is then only partly expanded and must not be built.
nlohmann::json expandRoute(const nlohmann::json& j, std::vector<RouteError>& errors);

}  // namespace detail
}  // namespace plat
