// SplineEntity: control points, sampling, the tube and path following (see
// SplineEntity.h).
#include "World/SplineEntity.h"

#include "Foundation/AABB.h"
#include "Foundation/LogFile.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Quaternion.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderStateManager.h"
#include "World/LineSegment.h"
#include "World/NodeKinds.h"
#include "World/ThickSplineRender.h"

#include <cmath>

namespace velmar
{
namespace
{

// Points closer than a millionth of a unit are one point: the segment
// between them has no direction.
constexpr float SamePointSquared = 1e-12f;
// Below this a sum or cross product of unit vectors has no direction left.
constexpr float NoDirectionSquared = 1e-12f;

Vector3 Flat(Vector3 v)
{
    v.y = 0.0f;
    return v;
}

float HorizontalDistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// A unit vector at right angles to the unit vector v, horizontal unless v
// is vertical.
Vector3 Perpendicular(const Vector3& v)
{
    Vector3 side = Vector3::Cross(Vector3(0.0f, 1.0f, 0.0f), v);
    if (side.LengthSquared() < NoDirectionSquared)
    {
        side = Vector3::Cross(Vector3(0.0f, 0.0f, 1.0f), v);
    }
    side.Normalise();
    return side;
}

// The shortest rotation from one unit direction onto another. Opposite
// directions have no single shortest rotation (the plain construction
// normalises a zero quaternion): any half turn about an axis at right angles
// serves.
Quaternion ShortestRotation(const Vector3& from, const Vector3& to)
{
    const Vector3 axis = Vector3::Cross(from, to);
    const float w = Vector3::Dot(from, to) + 1.0f;
    if (w * w + axis.LengthSquared() < NoDirectionSquared)
    {
        const Vector3 turn = Perpendicular(from);
        return Quaternion(0.0f, turn.x, turn.y, turn.z);
    }
    Quaternion rotation;
    rotation.FromTwoVectors(from, to);
    return rotation;
}

} // namespace

Vector3 BezierPoint(const BezierSegment& segment, float t)
{
    const float u = 1.0f - t;
    return segment.p[0] * (u * u * u) + segment.p[1] * (3.0f * t * u * u) + segment.p[2] * (3.0f * t * t * u) +
           segment.p[3] * (t * t * t);
}

Vector3 BezierTangent(const BezierSegment& segment, float t)
{
    const float u = 1.0f - t;
    Vector3 tangent = (segment.p[1] - segment.p[0]) * (u * u) + (segment.p[2] - segment.p[1]) * (2.0f * t * u) +
                      (segment.p[3] - segment.p[2]) * (t * t);
    tangent.Normalise();
    return tangent;
}

void SampleBezierPoints(const BezierSegment& segment, int count, std::vector<Vector3>& out)
{
    for (int i = 0; i < count; ++i)
    {
        out.push_back(BezierPoint(segment, static_cast<float>(i) / static_cast<float>(count)));
    }
}

void SampleBezierTangents(const BezierSegment& segment, int count, std::vector<Vector3>& out)
{
    for (int i = 0; i < count; ++i)
    {
        out.push_back(BezierTangent(segment, static_cast<float>(i) / static_cast<float>(count)));
    }
}

SplineEntity::SplineEntity()
{
    AddKindBits(EntityKind::Spline);
}

SplineEntity::~SplineEntity() = default;

void SplineEntity::AddPoint(const Vector3& point)
{
    const int32_t type = pointType;
    if (controlPoints.empty())
    {
        firstPointType = type;
        AABB box;
        box.Extend(point);
        box.Update();
        SetLocalAABB(box);
        controlPoints.push_back({point, point, point, type});
        lastPointType = type;
        return;
    }
    SplineControlPoint& last = controlPoints.back();
    const Vector3 d = point - last.position;
    if (d.LengthSquared() <= SamePointSquared)
    {
        LogLine("Warning: SplineEntity::AddPoint(), %s: the point %.2f, %.2f, %.2f repeats the previous point and "
                "is skipped\r\n",
                GetName().GetText(), static_cast<double>(point.x), static_cast<double>(point.y),
                static_cast<double>(point.z));
        return;
    }
    // o is never zero: no two consecutive control points are equal.
    const Vector3 o = controlPoints.size() >= 2 ? last.position - controlPoints[controlPoints.size() - 2].position : d;
    const float dLength = d.Length();
    const float oLength = o.Length();
    const Vector3 dUnit = d / dLength;
    const Vector3 oUnit = o / oLength;

    if (type != PointLine && lastPointType != PointLine)
    {
        // Both curves: the curve passes through the last point along the
        // bisector of the two chords. A path that turns straight back has no
        // bisector; it passes at right angles to the chord instead.
        Vector3 direction = dUnit + oUnit;
        if (direction.LengthSquared() < NoDirectionSquared)
        {
            direction = Perpendicular(dUnit);
        }
        else
        {
            direction.Normalise();
        }
        last.outgoing = last.position + direction * (dLength / 3.0f);
        last.incoming = last.position - direction * (oLength / 3.0f);
    }
    else if (type != PointLine)
    {
        last.outgoing = last.position + oUnit * (dLength / 3.0f);
    }
    else
    {
        last.outgoing = last.position + d / 3.0f;
        if (lastPointType != PointLine)
        {
            last.incoming = last.position - dUnit * (oLength / 3.0f);
        }
    }

    // The curve arrives at the new point at the angle it leaves the last one
    // at, measured from the chord.
    const Quaternion rotation = ShortestRotation((last.outgoing - last.position).GetNormalised(), dUnit);
    const Vector3 incoming = point - rotation.RotateVector(d / 3.0f);
    if (controlPoints.size() == 2 && firstPointType != PointLine)
    {
        Quaternion inverse = rotation;
        inverse.Invert();
        controlPoints[0].outgoing = controlPoints[0].position + inverse.RotateVector(o / 3.0f);
    }

    AABB box = GetLocalAABB();
    box.Extend(point);
    box.Update();
    SetLocalAABB(box);
    controlPoints.push_back({point, point, incoming, type});
    lastPointType = type;
}

void SplineEntity::Terminate()
{
    Tessellate();
    pointType = PointFinished;
}

void SplineEntity::Loop()
{
    Terminate();
}

void SplineEntity::Tessellate()
{
    // A fresh sampling every time: finishing twice must neither draw the
    // path twice nor keep the first tube.
    pathPoints.clear();
    pathTangents.clear();
    tube.reset();
    if (controlPoints.size() < 2)
    {
        return;
    }
    for (size_t i = 1; i < controlPoints.size(); ++i)
    {
        const SplineControlPoint& a = controlPoints[i - 1];
        const SplineControlPoint& b = controlPoints[i];
        if (b.type == PointLine)
        {
            pathPoints.push_back(a.position);
            pathTangents.push_back((a.outgoing - a.position).GetNormalised());
        }
        else
        {
            const BezierSegment segment{{a.position, a.outgoing, b.incoming, b.position}};
            SampleBezierPoints(segment, CurveSamples, pathPoints);
            SampleBezierTangents(segment, CurveSamples, pathTangents);
        }
    }
    const SplineControlPoint& end = controlPoints.back();
    pathPoints.push_back(end.position);
    pathTangents.push_back((end.position - end.incoming).GetNormalised());
    tube = std::make_unique<ThickSplineRender>(TubeSides, TubeRadius, pathPoints, pathTangents);
}

void SplineEntity::Clear()
{
    pathPoints.clear();
    pathTangents.clear();
    controlPoints.clear();
    tube.reset();
    pointType = PointCurve;
}

Vector3 SplineEntity::FollowPath(const Vector3& position, float lookAhead, bool& reachedEnd)
{
    reachedEnd = false;
    const size_t count = pathPoints.size();
    if (count < 2)
    {
        return GetWorldPosition();
    }
    const Vector3 q = Flat(GetInverseWorldMatrix().TransformPoint(position));

    Vector3 nearest = pathPoints[0];
    float best = HorizontalDistanceSquared(q, nearest);
    size_t k = 0;
    for (size_t i = 1; i < count; ++i)
    {
        const LineSegment segment(Flat(pathPoints[i - 1]), Flat(pathPoints[i]));
        const Vector3 closest = segment.ClosestPoint(q);
        const float distance = HorizontalDistanceSquared(q, closest);
        if (distance < best)
        {
            best = distance;
            nearest = closest;
            k = i - 1;
        }
    }

    // Walk the look-ahead along the path, one path point at a time.
    float remaining = lookAhead * lookAhead;
    while (k + 2 < count)
    {
        const float toNext = HorizontalDistanceSquared(nearest, pathPoints[k + 1]);
        if (remaining <= toNext)
        {
            break;
        }
        const float left = std::sqrt(remaining) - std::sqrt(toNext);
        remaining = left * left;
        nearest = pathPoints[k + 1];
        ++k;
    }

    const Matrix4& world = GetWorldMatrix();
    const float toNext = HorizontalDistanceSquared(nearest, pathPoints[k + 1]);
    if (toNext < remaining)
    {
        reachedEnd = true;
        return world.TransformPoint(pathPoints[k + 1]);
    }
    // What is left of the look-ahead after the points passed, so that the
    // answer lies the look-ahead along the path from the nearest point.
    Vector3 direction = Flat(pathPoints[k + 1] - nearest);
    Vector3 target = Flat(nearest);
    if (direction.Normalise() > 0.0f)
    {
        target = Flat(nearest + direction * std::sqrt(remaining));
    }
    return world.TransformPoint(target);
}

void SplineEntity::Render()
{
    if (pathPoints.empty())
    {
        return;
    }
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->SetWorldMatrix(GetWorldMatrix());
    }
    if (tube != nullptr)
    {
        tube->Draw(ColourFromARGB(TubeColour));
    }
}

} // namespace velmar
