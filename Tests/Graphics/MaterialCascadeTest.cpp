// Tests of materials turned into device state: the texture-stage cascade
// for each case of lighting, vertex colour and stage count, the texture
// factor in and out of the ambient pass, the lighting-pass copy of a
// material with the equal depth test of the lighting pass, a normal-map
// stage that ends the cascade whatever the draw before left, and a spot
// light that switches the device light off.
#include "Graphics/D3DRenderStateManager.h"

#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/TextureContainer.h"
#include "GraphicsTestFixture.h"
#include "TestMaterial.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

using test::TestLight;
using test::TestPassState;

// Short names for the state values, so that a row of the case table below stays readable. They are
// uint32_t because they are compared with the cached states, which come back in that type.
constexpr uint32_t Disable = TextureOpValue::Disable;
constexpr uint32_t SelectArg1 = TextureOpValue::SelectArg1;
constexpr uint32_t Modulate = TextureOpValue::Modulate;
constexpr uint32_t BlendTextureAlpha = TextureOpValue::BlendTextureAlpha;
constexpr uint32_t Diffuse = TextureArgValue::Diffuse;
constexpr uint32_t Current = TextureArgValue::Current;
constexpr uint32_t Tex = TextureArgValue::Texture;
constexpr uint32_t Factor = TextureArgValue::TextureFactor;

// Starts a device and reads back what SetMaterial and ApplyLight left in the state manager's
// cache, so the tests need no drawn picture. Materials come from Make and are given back in
// TearDown.
class MaterialCascadeTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        // GetCachedStageState and GetCachedRenderState are called through the derived type. The
        // cast is unchecked, so it relies on StartDevice having set up the Direct3D kind of
        // manager.
        states = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance());
        materials = MaterialContainer::GetInstance();
        texture = TextureContainer::GetInstance()->GetDefaultTexture();
    }

    void TearDown() override
    {
        // A test may have pointed the manager at a TestPassState on its own stack, which is gone
        // by now. Putting the render target manager back first keeps later code from reading
        // through a dead pointer.
        states->SetRenderPassState(RenderTargetManager::GetInstance());
        for (MaterialResource* material : made)
        {
            materials->Release(material);
        }
        TextureContainer::GetInstance()->Release(texture);
    }

    // Makes a material whose stages all show the default texture. The caller gets a plain pointer
    // and must not release it, since the reference is kept in made until TearDown.
    StaticMaterial* Make(uint8_t flags, int stageCount)
    {
        // The suffix keeps the names apart in the container: the case table alone makes nine
        // materials in one test.
        const String name = String("Case") + materials->GetUniqueSuffix();
        auto* material = static_cast<StaticMaterial*>(materials->CreateMaterial(name, String("")));
        material->SetFlags(flags);
        for (int i = 0; i < stageCount; ++i)
        {
            material->AddTexture(texture, 0);
        }
        made.push_back(material);
        return material;
    }

    uint32_t StageState(int stage, TextureStageState state) const
    {
        return states->GetCachedStageState(stage, state);
    }

    D3DRenderStateManager* states = nullptr;
    MaterialContainer* materials = nullptr;
    Texture* texture = nullptr;
    // References to give back in TearDown, which also runs when a failed ASSERT leaves a test
    // early.
    std::vector<MaterialResource*> made;
};

// The first fields after the name are the input, the rest the expected state. The field light says
// whether the pass offers a light, lighting whether the device's lighting must end up on; they are
// apart because a material may be lit or not.
struct CascadeCase
{
    const char* what;
    uint8_t flags;
    int stages;
    bool light;
    // Stage 0's colour op, first and second argument, and stage 1's op.
    uint32_t op0;
    uint32_t first0;
    // Zero means not checked: SelectArg1 reads only the first argument, so whatever the second
    // holds has no effect.
    uint32_t second0;
    uint32_t op1;
    bool lighting;
};

