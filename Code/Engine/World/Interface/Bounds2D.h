// Bounds2D: the growing and fitting operations on 2D bounding rectangles
// (AABB2) that the 2D entities use.
//
// An AABB2 only holds its fields and answers containment; building one is
// done here. Grow moves only the corners; UpdateCentreAndRadius derives the
// centre and radius from them and marks the box valid. The fitted rectangle
// of a transformed rectangle is the box around its four mapped corners.
#pragma once

#include "Foundation/AABB2.h"
#include "Foundation/Matrix3.h"
#include "Foundation/Vector2.h"

namespace velmar
{

// Lowers the minimum and raises the maximum to take in the point; the valid
// flag is not touched.
void GrowAABB2(AABB2& box, const Vector2& point);
// Centre := midpoint of the corners; radius := distance from the centre to
// the maximum corner; valid := true.
void UpdateCentreAndRadius(AABB2& box);
// The box around the corners (a.x, a.y), (b.x, b.y), (a.x, b.y), (b.x, a.y)
// mapped through the 2D transform.
void FitTransformedRectangle(AABB2& box, const Vector2& a, const Vector2& b, const Matrix3& transform);

} // namespace velmar
