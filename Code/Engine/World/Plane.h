// Plane: an oriented plane in 3D, normal . p + d = 0.
//
// The signed distance of a point p is normal . p + d; positive is the front
// side. A plane made from three points takes its normal from the cross
// product (b - a) x (c - a), normalised; three collinear points leave the
// normal at (1e12, 1e12, 1e12), the mark every Vector3 normalisation leaves on
// a zero vector, and HasNormal() then answers false. Such a plane classifies
// nothing sensibly: collision code asks HasNormal() before trusting a
// triangle's plane.
//
// A plain value of four floats; every test is const except the builders.
//
//     Plane plane;
//     plane.FromPoints(a, b, c);
//     if (plane.Classify(p) == Plane::Front) ...
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

class LineSegment;
class Sphere;

class Plane
{
public:
    // Classify's answers. Points within Tolerance of the plane are on it.
    enum Side : int
    {
        On = 0,
        Front = 1,
        Back = 2,
    };
    static constexpr float Tolerance = 0.001f;

    Vector3 normal;
    float d = 0.0f;

    Plane() = default;
    Plane(const Vector3& planeNormal, float distance) : normal(planeNormal), d(distance) {}

    // normal := normalise((b - a) x (c - a)), d := -normal . a.
    void FromPoints(const Vector3& a, const Vector3& b, const Vector3& c);
    // False for the plane of collinear points (normal not of unit length).
    bool HasNormal() const;

    float DistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + d; }
    // Front above +Tolerance, Back below -Tolerance, else On.
    Side Classify(const Vector3& p) const;
    // The foot of the perpendicular from p.
    Vector3 ProjectPoint(const Vector3& p) const;
    // Two unit vectors perpendicular to the normal and to each other, second =
    // normal x first. The first is the seed (-n.y, n.z, n.x) made
    // perpendicular to n; for the normals to which that seed is parallel
    // (+-(1, 1, -1) / sqrt 3) it falls back to the coordinate axis least
    // aligned with n, so every unit normal gets a basis.
    void GetBasis(Vector3& first, Vector3& second) const;
    // |distance of the centre| <= radius.
    bool IntersectsSphere(const Sphere& sphere) const;

    // The crossing of the segment with the plane: t in [0, 1] along delta and
    // the point start + delta t. False when the segment runs parallel
    // (normal . delta == 0, which includes a zero-length segment) or crosses
    // beyond either end.
    bool IntersectSegment(const LineSegment& segment, Vector3& point, float& t) const;
    bool IntersectSegmentPoints(const Vector3& p, const Vector3& q, Vector3& point, float& t) const;
    // As IntersectSegment with only the vertical part of delta: the point
    // straight above or below the start, (start.x, start.y + t delta.y, start.z).
    bool IntersectVerticalSegment(const LineSegment& segment, Vector3& point, float& t) const;

    // Cuts a convex polygon into its front and back parts. Points on the
    // plane go to the front part, and to the back part only next to a point
    // behind (see the source). Each output needs room for 2 x count points,
    // the most that any polygon can yield; the counts say how many were
    // written. The mesh optimiser relies on both outputs and their order.
    void SplitPolygon(int count, const Vector3* points, int& frontCount, int& backCount,
                      Vector3* front, Vector3* back) const;
};

} // namespace velmar
