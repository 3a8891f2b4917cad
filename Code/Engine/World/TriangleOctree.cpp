// TriangleOctree: insertion, building from file tables, the two queries and
// writing the tables.
#include "World/TriangleOctree.h"

#include "World/Cylinder.h"
#include "World/GeomFile.h"
#include "World/LineSegment.h"
#include "World/Sphere.h"

#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace velmar
{

namespace
{

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One node record of the file, decoded.
struct NodeRecord
{
    int32_t children[OctreeNode::ChildSlots];
    int32_t head;
    int32_t tail;
    int32_t count;
    Vector3 min;
    Vector3 max;
};

// Formats a failed check into the error text; always returns false.
bool Fail(String& error, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool Fail(String& error, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    error = text;
    return false;
}

} // namespace

uint32_t TriangleOctree::AddVertex(const Vector3& vertex)
{
    vertices.push_back(vertex);
    return static_cast<uint32_t>(vertices.size() - 1);
}

bool TriangleOctree::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    const size_t count = vertices.size();
    if (a >= count || b >= count || c >= count)
        return false;
    // The array may move: the node lists would point into the old one.
    DropStructure();
    triangles.emplace_back();
    triangles.back().SetVertices(vertices.data(), a, b, c);
    return true;
}

void TriangleOctree::DropStructure()
{
    // Cheap when nothing was inserted, so that filling a tree one triangle
    // at a time stays linear.
    if (!structured)
        return;
    structured = false;
    DeleteChildren();
    nodeCount = 1;
    for (CollisionTriangle& triangle : triangles)
    {
        triangle.next = nullptr;
        triangle.previous = nullptr;
    }
}

void TriangleOctree::InsertAll(int depth)
{
    DropStructure();
    for (CollisionTriangle& triangle : triangles)
        Insert(this, &triangle, depth);
}

void TriangleOctree::Insert(OctreeNode* node, CollisionTriangle* triangle, int depth)
{
    const Vector3 corners[3] = {triangle->GetVertex(vertices.data(), 0), triangle->GetVertex(vertices.data(), 1),
                                triangle->GetVertex(vertices.data(), 2)};
    structured = true;
    // A loop rather than recursion: the depth is the caller's.
    for (;;)
    {
        if (depth <= 0)
        {
            node->AddItem(triangle);
            return;
        }
        const Vector3& centre = node->bounds.centre;
        const float centres[3] = {centre.x, centre.y, centre.z};
        const float mins[3] = {node->bounds.min.x, node->bounds.min.y, node->bounds.min.z};
        const float maxs[3] = {node->bounds.max.x, node->bounds.max.y, node->bounds.max.z};
        float childMin[3];
        float childMax[3];
        int slot = 0;
        for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
        {
            const auto coordinate = [&](int corner) {
                const Vector3& v = corners[corner];
                return (axisIndex == 0 ? v.x : (axisIndex == 1 ? v.y : v.z)) - centres[axisIndex];
            };
            const float a = coordinate(0);
            const float b = coordinate(1);
            const float c = coordinate(2);
            // The lower test comes first: a triangle on the dividing plane is lower.
            if (a <= Tolerance && b <= Tolerance && c <= Tolerance)
            {
                slot |= 1 << axisIndex;
                childMin[axisIndex] = mins[axisIndex];
                childMax[axisIndex] = centres[axisIndex];
            }
            else if (a >= -Tolerance && b >= -Tolerance && c >= -Tolerance)
            {
                childMin[axisIndex] = centres[axisIndex];
                childMax[axisIndex] = maxs[axisIndex];
            }
            else
            {
                node->AddItem(triangle);
                return;
            }
        }

        OctreeNode*& child = node->children[slot];
        if (child == nullptr)
        {
            child = new OctreeNode();
            child->parent = node;
            child->octant = slot;
            ++node->childCount;
            ++nodeCount;
        }
        child->bounds.FromCorners(Vector3(childMin[0], childMin[1], childMin[2]),
                                  Vector3(childMax[0], childMax[1], childMax[2]));
        node = child;
        --depth;
    }
}

void TriangleOctree::Clear()
{
    DeleteChildren();
    vertices.clear();
    triangles.clear();
    nodeCount = 1;
    structured = false;
}

bool TriangleOctree::Build(const uint8_t* data, uint64_t size, int32_t vertexCount, int32_t triangleCount,
                           int32_t nodeCountInFile, String& error)
{
    Clear();

    // Sizes first, in 64 bits: three int32 counts times at most 68 bytes
    // cannot overflow them.
    if (vertexCount < 0 || triangleCount < 0 || nodeCountInFile < 1)
        return Fail(error, "counts %d vertices, %d triangles and %d nodes (a mesh needs a root node)", vertexCount,
                    triangleCount, nodeCountInFile);
    const bool shortIndices = GeomFile::UsesShortIndices(vertexCount);
    const uint64_t triangleRecord = GeomFile::TriangleRecordSize(vertexCount);
    const uint64_t vertexBytes = uint64_t{GeomFile::VertexRecordSize} * static_cast<uint64_t>(vertexCount);
    const uint64_t triangleBytes = triangleRecord * static_cast<uint64_t>(triangleCount);
    const uint64_t nodeBytes = uint64_t{GeomFile::NodeRecordSize} * static_cast<uint64_t>(nodeCountInFile);
    const uint64_t needed = vertexBytes + triangleBytes + nodeBytes;
    if (needed > size)
        return Fail(error, "its tables need %" PRIu64 " bytes after the header but only %" PRIu64 " follow", needed,
                    size);

    const uint8_t* vertexTable = data;
    const uint8_t* triangleTable = vertexTable + vertexBytes;
    const uint8_t* nodeTable = triangleTable + triangleBytes;

    std::vector<Vector3> fileVertices(static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        fileVertices[static_cast<size_t>(i)] = GeomFile::ReadVector3(vertexTable + uint64_t{12} * i);
        if (!IsFinite(fileVertices[static_cast<size_t>(i)]))
            return Fail(error, "vertex %d is not a finite point", i);
    }

    std::vector<uint32_t> indices(static_cast<size_t>(triangleCount) * 3);
    std::vector<int32_t> nextOf(static_cast<size_t>(triangleCount));
    for (int32_t i = 0; i < triangleCount; ++i)
    {
        const uint8_t* record = triangleTable + triangleRecord * static_cast<uint64_t>(i);
        for (int corner = 0; corner < 3; ++corner)
        {
            const int64_t vertex = shortIndices ? int64_t{GeomFile::ReadUint16(record + 2 * corner)}
                                                : int64_t{GeomFile::ReadInt32(record + 4 * corner)};
            if (vertex < 0 || vertex >= vertexCount)
                return Fail(error, "triangle %d names vertex %" PRId64 " of %d", i, vertex, vertexCount);
            indices[static_cast<size_t>(i) * 3 + static_cast<size_t>(corner)] = static_cast<uint32_t>(vertex);
        }
        const int32_t next = GeomFile::ReadInt32(record + (shortIndices ? 6 : 12));
        if (next < -1 || next >= triangleCount)
            return Fail(error, "triangle %d links to triangle %d of %d", i, next, triangleCount);
        nextOf[static_cast<size_t>(i)] = next;
    }

    std::vector<NodeRecord> nodes(static_cast<size_t>(nodeCountInFile));
    std::vector<int32_t> parentOf(static_cast<size_t>(nodeCountInFile), -1);
    for (int32_t i = 0; i < nodeCountInFile; ++i)
    {
        const uint8_t* record = nodeTable + uint64_t{GeomFile::NodeRecordSize} * static_cast<uint64_t>(i);
        NodeRecord& node = nodes[static_cast<size_t>(i)];
        for (int slot = 0; slot < ChildSlots; ++slot)
        {
            const int32_t child = GeomFile::ReadInt32(record + 4 * slot);
            node.children[slot] = child;
            if (child == -1)
                continue;
            // Pre-order numbering puts every child after its parent; together
            // with one parent per node this makes the table a tree from node 0.
            if (child <= i || child >= nodeCountInFile)
                return Fail(error, "node %d has child %d of %d", i, child, nodeCountInFile);
            if (parentOf[static_cast<size_t>(child)] != -1)
                return Fail(error, "node %d is a child of nodes %d and %d", child,
                            parentOf[static_cast<size_t>(child)], i);
            parentOf[static_cast<size_t>(child)] = i;
        }
        node.head = GeomFile::ReadInt32(record + 32);
        node.tail = GeomFile::ReadInt32(record + 36);
        node.count = GeomFile::ReadInt32(record + 40);
        node.min = GeomFile::ReadVector3(record + 44);
        node.max = GeomFile::ReadVector3(record + 56);
        if (node.head < -1 || node.head >= triangleCount || node.tail < -1 || node.tail >= triangleCount)
            return Fail(error, "node %d lists triangles %d to %d of %d", i, node.head, node.tail, triangleCount);
        if (!IsFinite(node.min) || !IsFinite(node.max))
            return Fail(error, "node %d has bounds that are not finite", i);
    }
    for (int32_t i = 1; i < nodeCountInFile; ++i)
    {
        if (parentOf[static_cast<size_t>(i)] == -1)
            return Fail(error, "node %d is not reached from the root", i);
    }

    // Every list runs from its head along the next links to its tail, in
    // exactly its count of triangles, and no triangle is in two lists: so the
    // walks of the queries end, and each triangle is met once.
    std::vector<int32_t> listOf(static_cast<size_t>(triangleCount), -1);
    for (int32_t i = 0; i < nodeCountInFile; ++i)
    {
        const NodeRecord& node = nodes[static_cast<size_t>(i)];
        if (node.count < 0 || (node.count == 0) != (node.head == -1) || (node.count == 0) != (node.tail == -1))
            return Fail(error, "node %d lists %d triangles from %d to %d", i, node.count, node.head, node.tail);
        int32_t current = node.head;
        int32_t last = -1;
        for (int32_t k = 0; k < node.count; ++k)
        {
            if (current == -1)
                return Fail(error, "the list of node %d ends after %d of its %d triangles", i, k, node.count);
            if (listOf[static_cast<size_t>(current)] != -1)
                return Fail(error, "triangle %d is in the lists of nodes %d and %d", current,
                            listOf[static_cast<size_t>(current)], i);
            listOf[static_cast<size_t>(current)] = i;
            last = current;
            current = nextOf[static_cast<size_t>(current)];
        }
        if (current != -1 || last != node.tail)
            return Fail(error, "the list of node %d does not end at its last triangle %d", i, node.tail);
    }

    // Everything checked: build.
    structured = true;
    vertices = std::move(fileVertices);
    triangles.resize(static_cast<size_t>(triangleCount));
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        triangles[i].SetVertices(vertices.data(), indices[i * 3], indices[i * 3 + 1], indices[i * 3 + 2]);
        const int32_t next = nextOf[i];
        triangles[i].next = next == -1 ? nullptr : &triangles[static_cast<size_t>(next)];
    }

    nodeCount = nodeCountInFile;
    std::vector<OctreeNode*> table(static_cast<size_t>(nodeCountInFile), nullptr);
    table[0] = this;
    for (int32_t i = 0; i < nodeCountInFile; ++i)
    {
        // A node exists by the time its record comes: its parent, numbered
        // lower, created it.
        OctreeNode* node = table[static_cast<size_t>(i)];
        const NodeRecord& record = nodes[static_cast<size_t>(i)];
        for (int slot = 0; slot < ChildSlots; ++slot)
        {
            const int32_t child = record.children[slot];
            if (child == -1)
                continue;
            OctreeNode* created = new OctreeNode();
            created->parent = node;
            created->octant = slot;
            node->children[slot] = created;
            ++node->childCount;
            table[static_cast<size_t>(child)] = created;
        }
        if (record.count > 0)
        {
            node->head = &triangles[static_cast<size_t>(record.head)];
            node->tail = &triangles[static_cast<size_t>(record.tail)];
            // The file keeps forward links only; the backward ones follow them.
            Link* previous = nullptr;
            for (Link* item = node->head; item != nullptr; item = item->next)
            {
                item->previous = previous;
                previous = item;
            }
        }
        node->itemCount = record.count;
        node->bounds.FromCorners(record.min, record.max);
        node->index = i;
    }
    return true;
}

