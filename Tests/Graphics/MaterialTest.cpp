// Tests of static materials and the material container: the defaults, the
// stages and their counted textures, copies that outlive their source, the
// lighting-pass form, the built-in materials, lookups that never fail, the
// per-base copies and the texture copies.
#include "Graphics/MaterialContainer.h"

#include "Foundation/ResourceType.h"
#include "Graphics/AnimatedMaterial.h"
#include "Graphics/MaterialContainerException.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace velmar
{
namespace
{

// Exercises static and animated materials through the two shared containers, which are fetched
// once the device has started. Tests create materials and textures by name, change or copy them,
// and read back settings, log lines and reference counts. Creation gives the test one reference,
// and each stage that holds a texture adds another, so the counts show who still owns what. Tests
// hand back what they create or look up with a counted call, because the containers are not owned
// by the fixture.
class MaterialTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        materials = MaterialContainer::GetInstance();
        textures = TextureContainer::GetInstance();
        ASSERT_NE(materials, nullptr);
    }

    // The cast is unchecked, so this relies on the container making a static material here. The
    // caller owns the one reference that comes with it and must release it.
    StaticMaterial* NewStatic(const char* name)
    {
        return static_cast<StaticMaterial*>(materials->CreateMaterial(String(name), String("")));
    }

    // A texture made through the container, without an image.
    Texture* NewTexture(const char* name)
    {
        return textures->CreateTexture(String(name), String(""));
    }

    MaterialContainer* materials = nullptr;
    TextureContainer* textures = nullptr;
};

TEST_F(MaterialTest, AFreshStaticMaterialReadsTheDefaults)
{
    StaticMaterial* material = NewStatic("Fresh");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetResourceType(), ResourceType::StaticMaterial);
    EXPECT_EQ(material->GetTextureCount(), 0);
    EXPECT_FALSE(material->HasTextures());
    // 0x4C is 0100 1100 in binary: three bits set, matching the three flags that read true below,
    // while the other five read false.
    EXPECT_EQ(material->GetFlags(), 0x4C);
    EXPECT_TRUE(material->GetZWrites());
    EXPECT_TRUE(material->GetZEnable());
    EXPECT_TRUE(material->GetCollision());
    EXPECT_FALSE(material->GetVertexColour() || material->GetLit() || material->GetAlphaBlend() ||
                 material->GetAlphaTest() || material->GetFog());
    EXPECT_EQ(material->GetFillMode(), 2);
    EXPECT_EQ(material->GetCullMode(), 2);
    EXPECT_EQ(material->GetSrcBlend(), 4);
    EXPECT_EQ(material->GetDestBlend(), 5);
    EXPECT_EQ(material->GetAlphaFunc(), 5);
    EXPECT_EQ(material->GetAlphaRef(), 0);
    EXPECT_FLOAT_EQ(material->GetSpecularPower(), 25.0f);
    EXPECT_FLOAT_EQ(material->GetTransparency(), 1.0f);
    EXPECT_FLOAT_EQ(material->GetPointSize(), 1.0f);
    EXPECT_FLOAT_EQ(material->GetDepthBias(), 0.0f);
    EXPECT_EQ(material->GetFogColour(), 0xFF000000u);
    EXPECT_FLOAT_EQ(material->GetDiffuse().g, 1.0f);
    EXPECT_FLOAT_EQ(material->GetEmissive().a, 0.0f);
    materials->Release(material);
}

