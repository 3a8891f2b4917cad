// The ".model" reader: every field read back, the index width, every
// rejected form (one "Error: " line each, nothing read), the influence sort
// and the subset vertex ranges it recomputes.
#include "Graphics/ModelFile.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/MathTestUtil.h"
#include "Foundation/PCFileManager.h"
#include "TestModelFile.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace velmar
{
namespace
{

using test::Near;
using test::Store32;
using test::TestModel;
using test::TestVertex;

// Turns a TestModel into file bytes with WriteModelImage and feeds them to the reader, then
// compares the resulting mesh or the logged error. FullModel supplies a valid model using every
// kind of field, and the rejection test damages it in one respect per case, either before it is
// written or in the finished bytes. The log file is shared by all loads within a test, so error
// counts are taken as differences where several loads fail. The sorting test skips the file format
// and calls SortSkinVertices on a mesh built in place.
class ModelFileTest : public ::testing::Test
{
protected:
    std::string LogText() const { return test::ReadTextFile("Run.log"); }

    // Counts occurrences of the marker, resuming one character past each hit, so a line holding it
    // twice would count twice.
    size_t ErrorLines() const
    {
        const std::string text = LogText();
        size_t count = 0;
        for (size_t at = text.find("Error: "); at != std::string::npos; at = text.find("Error: ", at + 1))
            ++count;
        return count;
    }

    // The folder is constructed first and destroyed last, so it surrounds the lifetime of the file
    // manager and the log.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
};

// Valid as it stands, so when a case changes one thing and the load fails, that change is the
// cause. It has three vertices, three indices, two bones and two subsets that draw the same three
// indices; the limits the cases step over follow from these counts.
TestModel FullModel()
{
    TestModel model;
    model.normals = true;
    model.tangents = true;
    model.binormals = true;
    model.textureSets = 2;
    model.colours = true;
    model.influences = 4;
    for (int i = 0; i < 3; ++i)
    {
        // Values vary with i, so reading the wrong vertex shows up: vertex 2 must come back at (2,
        // 4, -1) with colour 0xFF102032.
        MeshVertex v = TestVertex(static_cast<float>(i), 2.0f * static_cast<float>(i), -1.0f);
        v.normal = Vector3(0, 0, -1);
        v.tangent = Vector3(1, 0, 0);
        v.binormal = Vector3(0, 1, 0);
        v.texCoord0 = Vector2(0.25f * static_cast<float>(i), 0.5f);
        v.texCoord1 = Vector2(0.75f, 0.125f * static_cast<float>(i));
        v.colour = 0xFF102030u + static_cast<uint32_t>(i);
        // Bone 1 is the last of the two, which makes 2 the first index that names a missing bone.
        v.boneIndices[0] = 1;
        v.weights[0] = 1.0f;
        model.vertices.push_back(v);
    }
    model.indices = {0, 1, 2};
    TestModel::Bone root;
    root.name = "Root";
    root.linkBone = 0;
    // -1 means no parent. Only the first link may have it, and each later link's parent must come
    // before it.
    root.linkParent = -1;
    TestModel::Bone arm;
    arm.name = "Arm";
    // Twelve different values, so a swapped row or column cannot go unnoticed.
    for (int k = 0; k < 12; ++k)
        arm.matrix[k] = static_cast<float>(k + 1);
    arm.linkBone = 1;
    arm.linkParent = 0;
    model.bones = {root, arm};
    // 31 characters is the longest name that leaves room for the NUL, since 32 fill the field and
    // are rejected. The numbers after the name are primitive type (0 list, 1 strip), minimum
    // index, vertex count, start index and primitive count.
    model.subsets.push_back({std::string(31, 'M'), 0, 0, 3, 0, 1});
    model.subsets.push_back({"Strip", 1, 0, 3, 0, 1});
    return model;
}

TEST_F(ModelFileTest, EveryFieldIsReadBack)
{
    const std::vector<uint8_t> image = test::WriteModelImage(FullModel());
    ModelFile file;
    ASSERT_TRUE(file.CreateModelMesh(image.data(), image.size())) << LogText();
    EXPECT_EQ(file.vertexFormat, 0x3BDu);
    ASSERT_EQ(file.vertices.size(), 3u);
    // The last vertex is checked because its place in the block depends on the size of all the
    // fields before it.
    const MeshVertex& v = file.vertices[2];
    EXPECT_TRUE(Near(v.position, Vector3(2, 4, -1)));
    EXPECT_TRUE(Near(v.normal, Vector3(0, 0, -1)));
    EXPECT_TRUE(Near(v.tangent, Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(v.binormal, Vector3(0, 1, 0)));
    EXPECT_TRUE(Near(v.texCoord0, Vector2(0.5f, 0.5f)));
    EXPECT_TRUE(Near(v.texCoord1, Vector2(0.75f, 0.25f)));
    EXPECT_EQ(v.colour, 0xFF102032u);
    EXPECT_EQ(v.boneIndices[0], 1);
    EXPECT_EQ(v.weights[0], 1.0f);
    EXPECT_EQ(file.indices, (std::vector<uint32_t>{0, 1, 2}));

    ASSERT_EQ(file.bones.size(), 2u);
    EXPECT_EQ(file.bones[1].name, "Arm");
    // The file stores twelve values; the reader completes each group of three with a fourth, 0 for
    // the first three groups and 1 for the last.
    EXPECT_TRUE(Near(file.bones[1].offset,
                     test::MakeMatrix4({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1})));
    EXPECT_EQ(file.linkBones, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(file.linkParents, (std::vector<int32_t>{-1, 0}));

    ASSERT_EQ(file.subsets.size(), 2u);
    EXPECT_EQ(file.subsetMaterialNames[0], std::string(31, 'M').c_str());
    EXPECT_EQ(file.subsetMaterialNames[1], "Strip");
    EXPECT_EQ(file.subsets[0].primitiveType, PrimitiveType::TriangleList);
    EXPECT_EQ(file.subsets[1].primitiveType, PrimitiveType::TriangleStrip);
    EXPECT_EQ(file.subsets[0].vertexCount, 3);
    // The reader keeps only the material's name; no material is attached at this stage.
    EXPECT_EQ(file.subsets[0].GetMaterial(), nullptr);
    // The sum over the subsets: one list triangle and one strip triangle.
    EXPECT_EQ(file.primitiveCount, 2u);
    EXPECT_EQ(ErrorLines(), 0u);
}

TEST_F(ModelFileTest, LoadFindsTheFileWithOrWithoutItsExtension)
{
    test::WriteBinary("Models/Box.model", test::WriteModelImage(test::QuadModel()));
    ModelFile named;
    ASSERT_TRUE(named.Load(String("Models/Box")));
    EXPECT_EQ(named.name, "Models/Box");
    ModelFile lowered;
    // The case differs from the file on disk, so the lookup must not depend on it.
    EXPECT_TRUE(lowered.Load(String("Models/BOX.MODEL")));
    ModelFile missing;
    EXPECT_FALSE(missing.Load(String("Models/Nothing")));
    // Searches the whole log, so it also shows that the two successful loads reported nothing
    // under that name.
    EXPECT_EQ(LogText().find("ModelFile"), std::string::npos) << "a missing file logs nothing of its own";
}

TEST_F(ModelFileTest, IndicesAreSixteenBitUpTo65536Vertices)
{
    for (uint32_t count : {65536u, 65537u})
    {
        TestModel model;
        model.vertices.assign(count, TestVertex(0, 0, 0));
        // count - 1 names the last vertex. With 65536 vertices that is 65535, the largest 16-bit
        // value; with 65537 it is 65536, which 16 bits would wrap to 0.
        model.indices = {0, count - 1, 1};
        const std::vector<uint8_t> image = test::WriteModelImage(model);
        // A 128-byte header, 12 bytes for each position-only vertex, then three indices of 2 or 4
        // bytes.
        EXPECT_EQ(image.size(), 128 + 12 * static_cast<size_t>(count) + (count == 65536 ? 6 : 12));
        ModelFile file;
        ASSERT_TRUE(file.CreateModelMesh(image.data(), image.size())) << count;
        EXPECT_EQ(file.indices, (std::vector<uint32_t>{0, count - 1, 1})) << count;
    }
}

// One way to break FullModel. The model hook runs before writing, for contents the writer can
// express; the image hook edits the written bytes, for cut files and for counts or offsets that
// disagree with the data.
struct Corruption
{
    const char* what;
    const char* logged;
    std::function<void(TestModel&)> model;
    std::function<void(std::vector<uint8_t>&)> image;
};

TEST_F(ModelFileTest, EveryMalformedFormIsRejectedWithOneLineAndNothingRead)
{
    // Do-nothing hooks rather than empty ones, because calling an empty std::function throws.
    const auto noModel = [](TestModel&) {};
    const auto noImage = [](std::vector<uint8_t>&) {};
    const Corruption cases[] = {
        {"another version", "is not a valid file version", [](TestModel& m) { m.magic = "MODEL1.02"; }, noImage},
        {"the magic without its NUL", "is not a valid file version", [](TestModel& m) { m.magic = "MODEL1.01x"; },
         noImage},
        {"a file shorter than the magic", "is not a valid file version", noModel,
         [](std::vector<uint8_t>& i) { i.resize(6); }},
        {"a cut header", "the header is cut short", noModel, [](std::vector<uint8_t>& i) { i.resize(100); }},
        {"five influences", "has too many bone influences", [](TestModel& m) { m.influences = 5; }, noImage},
        {"a vertex count past the file", "the vertex block lies outside the file", noModel,
         [](std::vector<uint8_t>& i) { Store32(i, test::VertexCountField, 0x40000000u); }},
        {"a vertex offset past the file", "the vertex block lies outside the file", noModel,
         [](std::vector<uint8_t>& i) { Store32(i, test::VertexOffsetField, 0xFFFFFFF0u); }},
        {"vertices without fields", "its vertices have no fields",
         [](TestModel& m) {
             // With every field gone a vertex takes no bytes, so a check of the block against the
             // file size could not bound the vertex count.
             m.positions = m.normals = m.tangents = m.binormals = m.colours = false;
             m.textureSets = 0;
             m.influences = 0;
         },
         noImage},
        {"an index count past the file", "the index block lies outside the file", noModel,
         [](std::vector<uint8_t>& i) { Store32(i, test::IndexCountField, 0xFFFFFFFFu); }},
        {"a bone count past the file", "the bone block lies outside the file", noModel,
         [](std::vector<uint8_t>& i) { Store32(i, test::BoneCountField, 1000u); }},
        {"a bone-link offset past the file", "the bone-link block lies outside the file", noModel,
         [](std::vector<uint8_t>& i) { Store32(i, test::BoneLinkOffsetField, static_cast<uint32_t>(i.size()) - 4); }},
        {"a subset count past the file", "the subset block lies outside the file", noModel,
         [](std::vector<uint8_t>& i) { Store32(i, test::SubsetCountField, 3u); }},
        {"an index past the vertices", "an index names no vertex", [](TestModel& m) { m.indices[1] = 3; }, noImage},
        {"a bone name filling its field", "a bone name has no terminating NUL",
         [](TestModel& m) { m.bones[0].name = std::string(32, 'B'); }, noImage},
        {"a material name filling its field", "a subset's material name has no terminating NUL",
         [](TestModel& m) { m.subsets[1].material = std::string(32, 'S'); }, noImage},
        {"a list past the indices", "a subset's indices lie outside the index block",
         [](TestModel& m) { m.subsets[0].primitiveCount = 2; }, noImage},
        {"a strip past the indices", "a subset's indices lie outside the index block",
         [](TestModel& m) { m.subsets[1].primitiveCount = 2; }, noImage},
        {"a start index past the indices", "a subset's indices lie outside the index block",
         [](TestModel& m) { m.subsets[0].startIndex = 0xFFFFFFFEu; }, noImage},
        {"a vertex range past the vertices", "a subset's vertex range lies outside the vertex block",
         [](TestModel& m) { m.subsets[0].minimumIndex = 1; }, noImage},
        {"a vertex range overflowing 32 bits", "a subset's vertex range lies outside the vertex block",
         [](TestModel& m) {
             // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would seem to fit the three vertices;
             // the reader has to catch the range without trusting that sum.
             m.subsets[0].minimumIndex = 0xFFFFFFFFu;
             m.subsets[0].vertexCount = 2;
         },
         noImage},
        {"a skinned vertex on a missing bone", "a skinned vertex names a bone that does not exist",
         [](TestModel& m) { m.vertices[1].boneIndices[0] = 2; }, noImage},
        {"a link to a missing bone", "a bone link names a bone that does not exist",
         [](TestModel& m) { m.bones[1].linkBone = 2; }, noImage},
        {"a bone linked twice", "a bone link names a bone a second time",
         [](TestModel& m) { m.bones[1].linkBone = 0; }, noImage},
        {"a root with a parent", "the first bone link is not the root",
         [](TestModel& m) { m.bones[0].linkParent = 1; }, noImage},
        {"a second root", "a bone link's parent does not come before it",
         [](TestModel& m) { m.bones[1].linkParent = -1; }, noImage},
        {"a bone that is its own parent", "a bone link's parent does not come before it",
         [](TestModel& m) { m.bones[1].linkParent = 1; }, noImage},
    };
    for (const Corruption& c : cases)
    {
        // A fresh copy for each case, so damage never adds up.
        TestModel model = FullModel();
        c.model(model);
        std::vector<uint8_t> image = test::WriteModelImage(model);
        c.image(image);
        // Earlier cases have left their lines in the same log, so only the increase belongs to
        // this one.
        const size_t before = ErrorLines();
        ModelFile file;
        // CreateModelMesh receives bytes and no path; the name set here is what its message
        // carries.
        file.name = "Models/broken";
        EXPECT_FALSE(file.CreateModelMesh(image.data(), image.size())) << c.what;
        EXPECT_EQ(ErrorLines(), before + 1) << c.what;
        const std::string text = LogText();
        // Several cases expect the same message. Taking the last matching line and searching
        // onward from it keeps an earlier case from satisfying this one.
        const size_t line = text.rfind("Error: ModelFile::CreateModelMesh(), Models/broken ");
        ASSERT_NE(line, std::string::npos) << c.what;
        EXPECT_NE(text.find(c.logged, line), std::string::npos) << c.what << "\n" << text.substr(line);
        EXPECT_TRUE(file.vertices.empty() && file.indices.empty() && file.bones.empty() && file.subsets.empty())
            << c.what;
    }
}

TEST_F(ModelFileTest, ZeroWeightsOutsideTheBonesAreNotInfluences)
{
    // Unused slots may name any bone; only a weight above 0.0001 counts.
    TestModel model = FullModel();
    // Bone 200 does not exist, and the weight sits exactly on the limit: a test for 0.0001 or
    // more, instead of above it, would reject this model.
    model.vertices[0].boneIndices[3] = 200;
    model.vertices[0].weights[3] = 0.0001f;
    const std::vector<uint8_t> image = test::WriteModelImage(model);
    ModelFile file;
    EXPECT_TRUE(file.CreateModelMesh(image.data(), image.size())) << LogText();
}

TEST_F(ModelFileTest, SkinnedVerticesAreSortedByTheirInfluences)
{
    ModelMesh mesh;
    // x serves as a label: the sort moves whole vertices, so position.x afterwards tells which
    // original stands where.
    const auto skinned = [](float x, std::array<float, 4> weights, std::array<uint8_t, 4> bones) {
        MeshVertex v = TestVertex(x, 0, 0);
        for (int m = 0; m < 4; ++m)
        {
            v.weights[m] = weights[static_cast<size_t>(m)];
            v.boneIndices[m] = bones[static_cast<size_t>(m)];
        }
        return v;
    };
    mesh.vertices = {
        skinned(0, {0.5f, 0, 0.5f, 0}, {4, 9, 6, 9}),          // two influences
        skinned(1, {0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}), // four
        skinned(2, {0, 0.0001f, 1, 0}, {7, 8, 5, 7}),           // one: 0.0001 does not count
        skinned(3, {0, 0, 0, 0}, {3, 3, 3, 3}),                 // none: bone 0 takes it
        skinned(4, {0.3f, 0.3f, 0.4f, 0}, {1, 2, 3, 0}),        // three
        skinned(5, {0, 0, 0, 1}, {0, 0, 0, 2}),                 // one
    };
    // The list subset draws the first three indices and the strip the last three; the middle three
    // belong to no subset but must be remapped as well.
    mesh.indices = {0, 1, 2, 3, 4, 5, 5, 2, 0};
    RenderGeometry first;
    first.primitiveType = PrimitiveType::TriangleList;
    first.startIndex = 0;
    first.primitiveCount = 1;
    RenderGeometry strip;
    strip.primitiveType = PrimitiveType::TriangleStrip;
    strip.startIndex = 6;
    strip.primitiveCount = 1;
    mesh.subsets = {first, strip};

    mesh.SortSkinVertices();
    // Order: one influence (2, 3, 5), two (0), three (4), four (1).
    std::vector<float> xs;
    // Vertices with equally many influences keep their original order, as 2, 3, 5 shows.
    for (const MeshVertex& v : mesh.vertices)
        xs.push_back(v.position.x);
    EXPECT_EQ(xs, (std::vector<float>{2, 3, 5, 0, 4, 1}));
    // Entry n holds the number of vertices with n + 1 influences. The one without any is counted
    // under one, so the four entries add up to all six vertices.
    EXPECT_EQ(std::vector<uint32_t>(mesh.influenceCounts, mesh.influenceCounts + 4),
              (std::vector<uint32_t>{3, 1, 1, 1}));

    // Original vertex 0 had its weights in slots 0 and 2. They are packed to the front with their
    // bones 4 and 6, and the unused slots lose their bone 9 for 0.
    const MeshVertex& two = mesh.vertices[3];
    EXPECT_EQ(std::vector<float>(two.weights, two.weights + 4), (std::vector<float>{0.5f, 0.5f, 0, 0}));
    EXPECT_EQ(std::vector<int>(two.boneIndices, two.boneIndices + 4), (std::vector<int>{4, 6, 0, 0}));
    // Original vertex 2: its weight of 1 moves from slot 2 to slot 0 and brings bone 5 along.
    const MeshVertex& held = mesh.vertices[0];
    EXPECT_EQ(held.weights[0], 1.0f);
    EXPECT_EQ(held.boneIndices[0], 5);
    // Original vertex 3 had no weight at all, so bone 0 gets the full weight and the old bone 3
    // disappears from every slot.
    const MeshVertex& orphan = mesh.vertices[1];
    EXPECT_EQ(std::vector<float>(orphan.weights, orphan.weights + 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(orphan.boneIndices, orphan.boneIndices + 4), (std::vector<int>{0, 0, 0, 0}));

    // Every index follows its vertex, and the ranges cover exactly the
    // vertices each subset draws: (0, 1, 2) became (3, 5, 0), the strip
    // (5, 2, 0) became (2, 0, 3).
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{3, 5, 0, 1, 4, 2, 2, 0, 3}));
    EXPECT_EQ(mesh.subsets[0].firstVertex, 0);
    // The count runs from the lowest index to the highest: 0 to 5 gives 6 here, and 0 to 3 gives 4
    // for the strip, whose range thus takes in vertex 1 although its indices skip it.
    EXPECT_EQ(mesh.subsets[0].vertexCount, 6);
    EXPECT_EQ(mesh.subsets[1].firstVertex, 0);
    EXPECT_EQ(mesh.subsets[1].vertexCount, 4);
}

} // namespace
} // namespace velmar