bool TriangleOctree::IntersectCylinder(const AABB& box, const Cylinder& cylinder, std::vector<CollisionHit>& hits,
                                       bool stopAtFirst)
{
    hits.clear();
    trianglesVisited = 0;
    trianglesPassed = 0;
    trianglesHit = 0;
    const Sphere boxSphere = Sphere::FromBox(box);
    const Vector3* vertexArray = vertices.data();

    const OctreeNode* node = this;
    while (node != nullptr)
    {
        const bool visit = boxSphere.Intersects(node->GetBoundingSphere()) && node->bounds.Intersects(box);
        if (visit)
        {
            for (const Link* item = node->head; item != nullptr; item = item->next)
            {
                const CollisionTriangle& triangle = *static_cast<const CollisionTriangle*>(item);
                ++trianglesVisited;
                Vector3 closest;
                if (!triangle.IntersectsSphere(vertexArray, boxSphere, closest))
                    continue;
                ++trianglesPassed;
                Vector3 contact;
                if (!cylinder.IntersectsTriangle(triangle, vertexArray, contact, true))
                    continue;
                ++trianglesHit;
                hits.push_back(CollisionHit{&triangle, contact});
                if (stopAtFirst)
                    return true;
            }
        }
        node = node->NextInTree(this, visit);
    }
    return false;
}