// All rows run on one device, so each cascade is built over what the row before left. The fourth
// row leaves Lighting at 1, for example, and the fifth, lit but without a light, must bring it
// back to 0.
TEST_F(MaterialCascadeTest, EachCaseBuildsItsCascade)
{
    constexpr uint8_t Plain = StaticMaterial::DefaultFlags;
    constexpr uint8_t VertexColour = Plain | StaticMaterial::FlagVertexColour;
    constexpr uint8_t Lit = Plain | StaticMaterial::FlagLit;
    // In stage 0 Current stands for the vertex or lit colour, as no stage comes before it. This is
    // why the rows with vertex colours or lighting may expect Current where the plain ones expect
    // Factor.
    const CascadeCase cases[] = {
        {"untextured: the texture factor", Plain, 0, false, SelectArg1, Factor, 0, Disable, false},
        {"untextured with vertex colours", VertexColour, 0, false, SelectArg1, Diffuse, 0, Disable, false},
        {"untextured lit", Lit, 0, true, SelectArg1, Current, 0, Disable, true},
        {"untextured lit with vertex colours", Lit | VertexColour, 0, true, SelectArg1, Diffuse, 0, Disable, true},
        {"lit without a light is unlit", Lit, 0, false, SelectArg1, Factor, 0, Disable, false},
        {"one texture times the factor", Plain, 1, false, Modulate, Tex, Factor, Disable, false},
        {"one texture times the vertex colour", VertexColour, 1, false, Modulate, Tex, Current, Disable, false},
        {"two textures blend by the second's alpha", Plain, 2, false, Modulate, Tex, Factor, BlendTextureAlpha,
         false},
        {"lit textures modulate the lit colour", Lit, 2, true, Modulate, Current, Tex, Modulate, true},
    };
    TestPassState pass;
    TestLight light;
    states->SetRenderPassState(&pass);
    for (const CascadeCase& c : cases)
    {
        pass.light = c.light ? &light : nullptr;
        StaticMaterial* material = Make(c.flags, c.stages);
        states->SetMaterial(material);
        EXPECT_EQ(StageState(0, TextureStageState::ColourOp), c.op0) << c.what;
        // Alpha goes through the same operation as colour in stage 0, so one expected value serves
        // both.
        EXPECT_EQ(StageState(0, TextureStageState::AlphaOp), c.op0) << c.what;
        EXPECT_EQ(StageState(0, TextureStageState::ColourArg1), c.first0) << c.what;
        if (c.second0 != 0)
        {
            EXPECT_EQ(StageState(0, TextureStageState::ColourArg2), c.second0) << c.what;
        }
        EXPECT_EQ(StageState(1, TextureStageState::ColourOp), c.op1) << c.what;
        if (c.stages < 8)
        {
            // The stage after the last one in use must end the cascade: stage 2 for two textures,
            // stage 1 for one. Without textures it is stage 1 as well, because stage 0 still
            // passes on the plain colour.
            EXPECT_EQ(StageState(c.stages == 0 ? 1 : c.stages, TextureStageState::ColourOp), Disable) << c.what;
        }
        EXPECT_EQ(states->GetCachedRenderState(RenderState::Lighting), c.lighting ? 1u : 0u) << c.what;
    }
}

// In the ambient pass the factor is diffuse times material ambient times pass ambient: red 0.5 * 1
// * 0.5, green 1 * 0.5 * 0.5 and blue 0.25 * 1 * 1 all give 0.25. The alpha expected is 1, neither
// the diffuse's 0.5 nor the pass's 0.
TEST_F(MaterialCascadeTest, TheTextureFactorIsTheDiffuseOrTheAmbientPassProduct)
{
    TestPassState pass;
    states->SetRenderPassState(&pass);
    StaticMaterial* material = Make(StaticMaterial::DefaultFlags, 0);
    material->SetDiffuse(Colour(0.5f, 1.0f, 0.25f, 0.5f));
    material->SetAmbient(Colour(1.0f, 0.5f, 1.0f, 1.0f));
    states->SetMaterial(material);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::TextureFactor), material->GetDiffuse().ToARGB());
    pass.passMode = 1;
    pass.ambientColour = Colour(0.5f, 0.5f, 1.0f, 0.0f);
    // The same material is set again and only the pass has changed, so this call must not be
    // skipped as a repeat.
    states->SetMaterial(material);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::TextureFactor), Colour(0.25f, 0.25f, 0.25f, 1.0f).ToARGB());
}

