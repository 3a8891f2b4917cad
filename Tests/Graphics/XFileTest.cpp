// Tests of the X-file reader: the import against the raw numbers of a
// hand-written file (frames baked, the file's handedness, winding and v kept,
// vertices split where a face's normal differs, one id per material), the
// three optimisation steps, rejected and crashing files, the import's time
// limit, the text, binary and compressed forms of one mesh, and the subsets'
// materials, shaders and textures, including a material id with no material
// behind it.
#include "Graphics/XFile.h"

#include "Foundation/ResourceType.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/PixelShader.h"
#include "Graphics/PixelShaderContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexShader.h"
#include "Graphics/VertexShaderContainer.h"
#include "Graphics/XFileImport.h"
#include "GraphicsTestFixture.h"
#include "XFileWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace velmar
{
namespace
{

// Two frames: Root moves by (10, 20, 30); Child, inside it, turns x into y
// and y into -x and moves by (0, 0, 5), so a point p of Child's mesh lands on
// (10 - p.y, 20 + p.x, 35 + p.z). Child's mesh has an unused fifth vertex, a
// quad and a triangle over the same corners with different normals, and two
// materials; the mesh in Root has no normals or texture coordinates.
constexpr const char* FramedFile = R"(xof 0302txt 0032

Frame Root {
  FrameTransformMatrix {
    1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,20.0,30.0,1.0;;
  }
  Frame Child {
    FrameTransformMatrix {
      0.0,1.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,5.0,1.0;;
    }
    Mesh Quad {
      5;
      0.0;0.0;0.0;,
      1.0;0.0;0.0;,
      1.0;1.0;0.0;,
      0.0;1.0;0.0;,
      2.0;2.0;2.0;;
      2;
      4;0,1,2,3;,
      3;0,2,1;;
      MeshNormals {
        2;
        1.0;0.0;0.0;,
        0.0;0.0;1.0;;
        2;
        4;0,0,0,0;,
        3;1,1,1;;
      }
      MeshTextureCoords {
        5;
        0.0;0.25;,
        1.0;0.25;,
        1.0;0.75;,
        0.0;0.75;,
        0.5;0.5;;
      }
      MeshVertexColors {
        5;
        0;1.0;0.0;0.0;1.0;,
        1;0.0;1.0;0.0;1.0;,
        2;0.0;0.0;1.0;0.5;,
        3;1.0;1.0;1.0;1.0;,
        4;0.0;0.0;0.0;0.0;;
      }
      MeshMaterialList {
        2;
        2;
        0,
        1;;
        Material { 1.0;1.0;1.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { "crate.png"; } }
        Material { 0.5;0.5;0.5;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }
      }
    }
  }
  Mesh Loose {
    3;
    0.0;0.0;0.0;,
    0.0;0.0;1.0;,
    0.0;1.0;0.0;;
    1;
    3;0,1,2;;
    MeshMaterialList {
      1;
      1;
      0;;
      Material { 1.0;1.0;1.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { "stone.bmp"; } }
    }
  }
}
)";

struct Corner
{
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 2> uv;
    uint32_t colour;

    auto Key() const { return std::tie(position, normal, uv, colour); }
    bool operator<(const Corner& other) const { return Key() < other.Key(); }
    bool operator==(const Corner& other) const { return Key() == other.Key(); }
};

using Triangle = std::tuple<Corner, Corner, Corner, std::string>;

std::vector<Triangle> TrianglesOf(const XFileMeshData& mesh)
{
    std::vector<Triangle> triangles;
    const auto corner = [&](uint32_t index) {
        const XFileVertex& v = mesh.vertices.at(index);
        return Corner{{v.position[0], v.position[1], v.position[2]},
                      {v.normal[0], v.normal[1], v.normal[2]},
                      {v.textureCoords[0], v.textureCoords[1]},
                      v.colour};
    };
    for (size_t f = 0; f < mesh.indices.size() / 3; ++f)
    {
        triangles.emplace_back(corner(mesh.indices[f * 3]), corner(mesh.indices[f * 3 + 1]),
                               corner(mesh.indices[f * 3 + 2]), mesh.materials.at(mesh.attributes.at(f)).textureName);
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

TEST(XFileImportTest, AFramedFileGivesItsRawNumbersPlacedByEveryFrame)
{
    XFileMeshData mesh;
    std::string error;
    const std::string text = FramedFile;
    ASSERT_TRUE(XFileImport::Load(reinterpret_cast<const uint8_t*>(text.data()), text.size(), mesh, error)) << error;

    EXPECT_TRUE(mesh.hasNormals);
    EXPECT_TRUE(mesh.hasTextureCoords);
    EXPECT_TRUE(mesh.hasColours);
    // Quad's corners split by normal (4 for the quad, 3 for the triangle), its
    // unused vertex gone, and Loose's 3.
    EXPECT_EQ(mesh.vertices.size(), 10u);
    ASSERT_EQ(mesh.attributes.size(), mesh.indices.size() / 3);

    const Corner q0{{10, 20, 35}, {0, 1, 0}, {0, 0.25f}, 0xFFFF0000};
    const Corner q1{{10, 21, 35}, {0, 1, 0}, {1, 0.25f}, 0xFF00FF00};
    const Corner q2{{9, 21, 35}, {0, 1, 0}, {1, 0.75f}, 0x800000FF};
    const Corner q3{{9, 20, 35}, {0, 1, 0}, {0, 0.75f}, 0xFFFFFFFF};
    Corner t0 = q0, t1 = q1, t2 = q2;
    t0.normal = t1.normal = t2.normal = {0, 0, 1};
    const Corner l0{{10, 20, 30}, {0, 0, 0}, {0, 0}, 0};
    const Corner l1{{10, 20, 31}, {0, 0, 0}, {0, 0}, 0};
    const Corner l2{{10, 21, 30}, {0, 0, 0}, {0, 0}, 0};
    // The quad is cut into a fan from its first corner; every face keeps the
    // file's corner order (clockwise in the file's left-handed space).
    std::vector<Triangle> expected{
        {q0, q1, q2, "crate.png"},
        {q0, q2, q3, "crate.png"},
        {t0, t2, t1, ""},
        {l0, l1, l2, "stone.bmp"},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TrianglesOf(mesh), expected);
}

// A mesh made by hand: vertex 1 and 5 unused, faces with ids 2, 0, 2, 0, 1.
XFileMeshData HandMesh()
{
    XFileMeshData mesh;
    for (int i = 0; i < 8; ++i)
    {
        XFileVertex v;
        v.position[0] = static_cast<float>(i);
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 2, 3, 4, 6, 7, 3, 2, 7, 7, 6, 0, 2, 4, 6};
    mesh.attributes = {2, 0, 2, 0, 1};
    mesh.materials.resize(3);
    return mesh;
}

std::vector<std::array<float, 3>> FacePositions(const XFileMeshData& mesh)
{
    std::vector<std::array<float, 3>> faces;
    for (size_t f = 0; f < mesh.indices.size() / 3; ++f)
    {
        faces.push_back({mesh.vertices[mesh.indices[f * 3]].position[0], mesh.vertices[mesh.indices[f * 3 + 1]].position[0],
                         mesh.vertices[mesh.indices[f * 3 + 2]].position[0]});
    }
    return faces;
}

TEST(XFileImportTest, CompactionDropsUnusedVerticesAndKeepsTheRestInOrder)
{
    XFileMeshData mesh = HandMesh();
    const auto before = FacePositions(mesh);
    XFileImport::Optimise(mesh, XFileImport::OptimiseCompact);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    const float kept[6] = {0, 2, 3, 4, 6, 7};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(mesh.vertices[i].position[0], kept[i]) << i;
    }
    EXPECT_EQ(FacePositions(mesh), before);
    EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{2, 0, 2, 0, 1}));
    // No sort: one range per run of equal ids.
    EXPECT_EQ(mesh.attributeTable.size(), 5u);
}

