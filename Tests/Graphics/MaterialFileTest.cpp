// Tests of the material-file reader: definitions and their registered names,
// every body keyword and value table with their fallbacks, stage lines,
// parents from the file and from the container, the errors that end a load,
// animated materials and their frames, inline blocks read into one reader,
// a file as the model exporter writes it, and the references the reader
// holds and gives back.
#include "Graphics/MaterialFile.h"

#include "Foundation/ResourceType.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"
#include "Graphics/AnimatedMaterial.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/MaterialFileException.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/PixelShader.h"
#include "Graphics/PixelShaderContainer.h"
#include "Graphics/VertexShader.h"
#include "Graphics/VertexShaderContainer.h"
#include "GraphicsTestFixture.h"
#include "ShaderTestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace velmar
{
namespace
{

// Loads material text through a real file and looks at the entries the reader made. Each Load
// writes the same path again, so a test can run many texts one after the other.
class MaterialFileTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        materials = MaterialContainer::GetInstance();
        ASSERT_NE(materials, nullptr);
    }

    // Writes the text as "Models/box.mtrl" and loads it the way the model
    // loader does.
    bool Load(MaterialFile& reader, const std::string& text)
    {
        test::WriteTextFile("Models/box.mtrl", text);
        // The path is given without its extension and is also the prefix of the registered names:
        // "Rock" is registered as "Models/boxRock_" and a suffix.
        return reader.Load(String("Models/box"));
    }

    // The entry of that name as written, without a reference; null if none.
    static MaterialResource* Entry(const MaterialFile& reader, const char* name)
    {
        for (const MaterialFileEntry& entry : reader.GetEntries())
        {
            if (entry.name == name)
            {
                return entry.material;
            }
        }
        return nullptr;
    }

    // Null both for a missing entry and for one of another type, so the cast is only reached when
    // it is valid. Tests check the result before they use it.
    static StaticMaterial* Static(const MaterialFile& reader, const char* name)
    {
        MaterialResource* material = Entry(reader, name);
        if (material == nullptr || material->GetResourceType() != ResourceType::StaticMaterial)
        {
            return nullptr;
        }
        return static_cast<StaticMaterial*>(material);
    }

    MaterialContainer* materials = nullptr;
};

TEST_F(MaterialFileTest, AnEmptyDefinitionIsLitAndRegisteredUnderPrefixNameAndSuffix)
{
    MaterialFile reader;
    // The second definition has neither a comment nor a body, and both are optional: each
    // definition must still give an entry.
    ASSERT_TRUE(Load(reader, "Material \"Rock\" // the plain one\n{\n}\nMaterial \"Bare\"\n"));
    ASSERT_EQ(reader.GetEntries().size(), 2u);
    StaticMaterial* rock = Static(reader, "Rock");
    ASSERT_NE(rock, nullptr);
    // 0x4E is collision 0x40, depth test 0x08, depth writes 0x04 and lit 0x02. The flag rows of
    // the body cases further down each start from this value.
    EXPECT_EQ(rock->GetFlags(), 0x4E);
    EXPECT_TRUE(rock->GetLit());
    EXPECT_EQ(rock->GetVertexShader(), nullptr) << "the shader switch is off";
    EXPECT_EQ(rock->GetPixelShader(), nullptr);
    const std::string name = rock->GetName().GetText();
    // With a start position of 0, rfind can match only at the beginning, so this tests the prefix
    // and leaves the generated suffix open.
    EXPECT_EQ(name.rfind("Models/boxRock_", 0), 0u) << name;
    EXPECT_EQ(materials->Get(rock->GetName()), rock);
    EXPECT_EQ(rock->GetReferenceCount(), 1) << "the reader holds the creation reference";
    EXPECT_NE(Static(reader, "Bare"), nullptr);
}

// GetMaterial and GetOrCreateMaterial differ only in the missing case shown here: the first
// throws, the second warns and hands out a copy. Both give the caller a reference that must be
// released.
TEST_F(MaterialFileTest, LookupsIgnoreCaseAndAMissingNameGetsAFreshDefaultCopy)
{
    MaterialFile reader;
    ASSERT_TRUE(Load(reader, "Material \"StoneWall\"\n"));
    MaterialResource* wall = reader.GetMaterial(String("stonewall"));
    EXPECT_EQ(wall, Entry(reader, "StoneWall"));
    // One reference is the reader's and one the caller's, taken by the lookup.
    EXPECT_EQ(wall->GetReferenceCount(), 2);
    materials->Release(wall);
    EXPECT_THROW(reader.GetMaterial(String("Marble")), MaterialFileException);

    MaterialResource* stand = reader.GetOrCreateMaterial(String("Marble"));
    ASSERT_NE(stand, nullptr);
    EXPECT_TRUE(LogHas("Warning: MaterialFile::GetOrCreateMaterial(), unable to find material Marble\r\n"));
    EXPECT_NE(stand, materials->GetDefaultMaterial());
    EXPECT_EQ(std::string(stand->GetName().GetText()).rfind("+Default_", 0), 0u);
    // 0x4C is 0x4E without the lit bit 0x02: a definition in a file starts lit, a copy takes what
    // its source has.
    EXPECT_EQ(static_cast<StaticMaterial*>(stand)->GetFlags(), 0x4C) << "a copy of +Default is not lit";
    // The only reference is the caller's; the reader keeps none, so the release below is the last
    // one.
    EXPECT_EQ(stand->GetReferenceCount(), 1);
    materials->Release(stand);
}

