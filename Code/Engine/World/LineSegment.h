// LineSegment: a segment from start to end with its derived fields.
//
// delta = end - start, length, squared length and the vertical flag are kept
// in step with the two points: every setter recomputes them all, so never
// write start or end directly unless you then call Set (or, for a pure
// translation, which leaves them unchanged, nothing at all; the cylinder code
// moves its axis that way). The segment is vertical when
// 0.99999 x length <= delta.y: it points upward within about a quarter of a
// degree. A downward segment is never vertical; a zero-length one is (0 <= 0),
// which the cylinder relies on to keep an identity frame.
//
// Zero-length segments are points: the closest-point queries answer with the
// start instead of dividing by the zero length.
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

class LineSegment
{
public:
    Vector3 start;
    Vector3 end;
    Vector3 delta;
    float length = 0.0f;
    float lengthSquared = 0.0f;
    bool vertical = true;

    LineSegment() = default;
    LineSegment(const Vector3& segmentStart, const Vector3& segmentEnd) { Set(segmentStart, segmentEnd); }

    void Set(const Vector3& segmentStart, const Vector3& segmentEnd);
    // Replace one point; the other stays, the derived fields follow.
    void SetStart(const Vector3& point);
    void SetEnd(const Vector3& point);

    // The squared distance from p to the nearest point of the segment.
    float DistanceSquaredToPoint(const Vector3& p) const;
    Vector3 ClosestPoint(const Vector3& p) const;
    // The same point and its parameter t along delta (0 at start, 1 at end).
    void ClosestPointParameter(const Vector3& p, Vector3& point, float& t) const;
    // The closest points of two segments, their parameters s (this) and t
    // (other) and, as the result, their squared distance.
    float ClosestPoints(const LineSegment& other, Vector3& point, Vector3& otherPoint, float& s,
                        float& t) const;

private:
    void UpdateDerived();
};

} // namespace velmar
