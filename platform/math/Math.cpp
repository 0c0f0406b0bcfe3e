/*
 * Does the rotation, matrix and easing arithmetic behind the math types. Euler angles, quaternions
 * and matrices share one convention: fromEuler multiplies yaw * pitch * roll, euler reads that
 * same order back, and Mat4::trs expands a quaternion into the same matrix terms. The angle
 * helpers build on wrapAngle360, while rotateTowards goes through angle and slerp, which hands
 * close rotations to lerp. Nothing is stored between calls; smoothDamp has its caller keep the
 * velocity. Several functions answer near-zero lengths with identity, zero or the unchanged input
 * instead of dividing.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

namespace rl {

Quat Quat::normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < kEpsilon) return identity();
    return {x / n, y / n, z / n, w / n};
}

// Dividing the conjugate by the squared length also inverts quaternions that are not unit length.
// The cut-off therefore applies to the square: lengths below about 0.001 give identity.
Quat Quat::inverse() const {
    float n = x * x + y * y + z * z + w * w;
    if (n < kEpsilon) return identity();
    return {-x / n, -y / n, -z / n, w / n};
}

Vec3 Quat::euler() const {
    // Rotation matrix entries of the unit quaternion (row, column).
    const Quat q = normalized();
    const float r02 = 2 * (q.x * q.z + q.w * q.y);
    const float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    const float r12 = 2 * (q.y * q.z - q.w * q.x);
    const float r10 = 2 * (q.x * q.y + q.w * q.z);
    const float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    const float r20 = 2 * (q.x * q.z - q.w * q.y);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sx = clamp(-r12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // Within about 0.26 degrees of vertical, r02, r22, r10 and r11 all approach zero, so yaw and
    // roll can no longer be told apart from them.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: fold the roll into the yaw.
        ey = std::atan2(-r20, r00);
        ez = 0;
    }
    // asin yields -90 to 90, so after wrapping a pitch of -10 comes back as 350.
    return {wrapAngle360(ex * kRad2Deg), wrapAngle360(ey * kRad2Deg), wrapAngle360(ez * kRad2Deg)};
}

// Builds translation * rotation * scale: each rotation column is multiplied by its own scale
// factor, so scaling happens along the object's axes before it turns. The quaternion is normalised
// first because its length would otherwise act as extra scale.
Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
    const Quat q = r.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 out;
    out.m[0] = (1 - 2 * (yy + zz)) * s.x;
    out.m[1] = (2 * (xy + wz)) * s.x;
    out.m[2] = (2 * (xz - wy)) * s.x;
    out.m[3] = 0;
    out.m[4] = (2 * (xy - wz)) * s.y;
    out.m[5] = (1 - 2 * (xx + zz)) * s.y;
    out.m[6] = (2 * (yz + wx)) * s.y;
    out.m[7] = 0;
    out.m[8] = (2 * (xz + wy)) * s.z;
    out.m[9] = (2 * (yz - wx)) * s.z;
    out.m[10] = (1 - 2 * (xx + yy)) * s.z;
    out.m[11] = 0;
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    out.m[15] = 1;
    return out;
}

// glm stores columns first as m does, so the floats copy straight across. The product applies o
// first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
    glm::mat4 a = glm::make_mat4(m), b = glm::make_mat4(o.m);
    glm::mat4 c = a * b;
    Mat4 out;
    std::memcpy(out.m, glm::value_ptr(c), sizeof out.m);
    return out;
}

// Ignores the bottom row and does no perspective divide, so the matrix must be affine, as trs
// makes it.
Vec3 Mat4::transformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::transformVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// The matrix must have a non-zero determinant; a zero scale in trs, for example, leaves nothing to
// invert.
Mat4 Mat4::inverse() const {
    glm::mat4 a = glm::inverse(glm::make_mat4(m));
    Mat4 out;
    std::memcpy(out.m, glm::value_ptr(a), sizeof out.m);
    return out;
}

Bounds Bounds::transformed(const Mat4& m) const {
    Vec3 c = m.transformPoint(center);
    Vec3 e;
    // Sum of absolute axis contributions: the box around the rotated box.
    for (int r = 0; r < 3; ++r) {
        float s = 0;
        // Half sizes (1, 2, 1) turned 90 degrees about Z become (2, 1, 1). The absolute values
        // keep mirrored or rotated axes from cancelling out.
        for (int k = 0; k < 3; ++k) s += std::fabs(m.m[k * 4 + r]) * extents[k];
        e[r] = s;
    }
    return {c, e};
}

float moveToward(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float wrapAngle360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay inside
    // the range.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

float wrapAngle180(float a) {
    a = wrapAngle360(a);
    return a > 180.0f ? a - 360.0f : a;
}

float deltaAngle(float current, float target) { return wrapAngle180(target - current); }

// Works on the shortest difference and leaves the result unwrapped: 350 toward 10 by 5 gives 355,
// by 15 gives 365. Once within reach it returns target itself, here 10.
float moveTowardAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveToward(current, current + d, maxDelta);
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

// e is a rational approximation of exp(-x). The gap is clamped to maxSpeed * smoothTime and the
// target moved to match, which limits the speed; the original target is kept for the overshoot
// test at the end. If the step would pass it, the result lands on it and velocity becomes 0.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0 ? (out - original) / dt : 0.0f;
    }
    return out;
}

float dampFloat(float current, float target, float dampTime, float dt) {
    if (dampTime <= 0.0f) return target;
    // Exponential approach: after dampTime seconds about 95% of the gap is closed.
    const float k = 1.0f - std::exp(-3.0f * dt / dampTime);
    // With a fixed target, two steps of dt / 2 close the same share of the gap as one step of dt,
    // so the result does not depend on frame rate.
    return current + (target - current) * k;
}

Vec3 moveToward(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = d.length();
    if (len <= maxDelta || len < kEpsilon) return target;
    return current + d / len * maxDelta;
}

Vec2 moveToward(Vec2 current, Vec2 target, float maxDelta) {
    Vec2 d = target - current;
    float len = d.length();
    if (len <= maxDelta || len < kEpsilon) return target;
    return current + d / len * maxDelta;
}

float angle(Vec3 a, Vec3 b) {
    float denom = std::sqrt(a.sqrLength() * b.sqrLength());
    if (denom < 1e-15f) return 0;
    // The clamp absorbs rounding that would put parallel vectors just outside the domain of acos.
    return std::acos(clamp(dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

// The sign follows cross(a, b) against axis: forward to right about up is +90, the reverse is -90.
// A zero dot product counts as positive.
float signedAngle(Vec3 a, Vec3 b, Vec3 axis) {
    float u = angle(a, b);
    float s = dot(axis, cross(a, b)) < 0 ? -1.0f : 1.0f;
    return u * s;
}

// Dividing by the squared length lets n have any length; a near-zero n leaves v as it is.
Vec3 projectOnPlane(Vec3 v, Vec3 n) {
    float sq = n.sqrLength();
    if (sq < kEpsilon) return v;
    return v - n * (dot(v, n) / sq);
}

// Here n must be unit length, since nothing divides by its length. (1, -1, 0) against up gives (1,
// 1, 0).
Vec3 reflect(Vec3 v, Vec3 n) { return v - n * (2 * dot(v, n)); }

Vec3 clampLength(Vec3 v, float maxLength) {
    float l = v.length();
    return l > maxLength && l > 0 ? v * (maxLength / l) : v;
}

Quat angleAxis(float angleDeg, Vec3 axis) {
    Vec3 n = axis.normalized();
    float h = angleDeg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat fromEuler(Vec3 e) {
    return angleAxis(e.y, Vec3::up()) * angleAxis(e.x, Vec3::right()) * angleAxis(e.z, Vec3::forward());
}

// Expects perpendicular unit axes with cross(x, y) = z. It solves first for a component that is
// large, so s stays well away from zero. A half turn about Y has trace -1, which would make the
// first divisor 0; the m11 branch gives s = 4 and y = 1 instead.
static Quat fromBasis(Vec3 x, Vec3 y, Vec3 z) {
    // Columns x, y, z of a rotation matrix.
    const float m00 = x.x, m01 = y.x, m02 = z.x;
    const float m10 = x.y, m11 = y.y, m12 = z.y;
    const float m20 = x.z, m21 = y.z, m22 = z.z;
    const float tr = m00 + m11 + m22;
    Quat q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    Vec3 z = forward.normalized();
    if (z.sqrLength() < kEpsilon) return Quat::identity();
    Vec3 x = cross(up, z);
    if (x.sqrLength() < kEpsilon) {
        // forward is parallel to up: pick any perpendicular right vector.
        x = cross(std::fabs(z.y) < 0.9f ? Vec3::up() : Vec3::forward(), z);
    }
    x = x.normalized();
    // up is just a hint, so the real up axis is rebuilt from z and x. Both are unit length and
    // perpendicular, so y needs no normalising.
    Vec3 y = cross(z, x);
    return fromBasis(x, y, z);
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = dot(a, b);
    if (d >= 1.0f - 1e-6f) return Quat::identity();
    // For opposite directions the cross product and 1 + d both vanish, so a half turn about any
    // axis perpendicular to a is used.
    if (d <= -1.0f + 1e-6f) {
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqrLength() < kEpsilon) axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = cross(a, b);
    // (cross, 1 + cos) points the same way as the half-angle quaternion, so normalising it
    // replaces any trigonometry. A zero input vector ends here as identity.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The cut-off below reports
    // rotations closer than about 0.16 degrees as 0.
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat lerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    float s = dot(a, b) < 0 ? -1.0f : 1.0f;
    Quat q{a.x + (b.x * s - a.x) * t, a.y + (b.y * s - a.y) * t, a.z + (b.z * s - a.z) * t, a.w + (b.w * s - a.w) * t};
    return q.normalized();
}

Quat slerp(const Quat& a, const Quat& bIn, float t) {
    t = clamp01(t);
    Quat b = bIn;
    float d = dot(a, b);
    if (d < 0) {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Near-equal rotations make sin(th) too small to divide by. This branch also catches a dot
    // product rounded above 1 before it reaches acos.
    if (d > 0.9995f) return lerp(a, b, t);
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = angle(from, to);
    if (a < 1e-4f) return to;
    // For rotations 90 degrees apart and a limit of 30, t is 1/3.
    return slerp(from, to, std::min(1.0f, maxDegrees / a));
}

}  // namespace rl
