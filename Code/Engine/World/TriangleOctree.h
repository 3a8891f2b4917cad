// TriangleOctree: the triangles of one collision mesh in a loose octree.
//
// The tree object is its own root node. It owns the vertex array, the
// triangle array (triangles refer to vertices by index) and every node below
// the root; nodes list the triangles that lie wholly within their octant.
//
// Two ways to fill it:
//  - by insertion (the mesh optimiser, the geometry tool): Clear, AddVertex
//    and AddTriangle, set the root's bounds (bounds.FromCorners), InsertAll;
//    a triangle sinks to the deepest node, down to the depth limit, whose
//    octant holds all three corners (0.001 tolerance, a corner on a dividing
//    plane counting as lower), and stays where it straddles one;
//  - from the tables of a ".geom" file (Build), which checks every count,
//    index and link before it builds anything and leaves the tree empty when
//    a check fails.
// The tables of a tree can be written back in the ".geom" layout
// (WriteTriangles, WriteNodes; GeomFile puts the header in front).
//
// Queries walk the nodes in pre-order, pruning a subtree by its node's
// bounding sphere and box (cylinder) or box (segment) before any triangle
// test, and fill the caller's hit list in the order of the walk, not by
// distance. Degenerate triangles are never hit. The three statistics tell
// what the last query did. Queries allocate nothing but the hit list's growth.
//
// The cylinder query is the collision frame's hot path, and a node's own list
// can be long: every triangle that straddles a dividing plane stays in the
// node above it, so on hilly ground the root alone keeps whole contour lines.
// InsertAll and Build therefore finish by taking a search index: one tree of
// boxes over all triangles, each numbered in the order of the lists' walk.
// The query takes from it the triangles whose box (padded for rounding)
// comes within the bounding sphere's reach, puts them back in walk order,
// and tests each one whose node the walk would reach (the node and all its
// ancestors pass the node tests). So it reports the same hits in the same
// order as walking every list; only the visited count drops, as it counts
// the triangles that got the sphere test. Thin slivers, whose closest point
// rounding could throw far off, are always tested when their node is
// reached. Anything that changes the structure through the tree (Insert,
// AddTriangle, Clear) drops the index, and the query walks the lists again
// until the next InsertAll; the segment query always walks the lists.
//
// Adding a triangle after insertion drops the node structure (the triangle
// array may move, and the lists point into it); insert again afterwards.
#pragma once

#include "World/CollisionHit.h"
#include "World/CollisionTriangle.h"
#include "World/OctreeNode.h"

#include "Foundation/String.h"
#include "Foundation/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class Cylinder;
class LineSegment;

class TriangleOctree : public OctreeNode
{
public:
    static constexpr float Tolerance = 0.001f;

    TriangleOctree();
    ~TriangleOctree();

    uint32_t AddVertex(const Vector3& vertex);
    // False, adding nothing, when an index names no vertex.
    bool AddTriangle(uint32_t a, uint32_t b, uint32_t c);

    const std::vector<Vector3>& GetVertices() const { return vertices; }
    const std::vector<CollisionTriangle>& GetTriangles() const { return triangles; }
    // 1 for the root alone, plus every node insertion created or the file named.
    int32_t GetNodeCount() const { return nodeCount; }

    // Inserts every triangle in array order from the root with the depth
    // limit (0 keeps them all in the root), after dropping any structure an
    // earlier insertion built.
    void InsertAll(int depth);
    // The insertion rule for one of this tree's triangles.
    void Insert(OctreeNode* node, CollisionTriangle* triangle, int depth);
    // Back to a root without children, vertices or triangles; node count 1.
    void Clear();

    // Builds the tree from the three tables of a ".geom" mesh body (data,
    // size bytes, starting at the vertex table). False with the reason in
    // error, and the tree cleared, when a count does not fit in the size, an
    // index or link leaves its table, a node is not reached exactly once from
    // the root, a list does not run from its head to its tail in its count of
    // items, a triangle is in two lists, or a number is not finite.
    bool Build(const uint8_t* data, uint64_t size, int32_t vertexCount, int32_t triangleCount,
               int32_t nodeCountInFile, String& error);

    // The triangles that overlap the cylinder; box is an updated AABB around
    // it in the tree's space. True only when it stopped at the first hit.
    bool IntersectCylinder(const AABB& box, const Cylinder& cylinder, std::vector<CollisionHit>& hits,
                           bool stopAtFirst);
    // The triangles the segment crosses, with the crossing points.
    bool IntersectSegment(const LineSegment& segment, std::vector<CollisionHit>& hits, bool stopAtFirst);

    // Triangles given the sphere test, triangles that passed it, triangles hit.
    int32_t GetTrianglesVisited() const { return trianglesVisited; }
    int32_t GetTrianglesPassed() const { return trianglesPassed; }
    int32_t GetTrianglesHit() const { return trianglesHit; }

    // The ".geom" vertex and triangle tables, then the node table (nodes in
    // pre-order, numbered from 0), appended to out. The tree is unchanged.
    void WriteTriangles(std::vector<uint8_t>& out) const;
    void WriteNodes(std::vector<uint8_t>& out) const;

    // The index of one of this tree's triangles in the array.
    int32_t IndexOf(const CollisionTriangle* triangle) const;

private:
    class SearchIndex;

    void DropStructure();
    // Takes the search index of the current nodes and lists.
    void BuildSearchIndex();
    // The cylinder query through the index, and by walking the lists.
    bool IntersectCylinderIndexed(const AABB& box, const Cylinder& cylinder, std::vector<CollisionHit>& hits,
                                  bool stopAtFirst);
    bool IntersectCylinderByLists(const AABB& box, const Cylinder& cylinder, std::vector<CollisionHit>& hits,
                                  bool stopAtFirst);
    // The sphere test and then the exact cylinder test of one triangle, with
    // the statistics; true when it was hit (and appended).
    bool TestCylinderTriangle(const CollisionTriangle& triangle, const Sphere& sphere, const Cylinder& cylinder,
                              std::vector<CollisionHit>& hits);

    std::vector<Vector3> vertices;
    std::vector<CollisionTriangle> triangles;
    int32_t nodeCount = 1;
    // Some triangle is linked into a node list (insertion or Build ran).
    bool structured = false;
    int32_t trianglesVisited = 0;
    int32_t trianglesPassed = 0;
    int32_t trianglesHit = 0;
    // Null when no InsertAll or Build has finished since the last change.
    std::unique_ptr<SearchIndex> searchIndex;
};

} // namespace velmar
