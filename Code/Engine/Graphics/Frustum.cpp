// Frustum: planes from a view-projection matrix and the volume tests. See
// Frustum.h.
#include "Graphics/Frustum.h"

#include "Foundation/AABB.h"

#include <cmath>

namespace velmar
{

namespace
{

// The eight corners of a box, from its min and max.
std::array<Vector3, 8> Corners(const AABB& box)
{
    // Bits 0, 1 and 2 of the index choose max over min for x, y and z: corner 5 (binary 101) is
    // max x, min y, max z.
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i)
    {
        corners[static_cast<size_t>(i)] = Vector3((i & 1) != 0 ? box.max.x : box.min.x,
                                                  (i & 2) != 0 ? box.max.y : box.min.y,
                                                  (i & 4) != 0 ? box.max.z : box.min.z);
    }
    return corners;
}

} // namespace

// For a row vector p, clip x is p times column 1 and clip w is p times column 4. The condition -w
// <= x <= w therefore becomes c4 + c1 >= 0 and c4 - c1 >= 0, which are the left and right planes;
// y and the far limit follow the same pattern.
void Frustum::FromMatrix(const Matrix4& m)
{
    // Column j of the matrix: (m1j, m2j, m3j, m4j).
    auto column = [&m](int j) {
        return Plane{m.m[0 + j], m.m[4 + j], m.m[8 + j], m.m[12 + j]};
    };
    auto add = [](const Plane& x, const Plane& y) { return Plane{x.a + y.a, x.b + y.b, x.c + y.c, x.d + y.d}; };
    auto subtract = [](const Plane& x, const Plane& y) {
        return Plane{x.a - y.a, x.b - y.b, x.c - y.c, x.d - y.d};
    };
    const Plane c1 = column(0);
    const Plane c2 = column(1);
    const Plane c3 = column(2);
    const Plane c4 = column(3);
    planes[Left] = add(c4, c1);
    planes[Right] = subtract(c4, c1);
    planes[Top] = subtract(c4, c2);
    planes[Bottom] = add(c4, c2);
    planes[Near] = c3;
    planes[Far] = subtract(c4, c3);
    for (Plane& plane : planes)
    {
        const float length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
        if (length > 0.0f)
        {
            // d is divided along with the normal so that the plane stays where it is: {0, 0, 2,
            // -4} becomes {0, 0, 1, -2}, still z = 2.
            plane.a /= length;
            plane.b /= length;
            plane.c /= length;
            plane.d /= length;
        }
    }
}

// Comparing with the radius needs the unit normals from FromMatrix. With radius 2, a centre at
// distance -1.5 is kept and one at -2.5 is rejected. A sphere near an edge of the volume can pass
// every plane and still lie outside.
bool Frustum::IntersectsSphere(const Vector3& centre, float radius) const
{
    for (const Plane& plane : planes)
    {
        if (plane.Distance(centre) < -radius)
        {
            return false;
        }
    }
    return true;
}

bool Frustum::ContainsBox(const AABB& box) const
{
    const std::array<Vector3, 8> corners = Corners(box);
    for (const Plane& plane : planes)
    {
        for (const Vector3& corner : corners)
        {
            if (plane.Distance(corner) < 0.0f)
            {
                return false;
            }
        }
    }
    return true;
}

bool Frustum::ExcludesBox(const AABB& box) const
{
    const std::array<Vector3, 8> corners = Corners(box);
    for (const Plane& plane : planes)
    {
        bool allOutside = true;
        for (const Vector3& corner : corners)
        {
            // A corner exactly on the plane counts as inside, so one such corner keeps the box
            // from being excluded by this plane.
            if (!(plane.Distance(corner) < 0.0f))
            {
                allOutside = false;
                break;
            }
        }
        if (allOutside)
        {
            return true;
        }
    }
    // False does not prove that the box is visible: its corners may be outside different planes
    // while none has all eight outside.
    return false;
}

} // namespace velmar