bool TriangleOctree::IntersectSegment(const LineSegment& segment, std::vector<CollisionHit>& hits, bool stopAtFirst)
{
    hits.clear();
    trianglesVisited = 0;
    trianglesPassed = 0;
    trianglesHit = 0;
    const Vector3* vertexArray = vertices.data();

    const OctreeNode* node = this;
    while (node != nullptr)
    {
        const bool visit = node->bounds.IntersectsSegment(segment.start, segment.end, segment.delta);
        if (visit)
        {
            for (const Link* item = node->head; item != nullptr; item = item->next)
            {
                const CollisionTriangle& triangle = *static_cast<const CollisionTriangle*>(item);
                ++trianglesVisited;
                ++trianglesPassed;
                // A degenerate plane would cross with the 1e12 normal.
                if (triangle.IsDegenerate())
                    continue;
                Vector3 point;
                float t = 0.0f;
                if (!triangle.plane.IntersectSegment(segment, point, t) ||
                    !triangle.ContainsPoint(vertexArray, point))
                    continue;
                ++trianglesHit;
                hits.push_back(CollisionHit{&triangle, point});
                if (stopAtFirst)
                    return true;
            }
        }
        node = node->NextInTree(this, visit);
    }
    return false;
}

int32_t TriangleOctree::IndexOf(const CollisionTriangle* triangle) const
{
    if (triangle == nullptr)
        return -1;
    return static_cast<int32_t>(triangle - triangles.data());
}

