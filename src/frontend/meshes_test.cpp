// The primitive shapes at every detail level: the same shape, wound outward, and a coarse
// level only where its outline stays within a pixel of the true one.

#include "frontend/meshes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace plat::frontend {
namespace {

constexpr MeshShape kRound[] = {MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Capsule,
                                MeshShape::Cone, MeshShape::Torus};

TEST(ShapeDetail, EveryLevelIsTheSameShapeWoundOutward) {
    // The round shapes, then the particles' puff (-1).
    std::vector<int> shapes;
    for (MeshShape shape : kRound) {
        ASSERT_TRUE(hasDetailLevels(shape));
        shapes.push_back(static_cast<int>(shape));
    }
    shapes.push_back(-1);
    for (int shape : shapes) {
        std::size_t finer = 0;
        for (int level = 0; level < kDetailLevels; ++level) {
            const auto v =
                shape < 0 ? buildPuff(level) : buildShape(static_cast<MeshShape>(shape), level);
            ASSERT_FALSE(v.empty());
            ASSERT_EQ(v.size() % 3, 0u);
            if (level > 0) {
                EXPECT_LT(v.size(), finer) << "level " << level << " is no coarser";
            }
            finer = v.size();
            for (std::size_t i = 0; i < v.size(); i += 3) {
                const Vec3 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
                for (Vec3 p : {a, b, c}) {
                    EXPECT_TRUE(std::fabs(p.x) <= 0.5001f && std::fabs(p.y) <= 0.5001f &&
                                std::fabs(p.z) <= 0.5001f)
                        << "shape " << shape << " level " << level;
                }
                const Vec3 n = v[i].normal + v[i + 1].normal + v[i + 2].normal;
                EXPECT_GT(dot(cross(b - a, c - a), n), 0)
                    << "shape " << shape << " level " << level << " triangle " << i / 3
                    << " faces inward";
            }
        }
    }
    for (MeshShape flat : {MeshShape::Box, MeshShape::Plane}) {
        EXPECT_FALSE(hasDetailLevels(flat));
        EXPECT_EQ(buildShape(flat, kDetailLevels - 1).size(), buildShape(flat, 0).size());
    }
}

// How far, as a share of the radius, the outline falls inside the true round edge: the
// deepest edge midpoint among the edges whose ends lie on the rim.
float shortfall(MeshShape shape, int level) {
    const auto v = buildShape(shape, level);
    auto radial = [&](Vec3 p) {
        return shape == MeshShape::Sphere ? p.length() : std::sqrt(p.x * p.x + p.z * p.z);
    };
    float deepest = 0;
    for (std::size_t i = 0; i < v.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            const Vec3 a = v[i + static_cast<std::size_t>(e)].position;
            const Vec3 b = v[i + static_cast<std::size_t>((e + 1) % 3)].position;
            if (std::fabs(radial(a) - 0.5f) > 1e-4f || std::fabs(radial(b) - 0.5f) > 1e-4f)
                continue;
            deepest = std::max(deepest, 1 - radial((a + b) * 0.5f) / 0.5f);
        }
    return deepest;
}

TEST(ShapeDetail, ACoarseLevelIsChosenOnlyWhileItsOutlineIsWithinAPixel) {
    // A part's bounding radius is never less than its round section's, so the figure in
    // pixels is an upper bound of the outline's error on screen.
    for (MeshShape shape : {MeshShape::Cylinder, MeshShape::Sphere}) {
        float largest[kDetailLevels] = {};
        for (float px = 0.25f; px <= 200; px += 0.25f) largest[detailForRadius(px)] = px;
        EXPECT_EQ(detailForRadius(1000), 0);
        EXPECT_EQ(detailForRadius(0), 0) << "an unknown size is drawn finest";
        for (int level = 1; level < kDetailLevels; ++level) {
            ASSERT_GT(largest[level], 0) << "level " << level << " is never chosen";
            EXPECT_LE(shortfall(shape, level) * largest[level], 1.0f)
                << "shape " << static_cast<int>(shape) << " level " << level << " at "
                << largest[level] << " px";
            EXPECT_LT(largest[level], largest[level - 1]) << "coarser levels are for smaller parts";
        }
    }
}

}  // namespace
}  // namespace plat::frontend
