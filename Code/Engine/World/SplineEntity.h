// SplineEntity: a path built from control points, drawn as a red tube, that
// characters walk along.
//
// Scripts add control points one at a time, each joined to the previous one
// by a straight line or a cubic Bezier curve whose tangents the entity
// derives itself (AddPoint), and then finish the spline (Terminate, or Loop,
// which does exactly the same: the last point is not joined to the first).
// Finishing samples the control points into a polyline of path points with
// unit tangents, in the entity's space: one point per line segment, sixteen
// per curve, then the last control point; and builds the tube along it.
// FollowPath then answers where a walker should head for, a look-ahead
// distance further along the path in the ground plane.
//
// Degenerate input is kept out of the path: a point equal to the previous
// control point would make a segment of no length and no direction, so it is
// skipped (with a warning); a curve that doubles straight back on itself
// keeps a finite control direction. Finishing again samples the control
// points afresh and replaces the tube, so points added after a finish join
// the path and nothing is drawn twice.
//
// Until a spline is finished with two or more control points it has no path:
// it draws nothing, and FollowPath answers with the entity's own world
// position, the end not reached.
#pragma once

#include "Foundation/Vector3.h"
#include "World/RenderableEntity.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class ThickSplineRender;

// One control point; the type says how the segment that ends here is drawn.
struct SplineControlPoint
{
    Vector3 position;
    // The second Bezier control of the segment that starts here.
    Vector3 outgoing;
    // The third Bezier control of the segment that ends here.
    Vector3 incoming;
    int32_t type = 0;
};

// The four points of a cubic Bezier segment, P0 to P3.
struct BezierSegment
{
    Vector3 p[4];
};

// (1 - t)^3 P0 + 3t(1 - t)^2 P1 + 3t^2(1 - t) P2 + t^3 P3.
Vector3 BezierPoint(const BezierSegment& segment, float t);
// (1 - t)^2 (P1 - P0) + 2t(1 - t) (P2 - P1) + t^2 (P3 - P2), normalised.
Vector3 BezierTangent(const BezierSegment& segment, float t);
// Append the value at t = 0, 1/count, ..., (count - 1)/count (t = 1 left out).
void SampleBezierPoints(const BezierSegment& segment, int count, std::vector<Vector3>& out);
void SampleBezierTangents(const BezierSegment& segment, int count, std::vector<Vector3>& out);

class SplineEntity : public RenderableEntity
{
public:
    static constexpr int32_t PointLine = 0;
    static constexpr int32_t PointCurve = 1;
    // The point type once the spline is finished.
    static constexpr int32_t PointFinished = 2;
    static constexpr int CurveSamples = 16;
    static constexpr int TubeSides = 4;
    static constexpr float TubeRadius = 5.0f;
    // Opaque red, 0xFFFF0000.
    static constexpr uint32_t TubeColour = 0xFFFF0000u;

    SplineEntity();
    ~SplineEntity() override;

    // The type the next added point gets: PointLine or PointCurve.
    void SetPointType(int32_t type) { pointType = type; }
    int32_t GetPointType() const { return pointType; }
    void AddPoint(const Vector3& point);
    // Tessellate, then the spline is finished. Throws
    // ThickSplineRenderException when the tube's buffers cannot be made.
    void Terminate();
    void Loop();
    // Samples the control points into the path and builds the tube; with
    // fewer than two control points there is neither.
    void Tessellate();
    // Back to the empty, unfinished spline.
    void Clear();

    // The point lookAhead further along the path from the path point nearest
    // to position (world space), in world space; see the head comment.
    Vector3 FollowPath(const Vector3& position, float lookAhead, bool& reachedEnd);

    // The tube in red with the world matrix; nothing without a path.
    void Render() override;

    const std::vector<Vector3>& GetPathPoints() const { return pathPoints; }
    const std::vector<Vector3>& GetPathTangents() const { return pathTangents; }
    const std::vector<SplineControlPoint>& GetControlPoints() const { return controlPoints; }
    const ThickSplineRender* GetTube() const { return tube.get(); }

private:
    std::vector<Vector3> pathPoints;
    std::vector<Vector3> pathTangents;
    std::vector<SplineControlPoint> controlPoints;
    int32_t pointType = PointCurve;
    int32_t firstPointType = PointCurve;
    int32_t lastPointType = PointCurve;
    std::unique_ptr<ThickSplineRender> tube;
};

} // namespace velmar
