/*
 * Expands a seed into four state words and derives integers, floats and points from next(). Draws
 * advance the shared state, so repeatable results need the same calls in the same order.
 */
#include "platform/core/random.hpp"

namespace plat {

static std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Random::reseed(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (auto& s : s_) s = static_cast<std::uint32_t>(splitmix(x) >> 32);
    // An all-zero state would produce zeros forever.
    if (!(s_[0] | s_[1] | s_[2] | s_[3])) s_[0] = 1;
}

static inline std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint32_t Random::next() {
    std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int Random::range(int lo, int hi) {
    // No draw happens here, so the sequence does not advance.
    if (hi <= lo) return lo;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Scales 32 random bits to 0..span-1: for range(1, 6), a draw of 0x80000000 gives 3, hence 4.
    return lo + static_cast<int>((static_cast<std::uint64_t>(next()) * span) >> 32);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (v.lengthSquared() <= 1.0f) return v;
    }
}

}  // namespace plat