TEST(XFileImportTest, AttributeSortGroupsFacesByIdStablyWithOneRangeEach)
{
    XFileMeshData mesh = HandMesh();
    const auto before = FacePositions(mesh);
    XFileImport::Optimise(mesh, XFileImport::OptimiseAttributeSort);
    EXPECT_EQ(mesh.vertices.size(), 8u) << "no compaction asked for";
    EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{0, 0, 1, 2, 2}));
    EXPECT_EQ(FacePositions(mesh), (std::vector<std::array<float, 3>>{before[1], before[3], before[4], before[0], before[2]}));
    ASSERT_EQ(mesh.attributeTable.size(), 3u);
    const uint32_t expected[3][5] = {{0, 0, 2, 0, 8}, {1, 2, 1, 2, 5}, {2, 3, 2, 0, 8}};
    for (size_t r = 0; r < 3; ++r)
    {
        const XFileAttributeRange& range = mesh.attributeTable[r];
        EXPECT_EQ((std::array<uint32_t, 5>{range.attributeId, range.faceStart, range.faceCount, range.vertexStart,
                                           range.vertexCount}),
                  (std::array<uint32_t, 5>{expected[r][0], expected[r][1], expected[r][2], expected[r][3],
                                           expected[r][4]}))
            << "range " << r;
    }
}

