// CollisionMesh: building from file tables and the forwarded queries.
#include "World/CollisionMesh.h"

namespace velmar
{

// Loads a triangle octree from raw tables and hands cylinder and segment queries on to it. Without
// a tree both queries empty the caller's list as well as returning false, because the ground
// functions in CollisionQueries.cpp ignore the return value and judge by the list alone.
CollisionMesh::CollisionMesh() : CollisionGeometry(ShapeMesh) {}

CollisionMesh::~CollisionMesh() = default;

bool CollisionMesh::Build(const uint8_t* data, uint64_t size, int32_t vertexCount, int32_t triangleCount,
                          int32_t nodeCount, String& error)
{
    auto built = std::make_unique<TriangleOctree>();
    if (!built->Build(data, size, vertexCount, triangleCount, nodeCount, error))
        return false;
    // Replacing the pointer deletes any earlier tree, so a pointer taken from GetTree does not
    // outlive a successful rebuild.
    tree = std::move(built);
    bounds = tree->bounds;
    return true;
}

bool CollisionMesh::IntersectCylinder(const AABB& box, const Cylinder& cylinder, std::vector<CollisionHit>& hits,
                                      bool stopAtFirst)
{
    if (tree == nullptr)
    {
        hits.clear();
        return false;
    }
    return tree->IntersectCylinder(box, cylinder, hits, stopAtFirst);
}

bool CollisionMesh::IntersectSegment(const LineSegment& segment, std::vector<CollisionHit>& hits, bool stopAtFirst)
{
    if (tree == nullptr)
    {
        hits.clear();
        return false;
    }
    return tree->IntersectSegment(segment, hits, stopAtFirst);
}

} // namespace velmar
