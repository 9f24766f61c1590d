#include "platform/render/particles.hpp"

namespace plat {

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
        p.velocity *= std::max(0.0f, 1 - p.drag * dt);
        p.position += p.velocity * dt;
    }
}

std::size_t Particles::liveCount() const {
    std::size_t n = 0;
    for (const Particle& p : ring_) n += p.age < p.life;
    return n;
}

}  // namespace plat