TEST(XFileImportTest, AllThreeStepsGiveEachIdItsOwnFacesAndVerticesInFirstUseOrder)
{
    // Two ids over separate vertices (as the import gives them): a strip of
    // quads for id 1 listed before a fan for id 0.
    XFileMeshData mesh;
    for (int i = 0; i < 40; ++i)
    {
        XFileVertex v;
        v.position[0] = static_cast<float>(i);
        mesh.vertices.push_back(v);
    }
    std::vector<std::array<float, 3>> faces1, faces0;
    for (uint32_t i = 0; i + 2 < 20; i += 2)
    {
        for (const std::array<uint32_t, 3> t : {std::array<uint32_t, 3>{i, i + 1, i + 2}, {i + 1, i + 3, i + 2}})
        {
            if (t[1] < 20 && t[2] < 20)
            {
                mesh.indices.insert(mesh.indices.end(), t.begin(), t.end());
                mesh.attributes.push_back(1);
            }
        }
    }
    for (uint32_t i = 21; i + 1 < 40; ++i)
    {
        mesh.indices.insert(mesh.indices.end(), {20, i, i + 1});
        mesh.attributes.push_back(0);
    }
    const auto before = FacePositions(mesh);
    const size_t faceCount = mesh.attributes.size();
    XFileImport::Optimise(mesh, XFileImport::OptimiseCompact | XFileImport::OptimiseAttributeSort |
                                    XFileImport::OptimiseVertexCache);

    ASSERT_EQ(mesh.attributes.size(), faceCount);
    ASSERT_EQ(mesh.attributeTable.size(), 2u);
    const XFileAttributeRange& first = mesh.attributeTable[0];
    const XFileAttributeRange& second = mesh.attributeTable[1];
    EXPECT_EQ(first.attributeId, 0u);
    EXPECT_EQ(second.attributeId, 1u);
    EXPECT_EQ(first.faceStart, 0u);
    EXPECT_EQ(second.faceStart, first.faceCount);
    EXPECT_EQ(first.faceCount + second.faceCount, faceCount);
    // Each id's vertices follow one another, the first id's first.
    EXPECT_EQ(first.vertexStart, 0u);
    EXPECT_EQ(first.vertexCount, 20u);
    EXPECT_EQ(second.vertexStart, 20u);
    EXPECT_EQ(second.vertexCount, 20u);
    // Vertices are numbered as the faces first use them.
    uint32_t next = 0;
    for (const uint32_t index : mesh.indices)
    {
        ASSERT_LE(index, next);
        next = std::max(next, index + 1);
    }
    // The same triangles, corners in the same turning order.
    auto after = FacePositions(mesh);
    const auto canonical = [](std::vector<std::array<float, 3>> list) {
        for (auto& t : list)
        {
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(canonical(after), canonical(before));
}

// A compressed header and one block whose data is not deflate data.
constexpr char CompressedGarbage[] = "xof 0302tzip0032\x40\x00\x00\x00\x20\x00\x16\x00"
                                     "CKnot deflate at all";

TEST(XFileImportTest, FilesThatAreNotXFilesOrBreakTheImporterFailWithAReason)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no magic", "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
        {"header only", "xof 0302txt 0032"},
        {"cut short", "xof 0302txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;"},
        {"no faces", "xof 0302txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;; }\n"},
        {"no mesh", "xof 0302txt 0032\nFrame F { }\n"},
        {"a look-alike of another format", "xof 0302txt 0032\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        // A material list without materials whose faces name material 0:
        // the importer crashes on it, in its own process.
        {"faces of a missing material",
         "xof 0302txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,1;; "
         "MeshMaterialList { 0; 2; 0, 0;; } }\n"},
        {"compressed garbage", std::string(CompressedGarbage, sizeof CompressedGarbage - 1)},
    };
    for (const auto& [what, text] : cases)
    {
        XFileMeshData mesh;
        std::string error;
        EXPECT_FALSE(XFileImport::Load(reinterpret_cast<const uint8_t*>(text.data()), text.size(), mesh, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_TRUE(mesh.vertices.empty() && mesh.indices.empty()) << what;
    }
}

TEST(XFileImportTest, ATimeLimitEndsAnImportThatRunsPastIt)
{
    // A binary mesh that claims 100 million vertices and holds one: the
    // importer spends seconds on it before it finds the data short.
    test::XBinaryTokens tokens;
    tokens.Open("Mesh");
    tokens.Ints({100000000});
    tokens.Floats({0.0f, 0.0f, 0.0f});
    tokens.Close();
    std::vector<uint8_t> file = test::XTestBytes("xof 0302bin 0032");
    file.insert(file.end(), tokens.bytes.begin(), tokens.bytes.end());

    XFileMeshData mesh;
    std::string error;
    EXPECT_FALSE(XFileImport::Load(file.data(), file.size(), mesh, error, 100));
    EXPECT_EQ(error, "the importer took too long");
}

// The headless reader on the recording device, with the material and
// texture containers of a started graphics device.
class XFileTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        materials = MaterialContainer::GetInstance();
        ASSERT_NE(materials, nullptr);
    }

    static bool LoadBytes(XFile& file, const std::vector<uint8_t>& bytes)
    {
        return file.LoadFromMemory(bytes.data(), bytes.size());
    }

    MaterialContainer* materials = nullptr;
};

struct MeshPicture
{
    uint32_t vertexFormat = 0;
    uint32_t primitiveCount = 0;
    std::vector<std::array<float, 11>> vertices;
    std::vector<uint32_t> indices;
    std::vector<std::array<int32_t, 5>> subsets;
    std::vector<std::string> materialNames;

    bool operator==(const MeshPicture&) const = default;
};

MeshPicture PictureOf(const XFile& file)
{
    MeshPicture picture;
    picture.vertexFormat = file.vertexFormat;
    picture.primitiveCount = file.primitiveCount;
    for (const MeshVertex& v : file.vertices)
    {
        float colour;
        std::memcpy(&colour, &v.colour, 4);
        picture.vertices.push_back({v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                    v.texCoord0.x, v.texCoord0.y, colour, v.tangent.x, v.texCoord1.x});
    }
    picture.indices = file.indices;
    for (const RenderGeometry& subset : file.subsets)
    {
        picture.subsets.push_back({static_cast<int32_t>(subset.primitiveType), subset.firstVertex, subset.vertexCount,
                                   subset.startIndex, subset.primitiveCount});
        const auto* material = dynamic_cast<const MaterialResource*>(subset.GetMaterial());
        picture.materialNames.push_back(material != nullptr ? material->GetName().GetText() : "?");
    }
    return picture;
}

TEST_F(XFileTest, TextBinaryAndCompressedFormsOfOneMeshGiveTheSameModelMesh)
{
    test::XTestMesh cube = test::CubeMesh("crate.tga");
    // A frame that turns and moves the cube, so every form bakes it alike.
    cube.frame = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0.5f, -0.25f, 3, 1};
    const std::vector<uint8_t> text = test::XTestBytes(test::XTestText(cube));
    const std::vector<uint8_t> binary = test::XTestBinary(cube);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> forms = {
        {"text", text},
        {"binary", binary},
        {"compressed text", test::XTestCompressed(text)},
        {"compressed binary", test::XTestCompressed(binary)},
    };
    std::vector<MeshPicture> pictures;
    for (const auto& [what, bytes] : forms)
    {
        XFile file;
        ASSERT_TRUE(LoadBytes(file, bytes)) << what << "\n" << LogText();
        pictures.push_back(PictureOf(file));
    }
    const MeshPicture& picture = pictures[0];
    EXPECT_EQ(picture.vertexFormat, 0x45u);
    EXPECT_EQ(picture.primitiveCount, 12u);
    EXPECT_EQ(picture.vertices.size(), 24u);
    EXPECT_EQ(picture.indices.size(), 36u);
    ASSERT_EQ(picture.subsets.size(), 2u);
    // Material 0 draws the -z side (2 faces), material 1 the other five.
    EXPECT_EQ(picture.subsets[0], (std::array<int32_t, 5>{3, 0, 4, 0, 2}));
    EXPECT_EQ(picture.subsets[1], (std::array<int32_t, 5>{3, 4, 20, 6, 10}));
    EXPECT_EQ(picture.materialNames[0], "crate.tga");
    for (size_t i = 1; i < pictures.size(); ++i)
    {
        // The copies of "+Default" differ only in their unique suffixes.
        pictures[i].materialNames[1] = picture.materialNames[1];
        EXPECT_TRUE(pictures[i] == picture) << forms[i].first;
    }
    // The -z side, turned by the frame (a point p goes to (0.5 - p.z,
    // p.y - 0.25, p.x + 3)), faces +x.
    for (uint32_t v = 0; v < 4; ++v)
    {
        const auto& vertex = picture.vertices[v];
        EXPECT_FLOAT_EQ(vertex[0], 1.5f) << v;
        EXPECT_FLOAT_EQ(vertex[3], 1.0f) << v;
    }
}

