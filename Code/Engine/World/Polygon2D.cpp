// Polygon2D: the edge-product tests and the nearest boundary point.
#include "World/Polygon2D.h"

namespace velmar
{

namespace
{

// <= 0 when p lies on the inner side of the edge from vertex to predecessor
// of a counter-clockwise polygon.
float EdgeProduct(const Vector2& vertex, const Vector2& predecessor, const Vector2& p)
{
    // For vertex (1,0) and predecessor (0,0), the point (0.5,1) gives 1 * -1 - (-0.5 * 0) = -1,
    // the inner side; a point on the edge's line gives 0.
    return (p.y - vertex.y) * (predecessor.x - vertex.x) - (p.x - vertex.x) * (predecessor.y - vertex.y);
}

// The edge walk shared by the closest-point tests, for a point known to be
// outside.
bool NearestBoundaryPoint(const Vector2* points, int count, const Vector2& p, float limit, Vector2& closest)
{
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        const Vector2& vertex = points[i];
        const Vector2& predecessor = points[i == 0 ? count - 1 : i - 1];
        const Vector2 edge = predecessor - vertex;
        // Measures how far p reaches along the edge, scaled by the edge's length. With vertex
        // (0,0), predecessor (4,0) and p (1,-2), e is 4 and edgeSquared 16, so the candidate is a
        // quarter of the way along, (1,0), at squared distance 4.
        const float e = Vector2::Dot(p - vertex, edge);
        const float edgeSquared = edge.LengthSquared();
        Vector2 candidate;
        if (e < 0.0f || edgeSquared == 0.0f)
            candidate = vertex; // also a repeated vertex, instead of 0 / 0
        else if (e <= edgeSquared)
            candidate = vertex + edge * (e / edgeSquared);
        else
            continue;
        const float distanceSquared = (candidate - p).LengthSquared();
        // The limit shrinks to the best distance so far, so a farther candidate can't replace a
        // nearer one. When nothing qualifies, closest is left as the caller had it.
        if (distanceSquared <= limit)
        {
            closest = candidate;
            limit = distanceSquared;
            found = true;
        }
    }
    return found;
}

} // namespace

bool PointInTriangle2D(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p)
{
    // The pairs (a,c), (b,a) and (c,b) match the vertex and predecessor pairs of the polygon loop.
    // A clockwise triangle flips the signs, so its interior points are rejected.
    return EdgeProduct(a, c, p) <= 0.0f && EdgeProduct(b, a, p) <= 0.0f && EdgeProduct(c, b, p) <= 0.0f;
}

bool OriginInTriangle2D(const Vector2& p0, const Vector2& p1, const Vector2& p2)
{
    const Vector2 points[3] = {p0, p1, p2};
    return OriginInPolygon2D(points, 3);
}

bool PointInPolygon2D(const Vector2* points, int count, const Vector2& p)
{
    for (int i = 0; i < count; ++i)
    {
        if (EdgeProduct(points[i], points[i == 0 ? count - 1 : i - 1], p) > 0.0f)
            return false;
    }
    // With a count of 0 no edge rejects the point, so the answer is true.
    return true;
}

bool OriginInPolygon2D(const Vector2* points, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector2& vertex = points[i];
        const Vector2& predecessor = points[i == 0 ? count - 1 : i - 1];
        // EdgeProduct with p = (0,0) written out, so the two must keep the same sign convention.
        if (vertex.x * (predecessor.y - vertex.y) - vertex.y * (predecessor.x - vertex.x) > 0.0f)
            return false;
    }
    return true;
}

bool ClosestPolygonPoint2D(const Vector2* points, int count, const Vector2& p, float maxDistanceSquared,
                           Vector2& closest)
{
    // This test has to come first, since the edge walk only yields boundary points and would move
    // an inside point onto an edge.
    if (PointInPolygon2D(points, count, p))
    {
        closest = p;
        return true;
    }
    return NearestBoundaryPoint(points, count, p, maxDistanceSquared, closest);
}

bool CircleIntersectsPolygon2D(const Vector2* points, int count, float radiusSquared, Vector2& closest)
{
    if (OriginInPolygon2D(points, count))
    {
        closest = Vector2(0.0f, 0.0f);
        return true;
    }
    return NearestBoundaryPoint(points, count, Vector2(0.0f, 0.0f), radiusSquared, closest);
}

bool CircleIntersectsTriangle2D(const Vector2* points, float radiusSquared, Vector2& closest)
{
    if (OriginInTriangle2D(points[0], points[1], points[2]))
    {
        closest = Vector2(0.0f, 0.0f);
        return true;
    }
    return NearestBoundaryPoint(points, 3, Vector2(0.0f, 0.0f), radiusSquared, closest);
}

} // namespace velmar
