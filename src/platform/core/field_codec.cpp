/*
 * Turns JSON values into typed fields and back. Decoders return an empty string on success and
 * otherwise a message, to which an outer decoder may prepend the position, as in "[2]: ". Plain
 * values and colours are stored at once, while references to objects and components are handed to
 * the LoadContext as callbacks that fill the field later. Those callbacks hold the field by
 * reference, so it must stay at the same address until they have run.
 */
#include "platform/core/field_codec.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/field_codec_json.hpp"
#include "platform/core/file_read.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

namespace codec {
std::string readBool(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return "expected true or false";
    out = j.get<bool>();
    return {};
}
// With unchecked set, lo and hi are ignored, but the value must still fit a signed 64-bit integer.
// out is untouched on failure.
std::string readInt(const nlohmann::json& j, std::int64_t& out, std::int64_t lo, std::int64_t hi,
                    bool unchecked) {
    if (!j.is_number_integer()) return "expected an integer";
    // Tested before the signed read, which would wrap: 18446744073709551615 would come out as -1
    // and could pass the range check.
    if (j.is_number_unsigned() &&
        j.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return unchecked ? "expected an integer" : "integer out of range";
    auto v = j.get<std::int64_t>();
    if (!unchecked && (v < lo || v > hi)) return "integer out of range";
    out = v;
    return {};
}
std::string readDouble(const nlohmann::json& j, double& out, double limit) {
    if (!j.is_number()) return "expected a number";
    const double v = j.get<double>();
    // The finite test comes first because NaN compares false with everything and would slip past
    // the limit.
    if (!std::isfinite(v) || std::fabs(v) > limit)
        return fmt::format("number {:g} is out of range (-{:g} to {:g})", v, limit, limit);
    out = v;
    return {};
}
std::string readFloat(const nlohmann::json& j, float& out, double limit) {
    double v = 0;
    auto err = readDouble(j, v, limit);
    if (err.empty()) out = static_cast<float>(v);
    return err;
}
std::string readString(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return "expected a string";
    out = j.get<std::string>();
    return {};
}
bool isArray(const nlohmann::json& j) { return j.is_array(); }
std::size_t arraySize(const nlohmann::json& j) { return j.size(); }
const nlohmann::json& element(const nlohmann::json& j, std::size_t i) { return j[i]; }
void writeBool(nlohmann::json& out, bool v) { out = v; }
void writeInt(nlohmann::json& out, std::int64_t v) { out = v; }
void writeUnsigned(nlohmann::json& out, std::uint64_t v) { out = v; }
void writeNumber(nlohmann::json& out, double v) { out = v; }
void writeString(nlohmann::json& out, const std::string& v) { out = v; }
void writeFloats(nlohmann::json& out, const float* v, int n) {
    out = nlohmann::json::array();
    for (int i = 0; i < n; ++i) out.push_back(v[i]);
}
void makeArray(nlohmann::json& out) { out = nlohmann::json::array(); }
// Adds a null element for the caller to fill in. The returned reference lasts only until the next
// append, which may move the array's storage.
nlohmann::json& append(nlohmann::json& out) {
    out.push_back(nullptr);
    return out.back();
}
}  // namespace codec

// Needs exactly n elements. They are written as they are read, so when element 2 fails, out[0] and
// out[1] already hold new values.
std::string decodeFloats(const nlohmann::json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        return "expected an array of " + std::to_string(n) + " numbers";
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return "expected an array of " + std::to_string(n) + " numbers";
        if (auto err = codec::readFloat(j[i], out[i], codec::kMaxVectorComponent); !err.empty())
            return "[" + std::to_string(i) + "]: " + err;
    }
    return {};
}

std::string FieldCodec<Color>::decode(const nlohmann::json& j, Color& c, LoadContext&) {
    if (j.is_string()) {
        auto s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The scan in the condition does the work, hence the empty branches. "#FF8000" gives 255,
        // 128 and 0, stored as 1, about 0.502 and 0, while alpha keeps its 255 and becomes 1.
        if (s.size() == 7 && s[0] == '#' &&
            std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
        } else if (s.size() == 9 && s[0] == '#' &&
                   std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4) {
        } else {
            return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
        }
        c = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return {};
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Starts at 1 so that a three-element array leaves alpha opaque. Reading into v first
        // keeps c unchanged when a component is bad.
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return "expected colour components as numbers";
            if (auto err = codec::readFloat(j[i], v[i]); !err.empty())
                return "[" + std::to_string(i) + "]: " + err;
        }
        c = {v[0], v[1], v[2], v[3]};
        return {};
    }
    return "expected a colour [r, g, b(, a)] or \"#RRGGBB\"";
}

std::string deferObjectRef(const nlohmann::json& j, Ref<Object>& slot, LoadContext& ctx) {
    if (j.is_null()) {
        slot.reset();
        return {};
    }
    if (!j.is_string()) return "expected an object path";
    // An empty return here means only that the lookup was queued; the slot is set when the
    // callback receives the object.
    ctx.deferObject(j.get<std::string>(), [&slot](Object& o) {
        slot = o.ref();
        return std::string{};
    });
    return {};
}

