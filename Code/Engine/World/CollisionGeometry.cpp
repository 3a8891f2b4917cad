// CollisionGeometry: the resource kind and the shape tag.
#include "World/CollisionGeometry.h"

namespace velmar
{

CollisionGeometry::CollisionGeometry(ShapeKind kind) : Resource(ResourceType::CollisionGeometry), shapeKind(kind) {}

CollisionGeometry::~CollisionGeometry() = default;

} // namespace velmar
