// Polygon2D: containment and closest-point tests of convex polygons in the
// ground plane.
//
// A 3D point (x, y, z) is the 2D point (x, -z), so that a polygon that turns
// counter-clockwise seen from above has a positive 2D cross product
// (p1 - p0) x (p2 - p0) = (p1.x - p0.x)(p2.y - p0.y) - (p1.y - p0.y)(p2.x - p0.x).
// The tests expect counter-clockwise polygons; points on an edge count as
// inside. Each vertex is paired with its predecessor, the first with the last.
//
// The closest-point tests walk the edges and keep the nearest boundary point
// within a squared-distance limit; a point inside is its own answer. The
// circle tests are the same for the origin: the cylinder uses them in its own
// frame, where its axis is the origin.
#pragma once

#include "Foundation/Vector2.h"

namespace velmar
{

bool PointInTriangle2D(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p);
bool OriginInTriangle2D(const Vector2& p0, const Vector2& p1, const Vector2& p2);
bool PointInPolygon2D(const Vector2* points, int count, const Vector2& p);
bool OriginInPolygon2D(const Vector2* points, int count);

// True with p itself when p is inside; otherwise true with the nearest
// boundary point when one lies within maxDistanceSquared of p (a later point
// at the same distance wins), else false.
bool ClosestPolygonPoint2D(const Vector2* points, int count, const Vector2& p, float maxDistanceSquared,
                           Vector2& closest);
// ClosestPolygonPoint2D for p = the origin and the circle's squared radius.
bool CircleIntersectsPolygon2D(const Vector2* points, int count, float radiusSquared, Vector2& closest);
// The same for the three points of a triangle.
bool CircleIntersectsTriangle2D(const Vector2* points, float radiusSquared, Vector2& closest);

} // namespace velmar
