/*
 * Looks up component types, their fields and their methods by name at run time, and calls methods
 * that way. Types enter through the registry's add; find then goes by registered name and of by
 * the component's C++ type, and call builds on of.
 */
#include "platform/core/type_registry.hpp"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace plat {

nlohmann::json FieldInfo::encoded(const Component& c) const {
    nlohmann::json j;
    encode(c, j);
    return j;
}

void TypeRegistry::duplicateName(const std::string& name) {
    std::fprintf(stderr, "internal error: two component types registered as '%s'\n", name.c_str());
    std::abort();
}

const FieldInfo* TypeInfoBase::findField(std::string_view n) const {
    for (auto& f : fields_)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfoBase::findMethod(std::string_view n) const {
    for (auto& m : methods_)
        if (m.name == n) return &m;
    return nullptr;
}

const TypeInfoBase* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfoBase* TypeRegistry::of(const Component& c) const {
    // typeid gives the object's exact dynamic type, so a component of an unregistered class is not
    // found under a registered base.
    auto it = byType_.find(typeid(c));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : byName_) out.push_back(n);
    return out;
}

bool TypeRegistry::call(Component& c, std::string_view method, std::span<const Value> args) const {
    const TypeInfoBase* t = of(c);
    if (!t) return false;
    // Several overloads may share a name (OnWP_2(float) next to a bare one): take the first
    // whose arity and argument types fit.
    for (auto& m : t->methods())
        if (m.name == method && static_cast<std::size_t>(m.arity) <= args.size() &&
            m.call(c, args))
            return true;
    return false;
}

}  // namespace plat
