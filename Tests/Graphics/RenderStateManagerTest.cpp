// Tests of the state cache: every state is sent once and only when it
// changes, stage settings are filtered twice, and materials and the light
// become the device state the fixed-function cascade needs.
#include "Graphics/D3DRenderStateManager.h"

#include "Graphics/D3DRenderTarget.h"
#include "Graphics/D3DTexture.h"
#include "Graphics/Device/DeviceDefaults.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/TextureContainer.h"
#include "GraphicsTestFixture.h"
#include "TestMaterial.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace velmar
{
namespace
{

using test::TestLight;
using test::TestMaterial;
using test::TestPassState;
using test::TestStage;

// Checks that the Direct3D state manager keeps its cache in step with the device and sends a
// render or sampler state only when it differs. Tests call a setter, count the matching sends in
// the log, and read the value back from the device or the cache. Materials and the light are
// combined with the installed pass state (pass mode, light, scene ambient) into several states at
// once, so a changed pass shows only after another ApplyMaterial or ApplyLight. Matrices are not
// filtered.
class StateCacheTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        states = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance());
        // The start-up traffic is thrown away, but the cache stays filled, so a test begins with
        // cache and device in agreement.
        Calls().calls.clear();
    }

    // The pass state a test installs is a local that is gone by now, so the manager must drop its
    // pointer.
    void TearDown() override { states->SetRenderPassState(nullptr); }

    // Counts sends of this exact value; the same state sent with another value stays out of the
    // number.
    size_t RenderStateSends(RenderState state, uint32_t value)
    {
        return Calls().Count(DeviceOp::SetRenderState, {static_cast<uint32_t>(state), value});
    }

    size_t StageSends(uint32_t stage, TextureStageState state, uint32_t value)
    {
        return Calls().Count(DeviceOp::SetTextureStageState, {stage, static_cast<uint32_t>(state), value});
    }

    // Asks the device and not the cache, so a value that was cached but not sent shows up.
    uint32_t DeviceState(RenderState state)
    {
        uint32_t value = 0;
        Device().GetRenderState(state, value);
        return value;
    }

    D3DRenderStateManager* states = nullptr;
};

// One row of the setter test. The setter is called with false for the first value and true for the
// second, and first and second are what the device must receive. The first must differ from the
// device default and from the second, or the cache filters the send and the expected count of 1
// fails.
struct SetterCase
{
    const char* name;
    std::function<void(RenderStateManager&, bool second)> set;
    RenderState state;
    uint32_t first;
    uint32_t second;
};

// Test names print the case's name rather than its bytes.
void PrintTo(const SetterCase& c, std::ostream* out)
{
    *out << c.name;
}

// Joins the fixture with the row, so each row runs as its own test with its own SetUp.
class CachedSetterTest : public StateCacheTest, public ::testing::WithParamInterface<SetterCase>
{
};

TEST_P(CachedSetterTest, SendsTheDeviceValueOnceAndAgainOnlyWhenItChanges)
{
    const SetterCase& c = GetParam();
    c.set(*states, false);
    c.set(*states, false);
    EXPECT_EQ(RenderStateSends(c.state, c.first), 1u) << c.name << "\n" << Calls().ToString();
    c.set(*states, true);
    c.set(*states, true);
    EXPECT_EQ(RenderStateSends(c.state, c.second), 1u) << c.name << "\n" << Calls().ToString();
    // This counts the state with any value, which rules out an intermediate value sent on the way.
    EXPECT_EQ(Calls().Count(DeviceOp::SetRenderState, {static_cast<uint32_t>(c.state)}), 2u) << c.name;
    EXPECT_EQ(DeviceState(c.state), c.second) << c.name;
}