// With the shader switch on, which only tests turn on.
class MaterialFileShaderTest : public MaterialFileTest
{
protected:
    // Replaces the base SetUp instead of calling it, because the device here must be a
    // ShaderTestDevice. The shader files are written before Initialise, as the default shaders
    // have to exist once it is done.
    void SetUp() override
    {
        test::WriteDefaultShaders();
        test::WriteTextFile("Shaders/ps_Red.hlsl", "float4 main() : COLOR\n{\n    return float4(1, 0, 0, 1);\n}\n");
        graphics = std::make_unique<test::ShaderTestDevice>(nullptr, 1024, 768, std::move(pending));
        ASSERT_TRUE(graphics->Initialise());
        materials = MaterialContainer::GetInstance();
        vertexShaders = VertexShaderContainer::GetInstance();
        pixelShaders = PixelShaderContainer::GetInstance();
        ASSERT_NE(vertexShaders->GetDefaultShader(), nullptr) << LogText();
        ASSERT_NE(pixelShaders->GetDefaultShader(), nullptr) << LogText();
    }

    VertexShaderContainer* vertexShaders = nullptr;
    PixelShaderContainer* pixelShaders = nullptr;
};

// Follows the reference counts of the default shaders through a load and the reader's end. A
// material that swaps a default shader for a named one must give the default's reference back, and
// each material must release its shaders when it goes.
TEST_F(MaterialFileShaderTest, AFileMaterialGetsTheDefaultShadersAndANamedShaderReplacesOne)
{
    VertexShader* defaultVertex = vertexShaders->GetDefaultShader();
    PixelShader* defaultPixel = pixelShaders->GetDefaultShader();
    // The counts are taken before the load because the defaults already have holders; only the
    // change from here matters.
    const int32_t vertexCount = defaultVertex->GetReferenceCount();
    const int32_t pixelCount = defaultPixel->GetReferenceCount();
    {
        MaterialFile reader;
        ASSERT_TRUE(Load(reader, "Material \"Plain\"\n"
                                 "Material \"Red\"\n{\n\tPixelShader \"ps_Red\"\n\tVertexShader 7\n}\n"
                                 "Material \"Copy\" : \"+Default\"\n"));
        const StaticMaterial* plain = Static(reader, "Plain");
        const StaticMaterial* red = Static(reader, "Red");
        const StaticMaterial* copy = Static(reader, "Copy");
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(red, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(plain->GetVertexShader(), defaultVertex);
        EXPECT_EQ(plain->GetPixelShader(), defaultPixel);
        EXPECT_EQ(red->GetVertexShader(), defaultVertex) << "a shader name must be a string";
        ASSERT_NE(red->GetPixelShader(), nullptr);
        EXPECT_NE(red->GetPixelShader(), defaultPixel) << LogText();
        // Just the material is left as holder, so the reference taken while the shader was looked
        // up has been given back.
        EXPECT_EQ(red->GetPixelShader()->GetReferenceCount(), 1) << "the material holds exactly one reference";
        EXPECT_EQ(copy->GetVertexShader(), nullptr) << "a copy takes its parent's shaders, and +Default has none";
        // Plain and Red hold the default vertex shader, as Red's line with the number 7 is
        // ignored. Copy has none, hence 2 more.
        EXPECT_EQ(defaultVertex->GetReferenceCount(), vertexCount + 2);
        // Only Plain still holds the default pixel shader: Red exchanged it for its own, and Copy
        // has none.
        EXPECT_EQ(defaultPixel->GetReferenceCount(), pixelCount + 1);
    }
    // The reader is gone here and its materials with it, so both counts must be back where they
    // started.
    EXPECT_EQ(defaultVertex->GetReferenceCount(), vertexCount);
    EXPECT_EQ(defaultPixel->GetReferenceCount(), pixelCount);
    EXPECT_FALSE(pixelShaders->Exists(String("ps_Red"))) << "the named shader went with its material";
}

// A piece of material body, a getter and the value it must give. Reading as double lets one table
// hold integers, floats and 32-bit colours, all of which a double represents exactly, so the
// comparison can be strict.
struct BodyCase
{
    const char* body;
    std::function<double(const StaticMaterial&)> read;
    double expected;
};

// Each row loads one body into a material of its own. Rows with two lines first set a value and
// then give a bad or empty one, which shows whether the second line keeps the first value or falls
// back: "AlphaTest 20" then "AlphaTest" keeps 20, while "Diffuse 0 0 0 0" then "Diffuse 1 1" goes
// to an alpha of 1.
TEST_F(MaterialFileTest, BodyLinesSetTheirValuesWithClampsAndFallbacks)
{
    // Each row differs from 0x4E by the bits it switches: "AlphaTest 300" adds 0x20 and gives
    // 0x6E, "Collision 0" takes 0x40 away and gives 0x0E. A switch without a number counts as on,
    // so "VertexColour yes" sets its bit and "ZWrites off" leaves depth writes on.
    const auto flags = [](const StaticMaterial& m) { return m.GetFlags(); };
    // An unknown word gives 1, the value of ONE, while no word or a quoted one gives 4. The two
    // fallbacks are different and should stay so.
    const auto src = [](const StaticMaterial& m) { return m.GetSrcBlend(); };
    // "AlphaBlend ONE" names only the source, and the destination is then 5.
    const auto dest = [](const StaticMaterial& m) { return m.GetDestBlend(); };
    // The reference value is limited to 255, so 300 becomes 255; a line without a number still
    // switches the test on but leaves the value alone.
    const auto ref = [](const StaticMaterial& m) { return m.GetAlphaRef(); };
    // Only bare words are recognised: wireframe gives 1, but the quoted "WIREFRAME" gives 2, just
    // like the unknown word dotted.
    const auto fill = [](const StaticMaterial& m) { return m.GetFillMode(); };
    const auto cull = [](const StaticMaterial& m) { return m.GetCullMode(); };
    // An unknown word gives 7 and a quoted one 5, so here too the two kinds of bad value end
    // differently.
    const auto func = [](const StaticMaterial& m) { return m.GetAlphaFunc(); };
    // The power is kept between 1 and 127: 500 becomes 127 and 0 becomes 1. A word instead of a
    // number gives 25.
    const auto power = [](const StaticMaterial& m) { return m.GetSpecularPower(); };
    // Channels are limited to 0 to 1 and then cut down to a byte. For "2 -1 0.5" red is FF, green
    // 00 and blue 0.5 * 255 = 127.5, cut to 7F; the missing fourth value makes alpha 00, so the
    // result is 0x00FF007F.
    const auto fog = [](const StaticMaterial& m) { return m.GetFogColour(); };
    // A colour needs three numbers, and a missing fourth makes alpha 0. With fewer the whole
    // colour falls back, to 1 in the ambient and diffuse rows and to an alpha of 0 for emissive.
    // An unknown keyword is skipped with its block, so the "Lit 0" under Shininess changes
    // nothing, and a sampler line outside a texture block does not create a stage.
    const BodyCase cases[] = {
        {"Ambient 0.5 0.5 0.5", [](const StaticMaterial& m) { return m.GetAmbient().a; }, 0.0},
        {"Ambient 0.5 0.25 0.5", [](const StaticMaterial& m) { return m.GetAmbient().g; }, 0.25},
        {"Ambient 0.5 0.5 0.5 1", [](const StaticMaterial& m) { return m.GetAmbient().a; }, 1.0},
        {"Ambient 0 0 0\nAmbient bright", [](const StaticMaterial& m) { return m.GetAmbient().r; }, 1.0},
        {"Diffuse 0 0 0 0\nDiffuse 1 1", [](const StaticMaterial& m) { return m.GetDiffuse().a; }, 1.0},
        {"Specular 0.75 0 0 0.5", [](const StaticMaterial& m) { return m.GetSpecular().r; }, 0.75},
        {"Emissive 1 1 1 1\nEmissive x", [](const StaticMaterial& m) { return m.GetEmissive().a; }, 0.0},
        {"AlphaTest 300", ref, 255},
        {"AlphaTest 300", flags, 0x6E},
        {"AlphaTest 20\nAlphaTest", ref, 20},
        {"SpecularPower 500", power, 127},
        {"SpecularPower 0", power, 1},
        {"SpecularPower 40.5", power, 40.5},
        {"SpecularPower high", power, 25},
        {"Transparency", [](const StaticMaterial& m) { return m.GetTransparency(); }, 0.0},
        {"Transparency 2", [](const StaticMaterial& m) { return m.GetTransparency(); }, 1.0},
        {"Transparency 0.25", [](const StaticMaterial& m) { return m.GetTransparency(); }, 0.25},
        {"FillMode \"WIREFRAME\"", fill, 2},
        {"FillMode wireframe", fill, 1},
        {"FillMode point", fill, 0},
        {"FillMode dotted", fill, 2},
        {"CullMode sideways", cull, 2},
        {"CullMode none", cull, 0},
        {"CullMode \"NONE\"", cull, 2},
        {"AlphaBlend ONE", src, 1},
        {"AlphaBlend ONE", dest, 5},
        {"AlphaBlend ONE", flags, 0x5E},
        {"AlphaBlend", src, 4},
        {"AlphaBlend destcolor invblendfactor", dest, 14},
        {"AlphaBlend \"ONE\" \"ZERO\"", src, 4},
        {"AlphaBlend nothing", src, 1},
        {"AlphaFunc greater", func, 4},
        {"AlphaFunc bogus", func, 7},
        {"AlphaFunc \"LESS\"", func, 5},
        {"VertexColour", flags, 0x4F},
        {"VertexColour\nVertexColour 0", flags, 0x4E},
        {"VertexColour yes", flags, 0x4F},
        {"Lit 0", flags, 0x4C},
        {"Lit 0\nLit 2", flags, 0x4E},
        {"Collision 0", flags, 0x0E},
        {"ZWrites 0", flags, 0x4A},
        {"ZEnable 0.0", flags, 0x46},
        {"ZWrites off", flags, 0x4E},
        {"Fog 1", flags, 0xCE},
        {"Fog 1\nFog 0", flags, 0x4E},
        {"MagFilter POINT\nAddressU CLAMP", [](const StaticMaterial& m) { return m.GetTextureCount(); }, 0},
        {"FogColour 1 0 0 1", fog, 0xFFFF0000u},
        {"FogColour 2 -1 0.5", fog, 0x00FF007Fu},
        {"FogColour 0 0 0 0\nFogColour x", fog, 0xFFFFFFFFu},
        {"PointSize 4", [](const StaticMaterial& m) { return m.GetPointSize(); }, 4.0},
        {"DepthBias -2", [](const StaticMaterial& m) { return m.GetDepthBias(); }, -2.0},
        {"FogStartDistance 10", [](const StaticMaterial& m) { return m.GetFogStartDistance(); }, 10.0},
        {"FogEndDistance 20.5", [](const StaticMaterial& m) { return m.GetFogEndDistance(); }, 20.5},
        {"FOGENDDISTANCE 30", [](const StaticMaterial& m) { return m.GetFogEndDistance(); }, 30.0},
        {"Shininess 9\n{\nLit 0\n}", flags, 0x4E},
        {"VertexShader \"vs_Diffuse\"\nPixelShader \"ps_Col\"",
         [](const StaticMaterial& m) { return m.GetVertexShader() != nullptr || m.GetPixelShader() != nullptr; },
         0},
    };
    for (const BodyCase& c : cases)
    {
        // A new reader for each row, so that "M" can only be the material of this body and the
        // previous one is released.
        MaterialFile reader;
        ASSERT_TRUE(Load(reader, std::string("Material \"M\"\n{\n") + c.body + "\n}\n")) << c.body;
        const StaticMaterial* material = Static(reader, "M");
        ASSERT_NE(material, nullptr) << c.body;
        EXPECT_DOUBLE_EQ(c.read(*material), c.expected) << c.body;
    }
}

// A block under a texture line sets that stage alone. The three texture lines give two stages,
// since the last one names its texture with a bare word, and the "Lit 0" inside the first block
// must not reach the material.
TEST_F(MaterialFileTest, StageLinesSetTheStageJustAppended)
{
    MaterialFile reader;
    ASSERT_TRUE(Load(reader, "Material \"M\"\n"
                             "{\n"
                             "\tTextureMap \"rock.dds\" \"CLAMP\"\n"
                             "\t{\n"
                             "\t\tMipMaps 0\n"
                             "\t\tAddressU clamp\n"
                             "\t\tAddressV MIRROR\n"
                             "\t\tAddressW sideways\n"
                             "\t\tMagFilter point\n"
                             "\t\tMinFilter anisotropic\n"
                             "\t\tMipFilter none\n"
                             "\t\tBorderColour 1 0 0\n"
                             "\t\tTextureCoords 1\n"
                             "\t\tLit 0\n"
                             "\t}\n"
                             "\tNormalMap \"rock_n\"\n"
                             "\t{\n"
                             "\t\tTextureCoords two\n"
                             "\t\tBorderColour 0.5 0.5\n"
                             "\t\tMagFilter \"POINT\"\n"
                             "\t}\n"
                             "\tTextureMap rock\n"
                             "}\n"));
    const StaticMaterial* material = Static(reader, "M");
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GetTextureCount(), 2) << "a texture name must be a string";
    EXPECT_TRUE(material->GetLit()) << "a stage line sets nothing of the material";
    EXPECT_NE(material->GetTexture(0), nullptr);
    // Starts at -1, a value that no mode or filter expected here has, so an output that is never
    // written shows up as a failure.
    int u = -1, v = -1, w = -1, mag = -1, min = -1, mip = -1;
    material->GetAddressModes(0, u, v, w);
    material->GetFilters(0, mag, min, mip);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 2);
    // The word sideways is unknown and falls back to 0, while clamp and MIRROR are found whatever
    // their case.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(mag, 1);
    EXPECT_EQ(min, 3);
    EXPECT_EQ(mip, 0);
    // Three numbers are enough for the border colour and leave alpha at 00, as for the fog colour.
    EXPECT_EQ(material->GetBorderColour(0), 0x00FF0000u);
    EXPECT_EQ(material->GetTextureCoords(0), 1);
    EXPECT_EQ(material->IsNormalMap(0), 0);

    EXPECT_EQ(material->IsNormalMap(1), 1);
    // The second stage is fed bad values throughout: a word for the coordinate set gives 0, two
    // numbers for the border give opaque white, and a quoted filter name gives 2 instead of the 1
    // that a bare point gives.
    EXPECT_EQ(material->GetTextureCoords(1), 0);
    EXPECT_EQ(material->GetBorderColour(1), 0xFFFFFFFFu);
    material->GetFilters(1, mag, min, mip);
    EXPECT_EQ(mag, 2);
}

