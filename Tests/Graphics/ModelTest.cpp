// The model resource on the recording device: which reader a path takes,
// the index width, sharing by path, levels of detail from ".lod" files, the
// materials of the model's ".mtrl" and its pass copies, drawing per pass,
// picking against either face and either primitive type, the bounds, the
// skinned model's dynamic buffer across a device reset, the load options,
// and loads that fail leaving nothing behind.
#include "Graphics/Model.h"

#include "Foundation/MathTestUtil.h"
#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/PickCone.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "GraphicsTestFixture.h"
#include "TestModelFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::TestModel;
using test::TestVertex;

// Keeps the values a pick reports in the order they arrive, so a test can compare the whole
// sequence, including how many triangles were met.
class Hits : public IOutput<float>
{
public:
    void Output(const float* value) override { values.push_back(*value); }
    std::vector<float> values;
};

// Each test writes its own model files, loads them through Get and leaves the releasing to
// TearDown. A test that releases by hand must clear the taken list afterwards, or the same
// references would be given back twice.
class ModelTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        models = ModelContainer::GetInstance();
        ASSERT_NE(models, nullptr);
    }

    void TearDown() override
    {
        // The options are shared state behind a returned reference, so they go back to their
        // defaults here. Otherwise a test that turns on welding or a transform would change the
        // models of the tests after it.
        GetMeshLoadOptions() = MeshLoadOptions();
        // One release for each successful Get: a shared model that was fetched twice stands in the
        // list twice and is released twice.
        for (Model* model : taken)
            models->Release(model);
    }

    // The name may hold a subfolder, as in "sub/quad", and takes no extension, which is added
    // here.
    static void WriteModel(const std::string& name, const TestModel& model)
    {
        test::WriteBinary("Models/" + name + ".model", test::WriteModelImage(model));
    }

    // Every reference a test takes should come through here, so that it is recorded for release. A
    // failed load returns null and is not recorded, which lets the failure tests use the same
    // call.
    Model* Get(const char* path, uint32_t flags = 0)
    {
        Model* model = models->GetModel(String(path), flags);
        if (model != nullptr)
            taken.push_back(model);
        return model;
    }

    // Runs one query and returns what it reported. The values are squared distances along the
    // axis: an apex 5 in front of the plane gives 25. The default half-angle of zero makes the
    // cone a plain ray.
    static std::vector<float> Pick(const Model& model, const Vector3& origin, const Vector3& direction,
                                   float halfAngle = 0.0f)
    {
        RayQuery query;
        query.origin = origin;
        query.direction = direction;
        query.halfAngle = halfAngle;
        PickCone cone;
        cone.Set(query);
        Hits hits;
        model.Pick(cone, hits);
        return hits.values;
    }

    // The device's own copy of a vertex buffer's bytes.
    std::vector<uint8_t> DeviceBytes(VertexBuffer* buffer)
    {
        // The cast is unchecked, so the buffer passed in has to be a D3DVertexBuffer.
        auto* d3d = static_cast<D3DVertexBuffer*>(buffer);
        void* data = nullptr;
        EXPECT_EQ(Device().LockVertexBuffer(d3d->GetDeviceBuffer(), 0, 0, &data, DeviceLock::ReadOnly),
                  DeviceResult::Ok);
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied while the lock is held, since the pointer is good only until the
        // unlock.
        std::vector<uint8_t> copy(bytes, bytes + buffer->GetMemorySize());
        Device().UnlockVertexBuffer(d3d->GetDeviceBuffer());
        return copy;
    }

    ModelContainer* models = nullptr;
    // One entry per reference held, not per model.
    std::vector<Model*> taken;
};

// A quad with one bone and two kinds of vertex: vertex 2 has two non-zero weights, the other three
// have one. That mix lets a test see the vertices grouped by influence count.
TestModel SkinnedQuad()
{
    TestModel model = test::QuadModel();
    model.normals = true;
    model.textureSets = 1;
    model.influences = 4;
    for (size_t i = 0; i < model.vertices.size(); ++i)
    {
        model.vertices[i].normal = Vector3(0, 0, -1);
        model.vertices[i].boneIndices[0] = 0;
        // The two weights add up to one in either case: 0.5 + 0.5 for vertex 2 and 1 + 0 for the
        // rest. Both slots name bone 0, so it is the weights alone that set the influence count.
        model.vertices[i].weights[0] = i == 2 ? 0.5f : 1.0f;
        model.vertices[i].boneIndices[1] = 0;
        model.vertices[i].weights[1] = i == 2 ? 0.5f : 0.0f;
    }
    TestModel::Bone root;
    root.name = "Root";
    model.bones = {root};
    return model;
}

