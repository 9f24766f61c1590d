#pragma once
// The seeded random source of a runtime (xoshiro128**): the same seed gives the same
// numbers on every machine, unlike the standard distributions.

#include <cstdint>

#include "platform/core/math.hpp"

namespace plat {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next();
    // Uniform integer in the closed range [lo, hi].
    int range(int lo, int hi);
    // Uniform float in [lo, hi).
    float range(float lo, float hi);
    float value() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    Vec3 insideUnitSphere();

private:
    std::uint32_t s_[4]{};
};

}  // namespace plat
