// CollisionMesh: a collision geometry made of triangles in an octree.
//
// The mesh owns its TriangleOctree, which exists once Build has succeeded
// (the container builds a mesh before it holds it, so every held mesh has
// one). The bounds are the root node's. The queries forward to the tree and
// find nothing without one.
#pragma once

#include "World/CollisionGeometry.h"
#include "World/CollisionHit.h"
#include "World/TriangleOctree.h"

#include "Foundation/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class Cylinder;
class LineSegment;

class CollisionMesh : public CollisionGeometry
{
public:
    CollisionMesh();
    ~CollisionMesh() override;

    // Builds a new tree from the tables of a file body (TriangleOctree::Build)
    // and, on success, makes it the mesh's tree and takes its bounds. False
    // with the reason in error, the mesh unchanged, otherwise.
    bool Build(const uint8_t* data, uint64_t size, int32_t vertexCount, int32_t triangleCount, int32_t nodeCount,
               String& error);

    bool IntersectCylinder(const AABB& box, const Cylinder& cylinder, std::vector<CollisionHit>& hits,
                           bool stopAtFirst);
    bool IntersectSegment(const LineSegment& segment, std::vector<CollisionHit>& hits, bool stopAtFirst);

    // Null until built.
    TriangleOctree* GetTree() const { return tree.get(); }

private:
    std::unique_ptr<TriangleOctree> tree;
};

} // namespace velmar
