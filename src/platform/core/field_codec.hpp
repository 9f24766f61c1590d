#pragma once
// How a field's value is read from a scene file. FieldCodec<T> is specialised per value
// type; areas add their own (clips, materials, templates) next to those types.
//
// References to objects and components are paths ("/Mission18/EndPoint", "../Camera",
// "Child/Grandchild"); they are resolved after the whole scene or template has been built,
// through the LoadContext, so a reference may point forward in the file.
//
// Codecs see the JSON type only declared (this header is in nearly every file): the generic
// ones below go through the out-of-line helpers of namespace `codec`, and a codec of its own
// is declared here and defined in a source file that includes <nlohmann/json.hpp>. encode
// writes into `out` (a null value on entry).

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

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

namespace codec {
// The largest magnitude a number of a scene file may have: finite, and small enough that
// a time or a count read as a number still converts to a 32-bit int.
inline constexpr double kMaxNumber = 1e9;
// The largest magnitude of a vector's component (positions, scales, sizes, directions and
// Euler angles): a world is a few kilometres across, and beyond this floats lose the
// centimetres.
inline constexpr double kMaxVectorComponent = 1e6;

// Readers: "" on success, else the cause ("expected a number").
std::string readBool(const nlohmann::json& j, bool& out);
// An integer; "integer out of range" outside [lo, hi] unless `unchecked`.
std::string readInt(const nlohmann::json& j, std::int64_t& out, std::int64_t lo, std::int64_t hi,
                    bool unchecked = false);
// A number within +-kMaxNumber (+-`limit` when given); NaN and infinities never pass.
std::string readFloat(const nlohmann::json& j, float& out, double limit = kMaxNumber);
std::string readDouble(const nlohmann::json& j, double& out, double limit = kMaxNumber);
std::string readString(const nlohmann::json& j, std::string& out);
[[nodiscard]] bool isArray(const nlohmann::json& j);
[[nodiscard]] std::size_t arraySize(const nlohmann::json& j);
[[nodiscard]] const nlohmann::json& element(const nlohmann::json& j, std::size_t i);
// Writers.
void writeBool(nlohmann::json& out, bool v);
void writeInt(nlohmann::json& out, std::int64_t v);
void writeUnsigned(nlohmann::json& out, std::uint64_t v);
void writeNumber(nlohmann::json& out, double v);
void writeString(nlohmann::json& out, const std::string& v);
void writeFloats(nlohmann::json& out, const float* v, int n);  // an array of n numbers
void makeArray(nlohmann::json& out);
// Appends a null element to the array `out` and returns it.
nlohmann::json& append(nlohmann::json& out);
}  // namespace codec

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> {
    static std::string decode(const nlohmann::json& j, T& out, LoadContext&) {
        if constexpr (std::is_same_v<T, bool>) {
            return codec::readBool(j, out);
        } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
            std::int64_t v = 0;
            std::string err;
            if constexpr (std::is_enum_v<T>)
                err = codec::readInt(j, v, 0, 0, true);
            else
                err = codec::readInt(j, v,
                                     static_cast<std::int64_t>(std::numeric_limits<T>::lowest()),
                                     static_cast<std::int64_t>(std::numeric_limits<T>::max()));
            if (err.empty()) out = static_cast<T>(v);
            return err;
        } else if constexpr (std::is_same_v<T, float>) {
            return codec::readFloat(j, out);
        } else {
            double v = 0;
            auto err = codec::readDouble(j, v);
            if (err.empty()) out = static_cast<T>(v);
            return err;
        }
    }
    static void encode(const T& v, nlohmann::json& out) {
        if constexpr (std::is_same_v<T, bool>)
            codec::writeBool(out, v);
        else if constexpr (std::is_enum_v<T>)
            codec::writeInt(out, static_cast<std::int64_t>(v));
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            codec::writeInt(out, v);
        else if constexpr (std::is_integral_v<T>)
            codec::writeUnsigned(out, v);
        else
            codec::writeNumber(out, static_cast<double>(v));
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string decode(const nlohmann::json& j, std::string& out, LoadContext&) {
        return codec::readString(j, out);
    }
    static void encode(const std::string& v, nlohmann::json& out) { codec::writeString(out, v); }
};