TEST_F(ModelTest, ThePathChoosesTheReader)
{
    WriteModel("quad", test::QuadModel());
    WriteModel("sub/quad", test::QuadModel());

    Model* plain = Get("quad");
    ASSERT_NE(plain, nullptr) << LogText();
    EXPECT_EQ(plain->GetName(), "quad");
    EXPECT_EQ(plain->GetFilePath(), "models/quad.model");
    EXPECT_TRUE(LogHas("Created model models/quad.model (4 vertices, 2 primitives)\r\n"));
    // The extension is matched whatever its case, and the subfolder stays part of the path, so
    // this is a different model from the first.
    ASSERT_NE(Get("sub/QUAD.Model"), nullptr) << "the file path is lower-cased";
    EXPECT_TRUE(LogHas("Created model models/sub/quad.model (4 vertices, 2 primitives)\r\n"));

    // The key is the path without its extension: a held model answers for
    // it whatever the extension. A new key goes by the extension.
    EXPECT_EQ(Get("quad.X"), plain);
    WriteModel("solo", test::QuadModel());
    // Counted after the good loads, so that the three failures below can be shown to add nothing.
    const size_t held = models->GetCount();
    EXPECT_EQ(Get("solo.X"), nullptr) << "an X file, which is not there; the .model beside it is not read";
    EXPECT_EQ(Get("solo.obj"), nullptr);
    EXPECT_TRUE(LogHas("Error: Model::Load( solo.obj ), unrecognised file extension\r\n"));
    EXPECT_EQ(Get("missing"), nullptr);
    EXPECT_EQ(models->GetCount(), held) << "failed loads leave nothing in the container";
}

// The largest index is one less than the vertex count: 65536 vertices end at 65535, which still
// fits in 16 bits, while 65537 end at 65536, which does not.
TEST_F(ModelTest, IndicesAreSixteenBitUpTo65536Vertices)
{
    for (uint32_t count : {65536u, 65537u})
    {
        TestModel model;
        model.vertices.assign(count, TestVertex(0, 0, 0));
        model.vertices[count - 1].position = Vector3(3, 2, 1);
        // The triangle names the last vertex in its second place, which is where the index is read
        // back below.
        model.indices = {0, count - 1, 1};
        // After the name come the primitive type (0 for a list), the first vertex, the vertex
        // count, the start index and the primitive count.
        model.subsets.push_back({"Big", 0, 0, count, 0, 1});
        const std::string name = "big" + std::to_string(count);
        WriteModel(name, model);
        Model* loaded = Get(name.c_str());
        ASSERT_NE(loaded, nullptr) << count;
        const int size = count == 65536 ? 2 : 4;
        EXPECT_EQ(loaded->GetIndexBuffer()->GetIndexSize(), size) << count;
        // Three indices take 6 bytes in the narrow form and 12 in the wide one.
        EXPECT_EQ(loaded->GetIndexCopy().size(), 3u * static_cast<size_t>(size)) << count;
        // The largest index survives in either width: the pick reaches the
        // last vertex.
        uint32_t last = 0;
        // Skips one index and copies the second. For the narrow form only two bytes are written;
        // the rest of the variable stays zero, so on a little-endian machine it reads 65535.
        std::memcpy(&last, loaded->GetIndexCopy().data() + size, static_cast<size_t>(size));
        EXPECT_EQ(last, count - 1) << count;
    }
}