// The setters take positions in the manager's own tables, and the expected values are the
// device's. Compare position 2 is Equal and 6 is GreaterEqual; blend position 4 is SrcAlpha, 5
// InvSrcAlpha, 1 One and 0 Zero. Float states travel as the bits of the float: a depth bias of
// -500 is first scaled by 5.9604645e-8 to about -0.0000298, while a point size goes unscaled. Flag
// rows pass b or !b so that the first call already changes the device's starting value.
INSTANTIATE_TEST_SUITE_P(
    Setters, CachedSetterTest,
    ::testing::Values(
        SetterCase{"fill", [](RenderStateManager& s, bool b) { s.SetFillMode(b ? 1 : 0); }, RenderState::FillMode,
                   FillModeValue::Point, FillModeValue::Wireframe},
        SetterCase{"cull", [](RenderStateManager& s, bool b) { s.SetCullMode(b ? 1 : 0); }, RenderState::CullMode,
                   CullValue::None, CullValue::Clockwise},
        SetterCase{"zfunc", [](RenderStateManager& s, bool b) { s.SetZFunc(b ? 6 : 2); }, RenderState::ZFunc,
                   CompareValue::Equal, CompareValue::GreaterEqual},
        SetterCase{"alpha func", [](RenderStateManager& s, bool b) { s.SetAlphaFunc(b ? 7 : 5); },
                   RenderState::AlphaFunc, CompareValue::NotEqual, CompareValue::Always},
        SetterCase{"src blend", [](RenderStateManager& s, bool b) { s.SetSrcBlend(b ? 1 : 4); },
                   RenderState::SrcBlend, BlendValue::SrcAlpha, BlendValue::One},
        SetterCase{"dest blend", [](RenderStateManager& s, bool b) { s.SetDestBlend(b ? 0 : 5); },
                   RenderState::DestBlend, BlendValue::InvSrcAlpha, BlendValue::Zero},
        SetterCase{"z writes", [](RenderStateManager& s, bool b) { s.SetZWrites(b); }, RenderState::ZWriteEnable, 0,
                   1},
        SetterCase{"z enable", [](RenderStateManager& s, bool b) { s.SetZEnable(b); }, RenderState::ZEnable, 0, 1},
        SetterCase{"alpha blend", [](RenderStateManager& s, bool b) { s.SetAlphaBlend(!b); },
                   RenderState::AlphaBlendEnable, 1, 0},
        SetterCase{"alpha test", [](RenderStateManager& s, bool b) { s.SetAlphaTest(!b); },
                   RenderState::AlphaTestEnable, 1, 0},
        SetterCase{"alpha ref", [](RenderStateManager& s, bool b) { s.SetAlphaRef(b ? 0 : 128); },
                   RenderState::AlphaRef, 128, 0},
        SetterCase{"depth bias", [](RenderStateManager& s, bool b) { s.SetDepthBias(b ? 0.0f : -500.0f); },
                   RenderState::DepthBias, FloatBits(-500.0f * 5.9604645e-8f), FloatBits(0.0f)},
        SetterCase{"point size", [](RenderStateManager& s, bool b) { s.SetPointSize(b ? 1.0f : 4.0f); },
                   RenderState::PointSize, FloatBits(4.0f), FloatBits(1.0f)},
        SetterCase{"fog colour", [](RenderStateManager& s, bool b) { s.SetFogColour(b ? 0u : 0xFF336699u); },
                   RenderState::FogColour, 0xFF336699u, 0},
        SetterCase{"scissor test", [](RenderStateManager& s, bool b) { s.SetScissorTest(!b); },
                   RenderState::ScissorTestEnable, 1, 0}),
    [](const ::testing::TestParamInfo<SetterCase>& param) {
        // GoogleTest names may hold letters, digits and underscores, so "alpha func" becomes
        // alpha_func.
        std::string name = param.param.name;
        for (char& ch : name)
        {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

TEST_F(StateCacheTest, AValueEqualToTheDeviceDefaultIsNeverSent)
{
    states->SetZFunc(3);    // LESSEQUAL
    states->SetCullMode(2); // CCW
    states->SetFillMode(2); // SOLID
    // Address position 0 is Wrap for all three coordinates. These calls stay silent only because
    // the cache begins with the device's own values; an empty cache would send them.
    states->SetTextureAddress(0, 0, 0, 0);
    states->SetTextureFilter(3, 1, 1, 0);
    EXPECT_EQ(Calls().calls.size(), 0u) << Calls().ToString();
}

TEST_F(StateCacheTest, FogOnAlsoChoosesLinearVertexFogAndTheFlagIsComparedFirst)
{
    // Switching fog on sends the flag and the vertex mode. The repeated call stops at the
    // unchanged flag and sends neither.
    states->SetFog(true);
    states->SetFog(true);
    EXPECT_EQ(RenderStateSends(RenderState::FogEnable, 1), 1u);
    EXPECT_EQ(RenderStateSends(RenderState::FogVertexMode, FogModeValue::Linear), 1u);
    EXPECT_EQ(DeviceState(RenderState::FogTableMode), FogModeValue::None);
    states->SetFog(false);
    EXPECT_EQ(RenderStateSends(RenderState::FogEnable, 0), 1u);
    // Switching fog off changes just the flag; the vertex mode has no effect while fog is
    // disabled.
    EXPECT_EQ(DeviceState(RenderState::FogVertexMode), FogModeValue::Linear);
}

TEST_F(StateCacheTest, StageSettingsAreComparedWithTheStageRecordAndThenWithTheSamplerCache)
{
    // Position 1 is Clamp. One call fans out into three sampler states, and the repeat adds no
    // send to any of them.
    states->SetTextureAddress(0, 1, 1, 1);
    states->SetTextureAddress(0, 1, 1, 1);
    for (SamplerState address : {SamplerState::AddressU, SamplerState::AddressV, SamplerState::AddressW})
    {
        EXPECT_EQ(Calls().Count(DeviceOp::SetSamplerState,
                                {0, static_cast<uint32_t>(address), TextureAddressValue::Clamp}),
                  1u);
    }
    // The last argument is the mip filter, where position 4 is PyramidalQuad; position 2 is
    // Linear.
    states->SetTextureFilter(2, 2, 2, 4);
    EXPECT_EQ(Calls().Count(DeviceOp::SetSamplerState, {2, static_cast<uint32_t>(SamplerState::MagFilter),
                                                        TextureFilterValue::Linear}),
              1u);
    EXPECT_EQ(Calls().Count(DeviceOp::SetSamplerState, {2, static_cast<uint32_t>(SamplerState::MipFilter),
                                                        TextureFilterValue::PyramidalQuad}),
              1u);
    states->SetBorderColour(1, 0xFF00FF00);
    states->SetBorderColour(1, 0xFF00FF00);
    EXPECT_EQ(Calls().Count(DeviceOp::SetSamplerState,
                            {1, static_cast<uint32_t>(SamplerState::BorderColour), 0xFF00FF00}),
              1u);
    // Texture matrices are always sent.
    states->SetTextureMatrix(0, Matrix4());
    states->SetTextureMatrix(0, Matrix4());
    EXPECT_EQ(Calls().Count(DeviceOp::SetTransform, {static_cast<uint32_t>(TransformState::Texture0)}), 2u);
}

TEST_F(StateCacheTest, AnAddressReadBackOutsideTheTableMakesTheNextSetterSend)
{
    // Written straight to the device, past the cache; ReadSamplerStates then brings the stage
    // record up to date.
    Device().SetSamplerState(0, SamplerState::AddressU, 7);
    states->ReadSamplerStates();
    // The table ends at position 4 (MirrorOnce), and a value it does not hold is recorded as 5.
    // Asking for position 0 then looks like a change and Wrap is sent. Had 7 been recorded as 0,
    // the setter would be filtered and the device would keep 7.
    EXPECT_EQ(states->GetStage(0).addressU, 5);
    Calls().calls.clear();
    states->SetTextureAddress(0, 0, 0, 0);
    EXPECT_EQ(Calls().Count(DeviceOp::SetSamplerState,
                            {0, static_cast<uint32_t>(SamplerState::AddressU), TextureAddressValue::Wrap}),
              1u);
    // V and W were already Wrap, so the one call carries U alone.
    EXPECT_EQ(Calls().calls.size(), 1u) << Calls().ToString();
}

TEST_F(StateCacheTest, BoundObjectsAreComparedByPointerAndNullUnbindsOnlyWhatWasBound)
{
    Texture* texture = TextureContainer::GetInstance()->GetDefaultTexture();
    // Nothing is bound yet, so unbinding is filtered like any unchanged value.
    states->SetTexture(0, nullptr);
    EXPECT_EQ(Calls().Count(DeviceOp::SetTexture), 0u);
    states->SetTexture(0, texture);
    states->SetTexture(0, texture);
    EXPECT_EQ(Calls().Count(DeviceOp::SetTexture, {0}), 1u);
    EXPECT_EQ(Device().GetBoundTexture(0), static_cast<D3DTexture*>(texture)->GetDeviceTexture());
    states->ClearTextures();
    // One bind and one unbind: ClearTextures sends nothing for stages that held no texture.
    EXPECT_EQ(Calls().Count(DeviceOp::SetTexture), 2u);
    EXPECT_EQ(Device().GetBoundTexture(0), DeviceTexture::None);
    TextureContainer::GetInstance()->Release(texture);
}

TEST_F(StateCacheTest, TheScissorRectangleIsComparedWholeAndForgottenEachFrame)
{
    states->SetScissorRect(0, 640, 0, 480);
    states->SetScissorRect(0, 640, 0, 480);
    ASSERT_EQ(Calls().Count(DeviceOp::SetScissorRect), 1u);
    // The setter takes left, right, top, bottom, while the device receives left, top, right,
    // bottom.
    EXPECT_EQ(Calls().Count(DeviceOp::SetScissorRect, {0, 0, 640, 480}), 1u);
    // After the reset there is no rectangle to compare with, so the same values are sent again.
    states->ResetScissorRect();
    states->SetScissorRect(0, 640, 0, 480);
    EXPECT_EQ(Calls().Count(DeviceOp::SetScissorRect), 2u);
}

TEST_F(StateCacheTest, AnUnlitUntexturedMaterialDrawsInItsDiffuseColourThroughTheTextureFactor)
{
    TestPassState pass;
    // The manager keeps the pointer, so a later change to pass is seen without installing it
    // again.
    states->SetRenderPassState(&pass);
    TestMaterial material;
    material.diffuse = Colour(1.0f, 0.5f, 0.0f, 1.0f);
    material.ambient = Colour(0.5f, 1.0f, 1.0f, 1.0f);
    states->SetMaterial(&material);
    EXPECT_EQ(DeviceState(RenderState::TextureFactor), material.diffuse.ToARGB());
    EXPECT_EQ(DeviceState(RenderState::Lighting), 0u);
    EXPECT_EQ(DeviceState(RenderState::ColourVertex), 0u);
    // With lighting and vertex colour off, the diffuse colour reaches the pixel this way: stage 0
    // selects its first argument, the texture factor, and stage 1 ends the cascade.
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::ColourArg1), TextureArgValue::TextureFactor);
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::ColourOp), TextureOpValue::SelectArg1);
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::AlphaOp), TextureOpValue::SelectArg1);
    EXPECT_EQ(states->GetCachedStageState(1, TextureStageState::ColourOp), TextureOpValue::Disable);
    EXPECT_FLOAT_EQ(Device().GetMaterial().diffuse.g, 0.5f);

    // In the ambient pass: material ambient x diffuse x scene ambient, alpha 1.
    pass.passMode = 1;
    // With a scene ambient of 0.5, red is 0.5 x 1 x 0.5 = 0.25, green 1 x 0.5 x 0.5 = 0.25 and
    // blue 1 x 0 x 0.5 = 0. The material is applied again because just the pass has changed.
    states->ApplyMaterial();
    EXPECT_EQ(DeviceState(RenderState::TextureFactor), Colour(0.25f, 0.25f, 0.0f, 1.0f).ToARGB());
}

