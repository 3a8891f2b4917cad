// DeviceStates: the render, sampler and texture-stage states of the graphics
// device, and the values they take.
//
// Each state is a 32-bit value addressed by a number; the numbers and values
// are Direct3D 9's, since the render-state manager caches them in arrays
// indexed by those numbers and materials are described in their vocabulary.
// Floating-point states (fog start, point size, depth bias...) carry the bits
// of an IEEE float. The default of every state is in DeviceDefaults.h.
//
// The state numbers are scoped enums so that a render state cannot be passed
// where a sampler state is meant; the value sets are plain constants, since
// they travel as 32-bit values.
#pragma once

#include <cstdint>

namespace velmar
{

enum class RenderState : uint32_t
{
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    LastPixel = 16,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColour = 34,
    FogTableMode = 35,
    FogStart = 36,
    FogEnd = 37,
    FogDensity = 38,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    Wrap0 = 128,
    Wrap1 = 129,
    Wrap2 = 130,
    Wrap3 = 131,
    Wrap4 = 132,
    Wrap5 = 133,
    Wrap6 = 134,
    Wrap7 = 135,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColourVertex = 141,
    LocalViewer = 142,
    NormaliseNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    VertexBlend = 151,
    ClipPlaneEnable = 152,
    PointSize = 154,
    PointSizeMin = 155,
    PointSpriteEnable = 156,
    PointScaleEnable = 157,
    PointScaleA = 158,
    PointScaleB = 159,
    PointScaleC = 160,
    MultisampleAntialias = 161,
    MultisampleMask = 162,
    PatchEdgeStyle = 163,
    DebugMonitorToken = 165,
    PointSizeMax = 166,
    IndexedVertexBlendEnable = 167,
    ColourWriteEnable = 168,
    TweenFactor = 170,
    BlendOp = 171,
    PositionDegree = 172,
    NormalDegree = 173,
    ScissorTestEnable = 174,
    SlopeScaleDepthBias = 175,
    AntialiasedLineEnable = 176,
    MinTessellationLevel = 178,
    MaxTessellationLevel = 179,
    AdaptiveTessX = 180,
    AdaptiveTessY = 181,
    AdaptiveTessZ = 182,
    AdaptiveTessW = 183,
    EnableAdaptiveTessellation = 184,
    TwoSidedStencilMode = 185,
    CcwStencilFail = 186,
    CcwStencilZFail = 187,
    CcwStencilPass = 188,
    CcwStencilFunc = 189,
    ColourWriteEnable1 = 190,
    ColourWriteEnable2 = 191,
    ColourWriteEnable3 = 192,
    BlendFactor = 193,
    SrgbWriteEnable = 194,
    DepthBias = 195,
    Wrap8 = 198,
    Wrap9 = 199,
    Wrap10 = 200,
    Wrap11 = 201,
    Wrap12 = 202,
    Wrap13 = 203,
    Wrap14 = 204,
    Wrap15 = 205,
    SeparateAlphaBlendEnable = 206,
    SrcBlendAlpha = 207,
    DestBlendAlpha = 208,
    BlendOpAlpha = 209,
};

// One past the largest render-state number: the size of a render-state array.
constexpr uint32_t RenderStateArraySize = 210;

enum class SamplerState : uint32_t
{
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColour = 4,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
    MipMapLodBias = 8,
    MaxMipLevel = 9,
    MaxAnisotropy = 10,
    SrgbTexture = 11,
    ElementIndex = 12,
    DisplacementMapOffset = 13,
};

constexpr uint32_t SamplerStateArraySize = 14;

enum class TextureStageState : uint32_t
{
    ColourOp = 1,
    ColourArg1 = 2,
    ColourArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    BumpEnvMat00 = 7,
    BumpEnvMat01 = 8,
    BumpEnvMat10 = 9,
    BumpEnvMat11 = 10,
    TexCoordIndex = 11,
    BumpEnvLScale = 22,
    BumpEnvLOffset = 23,
    TextureTransformFlags = 24,
    ColourArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
    Constant = 32,
};

constexpr uint32_t TextureStageStateArraySize = 33;

// The number of sampler and texture stages the device keeps state for.
constexpr uint32_t DeviceSamplerCount = 16;
constexpr uint32_t DeviceTextureStageCount = 8;

namespace ZBufferType
{
constexpr uint32_t False = 0;
constexpr uint32_t True = 1;
constexpr uint32_t UseW = 2;
} // namespace ZBufferType

namespace FillModeValue
{
constexpr uint32_t Point = 1;
constexpr uint32_t Wireframe = 2;
constexpr uint32_t Solid = 3;
} // namespace FillModeValue

namespace ShadeModeValue
{
constexpr uint32_t Flat = 1;
constexpr uint32_t Gouraud = 2;
} // namespace ShadeModeValue

namespace BlendValue
{
constexpr uint32_t Zero = 1;
constexpr uint32_t One = 2;
constexpr uint32_t SrcColour = 3;
constexpr uint32_t InvSrcColour = 4;
constexpr uint32_t SrcAlpha = 5;
constexpr uint32_t InvSrcAlpha = 6;
constexpr uint32_t DestAlpha = 7;
constexpr uint32_t InvDestAlpha = 8;
constexpr uint32_t DestColour = 9;
constexpr uint32_t InvDestColour = 10;
constexpr uint32_t SrcAlphaSat = 11;
constexpr uint32_t BothSrcAlpha = 12;
constexpr uint32_t BothInvSrcAlpha = 13;
constexpr uint32_t BlendFactor = 14;
constexpr uint32_t InvBlendFactor = 15;
} // namespace BlendValue

namespace BlendOpValue
{
constexpr uint32_t Add = 1;
constexpr uint32_t Subtract = 2;
constexpr uint32_t RevSubtract = 3;
constexpr uint32_t Min = 4;
constexpr uint32_t Max = 5;
} // namespace BlendOpValue

namespace CullValue
{
constexpr uint32_t None = 1;
constexpr uint32_t Clockwise = 2;
constexpr uint32_t CounterClockwise = 3;
} // namespace CullValue

namespace CompareValue
{
constexpr uint32_t Never = 1;
constexpr uint32_t Less = 2;
constexpr uint32_t Equal = 3;
constexpr uint32_t LessEqual = 4;
constexpr uint32_t Greater = 5;
constexpr uint32_t NotEqual = 6;
constexpr uint32_t GreaterEqual = 7;
constexpr uint32_t Always = 8;
} // namespace CompareValue

namespace StencilOpValue
{
constexpr uint32_t Keep = 1;
constexpr uint32_t Zero = 2;
constexpr uint32_t Replace = 3;
constexpr uint32_t IncrementSaturate = 4;
constexpr uint32_t DecrementSaturate = 5;
constexpr uint32_t Invert = 6;
constexpr uint32_t Increment = 7;
constexpr uint32_t Decrement = 8;
} // namespace StencilOpValue

namespace FogModeValue
{
constexpr uint32_t None = 0;
constexpr uint32_t Exp = 1;
constexpr uint32_t Exp2 = 2;
constexpr uint32_t Linear = 3;
} // namespace FogModeValue

namespace MaterialSourceValue
{
constexpr uint32_t Material = 0;
constexpr uint32_t Colour1 = 1;
constexpr uint32_t Colour2 = 2;
} // namespace MaterialSourceValue

namespace VertexBlendValue
{
constexpr uint32_t Disable = 0;
} // namespace VertexBlendValue

namespace PatchEdgeValue
{
constexpr uint32_t Discrete = 0;
} // namespace PatchEdgeValue

namespace DebugMonitorValue
{
constexpr uint32_t Enable = 0;
} // namespace DebugMonitorValue

namespace DegreeValue
{
constexpr uint32_t Linear = 1;
constexpr uint32_t Quadratic = 2;
constexpr uint32_t Cubic = 3;
constexpr uint32_t Quintic = 5;
} // namespace DegreeValue

namespace ColourWriteValue
{
constexpr uint32_t Red = 0x1;
constexpr uint32_t Green = 0x2;
constexpr uint32_t Blue = 0x4;
constexpr uint32_t Alpha = 0x8;
constexpr uint32_t All = 0xF;
} // namespace ColourWriteValue

namespace TextureAddressValue
{
constexpr uint32_t Wrap = 1;
constexpr uint32_t Mirror = 2;
constexpr uint32_t Clamp = 3;
constexpr uint32_t Border = 4;
constexpr uint32_t MirrorOnce = 5;
} // namespace TextureAddressValue

namespace TextureFilterValue
{
constexpr uint32_t None = 0;
constexpr uint32_t Point = 1;
constexpr uint32_t Linear = 2;
constexpr uint32_t Anisotropic = 3;
constexpr uint32_t PyramidalQuad = 6;
constexpr uint32_t GaussianQuad = 7;
} // namespace TextureFilterValue

namespace TextureOpValue
{
constexpr uint32_t Disable = 1;
constexpr uint32_t SelectArg1 = 2;
constexpr uint32_t SelectArg2 = 3;
constexpr uint32_t Modulate = 4;
constexpr uint32_t Modulate2x = 5;
constexpr uint32_t Modulate4x = 6;
constexpr uint32_t Add = 7;
constexpr uint32_t AddSigned = 8;
constexpr uint32_t AddSigned2x = 9;
constexpr uint32_t Subtract = 10;
constexpr uint32_t AddSmooth = 11;
constexpr uint32_t BlendDiffuseAlpha = 12;
constexpr uint32_t BlendTextureAlpha = 13;
constexpr uint32_t BlendFactorAlpha = 14;
constexpr uint32_t BlendTextureAlphaPremultiplied = 15;
constexpr uint32_t BlendCurrentAlpha = 16;
constexpr uint32_t Premodulate = 17;
constexpr uint32_t ModulateAlphaAddColour = 18;
constexpr uint32_t ModulateColourAddAlpha = 19;
constexpr uint32_t ModulateInvAlphaAddColour = 20;
constexpr uint32_t ModulateInvColourAddAlpha = 21;
constexpr uint32_t BumpEnvMap = 22;
constexpr uint32_t BumpEnvMapLuminance = 23;
constexpr uint32_t DotProduct3 = 24;
constexpr uint32_t MultiplyAdd = 25;
constexpr uint32_t Lerp = 26;
} // namespace TextureOpValue

// Texture-stage arguments: a source, optionally with modifier bits.
namespace TextureArgValue
{
constexpr uint32_t Diffuse = 0;
constexpr uint32_t Current = 1;
constexpr uint32_t Texture = 2;
constexpr uint32_t TextureFactor = 3;
constexpr uint32_t Specular = 4;
constexpr uint32_t Temp = 5;
constexpr uint32_t Constant = 6;
constexpr uint32_t Complement = 0x10;
constexpr uint32_t AlphaReplicate = 0x20;
} // namespace TextureArgValue

namespace TextureTransformValue
{
constexpr uint32_t Disable = 0;
constexpr uint32_t Count1 = 1;
constexpr uint32_t Count2 = 2;
constexpr uint32_t Count3 = 3;
constexpr uint32_t Count4 = 4;
constexpr uint32_t Projected = 256;
} // namespace TextureTransformValue

} // namespace velmar
