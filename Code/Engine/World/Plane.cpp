// Plane: construction, distances, segment crossings and polygon splitting.
#include "World/Plane.h"

#include "World/LineSegment.h"
#include "World/Sphere.h"

#include <cmath>

namespace velmar
{

namespace
{

// The crossing of the edge p -> q whose end points lie on opposite sides. The
// plane's own segment test gives it; rounding can push t a hair outside
// [0, 1] for an edge that only just crosses, and then the clamped parameter
// of the same formula stands in, so the polygon never receives an unset point.
Vector3 EdgeCrossing(const Plane& plane, const Vector3& p, const Vector3& q)
{
    Vector3 point;
    float t = 0.0f;
    if (plane.IntersectSegmentPoints(p, q, point, t))
        return point;
    const Vector3 delta = q - p;
    const float along = Vector3::Dot(plane.normal, delta);
    t = along != 0.0f ? -plane.DistanceToPoint(p) / along : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return p + delta * t;
}

} // namespace

void Plane::FromPoints(const Vector3& a, const Vector3& b, const Vector3& c)
{
    normal = Vector3::Cross(b - a, c - a);
    normal.Normalise();
    d = -Vector3::Dot(normal, a);
}

bool Plane::HasNormal() const
{
    // A normalised vector has length 1 up to rounding; the degenerate mark
    // (1e12 per component) and NaN both fail.
    const float lengthSquared = normal.LengthSquared();
    return lengthSquared > 0.98f && lengthSquared < 1.02f;
}

Plane::Side Plane::Classify(const Vector3& p) const
{
    const float distance = DistanceToPoint(p);
    if (distance > Tolerance)
        return Front;
    if (distance < -Tolerance)
        return Back;
    return On;
}

Vector3 Plane::ProjectPoint(const Vector3& p) const
{
    return p - normal * DistanceToPoint(p);
}

void Plane::GetBasis(Vector3& first, Vector3& second) const
{
    const Vector3& n = normal;
    Vector3 seed(-n.y, n.z, n.x);
    first = seed - n * Vector3::Dot(n, seed);
    if (first.LengthSquared() < 1e-6f)
    {
        // The seed is parallel to n for n = +-(1, 1, -1) / sqrt 3: take the
        // axis along which n is smallest, which is never parallel to it.
        const float ax = std::fabs(n.x);
        const float ay = std::fabs(n.y);
        const float az = std::fabs(n.z);
        if (ax <= ay && ax <= az)
            seed = Vector3(1.0f, 0.0f, 0.0f);
        else if (ay <= az)
            seed = Vector3(0.0f, 1.0f, 0.0f);
        else
            seed = Vector3(0.0f, 0.0f, 1.0f);
        first = seed - n * Vector3::Dot(n, seed);
    }
    first.Normalise();
    second = Vector3::Cross(n, first);
}

bool Plane::IntersectsSphere(const Sphere& sphere) const
{
    return std::fabs(DistanceToPoint(sphere.centre)) <= sphere.radius;
}

bool Plane::IntersectSegment(const LineSegment& segment, Vector3& point, float& t) const
{
    return IntersectSegmentPoints(segment.start, segment.end, point, t);
}

bool Plane::IntersectSegmentPoints(const Vector3& p, const Vector3& q, Vector3& point, float& t) const
{
    const Vector3 delta = q - p;
    const float along = Vector3::Dot(normal, delta);
    if (along == 0.0f)
        return false;
    t = -(Vector3::Dot(normal, p) + d) / along;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = p + delta * t;
    return true;
}

bool Plane::IntersectVerticalSegment(const LineSegment& segment, Vector3& point, float& t) const
{
    const float along = normal.y * segment.delta.y;
    if (along == 0.0f)
        return false;
    t = -(Vector3::Dot(normal, segment.start) + d) / along;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = Vector3(segment.start.x, segment.start.y + t * segment.delta.y, segment.start.z);
    return true;
}

void Plane::SplitPolygon(int count, const Vector3* points, int& frontCount, int& backCount,
                         Vector3* front, Vector3* back) const
{
    frontCount = 0;
    backCount = 0;
    if (count <= 0)
        return;

    // Each point appends at most two points to each output (a crossing and
    // itself, or its predecessor and itself), hence the 2 x count rule.
    int previous = count - 1;
    Side previousSide = Classify(points[previous]);
    for (int current = 0; current < count; ++current)
    {
        const Vector3& p = points[current];
        const Vector3& q = points[previous];
        const Side side = Classify(p);
        switch (side)
        {
        case Front:
            if (previousSide == Back)
            {
                const Vector3 crossing = EdgeCrossing(*this, q, p);
                front[frontCount++] = crossing;
                back[backCount++] = crossing;
            }
            front[frontCount++] = p;
            break;
        case Back:
            if (previousSide == Front)
            {
                const Vector3 crossing = EdgeCrossing(*this, q, p);
                front[frontCount++] = crossing;
                back[backCount++] = crossing;
            }
            else if (previousSide == On)
            {
                back[backCount++] = q;
            }
            back[backCount++] = p;
            break;
        case On:
            front[frontCount++] = p;
            if (previousSide == Back)
                back[backCount++] = p;
            break;
        }
        previous = current;
        previousSide = side;
    }
}

} // namespace velmar