TEST_F(StateCacheTest, FewerStagesDisableTheStageAfterTheLastAndLeaveTheOthersBound)
{
    Texture* texture = TextureContainer::GetInstance()->GetDefaultTexture();
    TestMaterial four;
    four.stages.resize(4);
    for (TestStage& stage : four.stages)
    {
        stage.texture = texture;
    }
    states->SetMaterial(&four);
    // Four stages use 0 to 3, so the Disable goes to stage 4. Stage 0 has the texture factor as
    // its second argument, and stage 1 blends its texture over the result by alpha.
    EXPECT_EQ(states->GetCachedStageState(4, TextureStageState::ColourOp), TextureOpValue::Disable);
    EXPECT_EQ(states->GetCachedStageState(1, TextureStageState::ColourOp), TextureOpValue::BlendTextureAlpha);
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::ColourArg2), TextureArgValue::TextureFactor);

    TestMaterial two;
    two.stages.resize(2);
    states->SetMaterial(&two);
    // The textures of stages 2 and 3 stay bound. The device stops at the first disabled stage, so
    // they do not affect the picture and need no unbinding.
    EXPECT_EQ(states->GetStage(2).texture, texture);
    EXPECT_EQ(states->GetStage(3).texture, texture);
    EXPECT_EQ(states->GetCachedStageState(2, TextureStageState::ColourOp), TextureOpValue::Disable);
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::TextureTransformFlags),
              TextureTransformValue::Count2);
    // The material is a local, so the manager must forget its pointer before it is destroyed. The
    // textures are unbound before the reference to them is released.
    states->ForgetMaterial(&two);
    states->ClearTextures();
    TextureContainer::GetInstance()->Release(texture);
}