TEST_F(ModelTest, UnskinnedModelsAreSharedAndSkinnedOnesCopiedPerUser)
{
    WriteModel("quad", test::QuadModel());
    WriteModel("skin", SkinnedQuad());
    Model* first = Get("quad");
    // The extension is not part of the key, so both spellings find one model and the second call
    // only adds a reference.
    Model* second = Get("quad.model");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 2);

    // The flags count towards identity as well as the path. The new model cannot take the name
    // already held, so its name begins with "quad_" and goes on with a suffix.
    Model* level = Get("quad", Model::LevelOfDetailFlag);
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level, first) << "other load flags make another model";
    EXPECT_EQ(level->GetName().Find("quad_"), 0);

    Model* skinA = Get("skin");
    Model* skinB = Get("skin");
    ASSERT_NE(skinA, nullptr);
    ASSERT_NE(skinB, nullptr);
    EXPECT_NE(skinA, skinB);
    EXPECT_EQ(skinA->GetName(), "skin");
    EXPECT_EQ(skinB->GetName().Find("skin_"), 0);
    // Skinning writes each user's pose into the vertices, so two users sharing a buffer would
    // overwrite each other.
    EXPECT_NE(skinA->GetVertexBuffer(), skinB->GetVertexBuffer());
    EXPECT_EQ(skinA->GetReferenceCount(), 1);

    // The list holds the unskinned model twice, matching its count of 2. Releasing it once would
    // leave it in the container and the count below would not reach zero.
    for (Model* model : taken)
        models->Release(model);
    // These references are gone, and TearDown must not release them again.
    taken.clear();
    EXPECT_EQ(models->GetCount(), 0u);
}

// SelectLOD takes a squared distance while the file gives plain ones: 10 and 20 in the file become
// switches at 100 and 400. The limit itself already belongs to the farther level.
TEST_F(ModelTest, LevelsOfDetailAreChosenFromTheFarthestBlockWithinReach)
{
    WriteModel("tree", test::QuadModel());
    WriteModel("tree_mid", test::QuadModel());
    WriteModel("tree_far", test::QuadModel());
    // The text also exercises the parser: a comment, keywords in either case, the two commands in
    // either order, and a block of another name, which is skipped and adds no level.
    test::WriteTextFile("Models/tree.lod", "// near to far\n"
                                           "LOD\n{\n    Model \"tree_mid\"\n    Distance 10\n}\n"
                                           "Other\n{\n    Model \"ignored\"\n}\n"
                                           "lod\n{\n    distance 20\n    model \"tree_far\"\n}\n");
    Model* tree = Get("tree");
    ASSERT_NE(tree, nullptr) << LogText();
    ASSERT_EQ(tree->GetLevelsOfDetail().size(), 2u);
    Model* mid = tree->GetLevelsOfDetail()[0].model;
    Model* far = tree->GetLevelsOfDetail()[1].model;
    ASSERT_NE(mid, nullptr);
    ASSERT_NE(far, nullptr);
    // The flag marks a model loaded as a level, which keeps it apart from the same path loaded as
    // an ordinary model.
    EXPECT_EQ(mid->GetLoadFlags(), Model::LevelOfDetailFlag);
    EXPECT_TRUE(mid->GetLevelsOfDetail().empty());
    EXPECT_EQ(tree->SelectLOD(0.0f), tree);
    EXPECT_EQ(tree->SelectLOD(99.0f), tree);
    EXPECT_EQ(tree->SelectLOD(100.0f), mid);
    EXPECT_EQ(tree->SelectLOD(399.0f), mid);
    EXPECT_EQ(tree->SelectLOD(400.0f), far);
    // The last level has no far limit, so it serves however great the distance.
    EXPECT_EQ(tree->SelectLOD(1e9f), far);
    // The levels log no creation line of their own.
    EXPECT_FALSE(LogHas("Created model models/tree_mid.model"));

    // Only the tree was taken here. The levels were loaded on its behalf, and its release has to
    // give them back for the container to end up empty.
    for (Model* model : taken)
        models->Release(model);
    taken.clear();
    EXPECT_EQ(models->GetCount(), 0u) << "the levels go with their model";
}

// A missing file and a file of no bytes both mean no levels; neither is an error that would make
// the load return null.
TEST_F(ModelTest, AModelWithoutALodFileOrWithAnEmptyOneHasNoLevels)
{
    WriteModel("plain", test::QuadModel());
    WriteModel("empty", test::QuadModel());
    test::WriteTextFile("Models/empty.lod", "");
    EXPECT_TRUE(Get("plain")->GetLevelsOfDetail().empty());
    EXPECT_TRUE(Get("empty")->GetLevelsOfDetail().empty());
}

