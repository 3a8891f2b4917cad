// TriangleOctree: insertion, building from file tables, the two queries and
// writing the tables.
#include "World/TriangleOctree.h"

#include "World/Cylinder.h"
#include "World/GeomFile.h"
#include "World/LineSegment.h"
#include "World/Sphere.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <limits>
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

// The padding of the search index. A triangle is skipped only when its box,
// grown by these, stays out of the sphere's reach, also grown: the closest
// point that the sphere test computes lies on the triangle up to rounding,
// and rounding grows with the coordinates' size, with the triangle's size
// and with the distance to the sphere. A hundredth of the edge and of the
// radius is far more than float rounding can move that point on a triangle
// of fair shape; slivers (below) have no such bound and are always tested.
constexpr float EdgePadding = 0.01f;
constexpr float ReachPadding = 0.01f;
constexpr float CoordinatePadding = 1e-5f;
constexpr float FixedPadding = 1e-4f;
// Ten times the cylinder test's tolerance (Plane::Tolerance).
constexpr float CylinderPadding = 0.01f;
// A triangle is a sliver when (twice its area)^2 is below this share of its
// longest edge to the fourth: thinner than about 1 to 30.
constexpr double SliverShape = 1e-3;
// Triangles a leaf of the box tree holds.
constexpr uint32_t LeafSize = 4;

// Whether the box from min to max comes within reach of the point (reach
// squared given). Inline and without branches: the query asks it of every
// box it meets.
inline bool WithinReach(const Vector3& min, const Vector3& max, const Vector3& point, float reachSquared)
{
    const float dx = std::max(std::max(min.x - point.x, point.x - max.x), 0.0f);
    const float dy = std::max(std::max(min.y - point.y, point.y - max.y), 0.0f);
    const float dz = std::max(std::max(min.z - point.z, point.z - max.z), 0.0f);
    return dx * dx + dy * dy + dz * dz <= reachSquared;
}

// Whether two boxes overlap. Written so that NaN keeps the box.
inline bool Overlaps(const Vector3& min, const Vector3& max, const Vector3& low, const Vector3& high)
{
    return !(max.x < low.x || max.y < low.y || max.z < low.z || min.x > high.x || min.y > high.y || min.z > high.z);
}

} // namespace

// The cylinder query's index (see the header). Every triangle gets a number
// in the order of the lists' walk: node after node in pre-order, each list
// in its order. One tree of boxes over all triangles of fair shape finds the
// ones within reach; sorted by number they come in the walk's order, and a
// triangle counts only when the walk would have reached its node: the node
// and all its ancestors pass the node tests, which are made once per query
// and node.
class TriangleOctree::SearchIndex
{
public:
    static constexpr uint32_t NoNode = 0xffffffffu;

    // A node's box and bounding sphere, copied, so that the node tests are
    // made on the numbers the lists' walk reads.
    struct Node
    {
        Vector3 min;
        Vector3 max;
        Vector3 centre;
        float radius = 0.0f;
        uint32_t parent = NoNode;
    };
    struct Entry
    {
        // Padded (not set for a sliver, which has no box).
        Vector3 min;
        Vector3 max;
        // The walk's number and the node whose list holds it.
        uint32_t number = 0;
        uint32_t node = 0;
        const CollisionTriangle* triangle = nullptr;
    };
    struct Box
    {
        Vector3 min;
        Vector3 max;
        // A leaf: its entries are entries[first, first + count). Otherwise
        // count is 0, the first child follows the box and the second is at
        // first.
        uint32_t first = 0;
        uint32_t count = 0;
    };

    // The deepest a box tree over 2^32 entries can be, halved at each level,
    // with room for the second child at every level.
    static constexpr int StackSize = 72;

    std::vector<Node> nodes;
    // The triangles of fair shape, in the box tree's leaf order.
    std::vector<Entry> entries;
    // The box tree; the root is boxes[0] when there are entries.
    std::vector<Box> boxes;
    // Slivers, in the walk's order: tested whenever their node is reached.
    std::vector<Entry> always;
    // Per query: the entries within reach, and which nodes the walk reaches
    // (verdicts[i], valid while stamps[i] is the query's stamp). Sized when
    // built, so that queries never grow them.
    std::vector<const Entry*> candidates;
    std::vector<uint32_t> stamps;
    std::vector<uint8_t> verdicts;
    uint32_t stamp = 0;

