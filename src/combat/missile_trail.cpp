#include "combat/missile_trail.hpp"

#include <algorithm>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

void MissileTrail::onEnable() {
    last_ = object().position();
    since_ = 0;
}

void MissileTrail::onFrame() {
    auto* particles = runtime().find<plat::Particles>();
    const plat::Vec3 now = object().position();
    const double dt = time().delta();
    // A jump (a pooled missile put back at a launcher) leaves no line of smoke behind it.
    if (!particles || dt <= 0 || interval <= 0 || (now - last_).lengthSquared() > 40 * 40) {
        last_ = now;
        return;
    }
    // A puff lives as long as `puffs` intervals and shrinks to about a third on the way;
    // a rising column widens instead.
    const float life = interval * static_cast<float>(std::max(puffs, 1));
    const float growth = (rise > 0 ? 0.5f : -0.65f) * size / life;
    const double start = since_;
    since_ += dt;
    for (double at = interval - start; at <= dt; at += interval) {
        plat::Particle p;
        p.position = last_ + (now - last_) * static_cast<float>(at / dt);
        p.velocity = {rng_.range(-0.2f, 0.2f), rise * rng_.range(0.8f, 1.2f),
                      rng_.range(-0.2f, 0.2f)};
        p.color = color;
        p.size = size;
        p.growth = growth;
        p.life = life;
        particles->emit(p);
        since_ -= interval;
    }
    last_ = now;
}

void MissileTrail::describe(plat::TypeInfo<MissileTrail>& t) {
    using T = MissileTrail;
    t.field("puffs", &T::puffs)
        .field("size", &T::size)
        .field("interval", &T::interval)
        .field("rise", &T::rise)
        .field("color", &T::color);
}
