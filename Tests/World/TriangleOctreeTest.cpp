// The triangle octree: the insertion rule, and both queries checked against
// a brute-force pass over every triangle on generated meshes (fixed seeds),
// before and after a trip through the ".geom" tables.
#include "World/TriangleOctree.h"

#include "World/Cylinder.h"
#include "World/GeomFile.h"
#include "World/LineSegment.h"
#include "World/Sphere.h"

#include "Foundation/MathTestUtil.h"
#include "World/GeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Near;

// A tree over the box -10..10 with one triangle per call.
class InsertionTest : public ::testing::Test
{
protected:
    // The box is centred on the origin, so the root's dividing planes are x = 0, y = 0 and z = 0,
    // and the coordinates in the tests are chosen around them.
    void SetUp() override { tree.bounds.FromCorners(Vector3(-10, -10, -10), Vector3(10, 10, 10)); }

    void Add(const Vector3& a, const Vector3& b, const Vector3& c)
    {
        // Each triangle gets three vertices of its own. AddVertex gives consecutive indices, which
        // first + 1 and first + 2 rely on, and triangle i is the one added by call i, counted from
        // 0.
        const uint32_t first = tree.AddVertex(a);
        tree.AddVertex(b);
        tree.AddVertex(c);
        ASSERT_TRUE(tree.AddTriangle(first, first + 1, first + 2));
    }

    // The node whose list holds triangle i.
    const OctreeNode* Holder(size_t i) const
    {
        // Walks the whole tree and compares addresses: a list item is the triangle in the tree's
        // own array, not a copy. The result is null if no list holds it, as before any insertion.
        for (const OctreeNode* node = &tree; node != nullptr; node = node->NextInTree(&tree, true))
            for (const Link* item = node->head; item != nullptr; item = item->next)
                if (item == &tree.GetTriangles()[i])
                    return node;
        return nullptr;
    }

    // Counts the steps up the parent links, so the root has depth 0. The node must belong to this
    // tree, since the walk ends only at the root.
    int Depth(const OctreeNode* node) const
    {
        int depth = 0;
        for (; node != &tree; node = node->parent)
            ++depth;
        return depth;
    }

    TriangleOctree tree;
};

// The second triangle would fit a child, with all its corners in the lower half of every axis, so
// only the depth limit keeps it in the root.
TEST_F(InsertionTest, DepthLimitZeroKeepsEveryTriangleInTheRoot)
{
    Add(Vector3(1, 1, 1), Vector3(2, 1, 1), Vector3(1, 2, 1));
    Add(Vector3(-5, -5, -5), Vector3(-6, -5, -5), Vector3(-5, -6, -6));
    tree.InsertAll(0);
    EXPECT_EQ(tree.GetNodeCount(), 1);
    EXPECT_EQ(tree.childCount, 0);
    EXPECT_EQ(tree.itemCount, 2);
    EXPECT_EQ(Holder(0), &tree);
    EXPECT_EQ(Holder(1), &tree);
}

TEST_F(InsertionTest, TriangleOnTheDividingPlaneCountsAsLowerAndStraddlersStay)
{
    // All three corners on x = 0, in the upper half in y and z.
    Add(Vector3(0, 1, 1), Vector3(0, 5, 1), Vector3(0, 1, 5));
    // One corner 0.002 above x = 0 and one 0.002 below.
    Add(Vector3(0.002f, 1, 1), Vector3(-0.002f, 5, 1), Vector3(0, 1, 5));
    // Within the tolerance above: still lower.
    Add(Vector3(0.0009f, 1, 1), Vector3(0, 5, 1), Vector3(0, 1, 5));
    tree.InsertAll(1);

    // Octant 1 is the lower half in x and the upper half in y and z, as the bounds checked below
    // show.
    ASSERT_NE(tree.children[1], nullptr);
    EXPECT_EQ(Holder(0), tree.children[1]);
    EXPECT_EQ(tree.children[1]->octant, 1);
    // Its corners lie on both sides of x = 0 by more than the tolerance, so no child can take it,
    // although the depth limit would allow one.
    EXPECT_EQ(Holder(1), &tree);
    EXPECT_EQ(Holder(2), tree.children[1]);
    EXPECT_TRUE(Near(tree.children[1]->bounds.min, Vector3(-10, 0, 0)));
    EXPECT_TRUE(Near(tree.children[1]->bounds.max, Vector3(0, 10, 10)));
    // Only the child that received triangles exists, so the count is the root and one node and not
    // the root and eight.
    EXPECT_EQ(tree.GetNodeCount(), 2);
}

