#pragma once
// The surface textures, generated once at start from seeded noise (no image files): one
// square RGBA layer per textured material pattern, each tiling without a seam. The layers
// hold masks, not colours, so a material's own colours still decide the look:
//   grain  r: soft mottle toward the pattern colour, g: fine grain (grass, sand, ground)
//   camo   r: blotches of the pattern colour, g: dark blotches (army paint)
//   metal  r: brushed streaks, g: panel seams and rivets (1 = none)
//   road   r: markings (edge lines, centre dashes) across the road's whole width (u 0..1)
//          and one dash period along it, g: grain, b: worn wheel tracks

#include <cstdint>
#include <vector>

#include "platform/render/materials.hpp"

namespace plat::frontend {

struct SurfaceTextures {
    static constexpr int kSize = 256;
    // In the order of the textured patterns, from MaterialPattern::Noise on.
    static constexpr int kLayers = 4;
    std::vector<std::uint8_t> rgba;  // kLayers * kSize * kSize * 4 bytes, layer after layer

    [[nodiscard]] const std::uint8_t* texel(int layer, int x, int y) const {
        return &rgba[((static_cast<std::size_t>(layer) * kSize + static_cast<std::size_t>(y)) *
                          kSize +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};

// The texture layer of a pattern, or -1 when the pattern is drawn without a texture.
[[nodiscard]] int textureLayer(MaterialPattern p);

[[nodiscard]] SurfaceTextures buildSurfaceTextures();

}  // namespace plat::frontend
