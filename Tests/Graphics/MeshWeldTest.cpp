// Mesh optimisation: welding within its tolerances (positions alone and every
// field), the survivors' order and the index remap, the vertex octree's root
// cube and nodes, the load transform and the bounds.
#include "Graphics/ModelMesh.h"
#include "Graphics/VertexOctree.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/MathTestUtil.h"
#include "Foundation/PCFileManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmar
{
namespace
{

using test::Near;

// Builds tiny meshes by hand and checks the exact vertices, indices, log lines, octree nodes and
// boxes that come out of them. The vertex helpers stack: WithTexCoord starts from At, and
// WithColour and WithBone start from WithTexCoord(0), so a pair under test differs only in the
// field a case is about. Weld tests share a fixture because some also read back the line that
// welding logs; the others need no folder or log. The octree tests construct the tree over a
// vertex list, then call InitBounds, then insert and look up.
MeshVertex At(float x, float y, float z)
{
    // Value-initialised, so two calls with the same position agree in every other field too and a
    // weld on all fields can merge them.
    MeshVertex vertex{};
    vertex.position = Vector3(x, y, z);
    return vertex;
}

class MeshWeldTest : public ::testing::Test
{
protected:
    std::string LogText() const { return test::ReadTextFile("Run.log"); }

    // Members are built in this order and destroyed in reverse, so the folder is there before the
    // log object and outlasts it.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
};

struct WeldCase
{
    const char* what;
    bool positionOnly;
    MeshVertex second;
    size_t survivors;
};

MeshVertex WithTexCoord(float u)
{
    MeshVertex vertex = At(1, 2, 3);
    vertex.normal = Vector3(0, 1, 0);
    vertex.texCoord0 = Vector2(0.5f + u, 0.25f);
    return vertex;
}

MeshVertex WithColour(uint32_t colour)
{
    MeshVertex vertex = WithTexCoord(0);
    vertex.colour = colour;
    return vertex;
}

// WithBone(1, 0) names another bone at zero weight and its case still expects two survivors: bone
// indices are compared whatever their weights.
MeshVertex WithBone(uint8_t bone, float weight)
{
    MeshVertex vertex = WithTexCoord(0);
    vertex.boneIndices[0] = bone;
    vertex.weights[0] = weight;
    return vertex;
}

// The 0.001 row does not test equality: 1.001f rounds up, so the gap is about 0.00100005, already
// past 0.001.
TEST_F(MeshWeldTest, VerticesMergeOnlyWithinEveryTolerance)
{
    // The first vertex of each case is WithTexCoord(0) (for the position
    // cases only its position matters).
    const WeldCase cases[] = {
        {"0.0009 apart in x, positions only", true, At(1.0009f, 2, 3), 1},
        {"0.001 apart in x, positions only", true, At(1.001f, 2, 3), 2},
        {"0.0009 apart in z, positions only", true, At(1, 2, 3.0009f), 1},
        {"texture coordinates 0.0002 apart", false, WithTexCoord(0.0002f), 2},
        {"texture coordinates 0.00005 apart", false, WithTexCoord(0.00005f), 1},
        {"texture coordinates 0.0002 apart, positions only", true, WithTexCoord(0.0002f), 1},
        {"a colour byte 1 apart", false, WithColour(0x00000001), 2},
        {"another bone", false, WithBone(1, 0), 2},
        {"a weight 0.002 apart", false, WithBone(0, 0.002f), 2},
        {"a weight 0.0005 apart", false, WithBone(0, 0.0005f), 1},
    };
    for (const WeldCase& c : cases)
    {
        ModelMesh mesh;
        mesh.vertices = {WithTexCoord(0), c.second};
        mesh.indices = {0, 1, 1};
        mesh.Optimise(c.positionOnly, Mesh::WeldTolerance);
        EXPECT_EQ(mesh.vertices.size(), c.survivors) << c.what;
        // Merged, index 1 must be rewritten to 0; kept apart, it stays 1. Both equal survivors -
        // 1.
        EXPECT_EQ(mesh.indices[1], c.survivors - 1) << c.what;
    }
}

TEST_F(MeshWeldTest, TheFirstOfEachGroupSurvivesInOrderAndTheIndicesFollow)
{
    ModelMesh mesh;
    // Three groups: vertices 0, 2 and 5 at the origin, 1 and 4 at x = 5, and 3 alone. Old 0 to 5
    // therefore map to 0, 1, 0, 2, 1, 0.
    mesh.vertices = {At(0, 0, 0), At(5, 0, 0), At(0.0005f, 0, 0), At(-7, 3, 2), At(5, 0.0002f, 0), At(0, 0, 0)};
    mesh.indices = {0, 1, 2, 3, 4, 5, 2, 4, 3};
    RenderGeometry subset;
    subset.primitiveType = PrimitiveType::TriangleList;
    subset.startIndex = 3;
    subset.primitiveCount = 1;
    mesh.subsets.push_back(subset);

    mesh.WeldVertices(true);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_TRUE(Near(mesh.vertices[0].position, Vector3(0, 0, 0)));
    EXPECT_TRUE(Near(mesh.vertices[1].position, Vector3(5, 0, 0)));
    EXPECT_TRUE(Near(mesh.vertices[2].position, Vector3(-7, 3, 2)));
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 0, 2, 1, 0, 0, 1, 2}));
    // The subset's indices (2, 1, 0) now span all three.
    EXPECT_EQ(mesh.subsets[0].firstVertex, 0);
    // Highest index less lowest plus one: 2 - 0 + 1.
    EXPECT_EQ(mesh.subsets[0].vertexCount, 3);
    // The line ending is part of the search, so a count such as 30 could not pass for 3.
    EXPECT_NE(LogText().find("Mesh optimised from 6 vertices down to 3\r\n"), std::string::npos);
}

