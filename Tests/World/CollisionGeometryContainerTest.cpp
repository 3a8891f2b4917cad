// Collision geometry resources from ".geom" files on disk: cylinders and
// meshes written by the engine's writer and read back, names with and without
// extensions, index widths, resource groups, and one broken file per check of
// the loader, each refused with its own error line and nothing left behind.
#include "World/CollisionGeometryContainer.h"

#include "World/CollisionCylinder.h"
#include "World/CollisionMesh.h"
#include "World/GeomFile.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/MathTestUtil.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "World/GeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Near;
using test::ReadTextFile;

// Creates the parent folder first, so a test may write into one that does not exist yet. An
// existing file is replaced, and an empty vector gives a file of zero length, which the empty-file
// test relies on.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes with value, lowest byte first, whatever the byte order of the machine. The
// cast to unsigned keeps the shifts well defined for negative values: -2 becomes FE FF FF FF. An
// offset past the end throws from at() instead of writing outside the vector.
void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    const auto raw = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(raw >> (8 * i));
}

void PutFloat(std::vector<uint8_t>& bytes, size_t at, float value)
{
    int32_t raw = 0;
    // Copies the bit pattern and does not convert the number, so NaN and infinity reach the file
    // unchanged; -1.0f is written as 00 00 80 BF.
    std::memcpy(&raw, &value, 4);
    PutInt32(bytes, at, raw);
}

// The engine as far as geometry loading needs it, in a fresh folder.
class GeometryLoadTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the relative path is created after the test
    // folder has been set up.
    GeometryLoadTest() { std::filesystem::create_directories("Models"); }

    // Gives the whole log since the start of the test. A test that wants only the lines of one
    // call notes the size before it and cuts the text there afterwards.
    std::string Log() const { return ReadTextFile("Run.log"); }

    // The order of these members matters: they are built from top to bottom and destroyed from
    // bottom to top. The container therefore goes while the registry, the log and the file manager
    // still exist, and the folder goes last.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    CollisionGeometryContainer container;
};

// An upright cylinder with its foot at the origin, 180 high and with radius 20. The expected
// numbers in the cylinder tests follow from these values.
Cylinder ActorCylinder()
{
    Cylinder cylinder;
    cylinder.Set(Vector3(0, 0, 0), Vector3(0, 180, 0), 20.0f);
    return cylinder;
}

TEST_F(GeometryLoadTest, CylinderFileGivesAnUprightCylinderAndItsBounds)
{
    ASSERT_TRUE(WriteCollisionCylinder("Models/Actor.geom", ActorCylinder()));
    // The body is seven floats, two end points and a radius, so 32 + 28 = 60 bytes. The broken
    // cylinder file of 59 bytes further down is one short of this.
    EXPECT_EQ(std::filesystem::file_size("Models/Actor.geom"), GeomFile::HeaderSize + GeomFile::CylinderBodySize);

    CollisionGeometry* geometry = container.Acquire("Actor");
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetResourceType(), ResourceType::CollisionGeometry);
    // The handle has to lead back to the same object through the registry, which shows that
    // loading also registered the geometry.
    EXPECT_EQ(registry.Get<CollisionGeometry>(geometry->GetHandle(), ResourceType::CollisionGeometry), geometry);
    EXPECT_EQ(geometry->GetFilePath(), "Models/Actor.geom");
    // The kind is asserted before the static_cast, because the cast itself checks nothing and a
    // wrong kind would make the reads below undefined.
    ASSERT_EQ(geometry->GetShapeKind(), CollisionGeometry::ShapeCylinder);
    const Cylinder& cylinder = static_cast<CollisionCylinder*>(geometry)->GetCylinder();
    EXPECT_TRUE(cylinder.axis.vertical);
    EXPECT_FLOAT_EQ(cylinder.axis.length, 180.0f);
    // 20 squared. The bounds below are the axis from y = 0 to y = 180 widened by the radius in x
    // and z only, since the flat caps add no height.
    EXPECT_FLOAT_EQ(cylinder.radiusSquared, 400.0f);
    EXPECT_TRUE(Near(geometry->GetBounds().min, Vector3(-20, 0, -20)));
    EXPECT_TRUE(Near(geometry->GetBounds().max, Vector3(20, 180, 20)));
    EXPECT_TRUE(geometry->GetBounds().valid);
    // There was one Acquire, so this Release gives up the last reference and returns 0.
    EXPECT_EQ(container.Release(geometry), 0);
}

