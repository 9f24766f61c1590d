#pragma once
// Short-lived puffs drawn as soft spheres: dust, spray, smoke. They live in one fixed ring
// (the oldest gives way when it is full), move by the game's frame time and touch nothing of
// the world: no object, no collider, no trace, no draw on the game's random numbers. Headless
// runs step them the same; the window draws the live ones after the scene's renderers.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

struct Particle {
    Vec3 position, velocity;
    Color color;        // alpha at birth; it fades to nothing over the life
    float size = 1;     // diameter at birth, metres
    float growth = 0;   // metres of diameter per second
    float life = 0;     // seconds; 0 is a free slot
    float age = 0;      // seconds
    float gravity = 0;  // metres per second squared, downward (negative rises)
    float drag = 0;     // share of the velocity lost per second
};

class Particles : public System {
public:
    static constexpr std::size_t kCapacity = 512;

    void emit(const Particle& p);
    void clear();
    void step(float dt);
    [[nodiscard]] std::size_t liveCount() const;
    // Visits every live particle with its drawn diameter and colour.
    template <class F>
    void forEachLive(F&& f) const {
        for (const Particle& p : ring_)
            if (p.age < p.life) {
                const float t = p.age / p.life;
                Color c = p.color;
                c.a *= (1 - t) * std::min(1.0f, t * 8 + 0.25f);  // a quick swell, a long fade
                f(p.position, p.size + p.growth * p.age, c);
            }
    }

    void onMovers(Runtime&, double gameDt, double) override { step(static_cast<float>(gameDt)); }

private:
    std::array<Particle, kCapacity> ring_{};
    std::size_t next_ = 0;
};

// A small seeded generator of the effects' own, so effects never move the game's numbers.
struct EffectRandom {
    std::uint32_t s = 0x9E3779B9u;
    explicit EffectRandom(std::uint32_t seed = 1) : s(seed * 2654435761u | 1u) {}
    float value() {  // [0, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * value(); }
};

}  // namespace plat
