#pragma once
// Null-tolerant shorthands for the object switching that trigger points and hazards do all
// the time: the scene may leave an optional reference empty, and a missing object is
// skipped, never dereferenced.

#include <cstddef>
#include <string_view>

#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/services/app_services.hpp"

namespace sceneops {

inline void setActive(plat::Object* o, bool on) {
    if (o) o->setActive(on);
}
inline void setActive(const plat::Ref<plat::Object>& o, bool on) { setActive(o.get(), on); }
template <class C>
inline void setActive(const plat::Ref<C>& c, bool on) {
    if (c) c->object().setActive(on);
}
[[nodiscard]] inline plat::Object* child(const plat::Object* o, std::size_t k) {
    return o ? o->child(k) : nullptr;
}
[[nodiscard]] inline plat::Object* child(const plat::Ref<plat::Object>& o, std::size_t k) {
    return child(o.get(), k);
}
// True when the object carries a collider that is a trigger (what a vehicle enters).
[[nodiscard]] inline bool hasTrigger(const plat::Object& o) {
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<const plat::Collider*>(c.get()); col && col->isTrigger)
            return true;
    return false;
}
// One short vibration of the device; without a device service (bare test runtimes) nothing.
inline void vibrate(plat::Runtime& rt) {
    if (auto* device = rt.find<plat::Device>()) device->vibrate();
}

}  // namespace sceneops
