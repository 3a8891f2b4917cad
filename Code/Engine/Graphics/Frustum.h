// Frustum: the view volume as six planes taken from a view-projection
// matrix, in the order left, right, top, bottom, near, far.
//
// Each plane is {a, b, c, d}: a point p lies inside it when
// a p.x + b p.y + c p.z + d >= 0. FromMatrix normalises every plane, so the
// left side is a signed distance; a plane whose normal has no length (a
// degenerate matrix) is kept as it is. The matrix is a row-vector matrix
// (Matrix4), view x projection, with Direct3D's depth range 0 to 1, so the
// near plane is the matrix's third column alone.
//
// The engine culls with IntersectsSphere: a sphere is rejected only when it
// lies wholly outside one plane, so one that touches a plane from outside
// within its radius is kept.
#pragma once

#include "Foundation/Matrix4.h"
#include "Foundation/Vector3.h"

#include <array>

namespace velmar
{

class AABB;

class Frustum
{
public:
    enum PlaneIndex
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
        Near = 4,
        Far = 5,
        PlaneCount = 6,
    };

    struct Plane
    {
        float a = 0.0f;
        float b = 0.0f;
        float c = 0.0f;
        float d = 0.0f;

        float Distance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    };

    void FromMatrix(const Matrix4& viewProjection);
    // False when the sphere is wholly outside some plane (distance of the
    // centre below -radius).
    bool IntersectsSphere(const Vector3& centre, float radius) const;
    // All eight corners inside all six planes.
    bool ContainsBox(const AABB& box) const;
    // For some plane, all eight corners outside it.
    bool ExcludesBox(const AABB& box) const;

    const Plane& GetPlane(int index) const { return planes[static_cast<size_t>(index) % PlaneCount]; }

private:
    std::array<Plane, PlaneCount> planes{};
};

} // namespace velmar