TEST_F(MeshWeldTest, DistinctVerticesAndAnEmptyMeshStayAsTheyAre)
{
    ModelMesh mesh;
    mesh.vertices = {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)};
    mesh.indices = {0, 1, 2};
    mesh.Optimise(false, Mesh::WeldTolerance);
    EXPECT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_NE(LogText().find("Mesh optimised from 3 vertices down to 3\r\n"), std::string::npos);

    ModelMesh empty;
    // The summary line is expected even with nothing to weld.
    empty.WeldVertices(false);
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_NE(LogText().find("Mesh optimised from 0 vertices down to 0\r\n"), std::string::npos);
}

// The half size starts at 100 and doubles while it is below the largest magnitude: -401 takes it
// through 200 and 400 to 800, while exactly 100 needs no doubling.
TEST(VertexOctreeTest, TheRootCubeDoublesFromAHundredToHoldTheLargestCoordinate)
{
    struct Case
    {
        float largest;
        float halfSize;
    };
    for (const Case& c : {Case{150, 200}, Case{100, 100}, Case{3, 100}, Case{-401, 800}, Case{0, 100}})
    {
        AABB bounds;
        bounds.Extend(Vector3(1, c.largest, 0));
        bounds.Extend(Vector3(-1, 0, 2));
        bounds.Update();
        const std::vector<MeshVertex> none;
        VertexOctree octree(none);
        octree.InitBounds(bounds);
        EXPECT_TRUE(Near(octree.GetRoot().bounds.max, Vector3(c.halfSize, c.halfSize, c.halfSize))) << c.largest;
        EXPECT_TRUE(Near(octree.GetRoot().bounds.min, -Vector3(c.halfSize, c.halfSize, c.halfSize))) << c.largest;
        EXPECT_TRUE(Near(octree.GetRoot().bounds.centre, Vector3())) << c.largest;
    }
    // Starts at a value no count can have, so the 1 below proves that OctreeSize wrote it.
    int doublings = -1;
    EXPECT_EQ(VertexOctree::OctreeSize(100.0f, 150.0f, &doublings), 200.0f);
    EXPECT_EQ(doublings, 1);
}