TEST_F(MaterialFileTest, AParentFromTheFileIsCopiedExactlyAndOneFromTheContainerByPartOfItsName)
{
    // "+AmbientPass" holds the text "A" too, and comes first in the
    // container's name order: the reader's own definition wins.
    MaterialFile reader;
    // B finds its parent among the reader's own entries by whole name, whatever the case. C's
    // "+VertexCol" is not in the file, so it is searched for in the container, where part of a
    // name is enough.
    ASSERT_TRUE(Load(reader, "Material \"A\"\n{\nLit 0\nDiffuse 0.25 0.5 0.75 1\nTextureMap \"rock\"\nCullMode none\n}\n"
                             "Material \"B\" : \"a\"\n{\nPointSize 3\n}\n"
                             "Material \"C\" : \"+VertexCol\"\n"));
    const StaticMaterial* a = Static(reader, "A");
    const StaticMaterial* b = Static(reader, "B");
    const StaticMaterial* c = Static(reader, "C");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    // A definition without a parent starts lit, so this also shows that B did not begin from that
    // default and then copy only some of the values.
    EXPECT_FALSE(b->GetLit()) << "a copy is lit only when its parent is";
    EXPECT_EQ(b->GetFlags(), a->GetFlags());
    EXPECT_FLOAT_EQ(b->GetDiffuse().g, 0.5f);
    EXPECT_EQ(b->GetCullMode(), 0);
    ASSERT_EQ(b->GetTextureCount(), 1);
    // The copy shows the same texture object as its parent instead of loading the file again.
    EXPECT_EQ(b->GetTexture(0), a->GetTexture(0));
    EXPECT_FLOAT_EQ(b->GetPointSize(), 3.0f);
    // B's own PointSize line must not reach back into the parent it was copied from.
    EXPECT_FLOAT_EQ(a->GetPointSize(), 1.0f);
    EXPECT_EQ(a->GetReferenceCount(), 1) << "the parent's lookup reference is given back";
    // 0x4D is the unlit 0x4C with the vertex colour bit 0x01.
    EXPECT_EQ(c->GetFlags(), 0x4D) << "a copy of +VertexColour, not lit";
}

