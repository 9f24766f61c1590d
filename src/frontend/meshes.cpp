#include "frontend/meshes.hpp"

#include <algorithm>
#include <cmath>

namespace plat::frontend {

namespace {

constexpr int kSegments = 24;

// Per detail level, finest first: segments around, rings of a sphere, sections of a torus's
// tube.
constexpr int kLevelSegments[kDetailLevels] = {kSegments, 16, 10};
constexpr int kLevelRings[kDetailLevels] = {16, 10, 6};
constexpr int kLevelTube[kDetailLevels] = {12, 8, 6};

struct Builder {
    std::vector<MeshVertex> v;
    // Appends a triangle with per-vertex normals, flipping it so it faces along `out`.
    void tri(MeshVertex a, MeshVertex b, MeshVertex c, Vec3 out) {
        if (dot(cross(b.position - a.position, c.position - a.position), out) < 0) std::swap(b, c);
        v.push_back(a);
        v.push_back(b);
        v.push_back(c);
    }
    void quad(MeshVertex a, MeshVertex b, MeshVertex c, MeshVertex d, Vec3 out) {
        tri(a, b, c, out);
        tri(a, c, d, out);
    }
};

// A surface of revolution around Y from a profile of (radius, y, normal radius, normal y).
struct ProfilePoint {
    float r, y, nr, ny;
};

void revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments = kSegments) {
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const ProfilePoint p0 = profile[i], p1 = profile[i + 1];
        for (int s = 0; s < segments; ++s) {
            float a0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float a1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
            auto at = [](const ProfilePoint& p, float a) {
                Vec3 dir{std::cos(a), 0, std::sin(a)};
                return MeshVertex{{dir.x * p.r, p.y, dir.z * p.r},
                                  Vec3{dir.x * p.nr, p.ny, dir.z * p.nr}.normalized()};
            };
            MeshVertex v00 = at(p0, a0), v01 = at(p0, a1), v10 = at(p1, a0), v11 = at(p1, a1);
            float am = (a0 + a1) * 0.5f;
            Vec3 out =
                Vec3{std::cos(am) * (p0.nr + p1.nr), p0.ny + p1.ny, std::sin(am) * (p0.nr + p1.nr)};
            if (p0.r > 1e-6f || p1.r > 1e-6f) {
                if (p0.r <= 1e-6f)
                    b.tri(v00, v11, v10, out);
                else if (p1.r <= 1e-6f)
                    b.tri(v00, v01, v10, out);
                else
                    b.quad(v00, v01, v11, v10, out);
            }
        }
    }
}

void disc(Builder& b, float y, float radius, float ny, int segments) {
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        float a1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        Vec3 n{0, ny, 0};
        b.tri({{0, y, 0}, n}, {{std::cos(a0) * radius, y, std::sin(a0) * radius}, n},
              {{std::cos(a1) * radius, y, std::sin(a1) * radius}, n}, n);
    }
}

void box(Builder& b) {
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n = axes[a] * sign;
            Vec3 u = axes[(a + 1) % 3] * 0.5f, w = axes[(a + 2) % 3] * 0.5f;
            Vec3 c = n * 0.5f;
            b.quad({c - u - w, n}, {c + u - w, n}, {c + u + w, n}, {c - u + w, n}, n);
        }
}

void sphere(Builder& b, float radius, float yOffsetTop, float yOffsetBottom, int rings,
            int segments) {
    // Upper and lower hemispheres may be pulled apart (capsule).
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= rings; ++i) {
        float t = kPi * static_cast<float>(i) / static_cast<float>(rings);  // 0 top .. pi bottom
        float nr = std::sin(t), ny = std::cos(t);
        // The equator closes the upper half; a capsule's cylinder runs down from it.
        float y = ny * radius + (i <= rings / 2 ? yOffsetTop : yOffsetBottom);
        p.push_back({nr * radius, y, nr, ny});
        if (i == rings / 2 && yOffsetTop != yOffsetBottom)
            p.push_back({radius, yOffsetBottom, 1, 0});  // the cylinder between
    }
    revolve(b, p, segments);
}

}  // namespace

std::vector<MeshVertex> buildShape(MeshShape shape, int detail) {
    Builder b;
    detail = std::clamp(detail, 0, kDetailLevels - 1);
    const int segments = kLevelSegments[detail];
    switch (shape) {
        case MeshShape::Box:
            box(b);
            break;
        case MeshShape::Plane: {
            Vec3 n{0, 1, 0};
            b.quad({{-0.5f, 0, -0.5f}, n}, {{0.5f, 0, -0.5f}, n}, {{0.5f, 0, 0.5f}, n},
                   {{-0.5f, 0, 0.5f}, n}, n);
            break;
        }
        case MeshShape::Sphere:
            sphere(b, 0.5f, 0, 0, kLevelRings[detail], segments);
            break;
        case MeshShape::Capsule:
            sphere(b, 0.25f, 0.25f, -0.25f, kLevelRings[detail], segments);
            break;
        case MeshShape::Cylinder:
            revolve(b, {{0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, 1, 0}}, segments);
            disc(b, 0.5f, 0.5f, 1, segments);
            disc(b, -0.5f, 0.5f, -1, segments);
            break;
        case MeshShape::Cone: {
            // Slant normal of a cone with radius 0.5 and height 1.
            float nr = 1, ny = 0.5f;
            revolve(b, {{0, 0.5f, nr, ny}, {0.5f, -0.5f, nr, ny}}, segments);
            disc(b, -0.5f, 0.5f, -1, segments);
            break;
        }
        case MeshShape::Torus: {
            const float R = 0.4f, r = 0.1f;
            const int tube = kLevelTube[detail];
            for (int s = 0; s < segments; ++s)
                for (int t = 0; t < tube; ++t) {
                    auto at = [&](int si, int ti) {
                        float a = 2 * kPi * static_cast<float>(si) / static_cast<float>(segments);
                        float c = 2 * kPi * static_cast<float>(ti) / static_cast<float>(tube);
                        Vec3 ring{std::cos(a), 0, std::sin(a)};
                        Vec3 n = ring * std::cos(c) + Vec3{0, std::sin(c), 0};
                        return MeshVertex{ring * R + n * r, n};
                    };
                    MeshVertex a = at(s, t), bb = at(s + 1, t), c = at(s + 1, t + 1),
                               d = at(s, t + 1);
                    Vec3 out = (a.normal + bb.normal + c.normal + d.normal);
                    b.quad(a, bb, c, d, out);
                }
            break;
        }
    }
    return std::move(b.v);
}

bool hasDetailLevels(MeshShape shape) {
    return shape != MeshShape::Box && shape != MeshShape::Plane;
}

int detailForRadius(float radiusPx) {
    // A circle drawn as an N-gon falls short of its edge by radius * (1 - cos(pi / N)), a
    // sphere's quads a little more across their diagonals: the middle level stays within a
    // pixel up to a radius of 30 pixels, the coarse one up to 10.
    if (radiusPx <= 0 || radiusPx > 30) return 0;
    return radiusPx > 10 ? 1 : 2;
}

std::vector<MeshVertex> buildPuff(int detail) {
    // Soft and blended, a puff shows no facets even at the coarsest level where it is chosen.
    constexpr int kRings[kDetailLevels] = {6, 4, 3}, kAround[kDetailLevels] = {10, 8, 6};
    detail = std::clamp(detail, 0, kDetailLevels - 1);
    Builder b;
    sphere(b, 0.5f, 0, 0, kRings[detail], kAround[detail]);
    return std::move(b.v);
}

}  // namespace plat::frontend
