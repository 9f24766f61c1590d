#pragma once
// The route the autopilot drives through a mission: world points in order, and hints at
// some of them. Points are 3-D: ground drivers follow them on the ground (their height is
// not used), the helicopter's driver flies through them at their height. Put one AutopilotRoute in
// each mission group; the autopilot uses the one that is active (the group of the running mission).
//
//   {"type": "AutopilotRoute",
//    "points": [[0,0,10], [0,0,60], [40,0,90], [80,0,90]],
//    "cruiseSpeed": 12,
//    "hints": [
//      {"at": 1, "hint": "slow", "speed": 5},
//      {"at": 2, "hint": "cruise"},
//      {"at": 3, "hint": "stop-and-wait", "event": "mission", "fields": {"what": "complete"}},
//      {"at": 3, "hint": "click", "button": "/Canvas/Panel/OkButton"}
//    ]}
//
// Hint kinds (several hints may share a point; they run in list order):
//   "slow"           from point `at` on, aim for `speed` m/s (default 5) until the next
//                    speed hint.
//   "cruise"         from point `at` on, back to `speed` (default: the route's cruiseSpeed).
//   "stop-and-wait"  brake to a stop on point `at` and hold still until the condition
//                    holds: `active` (an object path becomes active in the hierarchy),
//                    `inactive` (it stops being active), `event` (a trace event of this
//                    kind appears once the vehicle set off towards point `at`, with every
//                    member of `fields` equal; a parking bar that fills or a caption that
//                    ends is waited for this way),
//                    or, with no condition, `seconds` of game time. With a condition,
//                    `seconds` (when > 0) is a time limit after which it drives on.
//   "click"          stop on point `at`, wait until the UI button at `button` (an object
//                    path) is active, then click it as a player would (pointer on its
//                    rectangle) and drive on.
//   "handbrake"      hold the handbrake on the leg into point `at` (tight turns).
// A hint's `at` must name one of the points (checked when the scene loads).
// The autopilot counts a point as passed when the vehicle comes within `arriveRadius` of
// it, or has gone past it along the leg. It only ever moves the vehicle through the
// virtual axes, buttons and pointer a player uses. Without any hint it still waits while a
// parking bar shows or the vehicle is not under the player's control (captions, cut-scenes,
// fades), and closes the objective panel when it opens.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

// The hint kinds, decoded when the scene loads: an unknown kind is a load error.
enum class HintKind : std::uint8_t { slow, cruise, stopAndWait, click, handbrake };
// The name a scene file writes ("stop-and-wait" for stopAndWait).
[[nodiscard]] std::string_view hintKindName(HintKind k);
[[nodiscard]] std::optional<HintKind> parseHintKind(std::string_view name);

struct AutopilotHint {
    int at = 0;                      // index into AutopilotRoute::points
    HintKind hint = HintKind::slow;  // "slow", "cruise", "stop-and-wait", "click", "handbrake"
    float speed = 0;                 // slow / cruise: target speed in m/s (0: the default)
    std::string active;              // stop-and-wait: path that must become active
    std::string inactive;            // stop-and-wait: path that must stop being active
    std::string event;               // stop-and-wait: trace event kind to wait for
    nlohmann::json fields = nlohmann::json::object();  // ... and its members that must match
    float seconds = 0;   // stop-and-wait: fixed wait, or the time limit of a condition
    std::string button;  // click: path of the button object
};

template <>
struct plat::FieldCodec<AutopilotHint> {
    static std::string decode(const nlohmann::json& j, AutopilotHint& out, LoadContext& ctx);
    static void encode(const AutopilotHint& h, nlohmann::json& out);
};

class AutopilotRoute : public plat::Component {
public:
    std::vector<plat::Vec3> points;    // world points, in driving order
    std::vector<AutopilotHint> hints;  // see above
    float cruiseSpeed = 12;            // m/s when no speed hint applies
    float arriveRadius = 4;            // m: a point is passed within this distance
    float lookahead = 7;               // m: the pure-pursuit look-ahead distance
    plat::Ref<plat::Object> vehicle;   // the driven vehicle; empty: the active "player"

    static void describe(plat::TypeInfo<AutopilotRoute>& t) {
        t.field("points", &AutopilotRoute::points);
        t.field("hints", &AutopilotRoute::hints);
        t.field("cruiseSpeed", &AutopilotRoute::cruiseSpeed);
        t.field("arriveRadius", &AutopilotRoute::arriveRadius);
        t.field("lookahead", &AutopilotRoute::lookahead);
        t.field("vehicle", &AutopilotRoute::vehicle);
        t.validate(&AutopilotRoute::validate);
    }
    // Checked when the scene loads: every hint is at one of the route's points.
    static void validate(const AutopilotRoute& r, plat::Validation& v);
};