    // The box tree over entries[begin, end), which it reorders; its root.
    uint32_t BuildBoxes(uint32_t begin, uint32_t end);
    // Starts a query's node verdicts afresh.
    void NextStamp();
    // Whether the walk of the lists reaches the node for this query.
    bool Reaches(uint32_t node, const AABB& box, const Sphere& sphere);
};

uint32_t TriangleOctree::SearchIndex::BuildBoxes(uint32_t begin, uint32_t end)
{
    const auto index = static_cast<uint32_t>(boxes.size());
    boxes.emplace_back();
    Box box;
    const float huge = std::numeric_limits<float>::max();
    box.min = Vector3(huge, huge, huge);
    box.max = -box.min;
    Vector3 low = box.min;
    Vector3 high = box.max;
    for (uint32_t i = begin; i < end; ++i)
    {
        const Entry& entry = entries[i];
        box.min = Vector3(std::min(box.min.x, entry.min.x), std::min(box.min.y, entry.min.y),
                          std::min(box.min.z, entry.min.z));
        box.max = Vector3(std::max(box.max.x, entry.max.x), std::max(box.max.y, entry.max.y),
                          std::max(box.max.z, entry.max.z));
        const Vector3 centre = (entry.min + entry.max) * 0.5f;
        low = Vector3(std::min(low.x, centre.x), std::min(low.y, centre.y), std::min(low.z, centre.z));
        high = Vector3(std::max(high.x, centre.x), std::max(high.y, centre.y), std::max(high.z, centre.z));
    }
    if (end - begin <= LeafSize)
    {
        box.first = begin;
        box.count = end - begin;
        boxes[index] = box;
        return index;
    }
    // Halve along the axis where the centres spread most.
    const Vector3 spread = high - low;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    const auto centreOn = [axis](const Entry& entry) {
        const Vector3 centre = (entry.min + entry.max) * 0.5f;
        return axis == 0 ? centre.x : (axis == 1 ? centre.y : centre.z);
    };
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(entries.begin() + begin, entries.begin() + middle, entries.begin() + end,
                     [&](const Entry& a, const Entry& b) {
                         const float ca = centreOn(a);
                         const float cb = centreOn(b);
                         return ca < cb || (ca == cb && a.number < b.number);
                     });
    BuildBoxes(begin, middle);
    box.first = BuildBoxes(middle, end);
    box.count = 0;
    boxes[index] = box;
    return index;
}

void TriangleOctree::SearchIndex::NextStamp()
{
    if (++stamp == 0)
    {
        std::fill(stamps.begin(), stamps.end(), 0u);
        stamp = 1;
    }
}

bool TriangleOctree::SearchIndex::Reaches(uint32_t node, const AABB& box, const Sphere& sphere)
{
    // Up the chain to the first node already judged (or past the root),
    // noting the highest node that fails its own test; no stack, so a deep
    // chain read from a file costs no more than its length.
    bool above = true;
    uint32_t highestFailing = NoNode;
    uint32_t top = node;
    for (; top != NoNode && stamps[top] != stamp; top = nodes[top].parent)
    {
        const Node& n = nodes[top];
        // AABB::Intersects of the node's box with the query's, spelt out on
        // the copied corners, after the sphere test, as the walk makes them.
        const bool passes = sphere.Intersects(Sphere(n.centre, n.radius)) &&
                            !(box.min.x > n.max.x || box.max.x < n.min.x || box.min.y > n.max.y ||
                              box.max.y < n.min.y || box.min.z > n.max.z || box.max.z < n.min.z);
        if (!passes)
            highestFailing = top;
    }
    if (top != NoNode)
        above = verdicts[top] != 0;
    // Down the same chain: a node is reached when everything above it is and
    // no node from it up to there failed.
    bool failedAtOrAbove = highestFailing != NoNode;
    for (uint32_t at = node; at != top; at = nodes[at].parent)
    {
        stamps[at] = stamp;
        verdicts[at] = above && !failedAtOrAbove ? 1 : 0;
        if (at == highestFailing)
            failedAtOrAbove = false;
    }
    return stamps[node] == stamp && verdicts[node] != 0;
}

TriangleOctree::TriangleOctree() = default;

