// PickCone: the cone of a pick query, in the space it is tested in, and the
// tests that picking runs against it.
//
// Set from a RayQuery: apex and axis (unit length) copied, the squared
// cosine of the half-angle, and, for a half-angle other than 0, its squared
// sine and the reciprocal of its sine. A half-angle of 0 (squared cosine
// exactly 1) makes the cone a ray; the sine fields then stay 0 and are not
// read. Otherwise the cone is infinite and single-sided: it holds the points
// X with axis . (X - apex) >= 0 whose angle to the axis is at most the
// half-angle. Only the squared cosine and that side enter the triangle test,
// so a half-angle above 90 degrees acts there like its supplement.
//
// Two users: the world culls entities by their bounding spheres with
// IntersectsSphere (a zero half-angle tests the whole line through the apex,
// behind it too, as a pick ray must reach what is behind a camera-held
// origin); a model tests its triangles with IntersectConeTriangle, which
// never reports a triangle wholly behind the apex. Both use squared
// quantities: no square root or trigonometry per test.
#pragma once

#include "Graphics/RayQuery.h"

#include "Foundation/Vector3.h"

namespace velmar
{

class PickCone
{
public:
    Vector3 apex;
    Vector3 axis;
    float cosineSquared = 1.0f;
    float sineSquared = 0.0f;
    float inverseSine = 0.0f;

    void Set(const RayQuery& query);
    // The sphere and the cone (or, with a zero half-angle, the line) share a
    // point (Eberly's sphere-cone test).
    bool IntersectsSphere(const Vector3& centre, float radius) const;
};

// True when the triangle (three vertices) and the cone share a point: a
// vertex inside, an edge crossing, or the cone's axis region passing through
// the interior. A degenerate triangle is met only through a vertex or edge.
bool IntersectConeTriangle(const PickCone& cone, const Vector3 triangle[3]);

// normalise((P2 - P0) x (P1 - P0)), dividing by the square root of the
// squared length: the front-face normal of a clockwise triangle. A
// zero-area triangle gives non-finite components, which no front-face test
// accepts.
Vector3 TriangleNormal(const Vector3 triangle[3]);

} // namespace velmar