TEST_F(GeometryLoadTest, NameWithAndWithoutExtensionIsOneGeometryReadOnce)
{
    ASSERT_TRUE(WriteCollisionCylinder("Models/Rock.geom", ActorCylinder()));
    CollisionGeometry* first = container.Acquire("Rock.x");
    ASSERT_NE(first, nullptr);
    // The extension is dropped from the stored name, which is why a later request for the bare
    // name finds the same entry.
    EXPECT_EQ(first->GetName(), "Rock");
    // Gone from disk: the second answer can only come from the container.
    std::filesystem::remove("Models/Rock.geom");
    CollisionGeometry* second = container.Acquire("Rock");
    EXPECT_EQ(second, first);
    // Both calls to Acquire add a reference, even when no file is read, so each needs a Release of
    // its own.
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(container.GetCount(), 1u);
}

// Uses the tree in memory as the reference: the same queries go to it and to the mesh read back
// from its file, and the answers have to agree in number, order and position.
TEST_F(GeometryLoadTest, MeshFileAnswersQueriesAsTheTreeItWasWrittenFrom)
{
    TriangleOctree built;
    test::GenerateMesh(built, 9, 100.0f, 10, 40);
    built.InsertAll(4);
    ASSERT_TRUE(WriteCollisionMesh("Models/Ground.geom", built));

    CollisionGeometry* geometry = container.Acquire("Ground.x");
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->GetShapeKind(), CollisionGeometry::ShapeMesh);
    auto* mesh = static_cast<CollisionMesh*>(geometry);
    ASSERT_NE(mesh->GetTree(), nullptr);
    EXPECT_TRUE(Near(geometry->GetBounds().min, built.bounds.min));
    EXPECT_TRUE(Near(geometry->GetBounds().max, built.bounds.max));
    EXPECT_FLOAT_EQ(geometry->GetBounds().radius, built.bounds.radius);
    EXPECT_EQ(mesh->GetTree()->GetNodeCount(), built.GetNodeCount());

    std::vector<CollisionHit> expected;
    std::vector<CollisionHit> found;
    // A fixed seed repeats the same 40 queries on each run, so a failure can be reproduced.
    test::SeededRandom random(4);
    for (int i = 0; i < 40; ++i)
    {
        const Vector3 top = random.InBox(Vector3(-100, 30, -100), Vector3(100, 30, 100));
        // The ray runs straight down from y = 30 to y = -30.
        const LineSegment ray(top, top - Vector3(0, 60, 0));
        built.IntersectSegment(ray, expected, false);
        mesh->IntersectSegment(ray, found, false);
        ASSERT_EQ(found.size(), expected.size());
        for (size_t k = 0; k < found.size(); ++k)
        {
            // The two trees hold separate triangles, so their addresses cannot be compared; the
            // index in the triangle table is what both sides share.
            EXPECT_EQ(mesh->GetTree()->IndexOf(found[k].triangle), built.IndexOf(expected[k].triangle));
            EXPECT_TRUE(Near(found[k].point, expected[k].point));
        }

        Cylinder actor;
        // The axis runs from y = -10 to y = 20 with radius 8. The box below adds 8 on all sides,
        // so it spans y = -18 to 28 and encloses the whole cylinder.
        actor.Set(top - Vector3(0, 40, 0), top - Vector3(0, 10, 0), 8.0f);
        AABB box;
        box.FromCorners(actor.axis.start - Vector3(8, 8, 8), actor.axis.end + Vector3(8, 8, 8));
        built.IntersectCylinder(box, actor, expected, false);
        mesh->IntersectCylinder(box, actor, found, false);
        ASSERT_EQ(found.size(), expected.size());
        for (size_t k = 0; k < found.size(); ++k)
            EXPECT_TRUE(Near(found[k].point, expected[k].point));
    }
}

