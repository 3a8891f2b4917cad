// Matrix4: a 4x4 matrix of floats, stored row by row (row r, column c at
// index 4r + c).
//
// Vectors are rows multiplied on the left (v' = v x M); the translation is in
// elements 12, 13 and 14, and A x B applies A first, then B. Coordinates are
// left-handed as in Direct3D: rotations, the view matrix (LookAt) and the
// projection (PerspectiveFov) are Direct3D's left-handed ones. The default is
// the identity.
//
// The operations that build a matrix (RotationX, LookAt, ...) overwrite this
// matrix. Multiply, MultiplyMatrix3 and InvertAffine(out) may write into one of
// their own inputs.
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

class Matrix3;

class Matrix4
{
public:
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Matrix4() = default;

    void Identity();
    // Identity with the given translation row.
    void Translation(const Vector3& offset);
    // Identity with the given scale on the diagonal.
    void Scaling(const Vector3& scale);
    Vector3 GetTranslation() const;
    void SetTranslation(const Vector3& offset);
    void Transpose();

    // The rotations about one axis, as Direct3D's extension library builds
    // them (for X: element 5 = cos, 6 = sin, 9 = -sin, 10 = cos).
    void RotationX(float angle);
    void RotationY(float angle);
    void RotationZ(float angle);
    // RotationZ(roll) x RotationX(pitch) x RotationY(yaw): roll first, then
    // pitch, then yaw (angles as pitch, yaw, roll in x, y, z).
    void FromEulerAngles(const Vector3& angles);

    // this := a x b.
    void Multiply(const Matrix4& a, const Matrix4& b);
    // this := each row of m4 with its first three components multiplied by
    // m3, the fourth column copied.
    void MultiplyMatrix3(const Matrix4& m4, const Matrix3& m3);
    Matrix4 operator*(const Matrix4& other) const;

    // v x the upper-left 3x3 (no translation).
    Vector3 RotateVector(const Vector3& v) const;
    // (p, 1) x M without the division by w.
    Vector3 TransformPoint(const Vector3& p) const;

    // out := the inverse of this as a 3x3 linear part plus a translation row;
    // column 3 of out becomes (0, 0, 0, 1). A 3x3 determinant of exactly 0
    // returns false, leaves the undivided adjugate in out's 3x3 part and
    // touches nothing else of out.
    bool InvertAffine(Matrix4& out) const;
    // In place through a temporary copy of this, copied back in both cases
    // (so on false the translation and column 3 keep their old values).
    bool InvertAffine();

    // General inverse by Gauss-Jordan elimination, in place. Reports nothing:
    // a singular matrix yields non-finite elements.
    void Invert();
    float Determinant() const;

    // Left-handed perspective projection (Direct3D's PerspectiveFovLH). Returns
    // false, leaving this unchanged, when |farZ - nearZ| < 0.001 or
    // |sin(fov / 2)| < 0.001.
    bool PerspectiveFov(float fov, float aspect, float nearZ, float farZ);
    // Left-handed view matrix (Direct3D's LookAtLH) from the eye towards the
    // target; degenerate directions follow the 1e12 normalisation rule.
    void LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
};

inline void Matrix4::Identity()
{
    *this = Matrix4();
}

inline Vector3 Matrix4::GetTranslation() const
{
    return Vector3(m[12], m[13], m[14]);
}

inline void Matrix4::SetTranslation(const Vector3& offset)
{
    m[12] = offset.x;
    m[13] = offset.y;
    m[14] = offset.z;
}

inline Matrix4 Matrix4::operator*(const Matrix4& other) const
{
    Matrix4 product;
    product.Multiply(*this, other);
    return product;
}

inline Vector3 Matrix4::RotateVector(const Vector3& v) const
{
    return Vector3(v.x * m[0] + v.y * m[4] + v.z * m[8],
                   v.x * m[1] + v.y * m[5] + v.z * m[9],
                   v.x * m[2] + v.y * m[6] + v.z * m[10]);
}

inline Vector3 Matrix4::TransformPoint(const Vector3& p) const
{
    return Vector3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                   p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                   p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

} // namespace velmar
