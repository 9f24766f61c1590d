#include "platform/packages/smooth_noise.hpp"

#include <cmath>
#include <cstdint>

namespace plat {

namespace {

// A fixed integer hash, so every run and every build gives the same gradients.
std::uint32_t hash(std::int64_t i, int channel) {
    auto x = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^
             (static_cast<std::uint64_t>(static_cast<std::uint32_t>(channel)) + 0x632BE59BD9B4E019ull) *
                 0xC2B2AE3D27D4EB4Full;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
}

// Gradient in -1..1; the distribution is symmetric, so the noise averages to 0.
double gradient(std::int64_t i, int channel) {
    return static_cast<double>(hash(i, channel)) / 2147483647.5 - 1.0;
}

// One octave of gradient noise: 0 at every integer, |value| <= 1.
double octave(double x, int channel) {
    const double fl = std::floor(x);
    const auto i = static_cast<std::int64_t>(fl);
    const double f = x - fl;
    const double a = gradient(i, channel) * f;
    const double b = gradient(i + 1, channel) * (f - 1.0);
    const double s = f * f * f * (f * (f * 6 - 15) + 10);
    return 2.0 * (a + (b - a) * s);  // |a|,|b| <= 0.5 where the blend can reach them
}

}  // namespace

float smoothNoise(int channel, double t) {
    constexpr int kOctaves = 4;
    double sum = 0, amp = 1, norm = 0, freq = 1;
    for (int k = 0; k < kOctaves; ++k) {
        // Each octave is offset so that the zeros at integers do not line up.
        sum += amp * octave(t * freq + 17.31 * k, channel * 7 + k);
        norm += amp;
        amp *= 0.5;
        freq *= 2.0;
    }
    return static_cast<float>(sum / norm);
}

}  // namespace plat
