#pragma once
// Dust behind the wheels: while a car (any CarController) rolls faster than a walk, its rear
// wheels throw up puffs of the dust of the ground under them (the material's `dust`
// colour; roads and decks have none), more the faster it goes. Looks only: it reads poses,
// the vehicle table and the renderers, never the physics, puts its puffs in the Particles
// and draws on its own seeded numbers, so a run's trace is the same with it or without.
//
// The rotor's wind does the same under the current helicopter while it flies low: a ring of
// puffs blown out along the ground from the point under it, dust over a dusty ground, spray
// over water, thicker and wider the nearer the ground, none from kWashHeight up.

#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/render/particles.hpp"

namespace plat {

class CarController;
class HelicopterController;
struct Material;

class GroundDust : public System {
public:
    static constexpr float kMinSpeed = 3;    // m/s: slower raises none
    static constexpr float kFullSpeed = 16;  // m/s: from here on kRate puffs a second a wheel
    static constexpr float kRate = 14;
    static constexpr float kWashHeight = 20;  // metres over the ground: higher raises none
    static constexpr float kWashRate = 60;    // puffs a second with the rotor at the ground
    static constexpr float kWashRing = 4;     // metres out from under it, on the ground
    static constexpr float kWashProbe = 1;    // metres over its base the ground is sought from

    // The material of the surface a wheel at `world` stands on: the highest flat renderer
    // (a slab: a ground, a road, a bridge; nothing on a body) just under the point; null
    // over none (a wheel on a trailer's deck, in the air).
    [[nodiscard]] const Material* groundAt(Vec3 world);
    // The highest such surface at most `depth` metres under `world` (null over none), and
    // the height of its top in `top`.
    [[nodiscard]] const Material* groundBelow(Vec3 world, float depth, float& top) const;
    // Looks the flat renderers up again (they are cached for a while).
    void rescan(const Runtime& rt);

    void onMovers(Runtime& rt, double gameDt, double) override;

private:
    struct Slab {
        Mat4 toLocal;  // world to the renderer's unit shape
        Mat4 toWorld;
        const Material* material;
        bool round;  // a cylinder: a disc; else a square
        bool flat;   // a plane (no thickness): its top is its centre
    };
    struct Wheels {
        const CarController* car;
        Vec3 last;
        float carry;
    };
    void dustFrom(const CarController& car, Wheels& w, float dt, Particles& out);
    void washFrom(const HelicopterController& heli, float dt, Particles& out);
    // The highest surface whose top lies from `below` under `world` to `above` over it.
    [[nodiscard]] const Material* surface(Vec3 world, float above, float below, float& top) const;

    std::vector<Slab> slabs_;
    std::vector<CarController*> cars_;
    std::vector<Wheels> wheels_;
    int rescanIn_ = 0;
    float washCarry_ = 0;
    EffectRandom rng_{7};
};

}  // namespace plat
