// CollisionTriangle: closest point, containment, sphere and plane tests, and
// the barycentric weights.
#include "World/CollisionTriangle.h"

#include "World/Sphere.h"

namespace velmar
{

// Keeps a triangle as three indices and a plane, and answers proximity and side tests against it.
// The vertices stay with the caller, so later calls need the array the indices refer to, with
// positions unchanged since the plane was computed here. The sphere test uses the plane as a quick
// rejection before the exact closest point. The barycentric functions stand apart and take plain
// positions.
void CollisionTriangle::SetVertices(const Vector3* vertices, uint32_t a, uint32_t b, uint32_t c)
{
    vertexIndices[0] = a;
    vertexIndices[1] = b;
    vertexIndices[2] = c;
    plane.FromPoints(vertices[a], vertices[b], vertices[c]);
}

Vector3 CollisionTriangle::ClosestPoint(const Vector3* vertices, const Vector3& p) const
{
    // Ericson, Real-Time Collision Detection, 5.1.5: the regions are tried in
    // the order vertex a, vertex b, edge ab, vertex c, edge ac, edge bc, face.
    const Vector3& a = GetVertex(vertices, 0);
    const Vector3& b = GetVertex(vertices, 1);
    const Vector3& c = GetVertex(vertices, 2);
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;

    const Vector3 ap = p - a;
    const float d1 = Vector3::Dot(ab, ap);
    const float d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;

    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp);
    const float d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;

    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of ab, so the quotient is the fraction of the way from a to b.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));

    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp);
    const float d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;

    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));

    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));

    const float denominator = 1.0f / (va + vb + vc);
    // For a (0,0,0), b (4,0,0), c (0,0,4) and p (1,5,1), va is 128 and vb and vc are 64, so both
    // weights are 0.25 and the result is (1,0,1).
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// Moves p to the origin and compares the normals of the three triangles it forms with the edges;
// inside, they point the same way. The small negative limit admits points on or just past an edge,
// and does not scale with the triangle.
bool CollisionTriangle::ContainsPoint(const Vector3* vertices, const Vector3& p) const
{
    const Vector3 a = GetVertex(vertices, 0) - p;
    const Vector3 b = GetVertex(vertices, 1) - p;
    const Vector3 c = GetVertex(vertices, 2) - p;
    const Vector3 u = Vector3::Cross(b, c);
    const Vector3 v = Vector3::Cross(c, a);
    if (Vector3::Dot(u, v) < -0.01f)
        return false;
    const Vector3 w = Vector3::Cross(a, b);
    return Vector3::Dot(u, w) >= -0.01f;
}

bool CollisionTriangle::IntersectsSphere(const Vector3* vertices, const Sphere& sphere, Vector3& closest) const
{
    // A degenerate plane would measure distances with the 1e12 normal.
    if (IsDegenerate() || !plane.IntersectsSphere(sphere))
        return false;
    // Written before the distance is compared, so closest may change even when the result is
    // false.
    closest = ClosestPoint(vertices, sphere.centre);
    return closest.DistanceSquared(sphere.centre) <= sphere.radius * sphere.radius;
}

// Needs a vertex strictly on each side: distances 0, 0, 2 give false, and -1, 0, 2 give true.
bool CollisionTriangle::StraddlesPlane(const Vector3* vertices, const Plane& other) const
{
    const float da = other.DistanceToPoint(GetVertex(vertices, 0));
    const float db = other.DistanceToPoint(GetVertex(vertices, 1));
    const float dc = other.DistanceToPoint(GetVertex(vertices, 2));
    if (da >= 0.0f && db >= 0.0f && dc >= 0.0f)
        return false;
    if (da <= 0.0f && db <= 0.0f && dc <= 0.0f)
        return false;
    return true;
}

void Barycentric(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c, float& wa,
                 float& wb, float& wc)
{
    const Vector3 e0 = c - a;
    const Vector3 e1 = b - a;
    const Vector3 e2 = p - a;
    const float d00 = Vector3::Dot(e0, e0);
    const float d01 = Vector3::Dot(e0, e1);
    const float d02 = Vector3::Dot(e0, e2);
    const float d11 = Vector3::Dot(e1, e1);
    const float d12 = Vector3::Dot(e1, e2);
    // Zero when the three points lie on one line, so callers must pass a triangle with area.
    const float den = d00 * d11 - d01 * d01;
    wb = (d00 * d12 - d01 * d02) / den;
    wc = (d11 * d02 - d01 * d12) / den;
    wa = 1.0f - wb - wc;
}

// Dropping y makes the heights irrelevant, but a vertical triangle collapses to a line and has no
// usable weights.
void BarycentricXZ(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c, float& wa,
                   float& wb, float& wc)
{
    const auto flat = [](const Vector3& v) { return Vector3(v.x, 0.0f, v.z); };
    Barycentric(flat(p), flat(a), flat(b), flat(c), wa, wb, wc);
}

} // namespace velmar
