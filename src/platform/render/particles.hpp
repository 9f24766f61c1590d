#pragma once
// Short-lived puffs drawn as soft spheres: dust, spray, smoke. They live in one fixed ring
// (the oldest gives way when it is full), move by the game's frame time and touch nothing of
// the world: no object, no collider, no trace, no draw on the game's random numbers. Headless
// runs step them the same; the window draws the live ones after the scene's renderers.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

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

struct Particle {
    Vec3 position, velocity;
    Color color;        // alpha at birth; it fades to nothing over the life
    float size = 1;     // diameter at birth, metres
    float growth = 0;   // metres of diameter per second
    float life = 0;     // seconds; 0 is a free slot
    float age = 0;      // seconds
    float gravity = 0;  // metres per second squared, downward (negative rises)
    float drag = 0;     // share of the velocity lost per second
    bool glow = false;  // drawn bright (flashes, sparks); else soft (dust, spray, smoke)
};

// A handful of puffs thrown from one point at once: a splash, a muzzle flash.
struct ParticleBurst {
    Vec3 at;
    Vec3 direction{0, 1, 0};  // the middle of the throw (unit length)
    float spread = 0.5f;      // 0 along `direction` only .. 1 any way in that half
    float speed = 4;          // m/s, each puff between half and all of it
    int count = 8;
    float size = 1, growth = 1, life = 1, gravity = 0, drag = 1;
    Color color{1, 1, 1, 0.8f};
    bool glow = false;
};

class Particles : public System {
public:
    static constexpr std::size_t kCapacity = 512;

    void emit(const Particle& p);
    void burst(const ParticleBurst& b);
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
                f(p.position, p.size + p.growth * p.age, c, p.glow);
            }
    }

    void onMovers(Runtime&, double gameDt, double) override { step(static_cast<float>(gameDt)); }

private:
    std::array<Particle, kCapacity> ring_{};
    std::size_t next_ = 0;
    EffectRandom rng_{3};
};

// A gun's flash at a muzzle: a few bright puffs thrown forward, gone in a tenth of a second.
void muzzleFlash(Runtime& rt, Vec3 at, Vec3 forward, float size = 1);
// Water thrown up where something meets the surface, `size` about the thing's width.
void waterSplash(Runtime& rt, Vec3 at, float size = 1);

// Smoke left behind a moving object (a rocket, a missile): a puff every `interval` seconds
// on the line it flew, growing and fading. No objects of its own.
//   {"type": "SmokeTrail", "interval": 0.03, "size": 0.6, "life": 1.2}
class SmokeTrail : public Component {
public:
    float interval = 0.03f;  // seconds between puffs
    float size = 0.6f;       // diameter of a new puff, metres
    float growth = 1.2f;     // metres of diameter per second
    float life = 1.2f;       // seconds
    Color color{0.82f, 0.82f, 0.8f, 0.55f};

    void onEnable() override;
    void onFrame() override;
    static void describe(TypeInfo<SmokeTrail>& t);

private:
    Vec3 last_;
    float since_ = 0;
    EffectRandom rng_{5};
};

}  // namespace plat
