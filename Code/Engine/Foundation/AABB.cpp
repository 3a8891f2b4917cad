// AABB: growing, fitting, distance and the segment test.
#include "Foundation/AABB.h"

#include "Foundation/Matrix4.h"

namespace velmar
{

void AABB::Extend(const Vector3& point)
{
    // The two bounds are tested independently. Testing the max only when the
    // min did not move would lose the max of the first point into an empty
    // box (min +1e8, max -1e8); for a box that holds a point already the two
    // forms agree, since a value below min cannot lie above max.
    if (point.x < min.x)
        min.x = point.x;
    if (point.x > max.x)
        max.x = point.x;
    if (point.y < min.y)
        min.y = point.y;
    if (point.y > max.y)
        max.y = point.y;
    if (point.z < min.z)
        min.z = point.z;
    if (point.z > max.z)
        max.z = point.z;
}

void AABB::Update()
{
    centre = (min + max) / 2.0f;
    halfExtents = max - centre;
    radius = halfExtents.Length();
    valid = true;
}

void AABB::FromCorners(const Vector3& a, const Vector3& b)
{
    min = a;
    max = b;
    Update();
}

void AABB::FromPoints(int count, const Vector3* points)
{
    for (int i = 0; i < count; ++i)
        Extend(points[i]);
    Update();
}

void AABB::FromTransformedBox(const Vector3& boxMin, const Vector3& boxMax, const Matrix4& m)
{
    Reset();
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3 point((corner & 1) ? boxMax.x : boxMin.x, (corner & 2) ? boxMax.y : boxMin.y,
                            (corner & 4) ? boxMax.z : boxMin.z);
        Extend(m.TransformPoint(point));
    }
    Update();
}

float AABB::DistanceSquared(const Vector3& point) const
{
    const auto axis = [](float value, float low, float high) {
        if (value < low)
            return (low - value) * (low - value);
        if (value > high)
            return (value - high) * (value - high);
        return 0.0f;
    };
    return axis(point.x, min.x, max.x) + axis(point.y, min.y, max.y) + axis(point.z, min.z, max.z);
}

bool AABB::IntersectsSegment(const Vector3& start, const Vector3& end, const Vector3& delta) const
{
    const Vector3 mid = start + delta / 2.0f;
    const Vector3 h = end - mid;
    const Vector3 c = mid - centre;
    const Vector3& e = halfExtents;

    const float ax = std::fabs(h.x);
    const float ay = std::fabs(h.y);
    const float az = std::fabs(h.z);
    if (std::fabs(c.x) > ax + e.x || std::fabs(c.y) > ay + e.y || std::fabs(c.z) > az + e.z)
        return false;

    // The cross-product axes; the epsilon keeps a segment parallel to an
    // axis from being separated by rounding.
    const float bx = ax + 1e-8f;
    const float by = ay + 1e-8f;
    const float bz = az + 1e-8f;
    if (std::fabs(c.y * h.z - c.z * h.y) > e.y * bz + e.z * by)
        return false;
    if (std::fabs(c.z * h.x - c.x * h.z) > e.x * bz + e.z * bx)
        return false;
    if (std::fabs(c.x * h.y - c.y * h.x) > e.x * by + e.y * bx)
        return false;
    return true;
}

} // namespace velmar
