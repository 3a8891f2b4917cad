// Quaternion: a rotation as a quaternion of floats, stored w first (w, x, y,
// z). The default is the identity (1, 0, 0, 0).
//
// Rotation matrices follow the layout of Direct3D's extension library
// (row vectors, v' = v x M), so for a unit quaternion RotateVector(v) equals
// v x ToMatrix3(). Nothing here renormalises on its own: FromAxisAngle takes
// the axis as given, Slerp returns an unnormalised blend, and Invert is the
// true inverse only for unit quaternions. Normalising (or inverting) a zero
// quaternion sets every component to 1e12, as for the vectors.
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

class Matrix3;
class Matrix4;

class Quaternion
{
public:
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Quaternion() = default;
    Quaternion(float wValue, float xValue, float yValue, float zValue)
        : w(wValue), x(xValue), y(yValue), z(zValue)
    {
    }

    float Length() const;
    // Four-component dot product.
    static float Dot(const Quaternion& a, const Quaternion& b);

    // The Hamilton product this (x) other, this on the left.
    Quaternion Multiply(const Quaternion& other) const;
    // v + 2w (q x v) + 2 q x (q x v), q = (x, y, z).
    Vector3 RotateVector(const Vector3& v) const;

    // In place; returns the length before normalising (0 gives 1e12s).
    float Normalise();
    // The conjugate divided by the length (the inverse for unit quaternions).
    void Invert();

    // w = cos(angle/2), (x, y, z) = sin(angle/2) x axis; the axis is used as
    // given, not normalised.
    void FromAxisAngle(float angle, const Vector3& axis);
    // The shortest rotation from direction a to direction b (unit inputs);
    // opposite directions give the 1e12 result.
    void FromTwoVectors(const Vector3& a, const Vector3& b);
    // From pitch, yaw, roll in x, y, z: qz (x) qy (x) qx of the axis rotations.
    void FromEulerAngles(const Vector3& angles);
    // Back to (pitch, yaw, roll); near the poles (|xy + zw| close to half the
    // squared length) pitch is 0 and roll is +-pi/2.
    void ToEulerAngles(Vector3& angles) const;

    void ToMatrix3(Matrix3& out) const;
    // ToMatrix3 plus zero translation and a 1 in element 15.
    void ToMatrix4(Matrix4& out) const;
    // The inverse of ToMatrix3's layout (trace method); reads only the
    // rotation part.
    void FromMatrix3(const Matrix3& matrix);
    void FromMatrix4(const Matrix4& matrix);

    // this := the spherical blend from a (t = 0) to b (t = 1) along the
    // shorter arc; falls back to a linear blend for nearly equal inputs. The
    // result is not renormalised.
    void Slerp(const Quaternion& a, const Quaternion& b, float t);
};

inline float Quaternion::Dot(const Quaternion& a, const Quaternion& b)
{
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

inline float Quaternion::Length() const
{
    return std::sqrt(Dot(*this, *this));
}

} // namespace velmar
