/*
 * Small value types that are copied freely and carry no hidden state, with the operators that
 * combine them. Vec3 carries points, directions and scales; Quat turns them, and Mat4 folds
 * position, rotation and scale into one transform. In a product of rotations or matrices the right
 * operand acts first, so a parent goes on the left of its child. Default construction gives zero
 * vectors, the identity rotation and the identity matrix.
 */
#pragma once
// Vectors, rotations and the small numeric helpers the game leans on. Angles are degrees
// at the API and radians inside. Everything is float except the clocks (double).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plat {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison of each component with no tolerance, so values reached by different
    // arithmetic may differ; compare a distance with a threshold when closeness is enough.
    constexpr bool operator==(const Vec3&) const = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Skips the square root. Thresholds must be squared to match: 1e-12 here corresponds to a
    // length of 1e-6.
    [[nodiscard]] constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    // Lengths up to 1e-6 give the zero vector instead of a division by almost nothing, so the
    // result is not always unit length. Callers that need a direction must check for zero, as
    // lookRotation does.
    [[nodiscard]] Vec3 normalized() const {
        float l = length();
        return l > 1e-6f ? *this / l : Vec3{};
    }
};
inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters, and swapping the arguments flips the sign. With these axes right x up = forward
// and up x forward = right, which lookRotation relies on.
inline constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
// t outside 0 to 1 extrapolates: 1.5 lands half the distance beyond b, where lerp would stop at b.
inline constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float l = d.length();
    // The second test matters when maxStep is negative: coincident points would otherwise reach
    // the division with l = 0.
    if (l <= maxStep || l < 1e-9f) return to;
    return from + d / l * maxStep;
}

// A unit quaternion. Euler angles follow the game's convention: applied Z, then X, then Y
// (roll, pitch, yaw), Y up, Z forward, left-handed as the scene data is authored.
struct Quat {
    // w = 1 makes the default the identity; with all four at zero it would not be a rotation.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {}; }
    constexpr bool operator==(const Quat&) const = default;

    // (a * b) turns a vector by b first and then by a. The product is not renormalised, so long
    // chains drift from unit length unless the caller calls normalized().
    constexpr Quat operator*(Quat b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Equals q * v * inverse(q) for a unit quaternion, using two cross products. For 90 degrees
    // about up and v = forward, t = (1.414, 0, 0), t * w adds (1, 0, 0) and the last term removes
    // the forward part, giving right.
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    // Negating the vector part inverts only a unit quaternion; other lengths need normalized()
    // first.
    [[nodiscard]] constexpr Quat inverse() const { return {-x, -y, -z, w}; }
    [[nodiscard]] Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        // A quaternion of almost zero length falls back to the identity, so the result can always
        // be used as a rotation.
        return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
};

Quat angleAxis(float degrees, Vec3 axis);
Quat fromEuler(Vec3 degrees);
Vec3 toEuler(Quat q);  // each component in [0, 360)
Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
Quat slerp(Quat a, Quat b, float t);
float angleBetween(Quat a, Quat b);  // degrees
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

inline constexpr float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Interpolates angles the shorter way across 0/360.
float lerpAngle(float a, float b, float t);
float deltaAngle(float current, float target);
float moveTowards(float current, float target, float maxStep);
// Remainder with the sign of the dividend, as C's fmod.
inline float remainder(float a, float b) { return std::fmod(a, b); }
// Drops the fraction towards zero, so 1.7 gives 1 and -1.7 gives -1. The value must fit in an int,
// since the conversion is undefined otherwise.
inline int truncate(float v) { return static_cast<int>(v); }

// 4x4 column-major matrix, for drawing and for composing world poses.
struct Mat4 {
    // Element (row, column) sits at m[column * 4 + row], so translation is in m[12] to m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 ortho(float l, float r, float b, float t, float n, float f);
    Mat4 operator*(const Mat4& o) const;
    [[nodiscard]] Vec3 transformPoint(Vec3 p) const;
    [[nodiscard]] Mat4 inverse() const;  // general inverse
};

}  // namespace plat