void TriangleOctree::WriteTriangles(std::vector<uint8_t>& out) const
{
    for (const Vector3& vertex : vertices)
        GeomFile::AppendVector3(out, vertex);
    const bool shortIndices = GeomFile::UsesShortIndices(static_cast<int32_t>(vertices.size()));
    for (const CollisionTriangle& triangle : triangles)
    {
        for (uint32_t vertex : triangle.vertexIndices)
        {
            if (shortIndices)
                GeomFile::AppendUint16(out, static_cast<uint16_t>(vertex));
            else
                GeomFile::AppendInt32(out, static_cast<int32_t>(vertex));
        }
        GeomFile::AppendInt32(out, IndexOf(static_cast<const CollisionTriangle*>(triangle.next)));
    }
}

void TriangleOctree::WriteNodes(std::vector<uint8_t>& out) const
{
    std::vector<const OctreeNode*> order;
    std::unordered_map<const OctreeNode*, int32_t> numbers;
    for (const OctreeNode* node = this; node != nullptr; node = node->NextInTree(this, true))
    {
        numbers.emplace(node, static_cast<int32_t>(order.size()));
        order.push_back(node);
    }
    for (const OctreeNode* node : order)
    {
        for (const OctreeNode* child : node->children)
            GeomFile::AppendInt32(out, child != nullptr ? numbers.at(child) : -1);
        GeomFile::AppendInt32(out, IndexOf(static_cast<const CollisionTriangle*>(node->head)));
        GeomFile::AppendInt32(out, IndexOf(static_cast<const CollisionTriangle*>(node->tail)));
        GeomFile::AppendInt32(out, node->itemCount);
        GeomFile::AppendVector3(out, node->bounds.min);
        GeomFile::AppendVector3(out, node->bounds.max);
    }
}

} // namespace velmar