TEST_F(MaterialFileTest, AnAnimatedMaterialStepsThroughFramesReadEarlier)
{
    MaterialFile reader;
    // Of Blink's three frame lines two count: the extra word after the first is ignored, and the
    // last has no duration and adds nothing. The Diffuse line is no frame and adds none either.
    // Frames name materials defined further up, again without regard to case.
    ASSERT_TRUE(Load(reader, "Material \"Red\"\nMaterial \"Blue\"\n{\nCullMode none\n}\n"
                             "AnimatedMaterial \"Blink\"\n{\n"
                             "\tMaterialFrame \"red\" 0.5 extra\n"
                             "\tMaterialFrame \"Blue\" 0.5\n"
                             "\tMaterialFrame \"Blue\"\n"
                             "\tDiffuse 1 0 0\n"
                             "}\n"
                             "AnimatedMaterial \"Blink2\" : \"Blink\"\n{\n\tMaterialFrame \"Red\" 2\n}\n"));
    auto* blink = static_cast<AnimatedMaterial*>(Entry(reader, "Blink"));
    auto* blink2 = static_cast<AnimatedMaterial*>(Entry(reader, "Blink2"));
    ASSERT_NE(blink, nullptr);
    ASSERT_NE(blink2, nullptr);
    EXPECT_EQ(blink->GetResourceType(), ResourceType::AnimatedMaterial);
    ASSERT_EQ(blink->GetFrameCount(), 2);
    EXPECT_EQ(blink->GetFrame(0).material, Entry(reader, "Red"));
    EXPECT_EQ(blink->GetCurrentFrameIndex(), 0);
    EXPECT_FLOAT_EQ(blink->GetTimeLeft(), 0.0f) << "the reset leaves 0 s on the first frame";
    // The first frame has no time left even though its line says 0.5, so any step, however short,
    // moves on to the second.
    blink->Update(0.1f);
    EXPECT_EQ(blink->GetCurrentFrameIndex(), 1);
    // Blue is the frame with "CullMode none", so the 0 can only come from the frame now showing.
    EXPECT_EQ(blink->GetCullMode(), 0) << "reads follow the current frame";

    // The two frames copied from Blink and one of its own. The own frame comes last, so it has
    // index 2.
    ASSERT_EQ(blink2->GetFrameCount(), 3) << "frames are appended after the parent's";
    EXPECT_EQ(blink2->GetFrame(2).material, Entry(reader, "Red"));
    EXPECT_FLOAT_EQ(blink2->GetFrame(2).duration, 2.0f);
    EXPECT_EQ(blink2->GetCurrentFrameIndex(), 0);
}