TEST_F(XFileTest, SubsetsGetTheirMaterialsShadersAndTexturesAsTheFileNamesThem)
{
    XFile first;
    first.name = String("Models/Props/first");
    test::XTestMesh cube = test::CubeMesh("crate.tga");
    ASSERT_TRUE(LoadBytes(first, test::XTestBytes(test::XTestText(cube))));
    ASSERT_EQ(first.subsets.size(), 2u);

    auto* textured = dynamic_cast<StaticMaterial*>(first.subsets[0].GetMaterial());
    ASSERT_NE(textured, nullptr);
    EXPECT_STREQ(textured->GetName().GetText(), "crate.tga");
    EXPECT_TRUE(LogHas("Warning: MaterialContainer::GetMaterial(), unable to find the material crate.tga\r\n"));
    ASSERT_EQ(textured->GetTextureCount(), 1);
    ASSERT_NE(textured->GetTexture(0), nullptr);
    // The texture is looked for beside the mesh (the folder of its name).
    EXPECT_TRUE(LogHas("Models/Props/crate")) << LogText();

    auto* plain = dynamic_cast<StaticMaterial*>(first.subsets[1].GetMaterial());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::string(plain->GetName().GetText()).rfind("+Default_", 0), 0u) << plain->GetName().GetText();
    EXPECT_EQ(plain->GetTextureCount(), 0);

    // A second file naming the same texture shares that material, still with
    // one stage; its untextured material is a copy of its own.
    const int32_t referencesBefore = textured->GetReferenceCount();
    {
        XFile second;
        second.name = String("Models/Props/second");
        ASSERT_TRUE(LoadBytes(second, test::XTestBinary(cube)));
        EXPECT_EQ(second.subsets[0].GetMaterial(), textured);
        EXPECT_EQ(textured->GetTextureCount(), 1);
        EXPECT_NE(second.subsets[1].GetMaterial(), plain);
        EXPECT_EQ(textured->GetReferenceCount(), referencesBefore + 2) << "the reader's and its subset's";
    }
    EXPECT_EQ(textured->GetReferenceCount(), referencesBefore) << "both given back with the reader";
    EXPECT_TRUE(TextureContainer::GetInstance()->GetCurrentTextureFolder().IsEmpty()) << "the folder note is restored";
}