TEST(VertexOctreeTest, ItemsLiveInLeavesAtTheInsertionDepthAndLookupsFindTheFirstMatch)
{
    // Only the first two are inserted; the last two serve as probes, 0.0005 and 1 away from vertex
    // 0.
    const std::vector<MeshVertex> vertices = {At(10, 10, 10), At(-10, -10, -10), At(10.0005f, 10, 10),
                                              At(11, 10, 10)};
    AABB bounds;
    for (const MeshVertex& v : vertices)
        bounds.Extend(v.position);
    bounds.Update();
    VertexOctree octree(vertices);
    octree.InitBounds(bounds);
    octree.Insert(0, 5);
    octree.Insert(1, 5);
    // Opposite octants share only the root: five new nodes each.
    EXPECT_EQ(octree.GetNodeCount(), 11);
    EXPECT_EQ(octree.GetRoot().childCount, 2);
    EXPECT_TRUE(octree.GetRoot().items.empty());
    const VertexOctreeNode* node = &octree.GetRoot();
    for (int depth = 0; depth < 5; ++depth)
    {
        // Equal coordinates put the vertex on the same side in all three axes, so only children 7
        // and 0 occur. For 10 in a cube of half size 100, the centres passed are 0, 50, 25, 12.5
        // and 6.25.
        node = node->children[7].get() != nullptr ? node->children[7].get() : node->children[0].get();
        ASSERT_NE(node, nullptr);
    }
    EXPECT_EQ(node->items.size(), 1u);

    EXPECT_EQ(octree.FindPosition(vertices[2], 0.001f), 0);
    EXPECT_EQ(octree.FindPosition(vertices[3], 0.001f), VertexOctree::NotFound);
    EXPECT_EQ(octree.FindPosition(At(-10, -10, -10.0009f), 0.001f), 1);
    VertexMatchTolerances tolerances{0.001f, 0.001f, 0.0001f, 1, 0.001f};
    // Same position as the probe that matches, so only the normal can make FindVertex refuse it.
    MeshVertex turned = vertices[2];
    turned.normal = Vector3(0, 1, 0);
    EXPECT_EQ(octree.FindVertex(vertices[2], tolerances), 0);
    EXPECT_EQ(octree.FindVertex(turned, tolerances), VertexOctree::NotFound);
}

TEST(MeshTransformTest, ScaleMovesPointsButLeavesUnitDirectionsUnit)
{
    Mesh mesh;
    MeshVertex vertex = At(1, 2, 3);
    vertex.normal = Vector3(0, 1, 0);
    vertex.tangent = Vector3(1, 0, 0);
    vertex.binormal = Vector3(0, 0, 1);
    mesh.vertices = {vertex};
    Matrix4 m;
    // The shift is not scaled: (1, 2, 3) doubles to (2, 4, 6), then moves by (10, 0, -5) to (12,
    // 4, 1).
    m.Scaling(Vector3(2, 2, 2));
    m.SetTranslation(Vector3(10, 0, -5));
    mesh.Transform(m);
    EXPECT_TRUE(Near(mesh.vertices[0].position, Vector3(12, 4, 1)));
    EXPECT_TRUE(Near(mesh.vertices[0].normal, Vector3(0, 1, 0)));
    EXPECT_TRUE(Near(mesh.vertices[0].tangent, Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(mesh.vertices[0].binormal, Vector3(0, 0, 1)));

    // A quarter turn about y turns the directions too.
    Matrix4 turn;
    // Works on the mesh as already moved: (x, y, z) becomes (z, y, -x), so (12, 4, 1) goes to (1,
    // 4, -12).
    turn.RotationY(1.5707964f);
    mesh.Transform(turn);
    EXPECT_TRUE(Near(mesh.vertices[0].tangent, Vector3(0, 0, -1)));
    EXPECT_TRUE(Near(mesh.vertices[0].position, Vector3(1, 4, -12), 1e-4f));
}

TEST(MeshBoundsTest, TheBoxTakesInEveryPosition)
{
    Mesh mesh;
    // No single vertex holds all the extremes, so each axis must be taken separately.
    mesh.vertices = {At(1, -2, 3), At(-4, 5, 0), At(0, 0, 9)};
    mesh.ComputeBounds();
    EXPECT_TRUE(mesh.bounds.valid);
    EXPECT_TRUE(Near(mesh.bounds.min, Vector3(-4, -2, 0)));
    EXPECT_TRUE(Near(mesh.bounds.max, Vector3(1, 5, 9)));
    EXPECT_TRUE(Near(mesh.bounds.centre, Vector3(-1.5f, 1.5f, 4.5f)));
}

} // namespace
} // namespace velmar