TEST_F(ModelTest, AnyLodErrorFailsTheWholeLoadAndReleasesWhatItTook)
{
    // The text of a level file and the start of the message it must log.
    struct Case
    {
        const char* lod;
        const char* logged;
    };
    // Several of these fail after a level has already been loaded, in the same block or, in the
    // last but one, in an earlier block, so the error path has something to release. The last text
    // ends before its closing brace.
    const Case cases[] = {
        {"LOD\n{\n    Model 5\n}\n", "Error: Model::LoadLODModels(), illegal Model command"},
        {"LOD\n{\n    Model \"\"\n}\n", "Error: Model::LoadLODModels(), illegal Model command"},
        {"LOD\n{\n    Model \"absent\"\n}\n", "Error: Model::LoadLODModels(), couldn't load model absent"},
        {"LOD\n{\n    Model \"level\"\n    Distance far\n}\n", "Error: Model::LoadLODModels(), illegal Distance command"},
        {"LOD\n{\n    Model \"level\"\n    Colour 1\n}\n", "Error: Model::LoadLODModels(), illegal command"},
        {"LOD\n{\n    Model \"level\"\n    Distance 5\n}\nLOD\n{\n    Model \"level\"\n    Model 3\n}\n",
         "Error: Model::LoadLODModels(), illegal Model command"},
        {"LOD\n{\n    Model \"level\"\n", "Error: Model::LoadLODModels(), "},
    };
    WriteModel("base", test::QuadModel());
    WriteModel("level", test::QuadModel());
    for (const Case& c : cases)
    {
        test::WriteTextFile("Models/base.lod", c.lod);
        // Three cases expect the same message and the log is kept between them, so each checks
        // that the count grew by one instead of looking for the text alone.
        const size_t before = LogCount(c.logged);
        EXPECT_EQ(Get("base"), nullptr) << c.lod;
        EXPECT_EQ(LogCount(c.logged), before + 1) << c.lod;
        // Zero means that neither the model nor a level loaded before the error is still held.
        EXPECT_EQ(models->GetCount(), 0u) << c.lod;
    }
}