// A mesh of vertexCount vertices whose one triangle uses the last three.
void WriteWideMesh(const char* path, int vertexCount)
{
    // The x, y and z patterns keep the last three vertices off one line, so they form a real
    // triangle. With 65536 vertices these are (253, 2.55, 6), (254, 2.55, 0) and (255, 2.55, 1),
    // inside the bounds set below.
    TriangleOctree tree;
    for (int i = 0; i < vertexCount; ++i)
        tree.AddVertex(
            Vector3(static_cast<float>(i % 256), static_cast<float>(i / 256) * 0.01f, static_cast<float>(i % 7)));
    const auto last = static_cast<uint32_t>(vertexCount - 1);
    // A failed ASSERT leaves only this helper, not the test that called it, and it requires the
    // helper to return void.
    ASSERT_TRUE(tree.AddTriangle(last - 2, last - 1, last));
    tree.bounds.FromCorners(Vector3(0, 0, 0), Vector3(256, 3, 7));
    tree.InsertAll(2);
    ASSERT_TRUE(WriteCollisionMesh(path, tree));
}

TEST_F(GeometryLoadTest, TrianglesUseShortIndicesUpTo65536VerticesAndLongOnesBeyond)
{
    // These counts sit on either side of the limit: the last index is 65535, which just fits in 16
    // bits, or 65536, which would be cut to 0.
    for (int vertexCount : {65536, 65537})
    {
        SCOPED_TRACE(vertexCount);
        const std::string name = "Wide" + std::to_string(vertexCount);
        WriteWideMesh(("Models/" + name + ".geom").c_str(), vertexCount);
        // Three indices of 2 or 4 bytes plus a 4-byte link to the next triangle: 6 + 4 = 10, or 12
        // + 4 = 16.
        const uint64_t record = vertexCount == 65536 ? 10 : 16;
        const uint64_t size = std::filesystem::file_size("Models/" + name + ".geom");
        // The division rounds down, so the comparison below holds only if the rest of the file is
        // a whole number of 68-byte nodes. A record of the wrong width shifts the rest by 6 bytes
        // and fails it.
        const uint64_t nodes = (size - 32 - 12 * static_cast<uint64_t>(vertexCount) - record) / 68;
        EXPECT_EQ(size, 32 + 12 * static_cast<uint64_t>(vertexCount) + record + 68 * nodes);

        CollisionGeometry* geometry = container.Acquire(name.c_str());
        ASSERT_NE(geometry, nullptr);
        const TriangleOctree* tree = static_cast<CollisionMesh*>(geometry)->GetTree();
        ASSERT_EQ(tree->GetTriangles().size(), 1u);
        EXPECT_EQ(tree->GetTriangles()[0].vertexIndices[2], static_cast<uint32_t>(vertexCount - 1));
    }
}

TEST_F(GeometryLoadTest, SingleNodeFileKeepsEveryTriangleInTheRoot)
{
    TriangleOctree built;
    test::GenerateMesh(built, 2, 50.0f, 4, 10);
    // A depth of 0 allows no children, so the root has to take every triangle, and the file then
    // has a single node.
    built.InsertAll(0);
    ASSERT_TRUE(WriteCollisionMesh("Models/Flat.geom", built));
    auto* mesh = static_cast<CollisionMesh*>(container.Acquire("Flat"));
    ASSERT_NE(mesh, nullptr);
    const TriangleOctree* tree = mesh->GetTree();
    EXPECT_EQ(tree->GetNodeCount(), 1);
    EXPECT_EQ(tree->childCount, 0);
    EXPECT_EQ(tree->itemCount, static_cast<int32_t>(built.GetTriangles().size()));
}

TEST_F(GeometryLoadTest, GeometriesBelongToTheGroupTheyWereLoadedIn)
{
    ASSERT_TRUE(WriteCollisionCylinder("Models/Guard.geom", ActorCylinder()));
    ASSERT_TRUE(WriteCollisionCylinder("Models/Keeper.geom", ActorCylinder()));
    // The group stays set for later loads until it is changed, so Guard goes into Castle and
    // Keeper, after the next SetGroup, does not.
    container.SetGroup("Castle");
    ASSERT_NE(container.Acquire("Guard"), nullptr);
    container.SetGroup("");
    ASSERT_NE(container.Acquire("Keeper"), nullptr);
    // Removes Guard although its reference from Acquire was never released; a pointer kept from
    // that call must not be used afterwards.
    container.ReleaseGroup("Castle");
    EXPECT_FALSE(container.Exists("Guard"));
    EXPECT_TRUE(container.Exists("Keeper"));
    EXPECT_EQ(registry.GetLiveCount(), 1);
}

