/*
 * Holds a loosely typed call argument and turns it into the type a handler's parameter has. The
 * parameter type picks the branch at compile time and the stored alternative decides at run time;
 * a false return means no fit and leaves `out` as it was.
 */
#pragma once
// Arguments of calls by name: button bindings, waypoint events, animation events.

#include <string>
#include <variant>
#include <vector>

#include "platform/core/ref.hpp"

namespace plat {

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

// Converts a bound argument to the parameter type of a handler; numbers convert freely.
template <class P>
bool convertValue(const Value& v, P& out) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
        // Any nonzero int counts as true; a float does not fit a bool.
        if (auto* i = std::get_if<int>(&v)) return out = *i != 0, true;
        return false;
    } else if constexpr (std::is_same_v<D, int>) {
        if (auto* i = std::get_if<int>(&v)) return out = *i, true;
        // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
        if (auto* f = std::get_if<float>(&v)) return out = static_cast<int>(*f), true;
        if (auto* b = std::get_if<bool>(&v)) return out = *b ? 1 : 0, true;
        return false;
    } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
        if (auto* f = std::get_if<float>(&v)) return out = static_cast<D>(*f), true;
        if (auto* i = std::get_if<int>(&v)) return out = static_cast<D>(*i), true;
        return false;
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
        return false;
    } else if constexpr (std::is_same_v<D, Ref<Object>>) {
        if (auto* r = std::get_if<Ref<Object>>(&v)) return out = *r, true;
        // An empty value stands for no object.
        if (std::holds_alternative<std::monostate>(v)) return out = Ref<Object>{}, true;
        return false;
    } else if constexpr (std::is_same_v<D, Object*>) {
        if (auto* r = std::get_if<Ref<Object>>(&v)) return out = r->get(), true;
        if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
        return false;
    } else {
        // The condition depends on D, so it fails only when this branch is instantiated.
        static_assert(sizeof(D) == 0, "unsupported handler parameter type");
    }
}

}  // namespace plat