TEST_F(InsertionTest, SmallTriangleSinksToTheDepthLimitThroughOneNodePerLevel)
{
    Add(Vector3(-9, -9, -9), Vector3(-8.9f, -9, -9), Vector3(-9, -8.9f, -9));
    Add(Vector3(9, 9, 9), Vector3(8.9f, 9, 9), Vector3(9, 8.9f, 9));
    tree.InsertAll(4);
    EXPECT_EQ(Depth(Holder(0)), 4);
    EXPECT_EQ(Depth(Holder(1)), 4);
    // Octant 7 is the lower half in all three axes and octant 0 the upper half in all three.
    EXPECT_EQ(Holder(0)->octant, 7);
    EXPECT_EQ(Holder(1)->octant, 0);
    // The two triangles lie in opposite corners, so their chains of four nodes share nothing but
    // the root.
    EXPECT_EQ(tree.GetNodeCount(), 1 + 4 + 4);
    // Four halvings turn the edge of 20 into 1.25, and -10 + 1.25 = -8.75. The triangle reaches
    // only to -8.9 and so still fits.
    EXPECT_TRUE(Near(Holder(0)->bounds.max, Vector3(-8.75f, -8.75f, -8.75f)));
}

TEST_F(InsertionTest, ClearThenInsertAllCountsTheRootAndTheNewNodes)
{
    Add(Vector3(-9, -9, -9), Vector3(-8.9f, -9, -9), Vector3(-9, -8.9f, -9));
    tree.InsertAll(3);
    EXPECT_EQ(tree.GetNodeCount(), 4);
    tree.Clear();
    EXPECT_EQ(tree.GetNodeCount(), 1);
    EXPECT_TRUE(tree.GetTriangles().empty());
    // These two differ only in the sign of y, so they part at the root, which gives the two
    // branches counted below.
    Add(Vector3(9, 9, 9), Vector3(8.9f, 9, 9), Vector3(9, 8.9f, 9));
    Add(Vector3(9, -9, 9), Vector3(8.9f, -9, 9), Vector3(9, -8.9f, 9));
    tree.InsertAll(2);
    // Two branches below the root, two levels each.
    EXPECT_EQ(tree.GetNodeCount(), 1 + 2 + 2);
    // Inserting again rebuilds rather than adds.
    tree.InsertAll(2);
    EXPECT_EQ(tree.GetNodeCount(), 5);
    // The node count alone would not show a triangle listed twice after the second InsertAll, so
    // the list lengths are added up too.
    int listed = 0;
    for (const OctreeNode* node = &tree; node != nullptr; node = node->NextInTree(&tree, true))
        listed += node->itemCount;
    EXPECT_EQ(listed, 2);
}

TEST_F(InsertionTest, AddTriangleRefusesIndicesPastTheVertices)
{
    tree.AddVertex(Vector3());
    // With one vertex only index 0 exists. Index 1 equals the vertex count and is the smallest one
    // to be refused, and the array stays as it was.
    EXPECT_FALSE(tree.AddTriangle(0, 0, 1));
    EXPECT_TRUE(tree.GetTriangles().empty());
}

// Every triangle hit by a brute-force pass over the whole array.
std::set<int32_t> BruteCylinderHits(const TriangleOctree& tree, const AABB& box, const Cylinder& cylinder,
                                    std::map<int32_t, Vector3>& contacts)
{
    std::set<int32_t> hits;
    // The sphere comes from the box and not from the cylinder, as the tree's query has it. A
    // triangle that the cylinder meets outside this sphere is therefore no hit here either.
    const Sphere sphere = Sphere::FromBox(box);
    const Vector3* vertices = tree.GetVertices().data();
    for (const CollisionTriangle& triangle : tree.GetTriangles())
    {
        Vector3 closest;
        Vector3 contact;
        if (triangle.IntersectsSphere(vertices, sphere, closest) &&
            cylinder.IntersectsTriangle(triangle, vertices, contact, true))
        {
            hits.insert(tree.IndexOf(&triangle));
            contacts[tree.IndexOf(&triangle)] = contact;
        }
    }
    return hits;
}