// Works like deferObjectRef, but pick then chooses the component on the object found. The slot
// keeps that component's anchor rather than a pointer, so it can outlive the component.
std::string deferComponentRef(const nlohmann::json& j, std::shared_ptr<detail::Anchor>& slot,
                              LoadContext& ctx, std::function<Component*(Object&)> pick,
                              std::string typeName) {
    if (j.is_null()) {
        slot.reset();
        return {};
    }
    if (!j.is_string()) return "expected an object path";
    ctx.deferObject(
        j.get<std::string>(),
        [&slot, pick = std::move(pick), typeName = std::move(typeName)](Object& o) -> std::string {
            Component* c = pick(o);
            if (!c) {
                // Name the type as scene files do, not by its mangled name.
                std::string shown = typeName;
                // This search through all registered names runs only on failure. If none matches,
                // the message falls back to typeName as given.
                const TypeRegistry& types = o.runtime().types();
                for (const auto& n : types.names())
                    if (const TypeInfoBase* ti = types.find(n);
                        ti && typeName == ti->type().name()) {
                        shown = n;
                        break;
                    }
                return quoteToken(o.path()) + " has no component " + shown;
            }
            slot = c->ref<Component>().anchor();
            return {};
        });
    return {};
}

// Written as four numbers, the array form that decode accepts, so channels are not rounded to 8
// bits.
void FieldCodec<Color>::encode(const Color& c, nlohmann::json& out) { out = {c.r, c.g, c.b, c.a}; }

// The pointer must have been an Object* before it became void*, since the cast back adjusts
// nothing.
void encodeRefPath(const void* objectOrNull, nlohmann::json& out) {
    if (!objectOrNull)
        out = nullptr;
    else
        out = static_cast<const Object*>(objectOrNull)->path();
}

Component* firstComponentOfType(Object& o, const std::type_info&, bool (*isA)(const Component&)) {
    // A component marked destroyed can still be in the list, so it is passed over.
    for (auto& c : o.components())
        if (!c->isDestroyed() && isA(*c)) return c.get();
    return nullptr;
}

Object* ownerOf(const Component& c) { return &c.object(); }

// The JSON type picks the alternative. Integers are tested before numbers in general, because an
// integer is also a number: 3 becomes an int and 3.0 a float. An integer outside the range of int
// is an error and does not fall back to float.
std::string FieldCodec<Value>::decode(const nlohmann::json& j, Value& v, LoadContext& ctx) {
    if (j.is_null())
        v = std::monostate{};
    else if (j.is_boolean())
        v = j.get<bool>();
    else if (j.is_number_integer()) {
        std::int64_t n = 0;
        if (auto err = codec::readInt(j, n, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max());
            !err.empty())
            return err;
        v = static_cast<int>(n);
    } else if (j.is_number()) {
        float f = 0;
        if (auto err = codec::readFloat(j, f); !err.empty()) return err;
        v = f;
    } else if (j.is_string())
        v = j.get<std::string>();
    else if (j.is_object() && j.contains("object")) {
        // v must hold an empty Ref before std::get can hand out a reference to it. Assigning
        // another alternative to v before the callback runs would leave that reference dangling.
        v = Ref<Object>{};
        return deferObjectRef(j["object"], std::get<Ref<Object>>(v), ctx);
    } else
        return "expected an argument: a number, a string, true/false or {\"object\": path}";
    return {};
}

void FieldCodec<Value>::encode(const Value& v, nlohmann::json& out) {
    out = std::visit(
        [](const auto& x) -> nlohmann::json {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<X, Ref<Object>>)
                return {{"object", encoded(x)}};
            else
                return x;
        },
        v);
}

// Fields are filled as they are checked, so c may be partly written when an error is returned. The
// target is queued last, after everything that can be checked at once.
std::string FieldCodec<Call>::decode(const nlohmann::json& j, Call& c, LoadContext& ctx) {
    if (!j.is_object()) return "expected a call {\"target\", \"method\", \"args\"}";
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
            it.key() != "args")
            return "unknown key " + quoteToken(it.key()) + " in a call";
    if (!j.contains("method") || !j["method"].is_string()) return "a call needs a \"method\"";
    c.method = j["method"].get<std::string>();
    if (j.contains("component")) {
        if (!j["component"].is_string()) return "\"component\" must be a type name";
        c.component = j["component"].get<std::string>();
        if (!ctx.runtime().types().find(c.component))
            return "unknown component type " + quoteToken(c.component);
    }
    if (!j.contains("target")) return "a call needs a \"target\" object path";
    if (j.contains("args")) {
        if (auto err = FieldCodec<std::vector<Value>>::decode(j["args"], c.args, ctx); !err.empty())
            return "args" + err;
    }
    const nlohmann::json& target = j["target"];
    // With no target or an empty method name there is nothing to look up, so the reference alone
    // is decoded.
    if (target.is_null() || c.method.empty()) return deferObjectRef(target, c.target, ctx);
    if (!target.is_string()) return "expected an object path";
    // The method must be there when the scene is built, not first found missing when the
    // call is made (a button pressed). Its arguments are not checked: the caller may add
    // its own (a slider its value).
    ctx.deferObject(target.get<std::string>(), [&c](Object& o) -> std::string {
        c.target = o.ref();
        const TypeRegistry& types = o.runtime().types();
        for (auto& comp : o.components()) {
            // Accepts the first live component of a registered type that has the method. A
            // component name in the call narrows the search to that type; without one, every
            // component on the object is a candidate.
            const TypeInfoBase* t = comp->isDestroyed() ? nullptr : types.of(*comp);
            if (!t || (!c.component.empty() && t->name() != c.component)) continue;
            if (t->findMethod(c.method)) return {};
        }
        return fmt::format("no component {}on '{}' has a method {}",
                           c.component.empty() ? "" : quoteToken(c.component) + " ", o.path(),
                           quoteToken(c.method));
    });
    return {};
}

// Empty component and args are left out, which decode allows, while target and method are always
// written because it requires both.
void FieldCodec<Call>::encode(const Call& c, nlohmann::json& out) {
    nlohmann::json j = {{"target", encoded(c.target)}, {"method", c.method}};
    if (!c.component.empty()) j["component"] = c.component;
    if (!c.args.empty()) j["args"] = encoded(c.args);
    out = std::move(j);
}

}  // namespace plat
