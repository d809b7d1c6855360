// Vector and rotation maths for the scene: y is up, z is forward, x is right; a positive turn about y
// turns forward (+z) toward right (+x). Euler angles are in degrees and apply z, then x, then y.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;

// A point or direction in the scene.
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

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
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vec3 normalized() const {
        float l = length();
        return l > 1e-5f ? *this / l : Vec3{};
    }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
constexpr float sqrDistance(Vec3 a, Vec3 b) {
    return (a - b).sqrLength();
}
// t is clamped to [0, 1].
Vec3 lerp(Vec3 a, Vec3 b, float t);
constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// Moves from current toward target by at most maxStep; lands exactly on target when within reach.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep);
// Angle between two directions in degrees (0 when either is zero).
float angle(Vec3 a, Vec3 b);

// Scalar helpers.
float clamp(float v, float lo, float hi);
inline float clamp01(float v) {
    return clamp(v, 0.f, 1.f);
}
float lerp(float a, float b, float t);
float moveTowards(float current, float target, float maxStep);
// Truncation toward zero, as board code turns world positions into tile indices.
inline int truncToInt(float v) {
    return static_cast<int>(v);
}
// Shortest signed difference of two angles in degrees, in (-180, 180].
float deltaAngle(float from, float to);

// A rotation.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    static Quat angleAxis(float degrees, Vec3 axis);
    // Rotation from Euler angles in degrees (z, then x, then y).
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible. A zero forward
    // gives the identity (callers facing a point they stand on must not get NaNs).
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;
    bool operator==(const Quat&) const = default;

    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
};

float dot(Quat a, Quat b);
// Angle in degrees between two rotations.
float angle(Quat a, Quat b);
Quat slerp(Quat a, Quat b, float t);
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

// An RGBA colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // From 0-255 components, as colours are usually written.
    static constexpr Color rgb8(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
};

// A 2D vector for screen points and UI rectangles.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

// Approximate equality for tests and snapping.
bool nearlyEqual(Vec3 a, Vec3 b, float eps = 1e-4f);
bool nearlyEqual(Quat a, Quat b, float eps = 1e-4f); // same rotation (q and -q are equal)

} // namespace eng