TEST_F(MaterialTest, SetTextureBeyondTheStagesAppendsExactlyOneAndSetStageRestoresTheStageDefaults)
{
    StaticMaterial* material = NewStatic("Stages");
    Texture* first = NewTexture("First");
    Texture* second = NewTexture("Second");
    // The material has no stages yet, so index 5 is out of range. The texture lands in a single
    // new stage at index 0 instead of padding the list up to six.
    material->SetTexture(5, first, 0);
    ASSERT_EQ(material->GetTextureCount(), 1);
    EXPECT_EQ(material->GetTexture(0), first);
    // One reference is the test's own from creation, the other belongs to the stage.
    EXPECT_EQ(first->GetReferenceCount(), 2);

    TextureStage* stage = material->GetStage(0);
    ASSERT_NE(stage, nullptr);
    // These fields are moved off their defaults so that the reset done by SetStage can be seen;
    // left alone, the checks below would pass even if nothing were restored.
    stage->addressU = 1;
    stage->magFilter = 1;
    stage->borderColour = 0xFF00FF00;
    stage->textureCoords = 1;
    stage->matrix.m[12] = 0.5f;
    material->SetStage(0, second, 1);
    // Starting from -1 makes an output that the getters fail to write show up as a mismatch.
    int u = -1, v = -1, w = -1, mag = -1, min = -1, mip = -1;
    material->GetAddressModes(0, u, v, w);
    material->GetFilters(0, mag, min, mip);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(mag, 2);
    EXPECT_EQ(material->GetBorderColour(0), 0xFFFFFFFFu);
    EXPECT_EQ(material->GetTextureCoords(0), 0);
    Matrix4 matrix;
    EXPECT_FLOAT_EQ(material->GetTextureMatrix(matrix, 0).m[12], 0.0f);
    // This is the 1 passed as the last argument of SetStage, so the reset does not wipe the value
    // given in the same call.
    EXPECT_EQ(material->IsNormalMap(0), 1);
    EXPECT_EQ(first->GetReferenceCount(), 1) << "the replaced texture was given back";
    EXPECT_EQ(second->GetReferenceCount(), 2);

    materials->Release(material);
    EXPECT_EQ(second->GetReferenceCount(), 1) << "the material gives its textures back when it goes";
    textures->Release(first);
    textures->Release(second);
}

TEST_F(MaterialTest, ACopyKeepsItsTexturesAfterTheSourceIsGone)
{
    StaticMaterial* source = NewStatic("Source");
    Texture* texture = NewTexture("Shared");
    source->AddTexture(texture, 0);
    source->SetFlags(0x93);
    source->SetDiffuse(Colour(0.25f, 0.5f, 0.75f, 1.0f));
    // The test gives up its own reference, leaving the source material as the only holder. From
    // here on the texture survives only if the copy counts it properly.
    textures->Release(texture);
    ASSERT_EQ(texture->GetReferenceCount(), 1);

    StaticMaterial* copy = NewStatic("Copy");
    *copy = *source;
    *copy = *copy;
    // One reference for the source and one for the copy. Assigning the copy to itself must neither
    // drop the texture nor count it a second time.
    EXPECT_EQ(texture->GetReferenceCount(), 2);
    materials->Release(source);
    ASSERT_EQ(copy->GetTextureCount(), 1);
    EXPECT_EQ(copy->GetTexture(0), texture);
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    EXPECT_EQ(copy->GetFlags(), 0x93);
    EXPECT_FLOAT_EQ(copy->GetDiffuse().b, 0.75f);
    EXPECT_EQ(copy->GetName(), String("Copy")) << "the resource part is not copied";
    // The copy holds the last counted reference to the texture, so the texture pointer is not used
    // after this.
    materials->Release(copy);
}

TEST_F(MaterialTest, TheLightingPassFormAddsWithoutDepthWritesOnceAndForAll)
{
    StaticMaterial* material = NewStatic("Lit");
    // Both flags start opposite to the default: the alpha test must survive the change, while
    // depth testing must be switched back on.
    material->SetFlag(StaticMaterial::FlagAlphaTest, true);
    material->SetFlag(StaticMaterial::FlagZEnable, false);
    material->MakeLightingPass();
    const uint8_t once = material->GetFlags();
    // A second call must change nothing. Code that toggled flags instead of setting them would
    // undo the first call here.
    material->MakeLightingPass();
    EXPECT_EQ(material->GetFlags(), once);
    EXPECT_FALSE(material->GetZWrites());
    EXPECT_TRUE(material->GetZEnable());
    EXPECT_TRUE(material->GetAlphaBlend());
    EXPECT_TRUE(material->GetAlphaTest()) << "the alpha test is kept";
    // One and one is the same blend pair that the built-in +LightingPass material carries.
    EXPECT_EQ(material->GetSrcBlend(), 1);
    EXPECT_EQ(material->GetDestBlend(), 1);
    materials->Release(material);
}

