// Vector3: a 3D point, direction or set of Euler angles in single-precision
// floats.
//
// A plain value: public fields, no heap memory, no virtual operations. The
// default is (0, 0, 0). Coordinates are left-handed as in Direct3D (x right,
// y up, z forward). A Vector3 that holds Euler angles holds radians: pitch in
// x (positive looks down), yaw in y (0 faces +z, positive turns towards +x)
// and roll in z.
//
// Normalising a zero-length vector sets every component to 1e12 and reports
// length 0, so a degenerate direction shows up as an absurd value rather than
// as NaN; test the returned length when the input may be zero.
#pragma once

#include <cmath>

namespace velmar
{

class Vector3
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    float Length() const;
    float LengthSquared() const;
    float DistanceSquared(const Vector3& point) const;
    // The largest absolute component: how large the numbers are, which sets
    // how far float rounding can move them.
    float MaxAbs() const;

    // In place; returns the length before normalising (0 for a zero vector,
    // which becomes (1e12, 1e12, 1e12)).
    float Normalise();
    Vector3 GetNormalised() const;

    // a + (b - a) * t, per component; t is not clamped.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    static float Dot(const Vector3& a, const Vector3& b);
    static Vector3 Cross(const Vector3& a, const Vector3& b);

    // The same as multiplying by Matrix4::RotationX / Matrix4::RotationY.
    void RotateX(float angle);
    void RotateY(float angle);

    // Moves the point distance units along the direction that the Euler
    // angles (pitch, yaw; roll ignored) face.
    void MoveInDirection(const Vector3& angles, float distance);
    // The Euler angles (roll 0) that face from one point towards another:
    // the inverse of MoveInDirection.
    static Vector3 DirectionToAngles(const Vector3& from, const Vector3& to);
    // Brings each component into [0, 2*pi) (up to float rounding) by
    // subtracting whole turns.
    void WrapAngles();

    Vector3 operator+(const Vector3& other) const { return Vector3(x + other.x, y + other.y, z + other.z); }
    Vector3 operator-(const Vector3& other) const { return Vector3(x - other.x, y - other.y, z - other.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float k) const { return Vector3(x * k, y * k, z * k); }
    Vector3 operator/(float k) const { return Vector3(x / k, y / k, z / k); }
    Vector3& operator+=(const Vector3& other);
    Vector3& operator-=(const Vector3& other);
    Vector3& operator*=(float k);
};

inline float Vector3::LengthSquared() const
{
    return x * x + y * y + z * z;
}

inline float Vector3::Length() const
{
    return std::sqrt(LengthSquared());
}

inline float Vector3::MaxAbs() const
{
    float largest = std::fabs(x);
    if (largest < std::fabs(y))
        largest = std::fabs(y);
    if (largest < std::fabs(z))
        largest = std::fabs(z);
    return largest;
}

inline float Vector3::DistanceSquared(const Vector3& point) const
{
    return (point - *this).LengthSquared();
}

inline Vector3 Vector3::GetNormalised() const
{
    Vector3 copy = *this;
    copy.Normalise();
    return copy;
}

inline Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t)
{
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

inline float Vector3::Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3 Vector3::Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline Vector3& Vector3::operator+=(const Vector3& other)
{
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

inline Vector3& Vector3::operator-=(const Vector3& other)
{
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

inline Vector3& Vector3::operator*=(float k)
{
    x *= k;
    y *= k;
    z *= k;
    return *this;
}

} // namespace velmar