TriangleOctree::~TriangleOctree() = default;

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
    searchIndex.reset();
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
    BuildSearchIndex();
}

void TriangleOctree::Insert(OctreeNode* node, CollisionTriangle* triangle, int depth)
{
    const Vector3 corners[3] = {triangle->GetVertex(vertices.data(), 0), triangle->GetVertex(vertices.data(), 1),
                                triangle->GetVertex(vertices.data(), 2)};
    structured = true;
    // The index would no longer list every triangle.
    searchIndex.reset();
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
    searchIndex.reset();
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
    BuildSearchIndex();
    return true;
}

void TriangleOctree::BuildSearchIndex()
{
    auto built = std::make_unique<SearchIndex>();
    const Vector3* vertexArray = vertices.data();

    std::unordered_map<const OctreeNode*, uint32_t> numbers;
    std::vector<const OctreeNode*> order;
    for (const OctreeNode* node = this; node != nullptr; node = node->NextInTree(this, true))
    {
        numbers.emplace(node, static_cast<uint32_t>(order.size()));
        order.push_back(node);
    }
    built->nodes.resize(order.size());
    uint32_t number = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const OctreeNode* node = order[i];
        SearchIndex::Node& flat = built->nodes[i];
        flat.min = node->bounds.min;
        flat.max = node->bounds.max;
        flat.centre = node->bounds.centre;
        flat.radius = node->bounds.radius;
        flat.parent = node == this ? SearchIndex::NoNode : numbers.at(node->parent);

        for (const Link* item = node->head; item != nullptr; item = item->next, ++number)
        {
            const auto* triangle = static_cast<const CollisionTriangle*>(item);
            // Never hit: not in the index at all.
            if (triangle->IsDegenerate())
                continue;
            SearchIndex::Entry entry;
            entry.number = number;
            entry.node = static_cast<uint32_t>(i);
            entry.triangle = triangle;
            const Vector3& a = triangle->GetVertex(vertexArray, 0);
            const Vector3& b = triangle->GetVertex(vertexArray, 1);
            const Vector3& c = triangle->GetVertex(vertexArray, 2);
            // The shape in double, so that rounding does not judge it.
            const double ux = double{b.x} - a.x, uy = double{b.y} - a.y, uz = double{b.z} - a.z;
            const double vx = double{c.x} - a.x, vy = double{c.y} - a.y, vz = double{c.z} - a.z;
            const double wx = double{c.x} - b.x, wy = double{c.y} - b.y, wz = double{c.z} - b.z;
            const double longest2 =
                std::max({ux * ux + uy * uy + uz * uz, vx * vx + vy * vy + vz * vz, wx * wx + wy * wy + wz * wz});
            const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
            const double area2 = cx * cx + cy * cy + cz * cz;
            if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c) || !(area2 >= SliverShape * longest2 * longest2))
            {
                built->always.push_back(entry);
                continue;
            }
            const float pad = EdgePadding * static_cast<float>(std::sqrt(longest2)) +
                              CoordinatePadding * std::max({a.MaxAbs(), b.MaxAbs(), c.MaxAbs()}) + FixedPadding;
            const Vector3 padding(pad, pad, pad);
            entry.min =
                Vector3(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})) - padding;
            entry.max =
                Vector3(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})) + padding;
            built->entries.push_back(entry);
        }
    }
    if (!built->entries.empty())
        built->BuildBoxes(0, static_cast<uint32_t>(built->entries.size()));
    built->candidates.reserve(built->entries.size() + built->always.size());
    built->stamps.assign(built->nodes.size(), 0u);
    built->verdicts.assign(built->nodes.size(), 0);
    searchIndex = std::move(built);
}

bool TriangleOctree::TestCylinderTriangle(const CollisionTriangle& triangle, const Sphere& sphere,
                                          const Cylinder& cylinder, std::vector<CollisionHit>& hits)
{
    const Vector3* vertexArray = vertices.data();
    ++trianglesVisited;
    Vector3 closest;
    if (!triangle.IntersectsSphere(vertexArray, sphere, closest))
        return false;
    ++trianglesPassed;
    Vector3 contact;
    if (!cylinder.IntersectsTriangle(triangle, vertexArray, contact, true))
        return false;
    ++trianglesHit;
    hits.push_back(CollisionHit{&triangle, contact});
    return true;
}

