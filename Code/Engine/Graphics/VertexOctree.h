// VertexOctree: the octree that vertex welding finds equal vertices with.
//
// The root's box is a cube centred on the origin (not on the mesh) whose
// half-size is the smallest 100 x 2^n at least as large as the mesh's largest
// absolute coordinate. Items live only in the nodes at the insertion depth
// (5 for welding); an inner node's child for an octant spans from the node's
// min to its centre on each axis where the point is below the centre, else
// from the centre to its max, widened by 0.001 on every side. Octant bits:
// 1 when x < centre.x, 2 for y, 4 for z; a coordinate equal to the centre's
// is not less.
//
// The tree keeps each item as a vertex number into the vertex list it was
// made for, which must outlive it and not change while it is used; it owns
// its nodes, never the vertices. A lookup visits a node only when the query
// position lies within the node's bounding sphere, walks its items in
// insertion order, then its children in octant order, and returns the first
// match. The sphere test is not widened by the tolerance: a match in a leaf
// whose sphere misses the query position is not found, which the loose child
// boxes make rare. All comparisons are strict (difference < tolerance).
#pragma once

#include "Graphics/Mesh.h"

#include "Foundation/AABB.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

struct VertexOctreeNode
{
    VertexOctreeNode* parent = nullptr;
    std::array<std::unique_ptr<VertexOctreeNode>, 8> children;
    int32_t childCount = 0;
    // Vertex numbers, in insertion order.
    std::vector<uint32_t> items;
    AABB bounds;
    int32_t octant = 0;
};

struct VertexMatchTolerances
{
    float position = 0.0f;
    float direction = 0.0f;
    float texture = 0.0f;
    int byte = 0;
    float weight = 0.0f;
};

class VertexOctree
{
public:
    static constexpr int NotFound = -1;

    explicit VertexOctree(const std::vector<MeshVertex>& meshVertices);

    // The root cube for the mesh's bounds (which must be updated).
    void InitBounds(const AABB& meshBounds);
    void Insert(uint32_t vertex, int depth);

    // The first stored vertex matching the query, or NotFound.
    int64_t FindPosition(const MeshVertex& query, float tolerance) const;
    int64_t FindVertex(const MeshVertex& query, const VertexMatchTolerances& tolerances) const;

    const VertexOctreeNode& GetRoot() const { return root; }
    // 1 for the root, plus one for every node made below it.
    int32_t GetNodeCount() const { return nodeCount; }

    // The smallest minimum x 2^n (n >= 0, doubled in single precision) that
    // is at least extent; the minimum itself when extent is not greater.
    static float OctreeSize(float minimum, float extent, int* doublings = nullptr);
    // The largest absolute value of the box's six coordinates.
    static float GetMaxAbsCoordinate(const AABB& box);

private:
    template <typename Match>
    int64_t Find(const VertexOctreeNode& node, const Vector3& position, const Match& match) const;
    void Insert(VertexOctreeNode& node, uint32_t vertex, int depth);

    const std::vector<MeshVertex>& vertices;
    VertexOctreeNode root;
    int32_t nodeCount = 1;
};

} // namespace velmar
