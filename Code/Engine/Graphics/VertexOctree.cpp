// VertexOctree: insertion and the two lookups. See VertexOctree.h.
#include "Graphics/VertexOctree.h"

#include <cmath>
#include <cstdlib>

namespace velmar
{

namespace
{

// Sorts vertex numbers into an octree by position, so that a matching vertex can be found without
// comparing the whole list. InitBounds sizes the root cube and must run before Insert, because
// each child's octant and box are worked out from its parent's bounds. Insert goes down the given
// number of levels, making nodes where they are missing, and stores the number at the bottom. Both
// lookups share Find, which prunes nodes by bounding sphere and leaves the comparison itself to a
// match function.
constexpr float ChildMargin = 0.001f;
constexpr float RootMinimumSize = 100.0f;

// Around a centre at the origin, the point (-1, 5, -2) gives 1 | 4 = 5. Insert halves the box with
// the same strict less-than test; the two must agree, or a vertex would go into a child whose box
// does not cover it.
int OctantOf(const Vector3& point, const Vector3& centre)
{
    int octant = 0;
    if (point.x < centre.x)
        octant |= 1;
    if (point.y < centre.y)
        octant |= 2;
    if (point.z < centre.z)
        octant |= 4;
    return octant;
}

// Compares squared distances, which avoids a square root; a point exactly on the sphere counts as
// inside.
bool SphereContains(const AABB& box, const Vector3& point)
{
    return box.radius * box.radius >= box.centre.DistanceSquared(point);
}

// The test is strict, so a tolerance of 0 matches nothing, not even equal values. The defaults in
// VertexMatchTolerances are all 0 and therefore have to be set before a lookup can succeed.
bool Within(float a, float b, float tolerance)
{
    return std::fabs(a - b) < tolerance;
}

bool Within(const Vector3& a, const Vector3& b, float tolerance)
{
    return Within(a.x, b.x, tolerance) && Within(a.y, b.y, tolerance) && Within(a.z, b.z, tolerance);
}

bool Within(const Vector2& a, const Vector2& b, float tolerance)
{
    return Within(a.x, b.x, tolerance) && Within(a.y, b.y, tolerance);
}

// Compares each of the four bytes separately, so a difference in one channel cannot carry into
// another. Bytes 0x10 and 0x12 match with a tolerance of 3 but not with 2.
bool ColourBytesWithin(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(difference) >= tolerance)
            return false;
    }
    return true;
}

} // namespace

VertexOctree::VertexOctree(const std::vector<MeshVertex>& meshVertices) : vertices(meshVertices) {}

// The minimum must be positive, since doubling 0 never reaches the extent. With 100 and 350 the
// size goes 100, 200, 400, so 400 is returned with 2 doublings.
float VertexOctree::OctreeSize(float minimum, float extent, int* doublings)
{
    float size = minimum;
    int n = 0;
    // A non-finite extent would never be reached; the doubling stops at the
    // float range instead.
    while (size < extent && std::isfinite(size))
    {
        size *= 2.0f;
        ++n;
    }
    if (doublings != nullptr)
        *doublings = n;
    return size;
}

float VertexOctree::GetMaxAbsCoordinate(const AABB& box)
{
    const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    float largest = 0.0f;
    // When one operand is NaN, fmax returns the other, so a NaN coordinate does not spoil the
    // result.
    for (float value : values)
        largest = std::fmax(largest, std::fabs(value));
    return largest;
}

void VertexOctree::InitBounds(const AABB& meshBounds)
{
    const float size = OctreeSize(RootMinimumSize, GetMaxAbsCoordinate(meshBounds));
    root.bounds.FromCorners(Vector3(-size, -size, -size), Vector3(size, size, size));
}

void VertexOctree::Insert(uint32_t vertex, int depth)
{
    Insert(root, vertex, depth);
}

void VertexOctree::Insert(VertexOctreeNode& node, uint32_t vertex, int depth)
{
    // The depth counts down to 0 through the recursion, so it must not start negative. A depth of
    // 0 stores the vertex in the root itself.
    if (depth == 0)
    {
        node.items.push_back(vertex);
        return;
    }
    const Vector3& position = vertices[vertex].position;
    const int octant = OctantOf(position, node.bounds.centre);
    // Starts from the node's whole box and moves one side per axis to the centre. With a node from
    // -100 to 100 and x = -30, high.x becomes 0, and the child spans -100.001 to 0.001 on x once
    // the margin is added.
    Vector3 low = node.bounds.min;
    Vector3 high = node.bounds.max;
    (position.x < node.bounds.centre.x ? high.x : low.x) = node.bounds.centre.x;
    (position.y < node.bounds.centre.y ? high.y : low.y) = node.bounds.centre.y;
    (position.z < node.bounds.centre.z ? high.z : low.z) = node.bounds.centre.z;
    const Vector3 margin(ChildMargin, ChildMargin, ChildMargin);

    // A reference to the slot, so that assigning the new node below hands its ownership to the
    // parent.
    std::unique_ptr<VertexOctreeNode>& child = node.children[static_cast<size_t>(octant)];
    if (!child)
    {
        child = std::make_unique<VertexOctreeNode>();
        child->parent = &node;
        child->octant = octant;
        ++node.childCount;
        ++nodeCount;
    }
    // Repeated for an existing child too, but with the same result as long as the parent's bounds
    // have not changed.
    child->bounds.FromCorners(low - margin, high + margin);
    Insert(*child, vertex, depth - 1);
}

template <typename Match>
int64_t VertexOctree::Find(const VertexOctreeNode& node, const Vector3& position, const Match& match) const
{
    if (!SphereContains(node.bounds, position))
        return NotFound;
    for (uint32_t item : node.items)
    {
        if (match(vertices[item]))
            return item;
    }
    // Spares a leaf the walk over its eight empty child slots.
    if (node.childCount == 0)
        return NotFound;
    for (const std::unique_ptr<VertexOctreeNode>& child : node.children)
    {
        if (child)
        {
            const int64_t found = Find(*child, position, match);
            if (found != NotFound)
                return found;
        }
    }
    return NotFound;
}

int64_t VertexOctree::FindPosition(const MeshVertex& query, float tolerance) const
{
    return Find(root, query.position,
                [&](const MeshVertex& stored) { return Within(stored.position, query.position, tolerance); });
}

int64_t VertexOctree::FindVertex(const MeshVertex& query, const VertexMatchTolerances& tolerances) const
{
    return Find(root, query.position, [&](const MeshVertex& stored) {
        if (!Within(stored.position, query.position, tolerances.position) ||
            !Within(stored.normal, query.normal, tolerances.direction) ||
            !Within(stored.tangent, query.tangent, tolerances.direction) ||
            !Within(stored.binormal, query.binormal, tolerances.direction) ||
            !Within(stored.texCoord0, query.texCoord0, tolerances.texture) ||
            !Within(stored.texCoord1, query.texCoord1, tolerances.texture) ||
            !ColourBytesWithin(stored.colour, query.colour, tolerances.byte))
            return false;
        // Bone indices must be equal slot by slot, so the same bones listed in a different order
        // do not match.
        for (int i = 0; i < 4; ++i)
        {
            if (stored.boneIndices[i] != query.boneIndices[i] ||
                !Within(stored.weights[i], query.weights[i], tolerances.weight))
                return false;
        }
        return true;
    });
}

} // namespace velmar