bool TriangleOctree::IntersectCylinder(const AABB& box, const Cylinder& cylinder, std::vector<CollisionHit>& hits,
                                       bool stopAtFirst)
{
    hits.clear();
    trianglesVisited = 0;
    trianglesPassed = 0;
    trianglesHit = 0;
    if (searchIndex != nullptr)
        return IntersectCylinderIndexed(box, cylinder, hits, stopAtFirst);
    return IntersectCylinderByLists(box, cylinder, hits, stopAtFirst);
}

bool TriangleOctree::IntersectCylinderByLists(const AABB& box, const Cylinder& cylinder,
                                              std::vector<CollisionHit>& hits, bool stopAtFirst)
{
    const Sphere boxSphere = Sphere::FromBox(box);
    const OctreeNode* node = this;
    while (node != nullptr)
    {
        const bool visit = boxSphere.Intersects(node->GetBoundingSphere()) && node->bounds.Intersects(box);
        if (visit)
        {
            for (const Link* item = node->head; item != nullptr; item = item->next)
            {
                if (TestCylinderTriangle(*static_cast<const CollisionTriangle*>(item), boxSphere, cylinder, hits) &&
                    stopAtFirst)
                    return true;
            }
        }
        node = node->NextInTree(this, visit);
    }
    return false;
}

bool TriangleOctree::IntersectCylinderIndexed(const AABB& box, const Cylinder& cylinder,
                                              std::vector<CollisionHit>& hits, bool stopAtFirst)
{
    const Sphere boxSphere = Sphere::FromBox(box);
    const Vector3& centre = boxSphere.centre;
    const float reach = boxSphere.radius * (1.0f + ReachPadding) + CoordinatePadding * centre.MaxAbs() + FixedPadding;
    // NaN reaches nothing, as the sphere test would meet nothing.
    const float reachSquared = reach * reach;
    SearchIndex& search = *searchIndex;
    std::vector<const SearchIndex::Entry*>& candidates = search.candidates;
    // A triangle the cylinder meets has a point inside it, give or take the
    // cylinder test's tolerance of a thousandth: one whose box misses the
    // cylinder's box, grown well past that, is never met, however near the
    // sphere it comes. The box is the axis's ends grown by the radius in
    // every direction, which holds the cylinder however it is turned.
    const Vector3& start = cylinder.axis.start;
    const Vector3& end = cylinder.axis.end;
    const float grow = cylinder.radius + CylinderPadding +
                       CoordinatePadding * (std::max(start.MaxAbs(), end.MaxAbs()) + cylinder.radius);
    const Vector3 growth(grow, grow, grow);
    const Vector3 low =
        Vector3(std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)) - growth;
    const Vector3 high =
        Vector3(std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)) + growth;

    candidates.clear();
    if (!search.boxes.empty())
    {
        uint32_t stack[SearchIndex::StackSize];
        int depth = 0;
        stack[depth++] = 0;
        while (depth > 0)
        {
            const uint32_t boxNumber = stack[--depth];
            const SearchIndex::Box& part = search.boxes[boxNumber];
            if (!WithinReach(part.min, part.max, centre, reachSquared) || !Overlaps(part.min, part.max, low, high))
                continue;
            if (part.count == 0)
            {
                stack[depth++] = part.first;
                stack[depth++] = boxNumber + 1;
                continue;
            }
            for (uint32_t k = part.first; k < part.first + part.count; ++k)
            {
                const SearchIndex::Entry& entry = search.entries[k];
                if (WithinReach(entry.min, entry.max, centre, reachSquared) &&
                    Overlaps(entry.min, entry.max, low, high))
                    candidates.push_back(&entry);
            }
        }
    }
    for (const SearchIndex::Entry& entry : search.always)
        candidates.push_back(&entry);
    // Back into the walk's order.
    std::sort(candidates.begin(), candidates.end(),
              [](const SearchIndex::Entry* a, const SearchIndex::Entry* b) { return a->number < b->number; });

    search.NextStamp();
    for (const SearchIndex::Entry* entry : candidates)
    {
        if (search.Reaches(entry->node, box, boxSphere) &&
            TestCylinderTriangle(*entry->triangle, boxSphere, cylinder, hits) && stopAtFirst)
            return true;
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