std::set<int32_t> BruteSegmentHits(const TriangleOctree& tree, const LineSegment& segment)
{
    std::set<int32_t> hits;
    const Vector3* vertices = tree.GetVertices().data();
    for (const CollisionTriangle& triangle : tree.GetTriangles())
    {
        Vector3 point;
        float t = 0.0f;
        // The order matters: a degenerate triangle is dropped before its plane is used, and
        // IntersectSegment has to fill in point before ContainsPoint reads it.
        if (!triangle.IsDegenerate() && triangle.plane.IntersectSegment(segment, point, t) &&
            triangle.ContainsPoint(vertices, point))
            hits.insert(tree.IndexOf(&triangle));
    }
    return hits;
}

// Every triangle is in exactly one list, and its node's box holds it.
void ExpectSoundStructure(const TriangleOctree& tree)
{
    // One counter for each triangle, so that one missing from the lists (0) and one listed twice
    // (2) both fail at the end.
    std::vector<int> seen(tree.GetTriangles().size(), 0);
    int nodes = 0;
    for (const OctreeNode* node = &tree; node != nullptr; node = node->NextInTree(&tree, true))
    {
        ++nodes;
        int listed = 0;
        for (const Link* item = node->head; item != nullptr; item = item->next, ++listed)
        {
            const auto* triangle = static_cast<const CollisionTriangle*>(item);
            ++seen[static_cast<size_t>(tree.IndexOf(triangle))];
            for (int corner = 0; corner < 3; ++corner)
            {
                const Vector3& v = triangle->GetVertex(tree.GetVertices().data(), corner);
                // The box is widened by 0.002 because insertion has a tolerance: a corner at x =
                // 0.0009 still goes to the lower child, whose box ends at 0.
                AABB loose = node->bounds;
                loose.FromCorners(loose.min - Vector3(0.002f, 0.002f, 0.002f),
                                  loose.max + Vector3(0.002f, 0.002f, 0.002f));
                EXPECT_TRUE(loose.Contains(v));
            }
        }
        EXPECT_EQ(listed, node->itemCount);
    }
    EXPECT_EQ(nodes, tree.GetNodeCount());
    for (int count : seen)
        EXPECT_EQ(count, 1);
}

