#include "frontend/textures.hpp"

#include <algorithm>
#include <cmath>

namespace plat::frontend {

namespace {

constexpr int N = SurfaceTextures::kSize;

float hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

// Value noise on a lattice of `px` x `py` cells over the texture, wrapping at its edges so
// the texture tiles.
float noise(float u, float v, int px, int py, std::uint32_t seed) {
    const float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return hash(((i % px) + px) % px, ((j % py) + py) % py, seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves from `period` cells up, each twice as fine and half as strong; 0..1.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise(u, v, period << o, period << o, seed + static_cast<std::uint32_t>(o));
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

std::uint8_t byte(float f) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
}

struct Texel {
    float r, g, b;
};

Texel grain(float u, float v) {
    const float mottle = smooth(0.35f, 0.75f, fbm(u, v, 4, 4, 11));
    const float fine = 0.6f * hash(static_cast<int>(u * N), static_cast<int>(v * N), 12) +
                       0.4f * noise(u, v, 64, 64, 13);
    return {mottle, fine, 0};
}

Texel camo(float u, float v) {
    // Hard-edged blotches, a little ragged, as sprayed through a stencil.
    const float a = fbm(u, v, 3, 4, 21), b = fbm(u, v, 4, 4, 31);
    return {smooth(0.52f, 0.56f, a), smooth(0.6f, 0.64f, b) * (1 - smooth(0.52f, 0.56f, a)), 0};
}

Texel metal(float u, float v) {
    // Streaks along u; seams every quarter of the texture with a rivet row beside them.
    const float streak = 0.55f * noise(u, v, 4, 96, 41) + 0.3f * noise(u, v, 16, 192, 42) +
                         0.15f * fbm(u, v, 3, 2, 43);
    const float cell = 0.25f;
    const float du = std::fabs(std::fmod(u + cell * 0.5f, cell) - cell * 0.5f);
    const float dv = std::fabs(std::fmod(v + cell * 0.5f, cell) - cell * 0.5f);
    float seam = 1 - 0.55f * (1 - smooth(0.002f, 0.006f, std::min(du, dv)));
    // Rivets: small dots 0.02 in from the vertical seams, every 1/16 along them.
    const float ru = std::fabs(du - 0.02f);
    const float rv = std::fabs(std::fmod(v, 1.0f / 16) - 1.0f / 32);
    if (std::hypot(ru * N, rv * N) < 1.6f) seam *= 0.6f;
    return {streak, seam, 0};
}

Texel road(float u, float v) {
    // u: across the whole road (0..1), v: one dash period along it.
    auto band = [&](float centre, float half) {
        return 1 - smooth(half * 0.7f, half, std::fabs(u - centre));
    };
    const float edges = std::max(band(0.05f, 0.012f), band(0.95f, 0.012f));
    const float dash = band(0.5f, 0.01f) * (1 - smooth(0.0f, 0.01f, std::fabs(v - 0.25f) - 0.2f));
    const float wear = fbm(u, v, 8, 3, 51) * 0.4f;
    const float marks = std::max(edges, dash) * (0.8f + wear * 0.5f);
    const float fine = 0.7f * hash(static_cast<int>(u * N), static_cast<int>(v * N), 52) +
                       0.3f * noise(u, v, 48, 48, 53);
    // Darker, smoother lanes where wheels run.
    const float tracks = std::max(band(0.27f, 0.06f), band(0.73f, 0.06f));
    return {marks, fine, tracks * (0.6f + wear)};
}

}  // namespace

int textureLayer(MaterialPattern p) {
    switch (p) {
        case MaterialPattern::Noise:
            return 0;
        case MaterialPattern::Camo:
            return 1;
        case MaterialPattern::Metal:
            return 2;
        case MaterialPattern::Road:
            return 3;
        default:
            return -1;
    }
}

SurfaceTextures buildSurfaceTextures() {
    SurfaceTextures t;
    t.rgba.resize(static_cast<std::size_t>(SurfaceTextures::kLayers) * N * N * 4);
    Texel (*const layers[SurfaceTextures::kLayers])(float, float) = {grain, camo, metal, road};
    std::size_t i = 0;
    for (auto* make : layers)
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                // Texel centres, so u = 0 and u = 1 are the same place of the tile.
                const Texel c =
                    make((static_cast<float>(x) + 0.5f) / N, (static_cast<float>(y) + 0.5f) / N);
                t.rgba[i++] = byte(c.r);
                t.rgba[i++] = byte(c.g);
                t.rgba[i++] = byte(c.b);
                t.rgba[i++] = 255;
            }
    return t;
}

}  // namespace plat::frontend
