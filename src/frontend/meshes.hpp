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

[[nodiscard]] std::vector<MeshVertex> buildShape(MeshShape shape);
// A coarse sphere of diameter 1 for puffs (dust, spray, smoke): a tenth of the sphere's
// triangles, and soft and small enough not to show its facets.
[[nodiscard]] std::vector<MeshVertex> buildPuff();

}  // namespace plat::frontend