// A frame is refused when it would show the material that holds it, as that would never end, and
// skipped when its name has not been read yet. Neither stops the load: the third frame and the
// definitions after it are still made.
TEST_F(MaterialFileTest, AFrameThatCannotBeShownIsLoggedAndTheLoadGoesOn)
{
    MaterialFile reader;
    ASSERT_TRUE(Load(reader, "Material \"Red\"\n"
                             "AnimatedMaterial \"Loop\"\n{\n"
                             "\tMaterialFrame \"Loop\" 1\n"
                             "\tMaterialFrame \"Later\" 1\n"
                             "\tMaterialFrame \"Red\" 1\n"
                             "}\n"
                             "AnimatedMaterial \"Outer\"\n{\n\tMaterialFrame \"Loop\" 1\n}\n"
                             "Material \"Later\"\n"));
    auto* loop = static_cast<AnimatedMaterial*>(Entry(reader, "Loop"));
    ASSERT_NE(loop, nullptr);
    // One frame is left of three, and it has moved up to index 0.
    ASSERT_EQ(loop->GetFrameCount(), 1);
    EXPECT_EQ(loop->GetFrame(0).material, Entry(reader, "Red"));
    // A frame holds a reference to its material, so being shown by Outer counts beside the
    // reader's entry.
    EXPECT_EQ(loop->GetReferenceCount(), 2) << "the reader's and the outer frame's";
    EXPECT_TRUE(LogHas("Error: Animated material \"Loop\" cannot show \"Loop\" as a frame"));
    EXPECT_TRUE(LogHas("Warning: Animated material \"Loop\" skips frame \"Later\""));
    auto* outer = static_cast<AnimatedMaterial*>(Entry(reader, "Outer"));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetFrameCount(), 1) << "an animated frame is a frame like any other";
    // Later is defined after its use in Loop, so the skipped frame does not mean that the material
    // is missing from the file.
    EXPECT_NE(Entry(reader, "Later"), nullptr);
}

