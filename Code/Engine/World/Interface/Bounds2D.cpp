// Bounds2D: growing and fitting 2D rectangles (see Bounds2D.h).
#include "World/Interface/Bounds2D.h"

#include <cmath>

namespace velmar
{

// Builds 2D boxes in two steps: corners are grown point by point, then centre and radius are
// derived from the finished corners.
void GrowAABB2(AABB2& box, const Vector2& point)
{
    // Four separate tests, not else branches: the first point taken into an empty box has to set
    // minimum and maximum alike.
    if (point.x < box.minX)
        box.minX = point.x;
    if (point.y < box.minY)
        box.minY = point.y;
    if (point.x > box.maxX)
        box.maxX = point.x;
    if (point.y > box.maxY)
        box.maxY = point.y;
}

void UpdateCentreAndRadius(AABB2& box)
{
    box.centreX = (box.minX + box.maxX) * 0.5f;
    box.centreY = (box.minY + box.maxY) * 0.5f;
    const float dx = box.maxX - box.centreX;
    const float dy = box.maxY - box.centreY;
    // Corners (0, 0) and (6, 8) give centre (3, 4) and radius 5.
    box.radius = std::sqrt(dx * dx + dy * dy);
    box.valid = true;
}

void FitTransformedRectangle(AABB2& box, const Vector2& a, const Vector2& b, const Matrix3& transform)
{
    box.Reset();
    GrowAABB2(box, transform.TransformPoint2(Vector2(a.x, a.y)));
    GrowAABB2(box, transform.TransformPoint2(Vector2(b.x, b.y)));
    // The other diagonal counts too: a square turned by 45 degrees has its widest points there.
    GrowAABB2(box, transform.TransformPoint2(Vector2(a.x, b.y)));
    GrowAABB2(box, transform.TransformPoint2(Vector2(b.x, a.y)));
    UpdateCentreAndRadius(box);
}

} // namespace velmar
