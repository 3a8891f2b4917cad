// Cylinder: the flat-capped collision cylinder of an actor, around its axis.
//
// The axis runs from the base centre (start) to the top centre (end). Every
// test works in the cylinder's local frame, origin at the base centre and +Y
// along the axis, where the cylinder is 0 <= y <= length, x^2 + z^2 <= r^2;
// results come back in the space the record was built in (the outer space).
//
// Invariants after Set, or after moving the axis and calling UpdatePlanes and
// UpdateFrame: the base plane (normal -u, positive below the base) and the
// top plane (normal u, positive above the top) match the axis, u being its
// normalised delta, and frame / inverseFrame map local to outer and back.
// When the axis is vertical (LineSegment's flag) the frame is a pure
// translation and points move by adding or subtracting start; a downward
// cylinder is never vertical and always goes through the matrices.
//
// A value: copy it freely. Code that moves a cylinder adds the offset to
// axis.start and axis.end (delta, lengths and the flag stay) and calls the two
// updates; code that moves one end uses axis.SetStart / SetEnd, then both.
//
// A cylinder without length or radius (IsDegenerate) meets no triangle and no
// segment: its planes would carry the 1e12 mark of a zero normalisation.
#pragma once

#include "World/LineSegment.h"
#include "World/Plane.h"

#include "Foundation/Matrix4.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"

namespace velmar
{

class CollisionTriangle;

class Cylinder
{
public:
    LineSegment axis;
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    Plane basePlane;
    Plane topPlane;
    Matrix4 frame;
    Matrix4 inverseFrame;

    void Set(const Vector3& start, const Vector3& end, float cylinderRadius);
    void UpdatePlanes();
    void UpdateFrame();

    bool IsDegenerate() const { return !(axis.length > 0.0f) || !(radius > 0.0f); }

    Vector3 ToLocal(const Vector3& p) const;
    Vector3 ToOuter(const Vector3& p) const;

    // Strictly between the caps and strictly inside the radius.
    bool ContainsPoint(const Vector3& p) const;
    // Overlap of two upright cylinders: only start.x, start.z and the heights
    // of both ends are read.
    bool IntersectsCylinder(const Cylinder& other) const;
    // The point where the segment enters the cylinder. A segment entering
    // through the base at a slant, one grazing the side and one of zero
    // length do not hit.
    bool IntersectSegment(const LineSegment& segment, Vector3& point) const;
    // Whether the triangle (corners in vertices) overlaps the cylinder, with
    // the contact point in the outer space when computeContact is set. A
    // degenerate triangle overlaps nothing.
    bool IntersectsTriangle(const CollisionTriangle& triangle, const Vector3* vertices, Vector3& contact,
                            bool computeContact) const;
    // The contact point on the triangle's plane below the 2D point closest to
    // the axis (closest2D as (x, -z)), from at least three local points of
    // the triangle's plane; see the source.
    void ContactPoint(const Vector3* localPoints, const Vector2& closest2D, const CollisionTriangle& triangle,
                      Vector3& point) const;
};

} // namespace velmar