TEST_F(MaterialTest, ANameWithAFolderEmptiesTheCurrentTextureFolderForEveryLaterName)
{
    StaticMaterial* material = NewStatic("Named");
    // The folder is put in front of names that have none, so Moss is looked for as
    // Models/Rock/Moss.dds. Shared/Stone brings its own folder, is used as it stands and clears
    // the current one, which is why Grass is then looked for with no folder at all.
    textures->SetCurrentTextureFolder(String("Models/Rock/"));
    material->AddTextureByName(String("Moss"), 0);
    EXPECT_TRUE(LogHas("unable to find texture Models/Rock/Moss.dds\r\n"));
    material->AddTextureByName(String("Shared/Stone"), 0);
    material->AddTextureByName(String("Grass"), 0);
    EXPECT_TRUE(LogHas("unable to find texture Shared/Stone.dds\r\n"));
    EXPECT_TRUE(LogHas("unable to find texture Grass.dds\r\n"));
    EXPECT_TRUE(textures->GetCurrentTextureFolder().IsEmpty());
    ASSERT_EQ(material->GetTextureCount(), 3);
    // Each stage holds the default texture once: the lookup's own reference
    // was given back.
    Texture* fallback = textures->GetDefaultTexture();
    // This count includes the reference just taken by GetDefaultTexture, which is given back at
    // the end. Only the difference matters, since others may hold the default texture too: three
    // stages gone means three references fewer.
    const int32_t held = fallback->GetReferenceCount();
    materials->Release(material);
    EXPECT_EQ(fallback->GetReferenceCount(), held - 3);
    textures->Release(fallback);
}

// One row of expected settings. The rows are filled by position, so the order of these fields has
// to match the table in the test.
struct BuiltInCase
{
    const char* name;
    uint8_t flags;
    int fill;
    int cull;
    int srcBlend;
    int destBlend;
    float pointSize;
    float depthBias;
};

TEST_F(MaterialTest, TheBuiltInMaterialsAreMadeWithTheirFlagsAndSettings)
{
    // The flags can be read against the default 0x4C. For example, 0x4D adds only the lowest bit,
    // the vertex colour flag, and 0x58 clears 0x04 and sets 0x10. Materials named for a texture
    // still have no stage of their own; GetTextureMaterial adds one to a copy.
    const BuiltInCase cases[] = {
        {"+Default", 0x4C, 2, 2, 4, 5, 1.0f, 0.0f},
        {"+VertexColour", 0x4D, 2, 2, 4, 5, 1.0f, 0.0f},
        {"+Texture", 0x4C, 2, 2, 4, 5, 1.0f, 0.0f},
        {"+VertexColourAlpha", 0x59, 2, 0, 4, 5, 1.0f, 0.0f},
        {"+TextureVertexColourAlpha", 0x59, 2, 0, 4, 5, 1.0f, 0.0f},
        {"+2DVertexColourAlpha", 0x51, 2, 0, 4, 5, 1.0f, 0.0f},
        {"+2DTextureVertexColourAlpha", 0x51, 2, 0, 4, 5, 1.0f, 0.0f},
        {"+2DTextureVertexColourOneOne", 0x51, 2, 0, 1, 1, 1.0f, 0.0f},
        {"+WireframeAlpha", 0x58, 1, 0, 4, 5, 1.0f, -500.0f},
        {"+PointAlpha", 0x58, 0, 0, 4, 5, 2.0f, -500.0f},
        {"+2DWireframeAlpha", 0x58, 1, 0, 4, 5, 1.0f, 0.0f},
        {"+BillboardAlpha", 0x58, 2, 0, 4, 5, 1.0f, 0.0f},
        {"+BillboardOneOne", 0x59, 2, 0, 1, 1, 1.0f, 0.0f},
        {"+BillboardSrcAlphaInvSrcAlpha", 0x59, 2, 0, 4, 5, 1.0f, 0.0f},
        {"+AmbientPass", 0x4C, 2, 2, 4, 5, 1.0f, 0.0f},
        {"+AmbientPassTex", 0x4C, 2, 2, 4, 5, 1.0f, 0.0f},
        {"+LightingPass", 0x58, 2, 2, 1, 1, 1.0f, 0.0f},
        {"+LightingPassTex", 0x58, 2, 2, 1, 1, 1.0f, 0.0f},
        {"+LightingPassTexCol", 0x58, 2, 2, 1, 1, 1.0f, 0.0f},
    };
    for (const BuiltInCase& expected : cases)
    {
        // What Get returns is not released here, unlike the results of GetMaterial, which are
        // counted.
        const auto* material = static_cast<const StaticMaterial*>(materials->Get(String(expected.name)));
        ASSERT_NE(material, nullptr) << expected.name;
        // The pointer has already been cast, so the type has to be confirmed before the getters of
        // the static material are trusted; a mismatch ends the test.
        ASSERT_EQ(material->GetResourceType(), ResourceType::StaticMaterial) << expected.name;
        EXPECT_EQ(material->GetFlags(), expected.flags) << expected.name;
        EXPECT_EQ(material->GetFillMode(), expected.fill) << expected.name;
        EXPECT_EQ(material->GetCullMode(), expected.cull) << expected.name;
        EXPECT_EQ(material->GetSrcBlend(), expected.srcBlend) << expected.name;
        EXPECT_EQ(material->GetDestBlend(), expected.destBlend) << expected.name;
        EXPECT_FLOAT_EQ(material->GetPointSize(), expected.pointSize) << expected.name;
        EXPECT_FLOAT_EQ(material->GetDepthBias(), expected.depthBias) << expected.name;
        EXPECT_EQ(material->GetTextureCount(), 0) << expected.name;
        EXPECT_EQ(material->GetGroup(), nullptr) << expected.name;
    }
    EXPECT_EQ(materials->GetDefaultMaterial(), materials->Get(String("+Default")));
}

