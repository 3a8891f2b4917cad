// DeviceDefaults: the default-state tables. See DeviceDefaults.h.
//
// The values follow the reference pages of D3DRENDERSTATETYPE,
// D3DSAMPLERSTATETYPE and D3DTEXTURESTAGESTATETYPE state by state.
#include "Graphics/Device/DeviceDefaults.h"

namespace velmar
{

// Pairs each render state with its starting value as a raw 32-bit word. Float states hold the bits
// of the float, not a converted integer: 1.0 is 0x3F800000 and 64.0 is 0x42800000. The number in
// the array type must change with the rows, here and in the header: a surplus row fails to
// compile, but a missing one would be filled with zeros without an error.
const std::array<RenderStateDefault, 103> RenderStateDefaults = {{
    {RenderState::ZEnable, ZBufferType::True},
    {RenderState::FillMode, FillModeValue::Solid},
    {RenderState::ShadeMode, ShadeModeValue::Gouraud},
    {RenderState::ZWriteEnable, 1},
    {RenderState::AlphaTestEnable, 0},
    {RenderState::LastPixel, 1},
    {RenderState::SrcBlend, BlendValue::One},
    {RenderState::DestBlend, BlendValue::Zero},
    {RenderState::CullMode, CullValue::CounterClockwise},
    {RenderState::ZFunc, CompareValue::LessEqual},
    {RenderState::AlphaRef, 0},
    {RenderState::AlphaFunc, CompareValue::Always},
    {RenderState::DitherEnable, 0},
    {RenderState::AlphaBlendEnable, 0},
    {RenderState::FogEnable, 0},
    {RenderState::SpecularEnable, 0},
    {RenderState::FogColour, 0},
    {RenderState::FogTableMode, FogModeValue::None},
    {RenderState::FogStart, FloatBits(0.0f)},
    {RenderState::FogEnd, FloatBits(1.0f)},
    {RenderState::FogDensity, FloatBits(1.0f)},
    {RenderState::RangeFogEnable, 0},
    {RenderState::StencilEnable, 0},
    {RenderState::StencilFail, StencilOpValue::Keep},
    {RenderState::StencilZFail, StencilOpValue::Keep},
    {RenderState::StencilPass, StencilOpValue::Keep},
    {RenderState::StencilFunc, CompareValue::Always},
    {RenderState::StencilRef, 0},
    {RenderState::StencilMask, 0xFFFFFFFF},
    {RenderState::StencilWriteMask, 0xFFFFFFFF},
    {RenderState::TextureFactor, 0xFFFFFFFF},
    {RenderState::Wrap0, 0},
    {RenderState::Wrap1, 0},
    {RenderState::Wrap2, 0},
    {RenderState::Wrap3, 0},
    {RenderState::Wrap4, 0},
    {RenderState::Wrap5, 0},
    {RenderState::Wrap6, 0},
    {RenderState::Wrap7, 0},
    {RenderState::Clipping, 1},
    {RenderState::Lighting, 1},
    {RenderState::Ambient, 0},
    {RenderState::FogVertexMode, FogModeValue::None},
    {RenderState::ColourVertex, 1},
    {RenderState::LocalViewer, 1},
    {RenderState::NormaliseNormals, 0},
    {RenderState::DiffuseMaterialSource, MaterialSourceValue::Colour1},
    {RenderState::SpecularMaterialSource, MaterialSourceValue::Colour2},
    {RenderState::AmbientMaterialSource, MaterialSourceValue::Material},
    {RenderState::EmissiveMaterialSource, MaterialSourceValue::Material},
    {RenderState::VertexBlend, VertexBlendValue::Disable},
    {RenderState::ClipPlaneEnable, 0},
    {RenderState::PointSize, FloatBits(1.0f)},
    {RenderState::PointSizeMin, FloatBits(1.0f)},
    {RenderState::PointSpriteEnable, 0},
    {RenderState::PointScaleEnable, 0},
    {RenderState::PointScaleA, FloatBits(1.0f)},
    {RenderState::PointScaleB, FloatBits(0.0f)},
    {RenderState::PointScaleC, FloatBits(0.0f)},
    {RenderState::MultisampleAntialias, 1},
    {RenderState::MultisampleMask, 0xFFFFFFFF},
    {RenderState::PatchEdgeStyle, PatchEdgeValue::Discrete},
    {RenderState::DebugMonitorToken, DebugMonitorValue::Enable},
    {RenderState::PointSizeMax, FloatBits(64.0f)},
    {RenderState::IndexedVertexBlendEnable, 0},
    {RenderState::ColourWriteEnable, ColourWriteValue::All},
    {RenderState::TweenFactor, FloatBits(0.0f)},
    {RenderState::BlendOp, BlendOpValue::Add},
    {RenderState::PositionDegree, DegreeValue::Cubic},
    {RenderState::NormalDegree, DegreeValue::Linear},
    {RenderState::ScissorTestEnable, 0},
    {RenderState::SlopeScaleDepthBias, FloatBits(0.0f)},
    {RenderState::AntialiasedLineEnable, 0},
    {RenderState::MinTessellationLevel, FloatBits(1.0f)},
    {RenderState::MaxTessellationLevel, FloatBits(1.0f)},
    {RenderState::AdaptiveTessX, FloatBits(0.0f)},
    {RenderState::AdaptiveTessY, FloatBits(0.0f)},
    {RenderState::AdaptiveTessZ, FloatBits(1.0f)},
    {RenderState::AdaptiveTessW, FloatBits(0.0f)},
    {RenderState::EnableAdaptiveTessellation, 0},
    {RenderState::TwoSidedStencilMode, 0},
    {RenderState::CcwStencilFail, StencilOpValue::Keep},
    {RenderState::CcwStencilZFail, StencilOpValue::Keep},
    {RenderState::CcwStencilPass, StencilOpValue::Keep},
    {RenderState::CcwStencilFunc, CompareValue::Always},
    {RenderState::ColourWriteEnable1, ColourWriteValue::All},
    {RenderState::ColourWriteEnable2, ColourWriteValue::All},
    {RenderState::ColourWriteEnable3, ColourWriteValue::All},
    {RenderState::BlendFactor, 0xFFFFFFFF},
    {RenderState::SrgbWriteEnable, 0},
    {RenderState::DepthBias, FloatBits(0.0f)},
    {RenderState::Wrap8, 0},
    {RenderState::Wrap9, 0},
    {RenderState::Wrap10, 0},
    {RenderState::Wrap11, 0},
    {RenderState::Wrap12, 0},
    {RenderState::Wrap13, 0},
    {RenderState::Wrap14, 0},
    {RenderState::Wrap15, 0},
    {RenderState::SeparateAlphaBlendEnable, 0},
    {RenderState::SrcBlendAlpha, BlendValue::One},
    {RenderState::DestBlendAlpha, BlendValue::Zero},
    {RenderState::BlendOpAlpha, BlendOpValue::Add},
}};

// Holds only the states, for walking through them; the values come from GetDefaultSamplerState.
// Seven of the thirteen have a case there and the other six fall to its default of 0. A state
// added here needs a case of its own only if it does not start at 0.
const std::array<SamplerState, 13> SamplerStateList = {
    SamplerState::AddressU,     SamplerState::AddressV,      SamplerState::AddressW,
    SamplerState::BorderColour, SamplerState::MagFilter,     SamplerState::MinFilter,
    SamplerState::MipFilter,    SamplerState::MipMapLodBias, SamplerState::MaxMipLevel,
    SamplerState::MaxAnisotropy, SamplerState::SrgbTexture,  SamplerState::ElementIndex,
    SamplerState::DisplacementMapOffset,
};

// Lists states without values because some defaults differ by stage: the colour operation, the
// alpha operation and the texture coordinate index. One value per state, as in the render-state
// table, could not express that, so GetDefaultTextureStageState takes the stage as well.
const std::array<TextureStageState, 18> TextureStageStateList = {
    TextureStageState::ColourOp,      TextureStageState::ColourArg1,
    TextureStageState::ColourArg2,    TextureStageState::AlphaOp,
    TextureStageState::AlphaArg1,     TextureStageState::AlphaArg2,
    TextureStageState::BumpEnvMat00,  TextureStageState::BumpEnvMat01,
    TextureStageState::BumpEnvMat10,  TextureStageState::BumpEnvMat11,
    TextureStageState::TexCoordIndex, TextureStageState::BumpEnvLScale,
    TextureStageState::BumpEnvLOffset, TextureStageState::TextureTransformFlags,
    TextureStageState::ColourArg0,    TextureStageState::AlphaArg0,
    TextureStageState::ResultArg,     TextureStageState::Constant,
};

// Answers from the table, except for the one state whose default depends on how the device was
// created.
uint32_t GetDefaultRenderState(RenderState state, bool autoDepthStencil)
{
    // Tested before the table, whose row for this state holds only the value for a device with an
    // automatic depth-stencil surface. Without such a surface Direct3D 9 starts with depth testing
    // off, and the table alone would report it as on.
    if (state == RenderState::ZEnable)
    {
        return autoDepthStencil ? ZBufferType::True : ZBufferType::False;
    }
    // A linear search, so the order of the rows has no effect on the result. Should a state appear
    // twice, the first row wins.
    for (const RenderStateDefault& entry : RenderStateDefaults)
    {
        if (entry.state == state)
        {
            return entry.value;
        }
    }
    // A state the table lacks gives 0, which a caller cannot tell from a real default of 0 such as
    // that of AlphaRef.
    return 0;
}

// Takes no sampler number, because the defaults here are the same for all samplers.
uint32_t GetDefaultSamplerState(SamplerState state)
{
    switch (state)
    {
    case SamplerState::AddressU:
    case SamplerState::AddressV:
    case SamplerState::AddressW:
        return TextureAddressValue::Wrap;
    // Magnification and minification start with point sampling, while mipmapping has its own case
    // below: None means that only one level is sampled, even when the texture has a full chain.
    case SamplerState::MagFilter:
    case SamplerState::MinFilter:
        return TextureFilterValue::Point;
    case SamplerState::MipFilter:
        return TextureFilterValue::None;
    // Needs a case of its own because the fallthrough value would be 0, whereas 1 is the lowest
    // meaningful anisotropy and amounts to none.
    case SamplerState::MaxAnisotropy:
        return 1;
    default:
        // Border colour 0 (transparent black), LOD bias 0.0, max mip level 0,
        // sRGB off, element index 0, displacement-map offset 0.
        return 0;
    }
}

// Gives the state of an untouched fixed-function pipeline, in which stage 0 works and the later
// ones are off. The stage is not range-checked; each value other than 0 is treated as a later
// stage.
uint32_t GetDefaultTextureStageState(uint32_t stage, TextureStageState state)
{
    switch (state)
    {
    case TextureStageState::ColourOp:
        // A disabled colour operation ends the stage cascade, so with these defaults stage 1 stops
        // it and only the texture of stage 0 is applied. Stage 0 multiplies its two arguments, the
        // texture and the current colour: 0.5 from each gives 0.25.
        return stage == 0 ? TextureOpValue::Modulate : TextureOpValue::Disable;
    case TextureStageState::AlphaOp:
        // Alpha is selected, not multiplied, at stage 0: it comes from the first argument, the
        // texture, alone. A texture alpha of 0.5 stays 0.5 whatever the vertex alpha is.
        return stage == 0 ? TextureOpValue::SelectArg1 : TextureOpValue::Disable;
    case TextureStageState::ColourArg1:
    case TextureStageState::AlphaArg1:
        return TextureArgValue::Texture;
    // At stage 0 no earlier stage has produced a result, and there Direct3D 9 reads the current
    // value as the diffuse colour. For the result argument the same constant names the
    // destination: the stage writes to the register the next one reads.
    case TextureStageState::ColourArg2:
    case TextureStageState::AlphaArg2:
    case TextureStageState::ColourArg0:
    case TextureStageState::AlphaArg0:
    case TextureStageState::ResultArg:
        return TextureArgValue::Current;
    case TextureStageState::TexCoordIndex:
        // Each stage starts with the coordinate set of its own number, so stage 2 reads set 2. Two
        // stages share one set only after this state has been changed.
        return stage;
    // Texture coordinates reach the sampler without passing through the stage's texture matrix.
    case TextureStageState::TextureTransformFlags:
        return TextureTransformValue::Disable;
    default:
        // The bump-mapping matrix, scale and offset are 0.0; the constant is 0.
        return 0;
    }
}

} // namespace velmar
