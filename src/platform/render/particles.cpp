/*
 * Simulates short-lived puffs in a fixed ring of slots and offers ways to fill it. A puff is alive
 * while its age is below its life, and that one test decides what step moves and what liveCount
 * counts. The burst helpers and the smoke trail all end in emit, and the helpers that look the
 * particle service up in the runtime do nothing when it is absent.
 */
#include "platform/render/particles.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"

namespace plat {

// Once the ring is full this overwrites the slot written longest ago, even if its puff is still
// alive. Age restarts at 0 whatever the caller passed.
void Particles::emit(const Particle& p) {
    ring_[next_] = p;
    ring_[next_].age = 0;
    next_ = (next_ + 1) % kCapacity;
}

void Particles::clear() {
    for (Particle& p : ring_) p.life = 0;
    next_ = 0;
}

void Particles::step(float dt) {
    if (dt <= 0) return;
    for (Particle& p : ring_) {
        if (p.age >= p.life) continue;
        p.age += dt;
        p.velocity.y -= p.gravity * dt;
        // The clamp stops a puff dead instead of reversing it on a long step: drag 6 with dt 0.25
        // would give a factor of -0.5.
        p.velocity *= std::max(0.0f, 1 - p.drag * dt);
        p.position += p.velocity * dt;
    }
}

std::size_t Particles::liveCount() const {
    std::size_t n = 0;
    for (const Particle& p : ring_) n += p.age < p.life;
    return n;
}

void Particles::burst(const ParticleBurst& b) {
    // Two axes across the throw's middle, to lean each puff away from it.
    const Vec3 d = b.direction;
    // The cross product with up shrinks to nothing as the throw nears vertical, so steep
    // directions use right instead. The direction should have unit length for this test and for
    // the spread to hold.
    const Vec3 side = std::fabs(d.y) < 0.9f ? cross(d, Vec3::up()).normalized()
                                            : cross(d, Vec3::right()).normalized();
    const Vec3 up = cross(side, d);
    for (int i = 0; i < b.count; ++i) {
        Particle p;
        const Vec3 dir =
            (d + side * (rng_.range(-1, 1) * b.spread) + up * (rng_.range(-1, 1) * b.spread))
                .normalized();
        p.position = b.at;
        p.velocity = dir * (b.speed * rng_.range(0.5f, 1.0f));
        p.color = b.color;
        p.size = b.size * rng_.range(0.7f, 1.2f);
        p.growth = b.growth;
        p.life = b.life * rng_.range(0.75f, 1.25f);
        p.gravity = b.gravity;
        p.drag = b.drag;
        p.glow = b.glow;
        emit(p);
    }
}

void muzzleFlash(Runtime& rt, Vec3 at, Vec3 forward, float size) {
    auto* particles = rt.find<Particles>();
    // A near-zero direction cannot be normalized, so no flash is raised.
    if (!particles || forward.lengthSquared() < 1e-6f) return;
    ParticleBurst b;
    b.at = at;
    b.direction = forward.normalized();
    b.spread = 0.35f;
    b.speed = 6 * size;
    b.count = 5;
    b.size = 0.45f * size;
    b.growth = 2 * size;
    b.life = 0.09f;
    b.drag = 6;
    b.color = {1, 0.85f, 0.4f, 0.95f};
    b.glow = true;
    particles->burst(b);
}

void waterSplash(Runtime& rt, Vec3 at, float size) {
    auto* particles = rt.find<Particles>();
    if (!particles) return;
    ParticleBurst b;
    b.at = at;
    b.spread = 0.6f;
    // The floor of 0.1 keeps the root real for a zero or negative size. Speed grows with the root,
    // so size 4 throws at 14, twice the speed of size 1.
    b.speed = 7 * std::sqrt(std::max(size, 0.1f));
    b.count = 10 + static_cast<int>(6 * size);
    b.size = 0.5f * size;
    b.growth = 0.8f * size;
    b.life = 1.1f;
    b.gravity = 9;
    b.drag = 0.4f;
    b.color = {0.9f, 0.95f, 1, 0.7f};
    particles->burst(b);
}

void SmokeTrail::describe(TypeInfo<SmokeTrail>& t) {
    using T = SmokeTrail;
    t.field("interval", &T::interval)
        .field("size", &T::size)
        .field("growth", &T::growth)
        .field("life", &T::life)
        .field("color", &T::color);
}

// Starting from the current position keeps a re-enabled object from drawing smoke from where it
// was last active.
void SmokeTrail::onEnable() {
    last_ = object().position();
    since_ = 0;
}

void SmokeTrail::onFrame() {
    auto* particles = runtime().find<Particles>();
    const Vec3 now = object().position();
    const auto dt = static_cast<float>(time().delta());
    // A jump (a pooled shell put back at a muzzle) leaves no line of smoke behind it.
    if (!particles || dt <= 0 || interval <= 0 || (now - last_).lengthSquared() > 30 * 30) {
        // Moving last_ along even when skipping makes the next frame's stretch begin here. The
        // interval test above also matters to the loop below, which would not end with a step of
        // zero.
        last_ = now;
        return;
    }
    // Puffs at even steps along this frame's stretch of the flight.
    const float start = since_;
    since_ += dt;
    // With interval 0.05, 0.03 already elapsed and dt 0.1, puffs fall at 0.02 and 0.07 into the
    // frame, and since_ ends at 0.13 - 0.10 = 0.03 for the next one. Spacing thus does not depend
    // on frame rate.
    for (float at = interval - start; at <= dt; at += interval) {
        Particle p;
        p.position = last_ + (now - last_) * (at / dt);
        p.velocity = {rng_.range(-0.3f, 0.3f), rng_.range(0.1f, 0.5f), rng_.range(-0.3f, 0.3f)};
        p.color = color;
        p.size = size * rng_.range(0.8f, 1.2f);
        p.growth = growth;
        p.life = life * rng_.range(0.8f, 1.2f);
        p.drag = 1.5f;
        particles->emit(p);
        since_ -= interval;
    }
    last_ = now;
}

}  // namespace plat