TEST_F(ModelTest, SubsetsTakeTheMaterialsOfTheModelFileAndCopiesForEachPass)
{
    TestModel model = test::QuadModel("Red");
    model.indices = {0, 1, 2, 0, 2, 3};
    // Each subset draws one triangle of the list, the second starting at index 3. Its material
    // name is not in the file written below, which must give a warning and not a failed load.
    model.subsets = {{"Red", 0, 0, 3, 0, 1}, {"Unknown", 0, 0, 4, 3, 1}};
    WriteModel("painted", model);
    test::WriteTextFile("Models/painted.mtrl", "Material \"Red\"\n{\n    Diffuse 1 0 0 1\n    CullMode CW\n}\n");
    TextureContainer* textures = TextureContainer::GetInstance();
    // Loading materials uses the current texture folder, so a recognisable value is set first to
    // show that the load puts it back.
    textures->SetCurrentTextureFolder(String("Before/"));

    Model* painted = Get("painted");
    ASSERT_NE(painted, nullptr) << LogText();
    EXPECT_EQ(textures->GetCurrentTextureFolder(), "Before/");
    EXPECT_TRUE(textures->GetTexturesFolderFlag());
    EXPECT_TRUE(LogHas("Warning: "));

    MaterialContainer* materials = MaterialContainer::GetInstance();
    const std::vector<RenderGeometry>& normal = painted->GetPassGeometry(0);
    ASSERT_EQ(normal.size(), 2u);
    const MaterialResource* red = materials->FindHeldMaterial(normal[0].GetMaterial());
    ASSERT_NE(red, nullptr);
    // A copy of the name, because the material itself is gone by the time the last check asks for
    // it.
    const String redName = red->GetName();
    EXPECT_EQ(red->GetCullMode(), 1);
    EXPECT_EQ(red->GetDiffuse().r, 1.0f);
    for (int pass = 1; pass < Model::PassCount; ++pass)
    {
        const std::vector<RenderGeometry>& list = painted->GetPassGeometry(pass);
        ASSERT_EQ(list.size(), 2u);
        const MaterialResource* copy = materials->FindHeldMaterial(list[0].GetMaterial());
        ASSERT_NE(copy, nullptr);
        // Pass 1 takes the ambient copies and every later pass the lighting ones.
        const char* prefix = pass == 1 ? "+Ambient" : "+Lighting";
        // Only the start of the name is compared, since the copy's name may go on after the
        // original's. A result of 0 means the prefix stands at the very beginning.
        EXPECT_EQ(copy->GetName().Find((String(prefix) + red->GetName()).GetText()), 0) << copy->GetName().GetText();
        EXPECT_EQ(copy->GetCullMode(), 1);
        EXPECT_EQ(list[1].startIndex, 3);
        // The passes differ in their materials only; buffers and declaration are the model's own,
        // not copies.
        EXPECT_EQ(list[0].GetVertexBuffer(), painted->GetVertexBuffer());
        EXPECT_EQ(list[0].GetIndexBuffer(), painted->GetIndexBuffer());
        EXPECT_EQ(list[0].GetVertexDeclaration(), painted->GetVertexDeclaration());
    }

    // Each pass draws its own list, through its own materials.
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    for (int pass = 0; pass < Model::PassCount; ++pass)
    {
        targets->SetPassMode(pass);
        // Cleared for each pass, so the count below covers this one Render call: one draw for each
        // of the two subsets.
        Calls().calls.clear();
        painted->Render();
        EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 2u) << pass;
        // The subsets are drawn in list order, so the material left set afterwards is that of the
        // second one.
        EXPECT_EQ(RenderStateManager::GetInstance()->GetMaterial(), painted->GetPassGeometry(pass)[1].GetMaterial())
            << pass;
    }
    // The pass mode belongs to the shared manager, not to the model, so it is put back to the
    // normal pass.
    targets->SetPassMode(0);

    // Every material goes back with the model.
    const size_t before = models->GetCount();
    const size_t materialCount = materials->GetCount();
    for (Model* m : taken)
        models->Release(m);
    taken.clear();
    EXPECT_EQ(models->GetCount(), before - 1);
    EXPECT_LT(materials->GetCount(), materialCount);
    EXPECT_FALSE(materials->Exists(redName));
}

TEST_F(ModelTest, PicksReportTheFrontFacesTheConeMeets)
{
    WriteModel("quad", test::QuadModel());
    TestModel strip = test::QuadModel();
    // Four indices give two triangles: 0, 1, 3 and then one from 1, 3, 2. Winding alternates along
    // a strip, so picking has to turn every second triangle round, or the second would seem to
    // face away.
    strip.indices = {0, 1, 3, 2};
    strip.subsets = {{"Strip", 1, 0, 4, 0, 2}};
    WriteModel("strip", strip);
    WriteModel("back", test::QuadModel("Back"));
    // Only the culling is set, since the culling decides which side can be picked.
    test::WriteTextFile("Models/back.mtrl", "Material \"Back\"\n{\n    CullMode CW\n}\n");

    Model* quad = Get("quad");
    Model* stripped = Get("strip");
    Model* back = Get("back");
    ASSERT_TRUE(quad != nullptr && stripped != nullptr && back != nullptr) << LogText();
    const Vector3 forward(0, 0, 1);
    for (Model* model : {quad, stripped})
    {
        // The two points lie in different triangles of the quad, so a pick that read only the
        // first triangle would fail on one of them.
        EXPECT_EQ(Pick(*model, Vector3(0.25f, 0.5f, -5), forward), (std::vector<float>{25.0f}));
        EXPECT_EQ(Pick(*model, Vector3(0.75f, 0.5f, -2), forward), (std::vector<float>{4.0f}));
        EXPECT_TRUE(Pick(*model, Vector3(0.25f, 0.5f, 5), -forward).empty()) << "the back face";
        EXPECT_TRUE(Pick(*model, Vector3(1.5f, 0.5f, -5), forward).empty()) << "beside it";
        EXPECT_TRUE(Pick(*model, Vector3(0.25f, 0.5f, 5), forward).empty()) << "behind the apex";
        // A wide cone meets both triangles.
        EXPECT_EQ(Pick(*model, Vector3(0.5f, 0.5f, -3), forward, 0.5f), (std::vector<float>{9.0f, 9.0f}));
    }
    // A cone beside the quad that reaches it only at an angle: its vertices
    // lie further along the axis than the plane, so that is the value.
    const Vector3 slanted = Vector3(0.6f, 0, 0.8f);
    // The axis meets the plane at x = -0.25, outside the quad, which begins at x = 0. The nearest
    // corners are 1 across and 1 ahead, so they lie 0.6 + 0.8 = 1.4 along the axis, and 1.4
    // squared is 1.96.
    const std::vector<float> hits = Pick(*quad, Vector3(-1, 0.5f, -1), slanted, 0.4f);
    ASSERT_EQ(hits.size(), 2u);
    // Its plane lies 1.25 along the axis, its nearest vertices 1.4.
    EXPECT_NEAR(hits[0], 1.96f, 1e-4f);
    EXPECT_NEAR(hits[1], 1.96f, 1e-4f);

    // A material culling clockwise faces turns the pickable side round.
    EXPECT_TRUE(Pick(*back, Vector3(0.25f, 0.5f, -5), forward).empty());
    EXPECT_EQ(Pick(*back, Vector3(0.25f, 0.5f, 5), -forward), (std::vector<float>{25.0f}));
}

