/*
 * Implements the vector, angle and quaternion maths. Angles go in and out in degrees and are
 * converted to radians around the trigonometric calls. Quat::euler composes three angleAxis turns,
 * and eulerAngles recovers angles from rotation matrix entries. lookRotation goes the other way,
 * building a matrix and converting it to a quaternion. rotateTowards rests on angle and slerp, and
 * small thresholds throughout keep near-zero lengths out of divisions.
 */
#include "engine/math.h"

#include <algorithm>

namespace eng {

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep) {
    Vec3 d = target - current;
    float len = d.length();
    if (len <= maxStep || len < 1e-7f) return target;
    return current + d / len * maxStep;
}

float angle(Vec3 a, Vec3 b) {
    float la = a.length(), lb = b.length();
    if (la < 1e-7f || lb < 1e-7f) return 0;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return std::acos(clamp(dot(a, b) / (la * lb), -1.f, 1.f)) * kRad2Deg;
}

float clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

float moveTowards(float current, float target, float maxStep) {
    if (std::fabs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

float deltaAngle(float from, float to) {
    // fmod keeps the sign and leaves a value within (-360, 360), so one correction is enough: 350
    // to 10 gives -340, then 20.
    float d = std::fmod(to - from, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    // Quaternions hold half the angle: 90 degrees about y gives (0, 0.707, 0, 0.707).
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    // z first, then x, then y: q = qy * qx * qz
    return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) * angleAxis(zDeg, Vec3::forward());
}

// The product turns by o first, then by this one.
Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Expands q * v * inverse(q) into two cross products, which holds for a unit quaternion.
Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-7f) return identity();
    return {x / l, y / l, z / l, w / l};
}

static float wrap360(float d) {
    d = std::fmod(d, 360.f);
    if (d < 0) d += 360.f;
    // Rounding noise just below a full turn reads as 0, so a tiny negative angle does not come out
    // as nearly 360.
    if (d >= 360.f - 1e-4f) d = 0;
    return d;
}

// x comes from asin, so it lies within 90 degrees of zero before wrapping. The angles may differ
// from those given to euler while describing the same rotation: (100, 0, 0) comes back as about
// (80, 180, 180).
Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    // Rotation matrix entries for q; with R = Ry * Rx * Rz:
    // m12 = -sin(x); m02 = cos(x) sin(y); m22 = cos(x) cos(y); m10 = cos(x) sin(z); m11 = cos(x) cos(z)
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float sx = clamp(-m12, -1.f, 1.f);
    float ex = std::asin(sx);
    float ey, ez;
    // Near x = +-90, cos(x) vanishes and takes all four entries below with it, so atan2 would be
    // reading noise.
    if (std::fabs(sx) < 0.99999f) {
        float m02 = 2 * (q.x * q.z + q.w * q.y);
        float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float m10 = 2 * (q.x * q.y + q.w * q.z);
        float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock (x at +-90): put the whole turn on y.
        float m20 = 2 * (q.x * q.z - q.w * q.y);
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-10f) return identity();
    Vec3 r = cross(up, f);
    if (r.sqrLength() < 1e-10f) {
        // up parallel to forward: pick any perpendicular right
        r = cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::forward(), f);
    }
    r = r.normalized();
    // f and r are perpendicular unit vectors, so u needs no normalizing.
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times one component (w, x, y or z), chosen large enough to keep
    // s well away from zero. Facing +x with y up gives a trace of 1, s of 2.83 and y = w = 0.707.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float angle(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign is dropped and the result stays within 0 to 180.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    return std::acos(std::min(d, 1.f)) * 2.f * kRad2Deg;
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float d = dot(a, b);
    if (d < 0) {
        // Negating b keeps its rotation but makes the blend take the shorter way round.
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(th) is close to zero, so a straight blend, normalized,
    // replaces the division by it.
    if (d > 0.9995f) {
        Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return q.normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    if (a < 1e-4f) return to;
    // With 90 degrees between them and maxDegrees 30, t is 1/3. A negative maxDegrees stays at
    // from, because slerp clamps t.
    return slerp(from, to, std::min(1.f, maxDegrees / a));
}

bool nearlyEqual(Vec3 a, Vec3 b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

bool nearlyEqual(Quat a, Quat b, float eps) {
    // eps bounds the cosine of half the angle, not degrees: 1e-4 accepts rotations up to about 1.6
    // degrees apart.
    return std::fabs(dot(a.normalized(), b.normalized())) >= 1 - eps;
}

} // namespace eng
