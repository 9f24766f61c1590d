#pragma once
// How a field's value is read from a scene file. FieldCodec<T> is specialised per value
// type; areas add their own (clips, materials, templates) next to those types.
//
// References to objects and components are paths ("/Mission18/EndPoint", "../Camera",
// "Child/Grandchild"); they are resolved after the whole scene or template has been built,
// through the LoadContext, so a reference may point forward in the file.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/value.hpp"

namespace plat {

class Runtime;
class Object;
class Component;
class TypeInfoBase;

// What a codec may ask of the loader while a field is read.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    [[nodiscard]] virtual Runtime& runtime() = 0;
    // Asks for `path` to be resolved once everything is built; `assign` gets the object
    // (never null) and returns an error text or "".
    virtual void deferObject(std::string path, std::function<std::string(Object&)> assign) = 0;
};

template <class T, class = void>
struct FieldCodec;  // no codec: a compile error names the type

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> {
    static std::string decode(const nlohmann::json& j, T& out, LoadContext&) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return "expected true or false";
            out = j.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            if (!j.is_number_integer()) return "expected an integer";
            out = static_cast<T>(j.get<std::int64_t>());
        } else if constexpr (std::is_integral_v<T>) {
            if (!j.is_number_integer()) return "expected an integer";
            auto v = j.get<std::int64_t>();
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::lowest()) ||
                v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                return "integer out of range";
            out = static_cast<T>(v);
        } else {
            if (!j.is_number()) return "expected a number";
            out = j.get<T>();
        }
        return {};
    }
    static nlohmann::json encode(const T& v) {
        if constexpr (std::is_enum_v<T>) return static_cast<std::int64_t>(v);
        else return v;
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string decode(const nlohmann::json& j, std::string& out, LoadContext&) {
        if (!j.is_string()) return "expected a string";
        out = j.get<std::string>();
        return {};
    }
    static nlohmann::json encode(const std::string& v) { return v; }
};

std::string decodeFloats(const nlohmann::json& j, float* out, int n);

template <>
struct FieldCodec<Vec3> {
    static std::string decode(const nlohmann::json& j, Vec3& v, LoadContext&) {
        return decodeFloats(j, &v.x, 3);
    }
    static nlohmann::json encode(const Vec3& v) { return {v.x, v.y, v.z}; }
};
template <>
struct FieldCodec<Vec2> {
    static std::string decode(const nlohmann::json& j, Vec2& v, LoadContext&) {
        return decodeFloats(j, &v.x, 2);
    }
    static nlohmann::json encode(const Vec2& v) { return {v.x, v.y}; }
};
// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldCodec<Quat> {
    static std::string decode(const nlohmann::json& j, Quat& q, LoadContext&) {
        Vec3 e;
        auto err = decodeFloats(j, &e.x, 3);
        if (err.empty()) q = fromEuler(e);
        return err;
    }
    static nlohmann::json encode(const Quat& q) {
        Vec3 e = toEuler(q);
        return {e.x, e.y, e.z};
    }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static std::string decode(const nlohmann::json& j, Color& c, LoadContext&);
    static nlohmann::json encode(const Color& c) { return {c.r, c.g, c.b, c.a}; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string decode(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) return "expected an array";
        out.clear();
        out.resize(j.size());  // sized once: deferred references keep pointing at the slots
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto err = FieldCodec<T>::decode(j[i], out[i], ctx);
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
    }
    static nlohmann::json encode(const std::vector<T>& v) {
        auto a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::encode(e));
        return a;
    }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static std::string decode(const nlohmann::json& j, std::array<T, N>& out, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) return "expected an array of " + std::to_string(N);
        for (std::size_t i = 0; i < N; ++i) {
            auto err = FieldCodec<T>::decode(j[i], out[i], ctx);
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
    }
    static nlohmann::json encode(const std::array<T, N>& v) {
        auto a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::encode(e));
        return a;
    }
};

// Reference helpers (defined in field_codec.cpp, which knows objects and components).
std::string deferObjectRef(const nlohmann::json& j, Ref<Object>& slot, LoadContext& ctx);
std::string deferComponentRef(const nlohmann::json& j, std::shared_ptr<detail::Anchor>& slot,
                              LoadContext& ctx,
                              std::function<Component*(Object&)> pick, std::string typeName);
nlohmann::json encodeRefPath(const void* objectOrNull);
Component* firstComponentOfType(Object& o, const std::type_info& t,
                                bool (*isA)(const Component&));
Object* ownerOf(const Component& c);

template <>
struct FieldCodec<Ref<Object>> {
    static std::string decode(const nlohmann::json& j, Ref<Object>& out, LoadContext& ctx) {
        return deferObjectRef(j, out, ctx);
    }
    static nlohmann::json encode(const Ref<Object>& r) { return encodeRefPath(r.get()); }
};

// A reference to a component: the path of its object; the first component of the type.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<!std::is_same_v<T, Object>>> {
    static std::string decode(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
        return deferComponentRef(
            j, out.anchorSlot(), ctx,
            [](Object& o) -> Component* {
                return firstComponentOfType(o, typeid(T), [](const Component& c) {
                    return dynamic_cast<const T*>(&c) != nullptr;
                });
            },
            typeid(T).name());
    }
    static nlohmann::json encode(const Ref<T>& r) {
        return r ? encodeRefPath(ownerOf(*r.get())) : nlohmann::json();
    }
};

// A bound call: a method of a component, by name, with constant arguments.
//   {"target": "/UI/Menu", "component": "Menu", "method": "press", "args": ["pause"]}
// "component" may be left out when the method name is unique among the object's components.
struct Call {
    Ref<Object> target;
    std::string component;
    std::string method;
    std::vector<Value> args;
};

template <>
struct FieldCodec<Value> {
    static std::string decode(const nlohmann::json& j, Value& v, LoadContext& ctx);
    static nlohmann::json encode(const Value& v);
};
template <>
struct FieldCodec<Call> {
    static std::string decode(const nlohmann::json& j, Call& c, LoadContext& ctx);
    static nlohmann::json encode(const Call& c);
};

}  // namespace plat
