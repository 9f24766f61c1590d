// The generated surface textures: every layer tiles without a seam, and the road layer puts
// its markings where a road has them.

#include "frontend/textures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace plat::frontend {
namespace {

constexpr int N = SurfaceTextures::kSize;

int diff(const std::uint8_t* a, const std::uint8_t* b, int channel) {
    return std::abs(static_cast<int>(a[channel]) - static_cast<int>(b[channel]));
}

TEST(SurfaceTextures, EveryLayerTilesWithoutASeam) {
    const SurfaceTextures t = buildSurfaceTextures();
    ASSERT_EQ(t.rgba.size(), static_cast<std::size_t>(SurfaceTextures::kLayers) * N * N * 4);
    for (int layer = 0; layer < SurfaceTextures::kLayers; ++layer)
        for (int channel = 0; channel < 3; ++channel) {
            // Across the wrap the step between neighbours is no larger than anywhere inside.
            int inside = 0, wrap = 0;
            for (int i = 0; i < N; ++i)
                for (int j = 0; j + 1 < N; ++j)
                    inside = std::max(
                        {inside, diff(t.texel(layer, j, i), t.texel(layer, j + 1, i), channel),
                         diff(t.texel(layer, i, j), t.texel(layer, i, j + 1), channel)});
            for (int i = 0; i < N; ++i)
                wrap =
                    std::max({wrap, diff(t.texel(layer, N - 1, i), t.texel(layer, 0, i), channel),
                              diff(t.texel(layer, i, N - 1), t.texel(layer, i, 0), channel)});
            EXPECT_LE(wrap, inside) << "layer " << layer << " channel " << channel;
        }
}

TEST(SurfaceTextures, RoadMarkingsAreEdgeLinesAndACentreDash) {
    const SurfaceTextures t = buildSurfaceTextures();
    const int road = textureLayer(MaterialPattern::Road);
    ASSERT_GE(road, 0);
    struct Case {
        float across, along;
        bool marked;
    } cases[] = {
        {0.05f, 0.25f, true},  {0.95f, 0.7f, true},   // edge lines run the whole way
        {0.5f, 0.25f, true},   {0.5f, 0.75f, false},  // the centre line is dashed
        {0.27f, 0.25f, false}, {0.01f, 0.5f, false},  // a wheel track, the very edge
    };
    for (const Case& c : cases) {
        const std::uint8_t* px =
            t.texel(road, static_cast<int>(c.across * N), static_cast<int>(c.along * N));
        EXPECT_EQ(px[0] > 128, c.marked) << c.across << ", " << c.along << ": " << int(px[0]);
    }
    EXPECT_EQ(textureLayer(MaterialPattern::Stripes), -1) << "drawn from cells, no texture";
}

}  // namespace
}  // namespace plat::frontend
