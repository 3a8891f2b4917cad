// Vector3: normalisation, axis rotations and the Euler-angle helpers.
#include "Foundation/Vector3.h"

#include "Foundation/MathUtil.h"

namespace velmar
{

float Vector3::Normalise()
{
    const float length = Length();
    if (length == 0.0f)
    {
        // A degenerate direction becomes an absurd value rather than NaN;
        // callers test the returned length.
        x = 1e12f;
        y = 1e12f;
        z = 1e12f;
        return 0.0f;
    }
    // Divide rather than multiply by the reciprocal: the reciprocal of a
    // denormal length overflows.
    x /= length;
    y /= length;
    z /= length;
    return length;
}

void Vector3::RotateX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float newY = y * c - z * s;
    const float newZ = y * s + z * c;
    y = newY;
    z = newZ;
}

void Vector3::RotateY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float newX = x * c + z * s;
    const float newZ = z * c - x * s;
    x = newX;
    z = newZ;
}

void Vector3::MoveInDirection(const Vector3& angles, float distance)
{
    const float cosPitch = std::cos(angles.x);
    y -= distance * std::sin(angles.x);
    x += distance * std::sin(angles.y) * cosPitch;
    z += distance * std::cos(angles.y) * cosPitch;
}

Vector3 Vector3::DirectionToAngles(const Vector3& from, const Vector3& to)
{
    const Vector3 d = to - from;
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    return Vector3(-std::atan2(d.y, horizontal), std::atan2(d.x, d.z), 0.0f);
}

void Vector3::WrapAngles()
{
    // Every step in float, so a full turn of exactly 6.2831855 wraps to 0.
    x = x - std::floor(x / TwoPi) * TwoPi;
    y = y - std::floor(y / TwoPi) * TwoPi;
    z = z - std::floor(z / TwoPi) * TwoPi;
}

} // namespace velmar
