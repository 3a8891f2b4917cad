// Tests of the fixed-function state key: the cascade ends at the first
// disabled stage, values that uniforms carry never split a key, and what a
// vertex lacks (pre-transformed positions, colours) is resolved into the key.
#include "Graphics/Device/GLFixedFunction.h"

#include "Graphics/Device/DeviceDefaults.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

// Builds the inputs every test here starts from: default render and stage states, and a vertex
// with position, normal and one texture coordinate. The vertex has no colour on purpose, so tests
// can add one and see the colour sources change.
FixedFunctionInputs DefaultInputs()
{
    FixedFunctionInputs inputs;
    // The arrays are indexed by the enum's numeric value, so a state missing from the list keeps
    // whatever the struct starts with.
    for (const RenderStateDefault& entry : RenderStateDefaults)
    {
        inputs.renderStates[static_cast<uint32_t>(entry.state)] = GetDefaultRenderState(entry.state, true);
    }
    for (uint32_t stage = 0; stage < FixedFunctionStages; ++stage)
    {
        for (TextureStageState state : TextureStageStateList)
        {
            inputs.stageStates[stage][static_cast<uint32_t>(state)] = GetDefaultTextureStageState(stage, state);
        }
    }
    // The offsets are packed: 12 bytes of position, 12 of normal, 8 of texture coordinate. The
    // vertex therefore ends at 32, where a later test appends its colour.
    inputs.elements = {{0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
                       {0, 12, DeclType::Float3, DeclMethod::Default, DeclUsage::Normal, 0},
                       {0, 24, DeclType::Float2, DeclMethod::Default, DeclUsage::TexCoord, 0}};
    return inputs;
}

void SetStage(FixedFunctionInputs& inputs, uint32_t stage, TextureStageState state, uint32_t value)
{
    inputs.stageStates[stage][static_cast<uint32_t>(state)] = value;
}

void SetState(FixedFunctionInputs& inputs, RenderState state, uint32_t value)
{
    inputs.renderStates[static_cast<uint32_t>(state)] = value;
}

TEST(FixedFunctionKeyTest, DirectXsStartingStateIsLitWithOneModulatingStage)
{
    const FixedFunctionKey key = BuildFixedFunctionKey(DefaultInputs());
    EXPECT_EQ(key.lighting, 1u);
    // Direct3D starts with stage 0 modulating and stage 1 disabled, so the count stops at one.
    EXPECT_EQ(key.stageCount, 1u);
    EXPECT_EQ(key.stages[0].colourOp, TextureOpValue::Modulate);
    EXPECT_EQ(key.specularEnable, 0u);
    EXPECT_EQ(key.fog, 0u);
    EXPECT_EQ(key.alphaFunc, 0u);
    EXPECT_EQ(key.diffuseSource, MaterialSourceValue::Material) << "no vertex colour to take it from";
    EXPECT_FALSE(GenerateFixedFunctionSource(key).fragment.empty());
}

TEST(FixedFunctionKeyTest, ADisabledStageEndsTheCascadeAndWhatFollowsItIsIgnored)
{
    // Stage 2 is already set to Add when the first key is taken. Changing it and stage 3
    // afterwards would split the key if the builder copied anything past the disabled stage 1.
    FixedFunctionInputs inputs = DefaultInputs();
    SetStage(inputs, 1, TextureStageState::ColourOp, TextureOpValue::Disable);
    SetStage(inputs, 2, TextureStageState::ColourOp, TextureOpValue::Add);
    const FixedFunctionKey first = BuildFixedFunctionKey(inputs);
    SetStage(inputs, 2, TextureStageState::ColourOp, TextureOpValue::Subtract);
    SetStage(inputs, 3, TextureStageState::ColourArg1, TextureArgValue::Specular);
    EXPECT_EQ(first.stageCount, 1u);
    EXPECT_TRUE(BuildFixedFunctionKey(inputs) == first);

    // Stage 2 still holds Subtract here, so a count of zero shows that the cascade ends at the
    // first disabled stage whatever follows.
    SetStage(inputs, 0, TextureStageState::ColourOp, TextureOpValue::Disable);
    EXPECT_EQ(BuildFixedFunctionKey(inputs).stageCount, 0u) << "the diffuse colour alone";
}

TEST(FixedFunctionKeyTest, ValuesThatUniformsCarryShareOneKey)
{
    FixedFunctionInputs inputs = DefaultInputs();
    const FixedFunctionKey first = BuildFixedFunctionKey(inputs);
    // The changes pile up in one set of inputs, so a single comparison covers all six. ZFunc is
    // depth-test state and no part of a shader's text, so it must not split the key either.
    SetState(inputs, RenderState::TextureFactor, 0xFF123456);
    SetState(inputs, RenderState::FogColour, 0xFFFFFFFF);
    SetState(inputs, RenderState::Ambient, 0xFF202020);
    SetState(inputs, RenderState::AlphaRef, 77);
    SetState(inputs, RenderState::ZFunc, CompareValue::Equal);
    SetStage(inputs, 0, TextureStageState::Constant, 0xFF00FF00);
    EXPECT_TRUE(BuildFixedFunctionKey(inputs) == first);
    // The reference value stays out of the key, but whether there is a test at all has to be in
    // it.
    SetState(inputs, RenderState::AlphaTestEnable, 1);
    EXPECT_FALSE(BuildFixedFunctionKey(inputs) == first);
}

TEST(FixedFunctionKeyTest, EachHalfOfTheKeyHoldsOnlyWhatItsShaderIsMadeFrom)
{
    // Changes accumulate from lit to added to unlit, and each comparison is between neighbours, so
    // exactly one setting differs. Comparing unlit with lit would mix both changes.
    FixedFunctionInputs inputs = DefaultInputs();
    const FixedFunctionKey lit = BuildFixedFunctionKey(inputs);
    // Another stage operation is the fragment shader's business alone...
    SetStage(inputs, 0, TextureStageState::ColourOp, TextureOpValue::Add);
    const FixedFunctionKey added = BuildFixedFunctionKey(inputs);
    EXPECT_TRUE(VertexKeyOf(added) == VertexKeyOf(lit));
    EXPECT_FALSE(FragmentKeyOf(added) == FragmentKeyOf(lit));
    // ...and lighting the vertex shader's.
    SetState(inputs, RenderState::Lighting, 0);
    const FixedFunctionKey unlit = BuildFixedFunctionKey(inputs);
    EXPECT_FALSE(VertexKeyOf(unlit) == VertexKeyOf(added));
    EXPECT_TRUE(FragmentKeyOf(unlit) == FragmentKeyOf(added));
    // Equal keys must hash alike, or a hashed lookup would miss a shader that could be shared.
    EXPECT_EQ(FixedFunctionKeyHash{}(FragmentKeyOf(unlit)), FixedFunctionKeyHash{}(FragmentKeyOf(added)));
    // Both halves declare the varyings of the key's stages.
    const FixedFunctionSource source = GenerateFixedFunctionSource(unlit);
    // OpenGL links varyings by name and type, so the two declarations have to agree.
    EXPECT_NE(source.vertex.find("out vec2 vTexCoord0;"), std::string::npos);
    EXPECT_NE(source.fragment.find("in vec2 vTexCoord0;"), std::string::npos);
}

TEST(FixedFunctionKeyTest, PretransformedVerticesAreNeverLitAndMissingColoursFallBackToTheMaterial)
{
    FixedFunctionInputs inputs = DefaultInputs();
    // The Lighting state is still at its default of on, so the zero expected below shows that the
    // position type overrides it. Likewise a linear vertex fog is requested and must not reach the
    // formula.
    inputs.elements = {{0, 0, DeclType::Float4, DeclMethod::Default, DeclUsage::PositionT, 0},
                       {0, 16, DeclType::Colour, DeclMethod::Default, DeclUsage::Colour, 0}};
    SetState(inputs, RenderState::FogEnable, 1);
    SetState(inputs, RenderState::FogVertexMode, FogModeValue::Linear);
    FixedFunctionKey key = BuildFixedFunctionKey(inputs);
    EXPECT_EQ(key.pretransformed, 1u);
    EXPECT_EQ(key.lighting, 0u);
    EXPECT_EQ(key.fog, 1u);
    EXPECT_EQ(key.fogFormula, 0u) << "pre-transformed fog comes from the specular alpha";

    inputs = DefaultInputs();
    inputs.elements.push_back({0, 32, DeclType::Colour, DeclMethod::Default, DeclUsage::Colour, 0});
    inputs.lightEnabled = true;
    inputs.lightType = DeviceLightType::Point;
    key = BuildFixedFunctionKey(inputs);
    // The vertex now has a first colour but no second, so the diffuse source can be honoured while
    // the specular one falls back.
    EXPECT_EQ(key.diffuseSource, MaterialSourceValue::Colour1);
    EXPECT_EQ(key.specularSource, MaterialSourceValue::Material) << "no second colour in the vertex";
    EXPECT_EQ(key.lightType, DeviceLightType::Point);
    // The colour is still in the vertex; switching ColourVertex off must be enough to ignore it.
    SetState(inputs, RenderState::ColourVertex, 0);
    EXPECT_EQ(BuildFixedFunctionKey(inputs).diffuseSource, MaterialSourceValue::Material);
}

} // namespace
} // namespace velmar