// One generated mesh and the depth limit for inserting it. The seed also fixes the queries made on
// it, so a failing case can be repeated exactly.
struct MeshCase
{
    uint64_t seed;
    int grid;
    int scattered;
    int depth;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// MeshCase. Without it a failure would print the raw bytes.
void PrintTo(const MeshCase& c, std::ostream* os)
{
    *os << "seed " << c.seed << ", grid " << c.grid << ", scattered " << c.scattered << ", depth " << c.depth;
}

class OctreeQueryTest : public ::testing::TestWithParam<MeshCase>
{
};

// Cylinders of actor size all over the mesh, upright and tilted, with the
// box around each.
std::vector<Cylinder> QueryCylinders(uint64_t seed)
{
    // A seed derived from the mesh's own gives the queries a random sequence apart from the one
    // that made the mesh.
    test::SeededRandom random(seed * 31 + 1);
    std::vector<Cylinder> cylinders;
    for (int i = 0; i < 120; ++i)
    {
        const Vector3 base = random.InBox(Vector3(-105, -30, -105), Vector3(105, 20, 105));
        Vector3 up(0, random.Uniform(10, 60), 0);
        // Every third axis points in a random direction, which makes 40 tilted cylinders and 80
        // upright ones.
        if (i % 3 == 0)
            up = random.InBox(Vector3(-30, -30, -30), Vector3(30, 30, 30));
        Cylinder cylinder;
        cylinder.Set(base, base + up, random.Uniform(1, 15));
        cylinders.push_back(cylinder);
    }
    return cylinders;
}

// Going out by the radius along all three axes at both ends encloses the cylinder whichever way it
// leans. It is looser than need be: an upright one of height 10 and radius 5 gets a box 20 high.
AABB BoxAround(const Cylinder& cylinder)
{
    const Vector3 r(cylinder.radius, cylinder.radius, cylinder.radius);
    AABB box;
    box.Extend(cylinder.axis.start - r);
    box.Extend(cylinder.axis.start + r);
    box.Extend(cylinder.axis.end - r);
    box.Extend(cylinder.axis.end + r);
    box.Update();
    return box;
}

void ExpectQueriesMatchBruteForce(TriangleOctree& tree, uint64_t seed)
{
    // One vector serves all the queries, so each query has to empty it first. Hits left over from
    // the one before would break the size checks.
    std::vector<CollisionHit> hits;
    int totalHits = 0;
    for (const Cylinder& cylinder : QueryCylinders(seed))
    {
        const AABB box = BoxAround(cylinder);
        std::map<int32_t, Vector3> contacts;
        const std::set<int32_t> expected = BruteCylinderHits(tree, box, cylinder, contacts);
        // A full search returns false even when it finds hits. True means that the search stopped
        // early at one.
        EXPECT_FALSE(tree.IntersectCylinder(box, cylinder, hits, false));
        std::set<int32_t> found;
        for (const CollisionHit& hit : hits)
        {
            // insert reports false in second when the index is already there, which catches a
            // triangle listed by more than one path through the tree.
            EXPECT_TRUE(found.insert(tree.IndexOf(hit.triangle)).second) << "a triangle reported twice";
            EXPECT_TRUE(Near(hit.point, contacts[tree.IndexOf(hit.triangle)]));
        }
        EXPECT_EQ(found, expected) << "cylinder at " << testing::PrintToString(cylinder.axis.start);
        EXPECT_EQ(tree.GetTrianglesHit(), static_cast<int32_t>(expected.size()));
        EXPECT_LE(tree.GetTrianglesPassed(), tree.GetTrianglesVisited());
        totalHits += static_cast<int>(expected.size());

        const bool stopped = tree.IntersectCylinder(box, cylinder, hits, true);
        EXPECT_EQ(stopped, !expected.empty());
        EXPECT_EQ(hits.size(), expected.empty() ? 0u : 1u);
        if (!hits.empty())
        {
            // Any of the expected triangles will do as the single hit here. Which one has to come
            // first is checked by the comparison with the list walk.
            EXPECT_EQ(expected.count(tree.IndexOf(hits[0].triangle)), 1u);
        }
    }
    // Comparing empty sets would pass without testing anything, so the queries have to meet a fair
    // number of triangles.
    EXPECT_GT(totalHits, 50) << "the cases should meet the mesh";

    test::SeededRandom random(seed * 17 + 5);
    int segmentHits = 0;
    for (int i = 0; i < 150; ++i)
    {
        const Vector3 start = random.InBox(Vector3(-120, -40, -120), Vector3(120, 60, 120));
        // Half of the segments drop straight down by 100, as a search for the ground would, and
        // the others run in any direction.
        const Vector3 end = i % 2 == 0 ? Vector3(start.x, start.y - 100, start.z)
                                       : random.InBox(Vector3(-120, -40, -120), Vector3(120, 60, 120));
        const LineSegment segment(start, end);
        const std::set<int32_t> expected = BruteSegmentHits(tree, segment);
        EXPECT_FALSE(tree.IntersectSegment(segment, hits, false));
        std::set<int32_t> found;
        for (const CollisionHit& hit : hits)
        {
            EXPECT_TRUE(found.insert(tree.IndexOf(hit.triangle)).second);
            // The measure is squared, so this lets a hit point lie up to 0.1 off the segment.
            EXPECT_NEAR(segment.DistanceSquaredToPoint(hit.point), 0.0f, 1e-2f);
        }
        EXPECT_EQ(found, expected) << "segment " << i;
        segmentHits += static_cast<int>(expected.size());
        EXPECT_EQ(tree.IntersectSegment(segment, hits, true), !expected.empty());
        EXPECT_EQ(hits.size(), expected.empty() ? 0u : 1u);
    }
    EXPECT_GT(segmentHits, 50);
}

TEST_P(OctreeQueryTest, QueriesFindExactlyWhatABruteForcePassFinds)
{
    const MeshCase c = GetParam();
    TriangleOctree tree;
    test::GenerateMesh(tree, c.seed, 100.0f, c.grid, c.scattered);
    // InsertAll has to follow the generation, because it sorts into nodes the triangles the tree
    // holds at that moment.
    tree.InsertAll(c.depth);
    ExpectSoundStructure(tree);
    ExpectQueriesMatchBruteForce(tree, c.seed);
}

TEST_P(OctreeQueryTest, TablesWrittenAndBuiltAgainGiveTheSameTreeAndAnswers)
{
    const MeshCase c = GetParam();
    TriangleOctree tree;
    test::GenerateMesh(tree, c.seed, 100.0f, c.grid, c.scattered);
    tree.InsertAll(c.depth);
    const std::vector<uint8_t> image = GeomFile::EncodeMesh(tree);
    const GeomFile::Header header = GeomFile::ReadHeader(image.data());
    EXPECT_EQ(header.nodeCount, tree.GetNodeCount());

    TriangleOctree loaded;
    String error;
    ASSERT_TRUE(loaded.Build(image.data() + GeomFile::HeaderSize, image.size() - GeomFile::HeaderSize,
                             header.vertexCount, header.triangleCount, header.nodeCount, error))
        << error.GetText();
    EXPECT_EQ(loaded.GetNodeCount(), tree.GetNodeCount());
    // Byte equality is stricter than equal answers: whatever the tables record about vertices,
    // triangles and nodes, order included, must survive the trip.
    EXPECT_EQ(GeomFile::EncodeMesh(loaded), image);
    ExpectSoundStructure(loaded);
    ExpectQueriesMatchBruteForce(loaded, c.seed);
    // Backward links follow the forward ones.
    for (const OctreeNode* node = &loaded; node != nullptr; node = node->NextInTree(&loaded, true))
        for (const Link* item = node->head; item != nullptr; item = item->next)
            EXPECT_EQ(item->next != nullptr ? item->next->previous : node->tail, item);
}

// The last case has a depth limit of 0, so all its triangles stay in the root and the queries get
// no help from the nodes.
INSTANTIATE_TEST_SUITE_P(GeneratedMeshes, OctreeQueryTest,
                         ::testing::Values(MeshCase{1, 16, 60, 5}, MeshCase{2, 24, 150, 7}, MeshCase{3, 8, 300, 3},
                                           MeshCase{4, 12, 40, 0}),
                         [](const ::testing::TestParamInfo<MeshCase>& param) {
                             // The name is made from the seed alone, so two cases may not share
                             // one: GoogleTest requires unique test names.
                             return "Seed" + std::to_string(param.param.seed);
                         });

// The cylinder query as the plain walk of the lists makes it: nodes in
// pre-order, pruned by their sphere and box, each list in its order. The
// tree's own query goes through its search index and must give exactly this.
std::vector<CollisionHit> WalkCylinderHits(const TriangleOctree& tree, const AABB& box, const Cylinder& cylinder)
{
    std::vector<CollisionHit> hits;
    const Sphere sphere = Sphere::FromBox(box);
    const Vector3* vertices = tree.GetVertices().data();
    for (const OctreeNode* node = &tree; node != nullptr;)
    {
        const bool visit = sphere.Intersects(node->GetBoundingSphere()) && node->bounds.Intersects(box);
        // A pruned node starts its loop at null, so none of its own triangles are tested.
        for (const Link* item = visit ? node->head : nullptr; item != nullptr; item = item->next)
        {
            const auto* triangle = static_cast<const CollisionTriangle*>(item);
            Vector3 closest;
            Vector3 contact;
            if (triangle->IntersectsSphere(vertices, sphere, closest) &&
                cylinder.IntersectsTriangle(*triangle, vertices, contact, true))
                hits.push_back(CollisionHit{triangle, contact});
        }
        // Passing visit on skips the children of a pruned node as well. Where child boxes are not
        // inside their parent's, this decides which triangles can be found at all.
        node = node->NextInTree(&tree, visit);
    }
    return hits;
}

// Stricter than the brute-force check: the hits must come in the same order as the walk's and with
// identical contact points, and a query that stops early must give the walk's first hit.
void ExpectCylinderQueriesFollowTheWalk(TriangleOctree& tree, uint64_t seed, const char* what)
{
    std::vector<Cylinder> cylinders = QueryCylinders(seed);
    // One reaching over most of the mesh, and one far away.
    cylinders.emplace_back();
    cylinders.back().Set(Vector3(0, -30, 0), Vector3(0, 30, 0), 90);
    cylinders.emplace_back();
    cylinders.back().Set(Vector3(5000, 0, 5000), Vector3(5000, 50, 5000), 10);
    std::vector<CollisionHit> hits;
    int total = 0;
    // The box the query is given sets the sphere it starts from, and need
    // not hold the cylinder: an actor's box is carried into a mesh's space by
    // the matrices while its radius is not. So besides the cylinder's own
    // box, one three times as large and one a third as large.
    for (size_t query = 0; query < cylinders.size() * 3; ++query)
    {
        // Three queries in a row share a cylinder and differ in the box. Query 7, for example,
        // takes cylinder 2 with its box three times as large.
        const size_t i = query / 3;
        AABB box = BoxAround(cylinders[i]);
        const float scale = query % 3 == 0 ? 1.0f : (query % 3 == 1 ? 3.0f : 1.0f / 3.0f);
        // The new corners are worked out from the old centre, min and max before the call changes
        // the box, so it can be scaled in place.
        box.FromCorners(box.centre + (box.min - box.centre) * scale, box.centre + (box.max - box.centre) * scale);
        const std::vector<CollisionHit> expected = WalkCylinderHits(tree, box, cylinders[i]);
        EXPECT_FALSE(tree.IntersectCylinder(box, cylinders[i], hits, false));
        // An assertion and not an expectation, because the loop below indexes both vectors by the
        // same k.
        ASSERT_EQ(hits.size(), expected.size()) << what << ", cylinder " << i;
        for (size_t k = 0; k < hits.size(); ++k)
        {
            EXPECT_EQ(hits[k].triangle, expected[k].triangle) << what << ", cylinder " << i << ", hit " << k;
            // The same tests on the same numbers: equal to the last bit.
            EXPECT_EQ(std::memcmp(&hits[k].point, &expected[k].point, sizeof(Vector3)), 0);
        }
        EXPECT_EQ(tree.GetTrianglesHit(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(tree.IntersectCylinder(box, cylinders[i], hits, true), !expected.empty());
        if (!expected.empty())
        {
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0].triangle, expected[0].triangle) << what << ", cylinder " << i;
        }
        total += static_cast<int>(expected.size());
    }
    EXPECT_GT(total, 100) << what;
}

// Besides the generated mesh, triangles the index treats apart: slivers,
// collinear ones, a tiny one and one spanning the whole mesh.
void GenerateAwkwardMesh(TriangleOctree& tree, uint64_t seed)
{
    test::GenerateMesh(tree, seed, 100.0f, 20, 120);
    test::SeededRandom random(seed + 99);
    const auto add = [&tree](const Vector3& a, const Vector3& b, const Vector3& c) {
        // The indices were made just now and are in range, so AddTriangle has no reason to refuse
        // them and its result is not looked at.
        const uint32_t first = tree.AddVertex(a);
        tree.AddVertex(b);
        tree.AddVertex(c);
        tree.AddTriangle(first, first + 1, first + 2);
    };
    // Each round adds one of each kind. First comes a sliver whose third corner is at most 0.3 per
    // axis from the middle of its long side, then three points on one line, then a triangle about
    // 0.01 across. With the large one after the loop that makes 121 extra triangles.
    for (int i = 0; i < 40; ++i)
    {
        const Vector3 a = random.InBox(Vector3(-90, -20, -90), Vector3(90, 20, 90));
        const Vector3 along = random.InBox(Vector3(-60, -10, -60), Vector3(60, 10, 60));
        const Vector3 across = random.InBox(Vector3(-0.3f, -0.3f, -0.3f), Vector3(0.3f, 0.3f, 0.3f));
        add(a, a + along, a + along * 0.5f + across);
        add(a, a + along, a + along * 2.0f);
        add(a, a + Vector3(0.01f, 0, 0), a + Vector3(0, 0.002f, 0.01f));
    }
    add(Vector3(-99, 0, -99), Vector3(99, 5, -99), Vector3(0, -5, 99));
}

TEST(OctreeSearchIndexTest, CylinderHitsComeInTheOrderOfTheListWalk)
{
    for (uint64_t seed : {11u, 12u, 13u})
    {
        TriangleOctree tree;
        GenerateAwkwardMesh(tree, seed);
        tree.InsertAll(5);
        ExpectCylinderQueriesFollowTheWalk(tree, seed, "inserted");

        // Node boxes that no longer hold their triangles, as a file may give
        // them: the walk prunes by the boxes, so the index must as well.
        std::vector<uint8_t> image = GeomFile::EncodeMesh(tree);
        const GeomFile::Header header = GeomFile::ReadHeader(image.data());
        // The node table comes after the header, the vertices and the triangles. The size of a
        // triangle record depends on the number of vertices, so it has to be asked for and cannot
        // be a constant.
        const size_t nodeTable = GeomFile::HeaderSize + size_t{GeomFile::VertexRecordSize} * header.vertexCount +
                                 size_t{GeomFile::TriangleRecordSize(header.vertexCount)} * header.triangleCount;
        // Starting at 1 leaves the root's box whole, as shrinking it could prune the entire tree.
        // After that every third node is changed, so intact and shrunken boxes are mixed.
        for (int32_t node = 1; node < header.nodeCount; node += 3)
        {
            uint8_t* record = image.data() + nodeTable + size_t{GeomFile::NodeRecordSize} * node;
            const Vector3 min = GeomFile::ReadVector3(record + 44);
            const Vector3 max = GeomFile::ReadVector3(record + 56);
            const Vector3 centre = (min + max) * 0.5f;
            std::vector<uint8_t> corners;
            // Each corner moves to a quarter of its distance from the centre: a side from -10 to 0
            // becomes -6.25 to -3.75.
            GeomFile::AppendVector3(corners, centre + (min - centre) * 0.25f);
            GeomFile::AppendVector3(corners, centre + (max - centre) * 0.25f);
            // Min and max lie next to each other in the record, 12 bytes each at 44 and 56, so one
            // copy replaces both.
            std::memcpy(record + 44, corners.data(), corners.size());
        }
        TriangleOctree loaded;
        String error;
        ASSERT_TRUE(loaded.Build(image.data() + GeomFile::HeaderSize, image.size() - GeomFile::HeaderSize,
                                 header.vertexCount, header.triangleCount, header.nodeCount, error))
            << error.GetText();
        // The expected hits come from a walk over this same tree, so triangles lost to the
        // shrunken boxes are missing on both sides. A brute-force pass would still find them and
        // could not serve as the measure here.
        ExpectCylinderQueriesFollowTheWalk(loaded, seed, "loaded with shrunken nodes");

        // Filled by single insertions, the tree has no index and walks its
        // lists: the same hits again.
        TriangleOctree walked;
        GenerateAwkwardMesh(walked, seed);
        // The triangles are linked in array order with the same depth limit of 5 as above. The
        // accessor gives them out as const, but Insert needs a pointer it may write through, hence
        // the cast.
        for (const CollisionTriangle& triangle : walked.GetTriangles())
            walked.Insert(&walked, const_cast<CollisionTriangle*>(&triangle), 5);
        ExpectCylinderQueriesFollowTheWalk(walked, seed, "single insertions");
    }
}

} // namespace
} // namespace velmar
