// LineSegment: derived fields and closest points.
#include "World/LineSegment.h"

#include <cmath>

namespace velmar
{

namespace
{

// The setters store the end points and refresh the cached fields, and the queries read delta and
// lengthSquared from that cache. Point queries project the point onto delta and compare the
// undivided dot product with 0 and lengthSquared to choose start, end or interior. The two-segment
// query solves for both parameters, clamps them to 0..1 and measures between the resulting points.
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

void LineSegment::Set(const Vector3& segmentStart, const Vector3& segmentEnd)
{
    start = segmentStart;
    end = segmentEnd;
    UpdateDerived();
}

void LineSegment::SetStart(const Vector3& point)
{
    start = point;
    UpdateDerived();
}

void LineSegment::SetEnd(const Vector3& point)
{
    end = point;
    UpdateDerived();
}

void LineSegment::UpdateDerived()
{
    // The order matters: each field is computed from the ones before it.
    delta = end - start;
    lengthSquared = delta.LengthSquared();
    length = std::sqrt(lengthSquared);
    vertical = 0.99999f * length <= delta.y;
}

float LineSegment::DistanceSquaredToPoint(const Vector3& p) const
{
    const Vector3 offset = p - start;
    const float e = Vector3::Dot(delta, offset);
    if (e <= 0.0f)
        return offset.LengthSquared();
    // Pythagoras without a root: delta (10,0,0) and offset (3,4,0) give e = 30 and 25 - 900 / 100
    // = 16. Rounding can push the difference just below zero near the line, hence fabs. A
    // zero-length segment has e = 0 and has already returned.
    if (e < lengthSquared)
        return std::fabs(offset.LengthSquared() - e * e / lengthSquared);
    return (p - end).LengthSquared();
}

Vector3 LineSegment::ClosestPoint(const Vector3& p) const
{
    Vector3 point;
    float t = 0.0f;
    ClosestPointParameter(p, point, t);
    return point;
}

void LineSegment::ClosestPointParameter(const Vector3& p, Vector3& point, float& t) const
{
    const float e = Vector3::Dot(delta, p - start);
    // A zero-length segment makes e 0 as well: it is its start, rather than
    // the 0 / 0 of the interior formula.
    if (e < 0.0f || lengthSquared == 0.0f)
    {
        point = start;
        t = 0.0f;
    }
    else if (e > lengthSquared)
    {
        point = end;
        t = 1.0f;
    }
    else
    {
        t = e / lengthSquared;
        point = start + delta * t;
    }
}

float LineSegment::ClosestPoints(const LineSegment& other, Vector3& point, Vector3& otherPoint, float& s,
                                 float& t) const
{
    // Ericson's closest points of two segments, with his guards for segments
    // that degenerate into points, where the general formulas divide by zero.
    const Vector3& d1 = delta;
    const Vector3& d2 = other.delta;
    const Vector3 r = start - other.start;
    const float a = Vector3::Dot(d1, d1);
    const float e = Vector3::Dot(d2, d2);
    const float f = Vector3::Dot(d2, r);

    if (a == 0.0f && e == 0.0f)
    {
        s = 0.0f;
        t = 0.0f;
    }
    else if (a == 0.0f)
    {
        s = 0.0f;
        t = Clamp01(f / e);
    }
    else
    {
        const float c = Vector3::Dot(d1, r);
        if (e == 0.0f)
        {
            t = 0.0f;
            s = Clamp01(-c / a);
        }
        else
        {
            const float b = Vector3::Dot(d1, d2);
            const float den = a * e - b * b;
            // den is 0 for parallel segments, where many pairs are equally close; s = 0 picks one
            // and t follows from it.
            s = den != 0.0f ? Clamp01((b * f - c * e) / den) : 0.0f;
            // t is still scaled by e here, so the range tests need no division. When t is clamped,
            // s must be solved again for that end point.
            t = f + b * s;
            if (t < 0.0f)
            {
                t = 0.0f;
                s = Clamp01(-c / a);
            }
            else if (t > e)
            {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
            else
            {
                t = t / e;
            }
        }
    }
    point = start + d1 * s;
    otherPoint = other.start + d2 * t;
    return point.DistanceSquared(otherPoint);
}

} // namespace velmar