TEST_F(GeometryLoadTest, TheThreeTypeNamesHaveCreatorsAndThePlainOneHasNoShape)
{
    EXPECT_TRUE(container.HasType("CollisionGeometry"));
    EXPECT_TRUE(container.HasType("CollisionCylinder"));
    EXPECT_TRUE(container.HasType("CollisionMesh"));
    CollisionGeometry* plain = container.Create("Plain", "CollisionGeometry");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetShapeKind(), CollisionGeometry::ShapeNone);
    EXPECT_FALSE(plain->GetBounds().valid);
    CollisionGeometry* mesh = container.Create("Made", "CollisionMesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetShapeKind(), CollisionGeometry::ShapeMesh);
    // Starts with three stale entries to show that a query on a mesh without a tree returns false
    // and also empties the caller's list.
    std::vector<CollisionHit> hits(3);
    EXPECT_FALSE(static_cast<CollisionMesh*>(mesh)->IntersectSegment(LineSegment(), hits, false));
    EXPECT_TRUE(hits.empty());
}

TEST_F(GeometryLoadTest, MissingFilesAndNamesOutsideTheModelsFolderGiveNothing)
{
    std::filesystem::create_directories("Secret");
    // The file really exists and the first two names would lead to it from Models, so a null
    // result comes from the check of the name, not from a missing file.
    ASSERT_TRUE(WriteCollisionCylinder("Secret/Key.geom", ActorCylinder()));
    EXPECT_EQ(container.Acquire("None"), nullptr);
    EXPECT_NE(Log().find("Error: Couldn't open the file Models/None.geom\r\n"), std::string::npos);
    for (const char* name : {"../Secret/Key", "..\\Secret\\Key.x", "/etc/Key", "C:Key", ""})
    {
        EXPECT_EQ(container.Acquire(name), nullptr) << name;
        EXPECT_NE(Log().find(std::string("Error: CollisionGeometryContainer::Load(), ") + name +
                             " is not a valid geometry name\r\n"),
                  std::string::npos)
            << name;
    }
    EXPECT_EQ(container.GetCount(), 0u);
}

// The base of the broken meshes: nine vertices, three triangles, two nodes.
// Triangle 1 straddles the root's centre and stays in the root; triangles 0
// and 2 go to the root's child in octant 7 (all lower), listed 0 then 2.
std::vector<uint8_t> BaseMesh()
{
    TriangleOctree tree;
    const Vector3 corners[9] = {Vector3(-9, -9, -9), Vector3(-8, -9, -9), Vector3(-9, -8, -9),
                                Vector3(-5, -5, -5), Vector3(5, 5, 5),    Vector3(5, -5, 5),
                                Vector3(-7, -7, -7), Vector3(-6, -7, -7), Vector3(-7, -6, -7)};
    for (const Vector3& corner : corners)
        tree.AddVertex(corner);
    tree.AddTriangle(0, 1, 2);
    tree.AddTriangle(3, 4, 5);
    tree.AddTriangle(6, 7, 8);
    // The centre is the origin. The corners of triangles 0 and 2 are all negative, while triangle
    // 1 reaches from -5 to 5 on each axis. The one level allowed below therefore gives exactly two
    // nodes.
    tree.bounds.FromCorners(Vector3(-10, -10, -10), Vector3(10, 10, 10));
    tree.InsertAll(1);
    return GeomFile::EncodeMesh(tree);
}

// Byte offset of a triangle record: the 32-byte header, nine vertices of 12 bytes, then 10 bytes
// per triangle, so triangle 1 starts at 150. Its three 2-byte indices come first and the link to
// the next triangle follows at +6.
constexpr size_t TriangleAt(int i)
{
    return 32 + 12 * 9 + 10 * static_cast<size_t>(i);
}

// Byte offset of a node record, after the three triangles: 170 for the root and 238 for its child.
// Within a node the eight child indices come first, then the first triangle at +32, the last at
// +36, the count at +40 and the bounds from +44. The file ends at 306.
constexpr size_t NodeAt(int i)
{
    return 32 + 12 * 9 + 10 * 3 + 68 * static_cast<size_t>(i);
}