TEST_F(ModelTest, TheBoundsHoldEveryVertex)
{
    TestModel model = test::QuadModel();
    // One corner is moved on all three axes. The box then runs from (0, -3, 0) to (4, 1, 2), and
    // its centre is the midpoint, for example (-3 + 1) / 2 = -1 for y.
    model.vertices[2].position = Vector3(4, -3, 2);
    WriteModel("box", model);
    const Model* box = Get("box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(test::Near(box->GetBounds().min, Vector3(0, -3, 0)));
    EXPECT_TRUE(test::Near(box->GetBounds().max, Vector3(4, 1, 2)));
    EXPECT_TRUE(test::Near(box->GetBounds().centre, Vector3(2, -1, 1)));
    EXPECT_TRUE(box->GetBounds().valid);
}

TEST_F(ModelTest, ASkinnedModelKeepsItsVerticesInADynamicBufferAcrossAReset)
{
    WriteModel("skin", SkinnedQuad());
    Model* skin = Get("skin");
    ASSERT_NE(skin, nullptr) << LogText();
    EXPECT_TRUE(skin->IsSkinned());
    EXPECT_EQ(skin->GetVertexFormat(), 0x45u) << "blend data stays on the CPU";
    EXPECT_TRUE(skin->GetVertexBuffer()->IsDynamic());
    // Entry n counts the vertices with n + 1 influences, hence three with one and one with two.
    EXPECT_EQ(std::vector<uint32_t>(skin->GetInfluenceCounts(), skin->GetInfluenceCounts() + 4),
              (std::vector<uint32_t>{3, 1, 0, 0}));
    // The two-influence vertex went last; the indices followed it.
    ASSERT_EQ(skin->GetSkinVertices().size(), 4u);
    EXPECT_TRUE(test::Near(skin->GetSkinVertices()[3].position, Vector3(1, 1, 0)));
    EXPECT_EQ(skin->GetSkinVertices()[3].weights[1], 0.5f);
    // The reordering moved vertex 2 to the end. The pick still finds its triangle, which it would
    // not if the indices kept the old order.
    EXPECT_EQ(Pick(*skin, Vector3(0.25f, 0.5f, -5), Vector3(0, 0, 1)), (std::vector<float>{25.0f}));
    EXPECT_EQ(DeviceBytes(skin->GetVertexBuffer()), skin->GetVertexCopy());

    // What the skinning writes into the copy reaches the buffer whole, and
    // the buffer has it again after a reset.
    std::vector<uint8_t>& copy = skin->GetVertexCopy();
    const float moved = 7.0f;
    // Overwrites the third float of the first vertex. This changes only the copy in memory; the
    // device sees it after the upload.
    std::memcpy(copy.data() + 8, &moved, sizeof(moved));
    ASSERT_TRUE(skin->UploadVertexCopy());
    EXPECT_EQ(DeviceBytes(skin->GetVertexBuffer()), copy);
    RenderTarget* backBuffer = RenderTargetContainer::GetInstance()->GetBackBuffer();
    // A lost device refuses to render until a reset is allowed, and the next BeginRender then
    // carries it out. A dynamic buffer loses its contents in a reset, so they must be written
    // again from the copy in memory.
    Device().LoseDevice();
    EXPECT_FALSE(backBuffer->BeginRender());
    Device().AllowReset();
    ASSERT_TRUE(backBuffer->BeginRender());
    backBuffer->EndRender();
    EXPECT_EQ(DeviceBytes(skin->GetVertexBuffer()), copy);
}

TEST_F(ModelTest, TheLoadOptionsWeldAndTransformWhenSet)
{
    TestModel model = test::QuadModel();
    // A fifth vertex only 0.0005 away from corner 2. The first triangle uses the new one and the
    // second the old, so welding has to merge them and redirect the index.
    model.vertices.push_back(TestVertex(1.0005f, 1, 0));
    model.indices = {0, 1, 4, 0, 2, 3};
    WriteModel("seams", model);
    // The options are read during the load, so they are set before the model is fetched.
    GetMeshLoadOptions().optimiseOnLoad = true;
    GetMeshLoadOptions().applyLoadTransform = true;
    GetMeshLoadOptions().loadTransform.Translation(Vector3(0, 0, 10));
    Model* seams = Get("seams");
    ASSERT_NE(seams, nullptr);
    EXPECT_EQ(seams->GetVertexCount(), 4u);
    EXPECT_TRUE(LogHas("Mesh optimised from 5 vertices down to 4\r\n"));
    EXPECT_TRUE(test::Near(seams->GetBounds().min, Vector3(0, 0, 10)));
    // The transform moved the quad to z = 10, so an apex at z = 5 is again 5 away and reports 25.
    EXPECT_EQ(Pick(*seams, Vector3(0.25f, 0.5f, 5), Vector3(0, 0, 1)), (std::vector<float>{25.0f}));
}

TEST_F(ModelTest, AFailedLoadGivesBackEverythingItMade)
{
    WriteModel("quad", test::QuadModel());
    // These are compared with the counts at the end and not with zero, since the device may hold
    // buffers and materials of its own.
    const size_t vertexBuffers = VertexBufferContainer::GetInstance()->GetCount();
    const size_t indexBuffers = IndexBufferContainer::GetInstance()->GetCount();
    const size_t materials = MaterialContainer::GetInstance()->GetCount();

    Device().FailNext(DeviceOp::LockVertexBuffer, DeviceResult::InvalidCall);
    EXPECT_EQ(Get("quad"), nullptr);
    EXPECT_TRUE(LogHas("Error: Model::CreateVertexBufferAndDeclaration(), couldn't lock the vertex buffer\r\n"));
    // This time the vertex buffer is made and filled before the failure, so there is more to give
    // back than in the first case.
    Device().FailNext(DeviceOp::LockIndexBuffer, DeviceResult::InvalidCall);
    EXPECT_EQ(Get("quad"), nullptr);
    EXPECT_TRUE(LogHas("Error: Model::CreateIndexBuffer(), couldn't lock the index buffer\r\n"));
    std::vector<uint8_t> broken = test::WriteModelImage(test::QuadModel());
    // The 12 * 4 bytes skipped are four vertices of three floats each. The 9 lands in the high
    // byte of an index: 9 * 256 = 2304, far beyond the four vertices there are.
    broken[128 + 12 * 4 + 2] = 9; // an index of 2304
    test::WriteBinary("Models/broken.model", broken);
    EXPECT_EQ(Get("broken"), nullptr);
    EXPECT_TRUE(LogHas("Error: ModelFile::CreateModelMesh(), models/broken is damaged: an index names no vertex\r\n"));

    // All three failures are judged together: a buffer or material left by any of them would show
    // as a higher count.
    EXPECT_EQ(models->GetCount(), 0u);
    EXPECT_EQ(VertexBufferContainer::GetInstance()->GetCount(), vertexBuffers);
    EXPECT_EQ(IndexBufferContainer::GetInstance()->GetCount(), indexBuffers);
    EXPECT_EQ(MaterialContainer::GetInstance()->GetCount(), materials);
}

} // namespace
} // namespace velmar