TEST_F(MaterialTest, AnUnknownNameIsWarnedAboutOnceAndThenFound)
{
    // A miss still yields a material and registers it under the missing name. The second call
    // therefore finds that same object, adds a reference and logs nothing more.
    MaterialResource* first = materials->GetMaterial(String("Nowhere"));
    ASSERT_NE(first, nullptr);
    MaterialResource* second = materials->GetMaterial(String("Nowhere"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(LogCount("Warning: MaterialContainer::GetMaterial(), unable to find the material Nowhere\r\n"), 1u);
    EXPECT_THROW(materials->Acquire(String("Elsewhere")), MaterialContainerException);
    materials->Release(first);
    materials->Release(second);
    // Two lookups took two references, so after two releases the entry made for the missing name
    // is gone as well.
    EXPECT_FALSE(materials->Exists(String("Nowhere")));
}

TEST_F(MaterialTest, FindMaterialTakesTheFirstNameThatContainsTheText)
{
    StaticMaterial* rock = NewStatic("Models/RockStone_3");
    StaticMaterial* wall = NewStatic("Models/WallStone_4");
    // Both names contain Stone. The rock was created first and also sorts first, so this check
    // does not tell which of the two orders decides.
    EXPECT_EQ(materials->FindMaterial(String("Stone")), rock);
    EXPECT_EQ(materials->FindMaterial(String("WallStone")), wall);
    EXPECT_EQ(materials->FindMaterial(String("Marble")), nullptr);
    EXPECT_EQ(materials->FindMaterial(String("")), materials->GetResources().begin()->second);
    EXPECT_EQ(rock->GetReferenceCount(), 1) << "finding adds no reference";
    materials->Release(rock);
    materials->Release(wall);
}

TEST_F(MaterialTest, ACopyIsNamedPrefixBaseAndSuffixEvenWhenTheBaseIsMissing)
{
    StaticMaterial* stone = NewStatic("Stone");
    stone->SetFillMode(1);
    // The suffix is read before the copy is made, because it is the one the next copy will carry.
    // Reading it does not use it up, or the name below would not match.
    const String suffix = materials->GetUniqueSuffix();
    MaterialResource* copy = materials->CreateCopy(String("Stone"), "+Ambient");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), String("+AmbientStone") + suffix);
    EXPECT_EQ(copy->GetFillMode(), 1);
    static_cast<StaticMaterial*>(copy)->SetFillMode(0);
    EXPECT_EQ(stone->GetFillMode(), 1) << "the copy's settings are its own";

    // Read afresh, since the copy above has taken the previous suffix.
    const String nextSuffix = materials->GetUniqueSuffix();
    MaterialResource* orphan = materials->CreateCopy(String("Gone"), "+Lighting");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetName(), String("+LightingGone") + nextSuffix);
    // With the base missing, the copy falls back to the default flags. Adding 0 turns the uint8_t
    // into an int, so a failure prints a number.
    EXPECT_EQ(static_cast<StaticMaterial*>(orphan)->GetFlags() + 0, 0x4C);
    EXPECT_TRUE(LogHas("Warning: MaterialContainer::CreateCopy(), unable to find material Gone\r\n"));
    // The name is saved first because the release below drops the last reference, and the material
    // cannot be asked for it afterwards.
    const String orphanName = orphan->GetName();
    EXPECT_EQ(materials->Release(orphan), 0);
    EXPECT_FALSE(materials->Exists(orphanName));
    materials->Release(copy);
    materials->Release(stone);
}