TEST_F(StateCacheTest, ALitMaterialLightsOnlyWhileTheSceneHasALight)
{
    TestPassState pass;
    states->SetRenderPassState(&pass);
    TestMaterial material;
    material.lit = true;
    material.vertexColour = true;
    material.stages.resize(1);
    states->SetMaterial(&material);
    // The material asks for lighting, but the pass state has no light yet, so the device's
    // lighting stays off.
    EXPECT_EQ(DeviceState(RenderState::Lighting), 0u);
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::ColourArg2), TextureArgValue::Current);

    TestLight light;
    pass.light = &light;
    states->ApplyMaterial();
    EXPECT_EQ(DeviceState(RenderState::Lighting), 1u);
    // With vertexColour set, the lit diffuse comes from the vertex colour and not from the
    // material. The lit result enters stage 0 as Current, now the first argument, and is
    // multiplied by the texture.
    EXPECT_EQ(DeviceState(RenderState::DiffuseMaterialSource), MaterialSourceValue::Colour1);
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::ColourArg1), TextureArgValue::Current);
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::ColourArg2), TextureArgValue::Texture);
    EXPECT_EQ(states->GetCachedStageState(0, TextureStageState::ColourOp), TextureOpValue::Modulate);
    states->ForgetMaterial(&material);
}

