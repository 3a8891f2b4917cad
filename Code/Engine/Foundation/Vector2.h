// Vector2: a 2D point, direction or size in single-precision floats.
//
// A plain value: public fields, no heap memory, no virtual operations. The
// default is (0, 0). Normalising a zero-length vector sets both components to
// 1e12 and reports length 0; callers that may hand in a zero vector test the
// returned length rather than the components.
#pragma once

#include <cmath>

namespace velmar
{

class Vector2
{
public:
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    float Length() const;
    float LengthSquared() const;
    // In place; returns the length before normalising (0 for a zero vector,
    // which becomes (1e12, 1e12)).
    float Normalise();
    Vector2 GetNormalised() const;

    static float Dot(const Vector2& a, const Vector2& b);

    Vector2 operator+(const Vector2& other) const { return Vector2(x + other.x, y + other.y); }
    Vector2 operator-(const Vector2& other) const { return Vector2(x - other.x, y - other.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(float k) const { return Vector2(x * k, y * k); }
    Vector2 operator/(float k) const { return Vector2(x / k, y / k); }
    Vector2& operator+=(const Vector2& other);
    Vector2& operator-=(const Vector2& other);
    Vector2& operator*=(float k);
};

inline float Vector2::LengthSquared() const
{
    return x * x + y * y;
}

inline float Vector2::Length() const
{
    return std::sqrt(LengthSquared());
}

inline Vector2 Vector2::GetNormalised() const
{
    Vector2 copy = *this;
    copy.Normalise();
    return copy;
}

inline float Vector2::Dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}

inline Vector2& Vector2::operator+=(const Vector2& other)
{
    x += other.x;
    y += other.y;
    return *this;
}

inline Vector2& Vector2::operator-=(const Vector2& other)
{
    x -= other.x;
    y -= other.y;
    return *this;
}

inline Vector2& Vector2::operator*=(float k)
{
    x *= k;
    y *= k;
    return *this;
}

} // namespace velmar