std::string decodeFloats(const nlohmann::json& j, float* out, int n);

template <>
struct FieldCodec<Vec3> {
    static std::string decode(const nlohmann::json& j, Vec3& v, LoadContext&) {
        return decodeFloats(j, &v.x, 3);
    }
    static void encode(const Vec3& v, nlohmann::json& out) { codec::writeFloats(out, &v.x, 3); }
};
template <>
struct FieldCodec<Vec2> {
    static std::string decode(const nlohmann::json& j, Vec2& v, LoadContext&) {
        return decodeFloats(j, &v.x, 2);
    }
    static void encode(const Vec2& v, nlohmann::json& out) { codec::writeFloats(out, &v.x, 2); }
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
    static void encode(const Quat& q, nlohmann::json& out) {
        Vec3 e = toEuler(q);
        codec::writeFloats(out, &e.x, 3);
    }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static std::string decode(const nlohmann::json& j, Color& c, LoadContext&);
    static void encode(const Color& c, nlohmann::json& out);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string decode(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!codec::isArray(j)) return "expected an array";
        const std::size_t n = codec::arraySize(j);
        out.clear();
        out.resize(n);  // sized once: deferred references keep pointing at the slots
        for (std::size_t i = 0; i < n; ++i) {
            auto err = FieldCodec<T>::decode(codec::element(j, i), out[i], ctx);
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
    }
    static void encode(const std::vector<T>& v, nlohmann::json& out) {
        codec::makeArray(out);
        for (const auto& e : v) FieldCodec<T>::encode(e, codec::append(out));
    }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static std::string decode(const nlohmann::json& j, std::array<T, N>& out, LoadContext& ctx) {
        if (!codec::isArray(j) || codec::arraySize(j) != N)
            return "expected an array of " + std::to_string(N);
        for (std::size_t i = 0; i < N; ++i) {
            auto err = FieldCodec<T>::decode(codec::element(j, i), out[i], ctx);
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
    }
    static void encode(const std::array<T, N>& v, nlohmann::json& out) {
        codec::makeArray(out);
        for (const auto& e : v) FieldCodec<T>::encode(e, codec::append(out));
    }
};

// Reference helpers (defined in field_codec.cpp, which knows objects and components).
std::string deferObjectRef(const nlohmann::json& j, Ref<Object>& slot, LoadContext& ctx);
std::string deferComponentRef(const nlohmann::json& j, std::shared_ptr<detail::Anchor>& slot,
                              LoadContext& ctx, std::function<Component*(Object&)> pick,
                              std::string typeName);
// The object's path, or null.
void encodeRefPath(const void* objectOrNull, nlohmann::json& out);
Component* firstComponentOfType(Object& o, const std::type_info& t, bool (*isA)(const Component&));
Object* ownerOf(const Component& c);

template <>
struct FieldCodec<Ref<Object>> {
    static std::string decode(const nlohmann::json& j, Ref<Object>& out, LoadContext& ctx) {
        return deferObjectRef(j, out, ctx);
    }
    static void encode(const Ref<Object>& r, nlohmann::json& out) { encodeRefPath(r.get(), out); }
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
    static void encode(const Ref<T>& r, nlohmann::json& out) {
        encodeRefPath(r ? ownerOf(*r.get()) : nullptr, out);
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
    static void encode(const Value& v, nlohmann::json& out);
};
template <>
struct FieldCodec<Call> {
    static std::string decode(const nlohmann::json& j, Call& c, LoadContext& ctx);
    static void encode(const Call& c, nlohmann::json& out);
};

}  // namespace plat