struct BrokenFile
{
    // Serves as the file name too, and the error line has to start with it, so it must be unique
    // and a valid geometry name.
    const char* name;
    bool cylinder;
    // Changes the bytes of a good file in place and may also shorten them.
    std::function<void(std::vector<uint8_t>&)> damage;
    // A part of the expected error line, not the whole of it.
    const char* message;
};

// Every ordered comparison with NaN is false, so a test such as radius < 0 would let it pass; the
// loader needs a check of its own for finite values.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Each entry damages one thing, so that the check it names is the one that answers. The numbers
// come from BaseMesh: the tables take 108 + 30 + 136 = 274 bytes. With 0x7FFFFFFF triangles they
// need 21474836470 + 108 + 136 = 21474836714, which overflows 32 bits. The root lists triangle 1
// alone, and node 1 lists 0 and then 2. A change to BaseMesh or to the record layout changes these
// messages.
const BrokenFile BrokenFiles[] = {
    {"VersionTwo", false, [](auto& b) { b[7] = '2'; }, "is not a valid file version"},
    {"VersionUnterminated", false, [](auto& b) { b[8] = 'X'; }, "is not a valid file version"},
    {"TinyFile", false, [](auto& b) { b.resize(6); }, "is not a valid file version"},
    {"HalfHeader", false, [](auto& b) { b.resize(20); }, "is shorter than its header"},
    {"ShapeSeven", false, [](auto& b) { PutInt32(b, 16, 7); }, "has the unknown shape type 7"},
    {"NegativeVertices", false, [](auto& b) { PutInt32(b, 20, -1); }, "counts -1 vertices"},
    {"NoNodes", false, [](auto& b) { PutInt32(b, 28, 0); }, "and 0 nodes"},
    {"HugeTriangleCount", false, [](auto& b) { PutInt32(b, 24, 0x7FFFFFFF); }, "its tables need 21474836714 bytes"},
    {"OneByteShort", false, [](auto& b) { b.pop_back(); }, "its tables need 274 bytes after the header but only 273"},
    {"VertexPastTheTable", false, [](auto& b) { b[TriangleAt(1) + 2] = 9; }, "triangle 1 names vertex 9 of 9"},
    {"NextPastTheTable", false, [](auto& b) { PutInt32(b, TriangleAt(0) + 6, 3); },
     "triangle 0 links to triangle 3 of 3"},
    {"NextNegative", false, [](auto& b) { PutInt32(b, TriangleAt(0) + 6, -2); }, "triangle 0 links to triangle -2"},
    {"ChildPastTheTable", false, [](auto& b) { PutInt32(b, NodeAt(0) + 28, 2); }, "node 0 has child 2 of 2"},
    {"ChildIsItself", false, [](auto& b) { PutInt32(b, NodeAt(1), 1); }, "node 1 has child 1 of 2"},
    {"ChildTwice", false, [](auto& b) { PutInt32(b, NodeAt(0), 1); }, "node 1 is a child of nodes 0 and 0"},
    {"NodeUnreached", false, [](auto& b) { PutInt32(b, NodeAt(0) + 28, -1); }, "node 1 is not reached from the root"},
    {"HeadPastTheTable", false, [](auto& b) { PutInt32(b, NodeAt(0) + 32, 3); },
     "node 0 lists triangles 3 to 1 of 3"},
    {"CountTooLarge", false, [](auto& b) { PutInt32(b, NodeAt(1) + 40, 3); },
     "the list of node 1 ends after 2 of its 3"},
    {"CountTooSmall", false, [](auto& b) { PutInt32(b, NodeAt(1) + 40, 1); },
     "the list of node 1 does not end at its last triangle 2"},
    {"EmptyListWithAHead", false, [](auto& b) { PutInt32(b, NodeAt(0) + 40, 0); },
     "node 0 lists 0 triangles from 1 to 1"},
    {"TriangleInTwoLists", false,
     [](auto& b)
     {
         // First and last both become 2 and the count stays 1, so the root's own list is
         // consistent. The clash shows only when node 1 is walked from 0 to 2.
         PutInt32(b, NodeAt(0) + 32, 2);
         PutInt32(b, NodeAt(0) + 36, 2);
     },
     "triangle 2 is in the lists of nodes 0 and 1"},
    {"ListInACircle", false,
     [](auto& b)
     {
         // Triangle 2 now links back to 0. The count is raised to 3 so that the walk takes the
         // step 0, 2, 0 and meets triangle 0 again.
         PutInt32(b, TriangleAt(2) + 6, 0);
         PutInt32(b, NodeAt(1) + 40, 3);
     },
     "triangle 0 is in the lists of nodes 1 and 1"},
    {"VertexNotANumber", false, [](auto& b) { PutFloat(b, 32 + 12 * 4 + 4, NaN); }, "vertex 4 is not a finite point"},
    {"BoundsInfinite", false, [](auto& b) { PutFloat(b, NodeAt(1) + 56, INFINITY); },
     "node 1 has bounds that are not finite"},
    {"CylinderCut", true, [](auto& b) { b.resize(59); }, "is shorter than its cylinder"},
    {"CylinderNegativeRadius", true, [](auto& b) { PutFloat(b, 56, -1.0f); }, "not finite or has a negative radius"},
    {"CylinderNotANumber", true, [](auto& b) { PutFloat(b, 36, NaN); }, "not finite or has a negative radius"},
};

