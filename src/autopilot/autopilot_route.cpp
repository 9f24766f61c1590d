/*
 * Converts route hints between scene-file JSON and AutopilotHint, and checks a finished route.
 * Decoding returns an empty string on success or an error text, and encoding leaves out members
 * that hold their default. One table of kinds serves the parser, the writer and the error texts,
 * so a spelling changes in one place. A single hint cannot tell how many points its route has, so
 * the upper bound of `at` is checked later, on the whole route.
 */
#include "autopilot/autopilot_route.hpp"

#include <array>
#include <string_view>

namespace {
struct HintName {
    HintKind kind;
    std::string_view name;
};
// Searched by value, so the order matters only for the list in error texts. A kind with no row
// here is written as "?" and cannot be read back.
constexpr std::array<HintName, 5> kHintKinds = {{{HintKind::slow, "slow"},
                                                 {HintKind::cruise, "cruise"},
                                                 {HintKind::stopAndWait, "stop-and-wait"},
                                                 {HintKind::click, "click"},
                                                 {HintKind::handbrake, "handbrake"}}};

std::string kindList() {
    std::string s;
    for (const auto& k : kHintKinds) s += (s.empty() ? "" : ", ") + std::string(k.name);
    return s;
}
}  // namespace

std::string_view hintKindName(HintKind k) {
    for (const auto& h : kHintKinds)
        if (h.kind == k) return h.name;
    return "?";
}

std::optional<HintKind> parseHintKind(std::string_view name) {
    for (const auto& h : kHintKinds)
        if (h.name == name) return h.kind;
    return std::nullopt;
}

std::string plat::FieldCodec<AutopilotHint>::decode(const nlohmann::json& j, AutopilotHint& out,
                                                    LoadContext&) {
    if (!j.is_object()) return "expected {\"at\": N, \"hint\": KIND, ...}";
    // Keys that are absent keep the defaults set here, whatever `out` held before. After a later
    // error it stays partly filled.
    out = AutopilotHint{};
    auto str = [&](const char* key, std::string& s) -> std::string {
        if (!j.contains(key)) return {};
        if (!j[key].is_string()) return std::string(key) + ": expected a string";
        s = j[key].get<std::string>();
        return {};
    };
    auto num = [&](const char* key, float& f) -> std::string {
        if (!j.contains(key)) return {};
        if (!j[key].is_number()) return std::string(key) + ": expected a number";
        f = j[key].get<float>();
        return {};
    };
    // Refusing unknown keys turns a typo such as "sped" into an error instead of a speed silently
    // left at 0.
    for (auto it = j.begin(); it != j.end(); ++it) {
        static constexpr std::array<std::string_view, 9> known = {
            "at", "hint", "speed", "active", "inactive", "event", "fields", "seconds", "button"};
        bool ok = false;
        for (auto k : known) ok = ok || it.key() == k;
        if (!ok) return "unknown key '" + it.key() + "' in a route hint";
    }
    // The type test comes before get<int>, and 2.0 is refused because JSON reads it as a float.
    if (!j.contains("at") || !j["at"].is_number_integer() || j["at"].get<int>() < 0)
        return "at: expected a point index (0 or more)";
    out.at = j["at"].get<int>();
    std::string kind;
    // str accepts a missing key, so its absence needs a test of its own.
    if (auto e = str("hint", kind); !e.empty()) return e;
    if (!j.contains("hint")) return "hint: expected a kind (" + kindList() + ")";
    const auto parsed = parseHintKind(kind);
    if (!parsed) return "hint: unknown kind '" + kind + "' (" + kindList() + ")";
    out.hint = *parsed;
    for (auto [key, slot] : {std::pair{"active", &out.active}, std::pair{"inactive", &out.inactive},
                             std::pair{"event", &out.event}, std::pair{"button", &out.button}})
        if (auto e = str(key, *slot); !e.empty()) return e;
    if (auto e = num("speed", out.speed); !e.empty()) return e;
    if (auto e = num("seconds", out.seconds); !e.empty()) return e;
    if (j.contains("fields")) {
        if (!j["fields"].is_object()) return "fields: expected an object";
        out.fields = j["fields"];
    }
    if (out.hint == HintKind::click && out.button.empty())
        return "a click hint needs a \"button\" path";
    // Runs after all members are read because it weighs them together: seconds of -1 passes with
    // an event but not alone.
    if (out.hint == HintKind::stopAndWait && out.active.empty() && out.inactive.empty() &&
        out.event.empty() && out.seconds <= 0)
        return "a stop-and-wait hint needs active, inactive, event or seconds";
    return {};
}

void plat::FieldCodec<AutopilotHint>::encode(const AutopilotHint& h, nlohmann::json& out) {
    nlohmann::json j = {{"at", h.at}, {"hint", std::string(hintKindName(h.hint))}};
    if (h.speed != 0) j["speed"] = h.speed;
    if (!h.active.empty()) j["active"] = h.active;
    if (!h.inactive.empty()) j["inactive"] = h.inactive;
    if (!h.event.empty()) j["event"] = h.event;
    if (!h.fields.empty()) j["fields"] = h.fields;
    if (h.seconds != 0) j["seconds"] = h.seconds;
    if (!h.button.empty()) j["button"] = h.button;
    out = j;
}

void AutopilotRoute::validate(const AutopilotRoute& r, plat::Validation& v) {
    for (std::size_t i = 0; i < r.hints.size(); ++i) {
        const AutopilotHint& h = r.hints[i];
        // An `at` of -1 set in code becomes a huge unsigned value in the cast and is reported too.
        if (static_cast<std::size_t>(h.at) >= r.points.size())
            v.error("hints/" + std::to_string(i) + "/at",
                    "point " + std::to_string(h.at) + " is past the route's last point (" +
                        std::to_string(r.points.size()) + " points)");
    }
}