TEST_F(XFileTest, ASubsetWhoseMaterialIdHasNoMaterialGetsADefaultCopyAndAWarning)
{
    // Three references to one global material: the importer keeps one
    // material and hands the faces of the third reference id 2.
    const std::string text = R"(xof 0302txt 0032
Material Red { 1.0;0.0;0.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { "red.tga"; } }
Mesh M {
  3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;
  2; 3;0,1,2;, 3;0,2,1;;
  MeshMaterialList { 3; 2; 0, 2;; { Red } { Red } { Red } }
}
)";
    XFile file;
    file.name = String("Models/refs");
    ASSERT_TRUE(LoadBytes(file, test::XTestBytes(text))) << LogText();
    ASSERT_EQ(file.subsets.size(), 2u);
    const auto* known = dynamic_cast<const MaterialResource*>(file.subsets[0].GetMaterial());
    const auto* missing = dynamic_cast<const MaterialResource*>(file.subsets[1].GetMaterial());
    ASSERT_NE(known, nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(known->GetName().GetText(), "red.tga");
    EXPECT_EQ(std::string(missing->GetName().GetText()).rfind("+Default_", 0), 0u) << missing->GetName().GetText();
    EXPECT_EQ(missing->GetTextureCount(), 0);
    EXPECT_EQ(LogCount("Warning: XFile::ReadSubsets(), Models/refs has no material 2 of 1 for a subset, using a copy of "
                       "+Default\r\n"),
              1u)
        << LogText();
    EXPECT_EQ(file.subsets[1].primitiveCount, 1);
}

