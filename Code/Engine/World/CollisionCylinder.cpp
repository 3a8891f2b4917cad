// CollisionCylinder: set-up of the cylinder and its bounds.
#include "World/CollisionCylinder.h"

namespace velmar
{

CollisionCylinder::CollisionCylinder() : CollisionGeometry(ShapeCylinder) {}

CollisionCylinder::~CollisionCylinder() = default;

void CollisionCylinder::SetUp(const Vector3& start, const Vector3& end, float radius)
{
    cylinder.Set(start, end, radius);
    // Ordered heights keep the box valid for a cylinder stored upside down.
    const float low = start.y < end.y ? start.y : end.y;
    const float high = start.y < end.y ? end.y : start.y;
    bounds.FromCorners(Vector3(-radius, low, -radius), Vector3(radius, high, radius));
}

} // namespace velmar
