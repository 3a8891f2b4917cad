// Matrix3: a 3x3 matrix of floats, stored row by row (row r, column c at
// index 3r + c), also used as the 2D affine transform.
//
// Vectors are rows multiplied on the left (v' = v x M), so A x B applies A
// first, then B. As a 2D transform, rows 0 and 1 hold the linear part in their
// first two columns and row 2 holds the translation; Orthonormalise instead
// treats the rows as three axis vectors. The default is the identity.
//
// The product and inversion operations may write into one of their own
// inputs: they work through temporaries.
#pragma once

#include "Foundation/Vector2.h"

namespace velmar
{

class Matrix3
{
public:
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Matrix3() = default;

    void Identity();

    // this := a x b.
    void Multiply(const Matrix3& a, const Matrix3& b);
    // Multiplies all nine elements by k.
    void Scale(float k);
    // this := source with the 2x2 matrix [[a, b], [c, d]] applied to the first
    // two columns of every row; the third column is copied.
    void MultiplyMatrix2(const Matrix3& source, float a, float b, float c, float d);

    // out := the inverse (adjugate / determinant). A determinant of exactly 0
    // returns false and leaves the undivided adjugate in out.
    bool Invert(Matrix3& out) const;
    // In place; the result (inverse, or the adjugate on false) is copied back
    // in both cases.
    bool Invert();
    float Determinant() const;

    // Rows as axes: row 0 normalised (zero gives 1e12s), row 2 := normalise(
    // row 0 x row 1), row 1 := row 2 x row 0.
    void Orthonormalise();

    // The 2D rotation [[cos, sin, 0], [-sin, cos, 0], [0, 0, 1]].
    void Rotation(float angle);

    // (x, y, 1) x M, keeping the first two components.
    Vector2 TransformPoint2(const Vector2& point) const;
};

inline void Matrix3::Identity()
{
    *this = Matrix3();
}

inline void Matrix3::Scale(float k)
{
    for (float& element : m)
        element *= k;
}

inline Vector2 Matrix3::TransformPoint2(const Vector2& point) const
{
    return Vector2(point.x * m[0] + point.y * m[3] + m[6], point.x * m[1] + point.y * m[4] + m[7]);
}

} // namespace velmar