// Adding a frame has to check whether the new material contains the one it is added to. The check
// must visit shared materials once and not once for each path, or this load would not finish in
// any useful time.
TEST_F(MaterialFileTest, FramesOfFramesThatShareTheirMaterialsLoadInTimeThatGrowsWithTheirNumber)
{
    // Each level shows the one before twice: every path through the levels
    // would be 2^48 long.
    std::string text = "Material \"Level0\"\n";
    const int levels = 48;
    for (int level = 1; level <= levels; ++level)
    {
        // Both frames of a level name the same material below, so the number of paths doubles with
        // each level while the number of materials grows by one.
        const std::string below = "\"Level" + std::to_string(level - 1) + "\"";
        text += "AnimatedMaterial \"Level" + std::to_string(level) + "\"\n{\n\tMaterialFrame " + below +
                " 1\n\tMaterialFrame " + below + " 1\n}\n";
    }
    // Level48 does not contain Top, so the check for the first frame cannot stop early and has to
    // go through all the levels. The second frame must then be refused.
    text += "AnimatedMaterial \"Top\"\n{\n\tMaterialFrame \"Level48\" 1\n\tMaterialFrame \"Top\" 1\n}\n";
    MaterialFile reader;
    ASSERT_TRUE(Load(reader, text));
    auto* top = static_cast<AnimatedMaterial*>(Entry(reader, "Top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetFrameCount(), 1) << "the frame that names its own material is still refused";
    // Level0 lies at the very bottom, so the search has to pass through every level to find it.
    EXPECT_TRUE(top->ContainsMaterial(Entry(reader, "Level0")));
}

// The text is one bad definition that is set between good ones, and the message is the part of the
// log it must leave.
struct FailureCase
{
    const char* what;
    const char* text;
    const char* message;
};

// Errors in a definition end the load with false, but the entries read before stay usable in the
// reader. Bad values in a body, by contrast, only fall back, as the body cases show.
TEST_F(MaterialFileTest, ABadDefinitionEndsTheLoadAndKeepsWhatWasReadBefore)
{
    const FailureCase cases[] = {
        {"a name that is a word", "Material Rock\n", "Unexpected tokens in material definition"},
        {"two names", "Material \"Rock\" \"Stone\"\n", "Unexpected tokens in material definition"},
        {"a parent without an operator", "Material \"Rock\" \"First\" \"Stone\"\n",
         "Unexpected tokens in material definition"},
        {"a token after the parent", "Material \"Rock\" : \"First\" 1\n", "Unexpected tokens in material definition"},
        {"another operator", "Material \"Rock\" = \"First\"\n", "Unexpected tokens in material definition"},
        {"no name", "AnimatedMaterial // none\n", "Unexpected tokens in material definition"},
        {"a parent found nowhere", "Material \"Rock\" : \"Nowhere\"\n", "Error: Unable to find material \"Nowhere\""},
        {"a static material with an animated parent", "Material \"Rock\" : \"Flash\"\n",
         "Static material \"Rock\" cannot inherit non-static material \"Flash\""},
        {"an animated material with a static parent", "AnimatedMaterial \"Rock\" : \"First\"\n",
         "Animated material \"Rock\" cannot inherit non-animated material \"First\""},
    };
    for (const FailureCase& c : cases)
    {
        MaterialFile reader;
        // First and Flash give the rows a static and an animated parent to name, and After shows
        // whether reading went on past the error.
        const std::string text = std::string("Material \"First\"\nAnimatedMaterial \"Flash\"\n") + c.text +
                                 "Material \"After\"\n";
        EXPECT_FALSE(Load(reader, text)) << c.what;
        EXPECT_TRUE(LogHas(c.message)) << c.what << "\n" << LogText();
        EXPECT_EQ(reader.GetEntries().size(), 2u) << c.what;
        EXPECT_EQ(Entry(reader, "After"), nullptr) << c.what << ": the lines after the error are not read";
        ASSERT_NE(Entry(reader, "First"), nullptr) << c.what;
        // In some rows First or Flash was looked up as a parent before the error came. A count of
        // 1 means that this reference was given back on the way out too.
        EXPECT_EQ(Entry(reader, "First")->GetReferenceCount(), 1) << c.what;
        EXPECT_EQ(Entry(reader, "Flash")->GetReferenceCount(), 1) << c.what;
    }
    // The first five messages have no line end of their own.
    EXPECT_TRUE(LogHas("Unexpected tokens in material definitionUnexpected tokens")) << LogText();
}

TEST_F(MaterialFileTest, OtherTopLevelLinesAreSkippedWithTheirChildren)
{
    MaterialFile reader;
    // The Material inside the Texture block must not be read, because definitions count only at
    // the top level. The lower-case keyword on the outer one shows that keywords ignore case.
    ASSERT_TRUE(Load(reader, "Texture \"x\"\n{\nMaterial \"Inner\"\n}\nmaterial \"Outer\"\n"));
    ASSERT_EQ(reader.GetEntries().size(), 1u);
    EXPECT_NE(Entry(reader, "Outer"), nullptr);
}

// Both a missing file and one that does not parse return false, with no exception and no error in
// the log. The second text leaves its brace open: nothing may be made from it, although the
// definition before the brace is complete.
TEST_F(MaterialFileTest, AMissingOrBrokenFileFailsQuietlyWithNothingMade)
{
    const size_t before = materials->GetCount();
    MaterialFile reader;
    EXPECT_FALSE(reader.Load(String("Models/nothing")));
    EXPECT_FALSE(Load(reader, "Material \"Open\"\n{\n"));
    EXPECT_TRUE(reader.GetEntries().empty());
    // The reader's list alone would not show a material that was made and then left behind in the
    // container.
    EXPECT_EQ(materials->GetCount(), before);
    EXPECT_FALSE(LogHas("Error")) << LogText();
}

// The reader holds one reference for each entry and gives it back when it is destroyed. A material
// that someone else also holds lives on; the others leave the container.
TEST_F(MaterialFileTest, TheReaderGivesBackItsReferencesAndATakenMaterialOutlivesIt)
{
    // The names are copied out of the inner block because Dropped no longer exists when the
    // container is asked about it.
    String kept;
    String dropped;
    MaterialResource* held = nullptr;
    {
        MaterialFile reader;
        ASSERT_TRUE(Load(reader, "Material \"Kept\"\nMaterial \"Dropped\"\nAnimatedMaterial \"Cycle\"\n{\n"
                                 "MaterialFrame \"Dropped\" 1\n}\n"));
        // This lookup takes a reference of the test's own, which keeps the material alive. Entry,
        // used for Dropped below, takes none.
        held = reader.GetMaterial(String("Kept"));
        kept = held->GetName();
        dropped = Entry(reader, "Dropped")->GetName();
    }
    EXPECT_EQ(materials->Get(kept), held);
    // The reader's reference is gone and only the one from GetMaterial is left.
    EXPECT_EQ(held->GetReferenceCount(), 1);
    EXPECT_FALSE(materials->Exists(dropped)) << "the animated material went too, and its frame with it";
    // Releasing the last reference also takes the name out of the container.
    materials->Release(held);
    EXPECT_FALSE(materials->Exists(kept));
}

// Blocks inside another script are read with LoadMaterial, which gets the first definition of a
// block and goes on through its siblings. Entries pile up in the reader, so a later block can name
// a parent from an earlier one.
TEST_F(MaterialFileTest, InlineBlocksReadIntoOneReaderWithoutAPrefixAndReachEachOther)
{
    test::WriteTextFile("SceneGraphs/garden.txt", "BillboardMaterials\n{\n"
                                                  "\tMaterial \"Leaf\"\n\t{\n\t\tAlphaTest 128\n\t}\n"
                                                  "}\n"
                                                  "BillboardMaterials\n{\n"
                                                  "\tMaterial \"DryLeaf\" : \"leaf\"\n"
                                                  "}\n");
    ScriptParser parser;
    ASSERT_TRUE(parser.Load("SceneGraphs/garden.txt"));
    // The root is the first top-level block and the second block is its sibling; the definitions
    // are the children of each.
    const ScriptNode* first = parser.GetRoot();
    ASSERT_NE(first, nullptr);
    const ScriptNode* second = first->GetNextSibling();
    ASSERT_NE(second, nullptr);
    MaterialFile reader;
    ASSERT_TRUE(reader.LoadMaterial(String(""), first->GetFirstChild()));
    ASSERT_TRUE(reader.LoadMaterial(String(""), second->GetFirstChild()));
    const StaticMaterial* dry = Static(reader, "DryLeaf");
    ASSERT_NE(dry, nullptr);
    // DryLeaf sets nothing itself, so 128 must have come from the Leaf of the first block.
    EXPECT_EQ(dry->GetAlphaRef(), 128);
    // The registered name starts with the material's own name, with no file path before it.
    EXPECT_EQ(std::string(Static(reader, "Leaf")->GetName().GetText()).rfind("Leaf_", 0), 0u);
    // A block without children has no first child, so a null node has to count as an empty block
    // and not as an error.
    EXPECT_TRUE(reader.LoadMaterial(String(""), nullptr));
}

// The exporter puts mode names in quotes and the stage settings on the texture line, with tabs and
// CRLF line ends. The reader takes mode names only as bare words and stage settings only from a
// block, so these values are lost while the numbers come through.
TEST_F(MaterialFileTest, AFileAsTheModelExporterWritesItReadsBackWithItsKnownDifferences)
{
    MaterialFile reader;
    ASSERT_TRUE(Load(reader, "Material \"Crate\"\r\n{\r\n"
                             "\tTextureMap\t\t\"crate\" \"CLAMP\"  \"POINT\" \"POINT\"  0.500 0.000 0.000 1.000\r\n"
                             "\tFillMode\t\t\"WIREFRAME\"\r\n"
                             "\tZWrites\t\t0\r\n"
                             "\tAlphaBlend\t\"ONE\" \"ZERO\"\r\n"
                             "\tAlphaTest\t\t128\r\n"
                             "\tCullMode\t\t\"NONE\"\r\n"
                             "\tAmbient\t\t0.500 0.250 0.125 1.000\r\n"
                             "\tSpecularPower\t\t10.0\r\n"
                             "}\r\n\r\n"
                             "Material \"Dots\"\r\n{\r\n"
                             "\tPointSize\t\t3.0\r\n"
                             "}\r\n\r\n"));
    const StaticMaterial* crate = Static(reader, "Crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->GetTextureCount(), 1);
    int u = -1, v = -1, w = -1, mag = -1, min = -1, mip = -1;
    crate->GetAddressModes(0, u, v, w);
    crate->GetFilters(0, mag, min, mip);
    EXPECT_EQ(u, 0) << "stage values on the texture line are ignored";
    // The quoted "POINT" on the texture line has no effect: a stage that had read it would have 1
    // here.
    EXPECT_EQ(mag, 2);
    EXPECT_EQ(crate->GetBorderColour(0), 0xFFFFFFFFu);
    // Quoted "WIREFRAME" and, in the next line, quoted "NONE" both end at the fallback 2, where
    // the bare words would give 1 and 0.
    EXPECT_EQ(crate->GetFillMode(), 2);
    EXPECT_EQ(crate->GetCullMode(), 2);
    // The factors in quotes are not read and stay at 4 and 5, yet the line still switches blending
    // on, as the flags below show.
    EXPECT_EQ(crate->GetSrcBlend(), 4);
    EXPECT_EQ(crate->GetDestBlend(), 5);
    EXPECT_EQ(crate->GetAlphaRef(), 128);
    // Starting from 0x4E, "ZWrites 0" takes away 0x04, which leaves 0x4A; blending adds 0x10 and
    // the alpha test 0x20, which makes 0x7A.
    EXPECT_EQ(crate->GetFlags(), 0x7A) << "lit, depth test, alpha blend and test, collision";
    EXPECT_FLOAT_EQ(crate->GetAmbient().b, 0.125f);
    EXPECT_FLOAT_EQ(crate->GetAmbient().a, 1.0f);
    EXPECT_FLOAT_EQ(crate->GetSpecularPower(), 10.0f);
    // The second definition must still be found after the blank line with its carriage return.
    ASSERT_NE(Static(reader, "Dots"), nullptr);
    EXPECT_FLOAT_EQ(Static(reader, "Dots")->GetPointSize(), 3.0f);
}

} // namespace
} // namespace velmar