// The ambient pass (mode 1) writes depth; the lighting pass (mode 2) then draws the same surface
// with One and One, adding its light to what is there. The Equal test limits that to the pixels
// whose surface the first pass left in front.
TEST_F(MaterialCascadeTest, TheLightingPassCopyAddsOverTheAmbientPassWhereTheDepthIsEqual)
{
    StaticMaterial* stone = Make(StaticMaterial::DefaultFlags, 1);
    MaterialResource* copy = materials->CreateCopy(stone->GetName(), "+Lighting");
    made.push_back(copy);
    copy->MakeLightingPass();

    RenderTargetManager* frame = RenderTargetManager::GetInstance();
    // No TestPassState is used here: the pass mode set on the frame is what SetMaterial has to
    // follow.
    ASSERT_TRUE(frame->BeginRender(nullptr));
    frame->SetPassMode(1);
    states->SetMaterial(stone);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::ZFunc), CompareValue::LessEqual);
    frame->SetPassMode(2);
    states->SetMaterial(copy);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::ZEnable), ZBufferType::True);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::SrcBlend), BlendValue::One);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::DestBlend), BlendValue::One);
    EXPECT_EQ(states->GetCachedRenderState(RenderState::ZFunc), CompareValue::Equal);
    frame->EndRender();
    // The end of the frame must undo the Equal test, or later draws would show only where their
    // depth matches exactly.
    EXPECT_EQ(states->GetCachedRenderState(RenderState::ZFunc), CompareValue::LessEqual);
    EXPECT_EQ(frame->GetPassMode(), 0);
    // The source keeps its own settings.
    EXPECT_TRUE(stone->GetZWrites());
    EXPECT_EQ(stone->GetSrcBlend(), 4);
}

TEST_F(MaterialCascadeTest, ANormalMapStageEndsTheCascadeWhateverTheDrawBeforeLeft)
{
    StaticMaterial* three = Make(StaticMaterial::DefaultFlags, 3);
    StaticMaterial* bumped = Make(StaticMaterial::DefaultFlags, 3);
    bumped->SetStage(2, texture, 1);
    for (bool threeFirst : {false, true})
    {
        if (threeFirst)
        {
            states->SetMaterial(three);
            // Makes sure the leftover is really there: stage 2 is blending just before the normal
            // map must switch it off.
            ASSERT_EQ(StageState(2, TextureStageState::ColourOp), BlendTextureAlpha);
        }
        states->SetMaterial(bumped);
        EXPECT_EQ(StageState(2, TextureStageState::ColourOp), Disable) << threeFirst;
        // Stage 1 is off too, though only stage 2 was marked as a normal map, so the cascade ends
        // one stage earlier than the textures do.
        EXPECT_EQ(StageState(1, TextureStageState::ColourOp), Disable) << threeFirst;
        EXPECT_EQ(StageState(1, TextureStageState::ColourArg2), TextureArgValue::Constant) << threeFirst;
    }
}

TEST_F(MaterialCascadeTest, ASpotLightSwitchesTheDeviceLightOffInsteadOfKeepingThePreviousOne)
{
    TestPassState pass;
    TestLight light;
    pass.light = &light;
    states->SetRenderPassState(&pass);
    // Leaves an enabled directional light in slot 0, the state that a skipped update would wrongly
    // keep.
    states->ApplyLight();
    ASSERT_TRUE(Device().IsLightEnabled(0));
    // Forgets the calls made so far, so the SetLight count after the loop covers only types 2 and
    // 3.
    Calls().calls.clear();
    for (int type : {2, 3})
    {
        light.type = type;
        states->ApplyLight();
        EXPECT_FALSE(Device().IsLightEnabled(0)) << type;
        EXPECT_EQ(Device().GetLight(0).type, DeviceLightType::Directional) << "nothing else was sent";
    }
    EXPECT_EQ(Calls().Count(DeviceOp::SetLight), 0u);
    // A light that the device can show must switch the slot on again and replace the directional
    // data still stored there.
    light.type = 1;
    states->ApplyLight();
    EXPECT_TRUE(Device().IsLightEnabled(0));
    EXPECT_EQ(Device().GetLight(0).type, DeviceLightType::Point);
}

} // namespace
} // namespace velmar
