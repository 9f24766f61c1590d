/*
 * Searches the shared target list each frame and calls the launcher only when the choice changes.
 */
#include "combat/missile_lock.hpp"

#include <cmath>

#include "combat/missile_lock_target.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

void MissileLock::onFrame() {
    plat::WeaponLauncher* gun = launcher.get();
    if (!gun) return;
    const plat::Object& jet = object();
    const plat::Vec3 nose = jet.forward();
    const float minCos = std::cos(cone * plat::kDeg2Rad);
    plat::Object* best = nullptr;
    // Shrinks to the distance of each accepted candidate, so the last one accepted is the nearest.
    float bestDistance = range;
    for (const MissileLockTarget* t : MissileLockTarget::all()) {
        plat::Object* o = &t->object();
        const plat::Vec3 to = o->position() - jet.position();
        const float d = to.length();
        // Cosines stand in for angles: a 30 degree cone needs a dot product of about 0.866. The
        // length check comes first to keep the division away from zero.
        if (d < 1e-3f || d > bestDistance || plat::dot(to / d, nose) < minCos) continue;
        best = o;
        bestDistance = d;
    }
    if (best != locked_.get()) {
        locked_ = best ? best->ref() : plat::Ref<plat::Object>{};
        gun->setTarget(best);
    }
}

void MissileLock::describe(plat::TypeInfo<MissileLock>& t) {
    using T = MissileLock;
    t.field("launcher", &T::launcher).field("range", &T::range).field("cone", &T::cone);
}
