#pragma once
// The primitive shapes as triangle lists, generated once, at the sizes MeshShape states
// (render.hpp). Triangles wind so that cross(b - a, c - a) points out of the shape.

#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/render.hpp"

namespace plat::frontend {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

// Round shapes come in kDetailLevels tessellations, finest (0) first; a box or a plane is the
// same at every level.
inline constexpr int kDetailLevels = 3;
[[nodiscard]] std::vector<MeshVertex> buildShape(MeshShape shape, int detail = 0);
[[nodiscard]] bool hasDetailLevels(MeshShape shape);
// The level for a round part whose bounding sphere's radius is `radiusPx` pixels (or shadow
// texels) where it is drawn: coarser while its outline stays within a pixel of the finest
// (0 for an unknown size).
[[nodiscard]] int detailForRadius(float radiusPx);
// A coarse sphere of diameter 1 for puffs (dust, spray, smoke): a tenth of the sphere's
// triangles, and soft and small enough not to show its facets; coarser still at the
// coarser detail levels.
[[nodiscard]] std::vector<MeshVertex> buildPuff(int detail = 0);

}  // namespace plat::frontend
