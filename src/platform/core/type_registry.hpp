#pragma once
// One table per component type: its name, how to create it, its fields (for scene files and
// the debug overlay) and its methods callable by name (delayed calls, button bindings,
// waypoint and animation events). A component type describes itself once:
//
//     static void describe(plat::TypeInfo<Door>& t) {
//         t.field("openAngle", &Door::openAngle);
//         t.method("open", &Door::open);
//         t.validate([](const Door& c, plat::Validation& v) {
//             if (c.openAngle <= 0) v.error("openAngle", "must be above 0");
//         });
//     }

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_store.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/value.hpp"

namespace plat {

class Component;

struct FieldInfo {
    std::string name;
    // Writes the field from JSON; returns an error text or "" on success.
    std::function<std::string(Component&, const nlohmann::json&, LoadContext&)> decode;
    // Reads the field as JSON into `out` (debug overlay, tests).
    std::function<void(const Component&, nlohmann::json& out)> encode;
    // Assigns the field of `from` (a component of the same type) to `to`; null when the
    // field's type cannot be copied.
    std::function<void(Component& to, const Component& from)> copy;
    // The same as a value (for code that includes <nlohmann/json.hpp>).
    [[nodiscard]] nlohmann::json encoded(const Component& c) const;
};

struct MethodInfo {
    std::string name;
    int arity = 0;
    // Calls with bound arguments; returns false when the arguments do not fit.
    std::function<bool(Component&, std::span<const Value>)> call;
};

// What a validation hook reports: a convention of its component that the scene breaks.
// The scene loader runs the hooks of every component it built once references are resolved
// and before anything is activated; each error becomes one load error line naming the file,
// the component's JSON path (and the field) and the cause, and nothing of the scene runs.
class Validation {
public:
    virtual ~Validation() = default;
    // An error about `field` of the component: its key in the file, or a path below it
    // ("points/2"); empty for the component as a whole.
    virtual void error(std::string_view field, std::string_view cause) = 0;
    void error(std::string_view cause) { error({}, cause); }
    // True when a template is built on its own rather than as part of a scene file: checked
    // alone (a scene names it by a field), or instantiated at run time. References that
    // leave the template are then not resolved, and the caller may still set fields after
    // instantiating, so a hook checks only the template's own shape then (children, tags,
    // components), never a value the user of the template supplies.
    [[nodiscard]] virtual bool standalone() const { return false; }
};

class TypeInfoBase {
public:
    virtual ~TypeInfoBase() = default;
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] std::type_index type() const { return type_; }
    [[nodiscard]] const FieldInfo* findField(std::string_view n) const;
    [[nodiscard]] const MethodInfo* findMethod(std::string_view n) const;
    [[nodiscard]] const std::vector<FieldInfo>& fields() const { return fields_; }
    [[nodiscard]] const std::vector<MethodInfo>& methods() const { return methods_; }
    // Creates a fresh instance in `store` (not yet attached to an object).
    [[nodiscard]] virtual ComponentPtr<> create(ComponentStore& store) const = 0;
    // Destroys `c` (exactly of this type, detached from the runtime's lists) and makes a
    // fresh instance in its place, as create() would; false when the type cannot be made.
    virtual bool rebuild(Component& c) const = 0;
    // True when the component is of this type or derived from it.
    [[nodiscard]] virtual bool isInstance(const Component& c) const = 0;
    // The type's validation hooks (in the order declared); the loader runs them.
    [[nodiscard]] bool hasValidation() const { return !validators_.empty(); }
    void validate(const Component& c, Validation& v) const {
        for (const auto& check : validators_) check(c, v);
    }

protected:
    TypeInfoBase(std::string name, std::type_index t) : name_(std::move(name)), type_(t) {}
    std::string name_;
    std::type_index type_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    std::vector<std::function<void(const Component&, Validation&)>> validators_;
};

namespace detail {
template <class T, class R, class... A, std::size_t... I>
bool callWith(T& self, R (T::*fn)(A...), [[maybe_unused]] std::span<const Value> args,
              std::index_sequence<I...>) {
    std::tuple<std::decay_t<A>...> params;
    [[maybe_unused]] bool ok = (convertValue(args[I], std::get<I>(params)) && ...);
    if (!ok) return false;
    (self.*fn)(std::get<I>(params)...);
    return true;
}
}  // namespace detail