TEST_F(XFileTest, LoadReadsTheLowerCasedPathAndAppendsTheExtensionOnlyWhenMissing)
{
    const std::string text = test::XTestText(test::CubeMesh(""));
    test::WriteTextFile("models/box.x", text);
    test::WriteTextFile("Models/Plain.x", text);
    {
        XFile file;
        EXPECT_TRUE(file.Load(String("Models/Box.X")));
        EXPECT_STREQ(file.name.GetText(), "models/box");
        EXPECT_EQ(file.primitiveCount, 12u);
    }
    {
        XFile file;
        EXPECT_TRUE(file.Load(String("Models/Plain")));
        EXPECT_STREQ(file.name.GetText(), "Models/Plain");
        EXPECT_EQ(file.primitiveCount, 12u);
    }
    {
        XFile file;
        EXPECT_FALSE(file.Load(String("Models/missing.x")));
        EXPECT_TRUE(file.subsets.empty());
    }
    {
        test::WriteTextFile("models/broken.x", "xof 0302txt 0032\nMesh M { 3; 0;0;0;");
        XFile file;
        EXPECT_FALSE(file.Load(String("Models/broken.x")));
        EXPECT_TRUE(LogHas("Error: XFile::LoadFromMemory(), couldn't read models/broken: ")) << LogText();
    }
}

// With the shader switch on (a device that turns it on, as the shader tests
// do) and the shader containers making empty shaders by name, the subsets'
// materials name their shaders.
class ShaderDevice : public D3DGraphicsDevice
{
public:
    explicit ShaderDevice(std::unique_ptr<RecordingDevice> recording)
        : D3DGraphicsDevice(nullptr, false, 1024, 768, false, std::move(recording))
    {
        shadersEnabled = true;
    }
};

TEST_F(XFileTest, ShadersFollowWhetherTheMeshHasTextureCoordinates)
{
    StopDevice();
    graphics = std::make_unique<ShaderDevice>(std::make_unique<RecordingDevice>());
    ASSERT_TRUE(graphics->Initialise());
    VertexShaderContainer::GetInstance()->SetLoading(false);
    PixelShaderContainer::GetInstance()->SetLoading(false);

    const std::string untextured = R"(xof 0302txt 0032
Mesh M {
  3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;
  1; 3;0,1,2;;
  MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; } }
}
)";
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t format;
        const char* vertexShader;
        const char* pixelShader;
    };
    const Case cases[] = {
        {"texture coordinates", test::XTestBytes(test::XTestText(test::CubeMesh(""))), 0x45, "vs_Tex", "ps_Tex"},
        {"none", test::XTestBytes(untextured), 0x1, "vs_Diffuse", "ps_Col"},
    };
    for (const Case& c : cases)
    {
        XFile file;
        ASSERT_TRUE(LoadBytes(file, c.bytes)) << c.what;
        EXPECT_EQ(file.vertexFormat, c.format) << c.what;
        for (const RenderGeometry& subset : file.subsets)
        {
            const Material* material = subset.GetMaterial();
            ASSERT_NE(material->GetVertexShader(), nullptr) << c.what;
            ASSERT_NE(material->GetPixelShader(), nullptr) << c.what;
            EXPECT_STREQ(material->GetVertexShader()->GetName().GetText(), c.vertexShader) << c.what;
            EXPECT_STREQ(material->GetPixelShader()->GetName().GetText(), c.pixelShader) << c.what;
        }
    }
}

} // namespace
} // namespace velmar
