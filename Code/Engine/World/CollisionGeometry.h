// CollisionGeometry: the shape a renderable entity collides with.
//
// A reference-counted resource (kind CollisionGeometry) held by the
// CollisionGeometryContainer under its file name without extension. The two
// shapes derive from it: CollisionCylinder (shape kind 1), the upright
// cylinder of an actor, and CollisionMesh (shape kind 0), the triangles of
// the scenery. Code tests GetShapeKind before it treats a geometry as one of
// them. The plain type is registered with the container but has no shape;
// its kind is ShapeNone, so that nothing mistakes it for a mesh.
//
// The bounds are in the geometry's own space and are set once, when the
// geometry is loaded; a geometry never changes afterwards.
#pragma once

#include "Foundation/AABB.h"
#include "Foundation/Resource.h"

#include <cstdint>

namespace velmar
{

class CollisionGeometry : public Resource
{
public:
    enum ShapeKind : int32_t
    {
        ShapeNone = -1,
        ShapeMesh = 0,
        ShapeCylinder = 1,
    };

    CollisionGeometry() : CollisionGeometry(ShapeNone) {}
    ~CollisionGeometry() override;

    ShapeKind GetShapeKind() const { return shapeKind; }
    const AABB& GetBounds() const { return bounds; }

protected:
    explicit CollisionGeometry(ShapeKind kind);

    AABB bounds;

private:
    ShapeKind shapeKind;
};

} // namespace velmar
