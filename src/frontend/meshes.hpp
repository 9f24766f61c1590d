#pragma once
// The primitive shapes as triangle lists, generated once. Every shape fits the unit cube
// centred on its object, so the object's scale is its size: box 1x1x1, sphere diameter 1,
// cylinder and cone diameter 1 and height 1 along Y (cone apex up), capsule height 1
// along Y with diameter 0.5, plane a unit
// square in XZ facing up, torus a ring in XZ of outer diameter 1 (tube diameter 0.2).
// Triangles wind so that cross(b - a, c - a) points out of the shape.

#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/render.hpp"

namespace plat::frontend {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

[[nodiscard]] std::vector<MeshVertex> buildShape(MeshShape shape);

}  // namespace plat::frontend
