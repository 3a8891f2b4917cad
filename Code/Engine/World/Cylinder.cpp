// Cylinder: frames and the tests against cylinders, segments and triangles.
#include "World/Cylinder.h"

#include "World/CollisionTriangle.h"
#include "World/Polygon2D.h"

#include <cmath>

namespace velmar
{

namespace
{

// Heights within this of a cap count as on it.
constexpr float CapTolerance = 0.001f;

// The most points the two cuts can leave: SplitPolygon yields at most twice
// its input, 3 -> 6 -> 12.
constexpr int MaxBaseCutPoints = 6;
constexpr int MaxTopCutPoints = 12;

// std::isfinite rejects NaN and both infinities, which is how ContactPoint notices weights that
// came from a division by zero.
bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// The squared radius is stored beside the radius because the tests compare squared distances, so
// the two must change together. The planes come before the frame, since UpdateFrame takes its x
// axis from basePlane.
void Cylinder::Set(const Vector3& start, const Vector3& end, float cylinderRadius)
{
    axis.Set(start, end);
    radius = cylinderRadius;
    radiusSquared = cylinderRadius * cylinderRadius;
    UpdatePlanes();
    UpdateFrame();
}

// Each constant puts its cap centre at distance zero. For an axis from (0, 2, 0) to (0, 5, 0) the
// base constant is 2 and the top constant is -5, so a point at y = 1 is 1 in front of the base
// plane and one at y = 6 is 1 in front of the top plane.
void Cylinder::UpdatePlanes()
{
    const Vector3 u = axis.delta.GetNormalised();
    basePlane = Plane(-u, Vector3::Dot(u, axis.start));
    topPlane = Plane(u, -Vector3::Dot(u, axis.end));
}

// Needs basePlane to match the axis already. The vertical case still fills both matrices, because
// ContactPoint reads the second row of frame whatever the direction.
void Cylinder::UpdateFrame()
{
    if (axis.vertical)
    {
        frame.Translation(axis.start);
        inverseFrame.Translation(-axis.start);
        return;
    }
    const Vector3 u = axis.delta.GetNormalised();
    Vector3 x;
    Vector3 unused;
    basePlane.GetBasis(x, unused);
    // Cross(-u, x) equals Cross(x, u), so the rows x, u, z form a right-handed frame with the axis
    // as local y.
    const Vector3 z = Vector3::Cross(-u, x);
    const Vector3 rows[4] = {x, u, z, axis.start};
    for (int row = 0; row < 4; ++row)
    {
        frame.m[row * 4 + 0] = rows[row].x;
        frame.m[row * 4 + 1] = rows[row].y;
        frame.m[row * 4 + 2] = rows[row].z;
        frame.m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
    inverseFrame = frame;
    inverseFrame.InvertAffine();
}

Vector3 Cylinder::ToLocal(const Vector3& p) const
{
    return axis.vertical ? p - axis.start : inverseFrame.TransformPoint(p);
}

Vector3 Cylinder::ToOuter(const Vector3& p) const
{
    return axis.vertical ? p + axis.start : frame.TransformPoint(p);
}

// The dot product uses the unnormalised delta, so a is the height along the axis times the length,
// and the caps lie at 0 and lengthSquared. With length 2 and offset (1, 1, 0), a is 2, and 2 - 4 /
// 4 leaves 1 as the squared distance from the axis. A zero-length axis gives a = 0 and returns
// before the division.
bool Cylinder::ContainsPoint(const Vector3& p) const
{
    const Vector3 offset = p - axis.start;
    const float a = Vector3::Dot(axis.delta, offset);
    if (a <= 0.0f || a >= axis.lengthSquared)
        return false;
    return offset.LengthSquared() - a * a / axis.lengthSquared < radiusSquared;
}

bool Cylinder::IntersectsCylinder(const Cylinder& other) const
{
    const float dx = axis.start.x - other.axis.start.x;
    const float dz = axis.start.z - other.axis.start.z;
    const float reach = radius + other.radius;
    if (dx * dx + dz * dz > reach * reach)
        return false;
    // This cylinder must not start above both ends of the other, nor (below) end under both, so
    // the other axis may run either way. This one must run upwards. Touching heights or radii
    // count as overlap.
    if (axis.start.y > other.axis.start.y && axis.start.y > other.axis.end.y)
        return false;
    return axis.end.y >= other.axis.start.y || axis.end.y >= other.axis.end.y;
}

bool Cylinder::IntersectSegment(const LineSegment& segment, Vector3& point) const
{
    if (IsDegenerate() || segment.lengthSquared == 0.0f)
        return false;

    const Vector3 s = ToLocal(segment.start);
    const Vector3 e = ToLocal(segment.end);
    const LineSegment local(s, e);
    const Vector3& d = local.delta;
    const float h = axis.length;
    const float startRadiusSquared = s.x * s.x + s.z * s.z;
    Vector3 hit;

    // Within about 2.6 degrees of the axis the segment is treated as parallel to it, and only the
    // start's x and z are tested. It also keeps the divisor 2a in the other branch away from zero.
    if (std::fabs(d.y) >= 0.999f * local.length)
    {
        // Along the axis: only the caps can be entered.
        if (startRadiusSquared > radiusSquared)
            return false;
        if (s.y <= h)
        {
            if (s.y <= 0.0f)
            {
                if (e.y <= 0.0f)
                    return false;
                hit = Vector3(s.x, 0.0f, s.z);
            }
            else
            {
                // The start is already between the caps and within the radius, so it is itself the
                // hit.
                hit = s;
            }
        }
        else
        {
            if (e.y > h)
                return false;
            hit = Vector3(s.x, h, s.z);
        }
    }
    else
    {
        // The crossings of the infinite cylinder's circle in x and z.
        const float a = d.x * d.x + d.z * d.z;
        // Solves |s + t d|^2 = r^2 in x and z for t, where 0 is the start and 1 the end. From (-2,
        // 1, 0) to (2, 1, 0) with radius 1: a = 16, b = -16, c = 3, the root is 8 and t is 0.25
        // and 0.75, so the segment enters at x = -1.
        const float b = 2.0f * (s.x * d.x + s.z * d.z);
        const float c = startRadiusSquared - radiusSquared;
        const float discriminant = b * b - 4.0f * a * c;
        if (discriminant <= 0.0f)
            return false;
        const float root = std::sqrt(discriminant);
        const float t1 = (-b + root) / (2.0f * a);
        const float t2 = (-b - root) / (2.0f * a);
        const float tMin = t1 < t2 ? t1 : t2;
        const float tMax = t1 < t2 ? t2 : t1;

        // Without a crossing on the way in, the start stands in as the entry; the check below
        // rejects it if it lies outside the circle and the segment never leaves the circle either.
        const bool entered = tMin > 0.0f && tMin <= 1.0f;
        const Vector3 entry = entered ? s + d * tMin : s;
        Vector3 exit;
        if (tMax > 0.0f && tMax <= 1.0f)
        {
            exit = s + d * tMax;
        }
        else
        {
            exit = e;
            if (!entered && startRadiusSquared > radiusSquared)
                return false;
        }

        if (entry.y <= h)
        {
            if (entry.y <= 0.0f)
                return false;
            hit = entry;
        }
        else
        {
            if (exit.y > h)
                return false;
            // The entry is above the top and the exit is not, so the divisor is positive and the
            // hit lies on the top cap. Heights 5 and 1 with h = 3 give (5 - 3) / (5 - 1) = 0.5,
            // halfway between them.
            hit = entry + (exit - entry) * ((entry.y - h) / (entry.y - exit.y));
        }
    }

    point = ToOuter(hit);
    return true;
}

bool Cylinder::IntersectsTriangle(const CollisionTriangle& triangle, const Vector3* vertices, Vector3& contact,
                                  bool computeContact) const
{
    if (IsDegenerate() || triangle.IsDegenerate())
        return false;

    const float h = axis.length;
    Vector3 local[3];
    // The flags let most work be skipped: a triangle wholly at or beyond one cap is rejected, and
    // a cut is made only for a cap that some corner reaches. A triangle lying flat on a cap
    // therefore does not overlap.
    bool allBelow = true;
    bool allAbove = true;
    bool needBaseCut = false;
    bool needTopCut = false;
    for (int i = 0; i < 3; ++i)
    {
        local[i] = ToLocal(triangle.GetVertex(vertices, i));
        const bool atBase = local[i].y <= CapTolerance;
        const bool atTop = local[i].y - h >= -CapTolerance;
        allBelow = allBelow && atBase;
        allAbove = allAbove && atTop;
        needBaseCut = needBaseCut || atBase;
        needTopCut = needTopCut || atTop;
    }
    if (allBelow || allAbove)
        return false;

    // Keep the part between the caps: the back side of a plane facing down at
    // the base, then of one facing up at the top.
    const Vector3* polygon = local;
    int count = 3;
    Vector3 unusedFront[MaxTopCutPoints];
    Vector3 afterBase[MaxBaseCutPoints];
    Vector3 afterTop[MaxTopCutPoints];
    int frontCount = 0;
    int backCount = 0;
    if (needBaseCut)
    {
        const Plane baseCut(Vector3(0.0f, -1.0f, 0.0f), 0.0f);
        baseCut.SplitPolygon(count, polygon, frontCount, backCount, unusedFront, afterBase);
        polygon = afterBase;
        count = backCount;
        // Fewer than three points enclose no area: nothing of the triangle
        // lies between the caps.
        if (count < 3)
            return false;
    }
    if (needTopCut)
    {
        const Plane topCut(Vector3(0.0f, 1.0f, 0.0f), -h);
        topCut.SplitPolygon(count, polygon, frontCount, backCount, unusedFront, afterTop);
        polygon = afterTop;
        count = backCount;
        if (count < 3)
            return false;
    }

    Vector2 flat[MaxTopCutPoints];
    for (int i = 0; i < count; ++i)
        flat[i] = Vector2(polygon[i].x, -polygon[i].z);
    const Vector2 first = flat[1] - flat[0];
    const Vector2 last = flat[count - 1] - flat[0];
    // The polygon is convex, so the turn at its first point gives the winding of the whole. A
    // clockwise or zero turn is reversed around flat[0], leaving the 2D tests counter-clockwise
    // points; for three points this swaps 1 and 2.
    if (first.x * last.y - first.y * last.x <= 0.0f)
    {
        for (int i = 1, j = count - 1; i < j; ++i, --j)
        {
            const Vector2 swap = flat[i];
            flat[i] = flat[j];
            flat[j] = swap;
        }
    }

    Vector2 closest;
    const bool meets = needBaseCut || needTopCut ? CircleIntersectsPolygon2D(flat, count, radiusSquared, closest)
                                                 : CircleIntersectsTriangle2D(flat, radiusSquared, closest);
    if (!meets)
        return false;

    // Both point sets lie in the triangle's plane, so the choice matters mainly for a wall, where
    // ContactPoint averages the heights of the first three points.
    if (computeContact)
        ContactPoint(needBaseCut && needTopCut ? afterBase : local, closest, triangle, contact);
    return true;
}

void Cylinder::ContactPoint(const Vector3* localPoints, const Vector2& closest2D, const CollisionTriangle& triangle,
                            Vector3& point) const
{
    // The triangle's normal along the axis is its local y, n . u (u the
    // frame's second row; (0, 1, 0) for a vertical cylinder).
    const Vector3& n = triangle.plane.normal;
    const float ny = n.x * frame.m[4] + n.y * frame.m[5] + n.z * frame.m[6];

    // Undoes the (x, -z) mapping of the 2D tests. The zero height is a placeholder that
    // BarycentricXZ does not read.
    Vector3 local(closest2D.x, 0.0f, -closest2D.y);
    if (std::fabs(ny) <= 0.01f)
    {
        // A wall along the axis: x and z do not fix a height on it.
        local.y = (localPoints[0].y + localPoints[1].y + localPoints[2].y) / 3.0f;
    }
    else
    {
        float wa = 0.0f;
        float wb = 0.0f;
        float wc = 0.0f;
        BarycentricXZ(local, localPoints[0], localPoints[1], localPoints[2], wa, wb, wc);
        // The weights found in x and z are applied to all three coordinates, which lifts the 2D
        // point onto the triangle's plane.
        local = localPoints[0] * wa + localPoints[1] * wb + localPoints[2] * wc;
    }
    point = ToOuter(local);
    // Points collinear in x and z leave the weights undefined.
    if (!IsFinite(point))
        point = ToOuter(localPoints[0]);
}

} // namespace velmar