TEST_F(StateCacheTest, ANormalMapStageSetsTheDotProductConstantOnStageOne)
{
    TestMaterial material;
    material.stages.resize(2);
    material.stages[1].normalMap = 1;
    states->SetMaterial(&material);
    // Phase 0.01: red trunc(sin(0.01) x 63.5 + 128) = 128, blue trunc(cos(0.01) x 63.5 + 128) = 191.
    EXPECT_EQ(states->GetCachedStageState(1, TextureStageState::Constant), 0xFF8000BFu);
    EXPECT_EQ(states->GetCachedStageState(1, TextureStageState::ColourArg2), TextureArgValue::Constant);
    // The log is searched here because the stage's op ends as Disable, so the cache alone would
    // not show that DotProduct3 was sent.
    EXPECT_EQ(StageSends(1, TextureStageState::ColourOp, TextureOpValue::DotProduct3), 1u);
    EXPECT_EQ(states->GetCachedStageState(1, TextureStageState::ColourOp), TextureOpValue::Disable);
    // Bump matrix entries are floats, sent as their bits through an integer state.
    EXPECT_EQ(states->GetCachedStageState(1, TextureStageState::BumpEnvMat00), FloatBits(1.0f));
    states->ForgetMaterial(&material);
}

TEST_F(StateCacheTest, TheLightBecomesDeviceLightZeroWithTheSceneAmbientOutsideTheLightingPass)
{
    TestPassState pass;
    states->SetRenderPassState(&pass);
    // With no light in the pass state, ApplyLight leaves the device's light alone.
    states->ApplyLight();
    EXPECT_EQ(Calls().Count(DeviceOp::SetLight), 0u);

    TestLight light;
    pass.light = &light;
    states->ApplyLight();
    EXPECT_EQ(DeviceState(RenderState::Ambient), Colour(0.5f, 0.5f, 0.5f, 0.0f).ToARGB());
    const DeviceLight& directional = Device().GetLight(0);
    EXPECT_EQ(directional.type, DeviceLightType::Directional);
    EXPECT_FLOAT_EQ(directional.direction.z, 1.0f);
    EXPECT_FLOAT_EQ(directional.range, 1000.0f);
    EXPECT_FLOAT_EQ(directional.diffuse.a, 1.0f);
    EXPECT_TRUE(Device().IsLightEnabled(0));

    light.type = 1;
    pass.passMode = 2;
    states->ApplyLight();
    // In pass mode 2 a light's result is added onto what earlier passes drew, so ambient is 0;
    // otherwise the scene ambient would be added again with each light.
    EXPECT_EQ(DeviceState(RenderState::Ambient), 0u);
    const DeviceLight& point = Device().GetLight(0);
    EXPECT_EQ(point.type, DeviceLightType::Point);
    EXPECT_FLOAT_EQ(point.position.y, 20.0f);
    // Type 1 is a point light, which brings its position, attenuation and own range of 250 in
    // place of the 1000 sent for the directional one.
    EXPECT_FLOAT_EQ(point.attenuation1, 0.5f);
    EXPECT_FLOAT_EQ(point.range, 250.0f);
}