template <class T>
class TypeInfo final : public TypeInfoBase {
public:
    explicit TypeInfo(std::string name) : TypeInfoBase(std::move(name), typeid(T)) {}

    // A field of T or of one of its bases.
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeInfo& field(std::string name, M C::*member) {
        fields_.push_back(
            FieldInfo{std::move(name),
                      [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                          return FieldCodec<M>::decode(j, static_cast<T&>(c).*member, ctx);
                      },
                      [member](const Component& c, nlohmann::json& out) {
                          FieldCodec<M>::encode(static_cast<const T&>(c).*member, out);
                      },
                      {}});
        if constexpr (std::is_copy_assignable_v<M>)
            fields_.back().copy = [member](Component& to, const Component& from) {
                static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
            };
        return *this;
    }

    // A method callable by name; its parameters are filled from the bound arguments.
    template <class R, class C, class... A>
    requires std::is_base_of_v<C, T> TypeInfo& method(std::string name, R (C::*fn)(A...)) {
        methods_.push_back(MethodInfo{std::move(name), static_cast<int>(sizeof...(A)),
                                      [fn](Component& c, std::span<const Value> args) {
                                          if (args.size() < sizeof...(A)) return false;
                                          return detail::callWith<C, R, A...>(
                                              static_cast<T&>(c), fn, args,
                                              std::index_sequence_for<A...>{});
                                      }});
        return *this;
    }

    // A check the scene loader runs on each component of this type it builds, after
    // references resolve and before anything activates. It may look at the component's
    // fields, its object, the object's children, tags and other components.
    template <class F>
    requires std::is_invocable_v<F&, const T&, Validation&> TypeInfo& validate(F check) {
        validators_.emplace_back([check = std::move(check)](const Component& c, Validation& v) {
            check(static_cast<const T&>(c), v);
        });
        return *this;
    }

    [[nodiscard]] ComponentPtr<> create(ComponentStore& store) const override {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            auto c = store.make<T>();
            detail::ComponentAccess::setHooks(*c, detail::hookMask<T>());
            return c;
        } else {
            return nullptr;
        }
    }
    bool rebuild(Component& c) const override {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            T* old = static_cast<T*>(&c);
            old->~T();
            T* made = ::new (static_cast<void*>(old)) T();
            detail::ComponentAccess::setHooks(*made, detail::hookMask<T>());
            return true;
        } else {
            return false;
        }
    }
    [[nodiscard]] bool isInstance(const Component& c) const override {
        return dynamic_cast<const T*>(&c) != nullptr;
    }
};

class TypeRegistry {
public:
    // Registers T under `name` and lets it describe itself.
    // Two types under one name would make scene files ambiguous: a programming error.
    template <class T>
    TypeInfo<T>& add(std::string name) {
        if (byName_.count(name)) duplicateName(name);
        auto info = std::make_unique<TypeInfo<T>>(name);
        if constexpr (requires(TypeInfo<T> & t) { T::describe(t); }) T::describe(*info);
        auto* raw = info.get();
        byType_[typeid(T)] = raw;
        byName_[std::move(name)] = std::move(info);
        return *raw;
    }

    [[nodiscard]] const TypeInfoBase* find(std::string_view name) const;
    [[nodiscard]] const TypeInfoBase* of(const Component& c) const;
    template <class T>
    [[nodiscard]] const TypeInfoBase* of() const {
        auto it = byType_.find(typeid(T));
        return it == byType_.end() ? nullptr : it->second;
    }
    [[nodiscard]] std::vector<std::string> names() const;

    // Calls `method` on `c` by name. Returns false (and the caller logs) when the type has
    // no such method or the arguments do not fit.
    bool call(Component& c, std::string_view method, std::span<const Value> args = {}) const;

private:
    [[noreturn]] static void duplicateName(const std::string& name);
    std::map<std::string, std::unique_ptr<TypeInfoBase>, std::less<>> byName_;
    std::map<std::type_index, const TypeInfoBase*> byType_;
};

}  // namespace plat
