// Vector4: a homogeneous 4-component row vector in single-precision floats.
//
// A plain value with public fields; the default is (0, 0, 0, 0). Built from a
// Vector3 as a direction (w = 0) or as a point (w = 1), and transformed as a
// row vector on the left of a Matrix4 with all four components.
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

class Matrix4;

class Vector4
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    Vector4(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue)
    {
    }

    // Copies x, y, z; w := 0 (a direction).
    void FromVector3(const Vector3& v);
    // Copies x, y, z; w := 1 when asPoint is true, else 0. The point form is
    // what Transform needs to pick up a matrix's translation.
    void FromVector3(const Vector3& v, bool asPoint);

    // v x M with all four components, no division by w.
    static Vector4 Transform(const Vector4& v, const Matrix4& m);
};

inline void Vector4::FromVector3(const Vector3& v)
{
    FromVector3(v, false);
}

inline void Vector4::FromVector3(const Vector3& v, bool asPoint)
{
    x = v.x;
    y = v.y;
    z = v.z;
    w = asPoint ? 1.0f : 0.0f;
}

} // namespace velmar