TEST_F(StateCacheTest, ThePassModeChoosesTheDepthCompareOfTheTarget)
{
    TestPassState pass;
    states->SetRenderPassState(&pass);
    RenderTarget* target = RenderTargetContainer::GetInstance()->GetBackBuffer();
    // Mode 2 comes first because LessEqual is the device default; mode 0 then has to make a real
    // change back.
    pass.passMode = 2;
    target->ApplyPassMode();
    // Equal lets through just the surface whose depth is already in the depth buffer.
    EXPECT_EQ(DeviceState(RenderState::ZFunc), CompareValue::Equal);
    pass.passMode = 0;
    target->ApplyPassMode();
    EXPECT_EQ(DeviceState(RenderState::ZFunc), CompareValue::LessEqual);
    // A mode without a rule of its own sends nothing, so the last compare function stays in place.
    pass.passMode = 7;
    Calls().calls.clear();
    target->ApplyPassMode();
    EXPECT_EQ(Calls().calls.size(), 0u);
}

TEST_F(StateCacheTest, MatricesAreAlwaysSentAndTheirProductsFollowTheirInputs)
{
    Matrix4 world;
    world.Translation(Vector3(1, 2, 3));
    states->SetWorldMatrix(world);
    states->SetWorldMatrix(world);
    EXPECT_EQ(Calls().Count(DeviceOp::SetTransform, {static_cast<uint32_t>(TransformState::World)}), 2u);
    Matrix4 view;
    view.Translation(Vector3(0, 0, 10));
    states->SetViewMatrix(view);
    // World z 3 plus view z 10 gives 13. The product is read before the view changes, so a stale
    // one would show below, where it must be 3 + 20 = 23.
    EXPECT_FLOAT_EQ(states->GetWorldViewMatrix().m[14], 13.0f);
    EXPECT_FLOAT_EQ(states->GetInverseWorldMatrix().m[12], -1.0f);
    view.Translation(Vector3(0, 0, 20));
    states->SetViewMatrix(view);
    EXPECT_FLOAT_EQ(states->GetWorldViewMatrix().m[14], 23.0f);
}

// The readers are static and need no device, hence a plain TEST. The position they return is what
// the setters take. The fallback depends on the reader: 2 (solid) for fill mode, 7 (Always) for
// compare functions, 1 (One) for blends, 0 (Wrap) for addresses and 2 (Linear) for filters. The
// empty compare word and the null address word get their reader's fallback as well.
TEST(KeywordReaderTest, WordsGiveTheirPositionCaseInsensitivelyAndUnknownWordsTheFallback)
{
    EXPECT_EQ(RenderStateManager::ParseFillMode("wireframe"), 1);
    EXPECT_EQ(RenderStateManager::ParseFillMode("bogus"), 2);
    EXPECT_EQ(RenderStateManager::ParseCullMode("CW"), 1);
    EXPECT_EQ(RenderStateManager::ParseCompareFunc("GreaterEqual"), 6);
    EXPECT_EQ(RenderStateManager::ParseCompareFunc(""), 7);
    EXPECT_EQ(RenderStateManager::ParseBlend("invblendfactor"), 14);
    EXPECT_EQ(RenderStateManager::ParseBlend("nothing"), 1);
    EXPECT_EQ(RenderStateManager::ParseTextureAddress("MirrorOnce"), 4);
    EXPECT_EQ(RenderStateManager::ParseTextureAddress(nullptr), 0);
    EXPECT_EQ(RenderStateManager::ParseTextureFilter("gaussianquad"), 5);
    EXPECT_EQ(RenderStateManager::ParseTextureFilter("x"), 2);
}

} // namespace
} // namespace velmar