TEST_F(GeometryLoadTest, EveryCheckOfTheLoaderRefusesItsBrokenFileAndLeavesNothingBehind)
{
    // The undamaged bases load.
    WriteBytes("Models/GoodMesh.geom", BaseMesh());
    // Loading the good files first shows that a refusal in the loop comes from the damage and not
    // from the base. Both are released again, so the container is empty when the loop starts.
    WriteBytes("Models/GoodCylinder.geom", GeomFile::EncodeCylinder(ActorCylinder()));
    CollisionGeometry* good = container.Acquire("GoodMesh");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(static_cast<CollisionMesh*>(good)->GetTree()->GetNodeCount(), 2);
    // Confirms the layout the damage relies on: the child sits in octant 7, at +28 of the root,
    // and holds two triangles.
    EXPECT_EQ(static_cast<CollisionMesh*>(good)->GetTree()->children[7]->itemCount, 2);
    container.Release(good);
    good = container.Acquire("GoodCylinder");
    ASSERT_NE(good, nullptr);
    container.Release(good);
    // The count must not move during the loop, so a refused file may not even create a geometry
    // that is deleted again.
    const int32_t createdBefore = container.GetCreatedCount();

    for (const BrokenFile& broken : BrokenFiles)
    {
        SCOPED_TRACE(broken.name);
        // The bytes are made afresh for each entry, so no damage carries over to the next one.
        std::vector<uint8_t> bytes = broken.cylinder ? GeomFile::EncodeCylinder(ActorCylinder()) : BaseMesh();
        broken.damage(bytes);
        WriteBytes(std::string("Models/") + broken.name + ".geom", bytes);
        const size_t logged = Log().size();

        EXPECT_EQ(container.Acquire(broken.name), nullptr);
        const std::string lines = Log().substr(logged);
        // rfind with position 0 looks only at the start of the text, so this requires the new
        // lines to begin with the loader's error for this name.
        EXPECT_EQ(lines.rfind(std::string("Error: CollisionGeometryContainer::Load(), ") + broken.name, 0), 0u)
            << lines;
        EXPECT_NE(lines.find(broken.message), std::string::npos) << lines;
        // The first line end has to be the last two characters, which means exactly one line. With
        // no new line at all the two sides differ as well, so silence also fails.
        EXPECT_EQ(lines.find("\r\n"), lines.size() - 2) << "one line: " << lines;
        EXPECT_EQ(container.GetCount(), 0u);
        EXPECT_EQ(registry.GetLiveCount(), 0);
    }
    EXPECT_EQ(container.GetCreatedCount(), createdBefore);
}

TEST_F(GeometryLoadTest, EmptyFileGivesOnlyTheFileManagersLine)
{
    WriteBytes("Models/Empty.geom", {});
    const size_t logged = Log().size();
    EXPECT_EQ(container.Acquire("Empty"), nullptr);
    // Compares the whole new text, so a second line from the loader about the same file would fail
    // here.
    EXPECT_EQ(Log().substr(logged), "Error: The file Models/Empty.geom has zero length\r\n");
}

} // namespace
} // namespace velmar