TEST_F(MaterialTest, OneTextureCopyIsSharedPerBaseAndTexture)
{
    Texture* first = NewTexture("Glyphs");
    Texture* second = NewTexture("Icons");
    const String base("+2DTextureVertexColourAlpha");
    // The first two calls share base and texture and so must give one object with two references.
    // The third differs only in the texture and must give another.
    MaterialResource* a = materials->GetTextureMaterial(base, first);
    MaterialResource* b = materials->GetTextureMaterial(base, first);
    MaterialResource* c = materials->GetTextureMaterial(base, second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->GetTextureCount(), 1);
    EXPECT_EQ(c->GetTexture(0), second);
    EXPECT_EQ(static_cast<StaticMaterial*>(a)->GetFlags() + 0, 0x51);

    // A base that already has a stage of its own gives a new copy each time.
    StaticMaterial* layered = NewStatic("Layered");
    layered->AddTexture(first, 0);
    MaterialResource* d = materials->GetTextureMaterial(String("Layered"), second);
    MaterialResource* e = materials->GetTextureMaterial(String("Layered"), second);
    EXPECT_NE(d, e);
    // The base's own stage is copied and the requested texture is added after it, 1 + 1 = 2.
    EXPECT_EQ(d->GetTextureCount(), 2);
    // The first two entries are the same pointer, so it is released twice on purpose, once for
    // each reference taken.
    for (MaterialResource* material : {a, b, c, d, e})
    {
        materials->Release(material);
    }
    materials->Release(layered);
    textures->Release(first);
    textures->Release(second);
}

TEST_F(MaterialTest, TheUpdateAdvancesCopiesOfAnimatedMaterialsAsWellAsTheirSources)
{
    auto* animated =
        static_cast<AnimatedMaterial*>(materials->CreateMaterial(String("Blink"), String("AnimatedMaterial")));
    ASSERT_NE(animated, nullptr);
    // Two frames of one second each. They differ in the vertex colour flag, clear in the first
    // material and set in the second, which lets the last check tell which frame is being read.
    animated->AddFrame(materials->Get(String("+Default")), 1.0f);
    animated->AddFrame(materials->Get(String("+VertexColour")), 1.0f);
    animated->SetFrame(0);
    auto* copy = static_cast<AnimatedMaterial*>(materials->CreateCopy(String("Blink"), "+Ambient"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetResourceType(), ResourceType::AnimatedMaterial);
    EXPECT_EQ(copy->GetCurrentFrameIndex(), 0);
    // The container is updated once and neither material directly, so the copy moves only if the
    // container tracks copies too. A step of 1.5 seconds passes the first frame's 1.0 and stops
    // halfway through the second, at index 1.
    materials->Update(1.5f);
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(copy->GetCurrentFrameIndex(), 1);
    EXPECT_TRUE(copy->GetVertexColour()) << "reads follow the frame that shows";
    materials->Release(copy);
    materials->Release(animated);
}

} // namespace
} // namespace velmar
