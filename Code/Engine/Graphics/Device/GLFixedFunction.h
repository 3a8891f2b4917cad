// GLFixedFunction: the fixed-function pipeline of the device as GLSL, one
// program per state key.
//
// The device keeps Direct3D 9's render and texture-stage states; when one
// that a program is made from changes, GLDevice reduces them, with the
// vertex layout, the bound textures and light 0, to a FixedFunctionKey
// (BuildFixedFunctionKey): only what changes the program's code is in it,
// every value a uniform can carry is left out, and states that cannot matter
// are zeroed, so equal pictures share one key. The key splits into a vertex
// key and a fragment key, each of one byte per field, which name the two
// shaders apart: many fragment shaders share one vertex shader and the
// other way round, so each is compiled once (GenerateFixedFunctionVertexSource,
// GenerateFixedFunctionFragmentSource) and GLDevice links the pairs it meets.
// Both halves of one key declare the same varyings (the stage count and the
// flat shading are in both), so any vertex and fragment shader of one key
// link.
//
// What the generated program does, after Direct3D 9:
// - Position: pre-transformed vertices (x, y in pixels, z in 0..1, rhw) with
//   Direct3D's pixel centres, or world x view x projection. No lighting and
//   no vertex fog for pre-transformed vertices.
// - Colour: without lighting the vertex's diffuse and specular colours
//   (white and black when absent). With lighting, emissive + ambient x
//   (global ambient + the light's ambient) + diffuse x the light's diffuse x
//   N.L, each material colour taken from the material or a vertex colour as
//   the material-source states say (a colour the vertex lacks falls back to
//   the material); specular only while enabled. Light 0 is directional or a
//   point light with attenuation 1 / (a0 + a1 d + a2 d^2) and nothing beyond
//   its range.
// - Texture stages: the cascade runs from stage 0 until the first stage whose
//   colour operation is DISABLE; each stage combines its arguments (diffuse,
//   current, texture, texture factor, specular, temp, the stage constant; with
//   complement and alpha-replicate) with its colour and alpha operations into
//   current or temp. A stage without a texture reads it as opaque white. Each
//   stage samples with its coordinate set through its texture matrix when the
//   transform flags ask for it (2D coordinates as (u, v, 1, 0), so the third
//   row translates). The specular colour is added when enabled.
// - Fog (vertex or table, linear, exponential or squared exponential, by eye
//   depth or range), the alpha test against the reference (8-bit), and the
//   depth bias (constant plus slope-scaled) added to the fragment's depth, so
//   that it moves lines and points as well as triangles.
#pragma once

#include "Graphics/Device/DeviceStates.h"
#include "Graphics/Device/GraphicsDeviceInterface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar
{

// The texture coordinate sets and texture stages a program can read.
constexpr uint32_t FixedFunctionCoordinateSets = 8;
constexpr uint32_t FixedFunctionStages = 8;

// Vertex attribute locations of the generated programs.
namespace FixedFunctionAttribute
{
constexpr uint32_t Position = 0;
constexpr uint32_t Normal = 1;
constexpr uint32_t Diffuse = 2;
constexpr uint32_t Specular = 3;
constexpr uint32_t TexCoord0 = 4;
} // namespace FixedFunctionAttribute

struct FixedFunctionStageKey
{
    uint32_t colourOp = 0;
    uint32_t colourArg0 = 0;
    uint32_t colourArg1 = 0;
    uint32_t colourArg2 = 0;
    uint32_t alphaOp = 0;
    uint32_t alphaArg0 = 0;
    uint32_t alphaArg1 = 0;
    uint32_t alphaArg2 = 0;
    uint32_t resultTemp = 0;
    uint32_t coordinateSet = 0;
    uint32_t transformFlags = 0;
    uint32_t hasTexture = 0;
};

// All fields are 32-bit words, so two keys compare as bytes.
struct FixedFunctionKey
{
    uint32_t pretransformed = 0;
    uint32_t hasNormal = 0;
    uint32_t hasDiffuse = 0;
    uint32_t hasSpecular = 0;
    // Components of each coordinate set in the vertex (0: absent).
    std::array<uint32_t, FixedFunctionCoordinateSets> coordinateSize{};
    uint32_t lighting = 0;
    // DeviceLightType::Point or Directional; 0 for no light.
    uint32_t lightType = 0;
    // MaterialSourceValue, already resolved against the vertex layout.
    uint32_t diffuseSource = 0;
    uint32_t ambientSource = 0;
    uint32_t specularSource = 0;
    uint32_t emissiveSource = 0;
    uint32_t specularEnable = 0;
    uint32_t localViewer = 0;
    uint32_t normaliseNormals = 0;
    // 0 none, 1 per vertex, 2 per pixel (table); formula a FogModeValue.
    uint32_t fog = 0;
    uint32_t fogFormula = 0;
    uint32_t rangeFog = 0;
    // A CompareValue, 0 while the alpha test is off.
    uint32_t alphaFunc = 0;
    uint32_t depthBias = 0;
    uint32_t flatShading = 0;
    uint32_t stageCount = 0;
    std::array<FixedFunctionStageKey, FixedFunctionStages> stages{};

    bool operator==(const FixedFunctionKey& other) const;
};

// The render states that BuildFixedFunctionKey reads: while none of them,
// no texture-stage state, no binding of a texture, no vertex layout and no
// light changes, the key stays what it was.
constexpr std::array<RenderState, 18> FixedFunctionKeyStates = {
    RenderState::Lighting,           RenderState::ColourVertex,          RenderState::DiffuseMaterialSource,
    RenderState::AmbientMaterialSource, RenderState::SpecularMaterialSource, RenderState::EmissiveMaterialSource,
    RenderState::NormaliseNormals,   RenderState::SpecularEnable,        RenderState::LocalViewer,
    RenderState::FogEnable,          RenderState::FogTableMode,          RenderState::FogVertexMode,
    RenderState::RangeFogEnable,     RenderState::AlphaTestEnable,       RenderState::AlphaFunc,
    RenderState::DepthBias,          RenderState::SlopeScaleDepthBias,   RenderState::ShadeMode};

// What the key is made from.
struct FixedFunctionInputs
{
    std::array<uint32_t, RenderStateArraySize> renderStates{};
    std::array<std::array<uint32_t, TextureStageStateArraySize>, FixedFunctionStages> stageStates{};
    std::array<bool, FixedFunctionStages> textureBound{};
    std::vector<VertexElement> elements;
    bool lightEnabled = false;
    uint32_t lightType = 0;
};

FixedFunctionKey BuildFixedFunctionKey(const FixedFunctionInputs& inputs);

// What the vertex shader of a key is made from. One byte a field, no
// padding: keys compare and hash as bytes.
struct FixedFunctionVertexKey
{
    uint8_t pretransformed = 0;
    uint8_t hasNormal = 0;
    uint8_t hasDiffuse = 0;
    uint8_t hasSpecular = 0;
    std::array<uint8_t, FixedFunctionCoordinateSets> coordinateSize{};
    uint8_t lighting = 0;
    uint8_t lightType = 0;
    uint8_t diffuseSource = 0;
    uint8_t ambientSource = 0;
    uint8_t specularSource = 0;
    uint8_t emissiveSource = 0;
    uint8_t specularEnable = 0;
    uint8_t localViewer = 0;
    uint8_t normaliseNormals = 0;
    // The vertex fog's formula (a FogModeValue, 0 for the specular alpha)
    // while vertex fog is on.
    uint8_t vertexFog = 0;
    uint8_t fogFormula = 0;
    uint8_t rangeFog = 0;
    uint8_t flatShading = 0;
    uint8_t stageCount = 0;
    // Per stage: its coordinate set (FixedFunctionCoordinateSets for one
    // the vertex cannot have) and its transform flags (the count in bits 0
    // to 2, projected in bit 3).
    std::array<uint8_t, FixedFunctionStages> coordinateSet{};
    std::array<uint8_t, FixedFunctionStages> transform{};

    bool operator==(const FixedFunctionVertexKey& other) const;
};

struct FixedFunctionFragmentStageKey
{
    uint8_t colourOp = 0;
    uint8_t colourArg0 = 0;
    uint8_t colourArg1 = 0;
    uint8_t colourArg2 = 0;
    uint8_t alphaOp = 0;
    uint8_t alphaArg0 = 0;
    uint8_t alphaArg1 = 0;
    uint8_t alphaArg2 = 0;
    uint8_t resultTemp = 0;
    uint8_t hasTexture = 0;
};

// What the fragment shader of a key is made from, as bytes like the vertex key.
struct FixedFunctionFragmentKey
{
    uint8_t flatShading = 0;
    uint8_t stageCount = 0;
    uint8_t specularEnable = 0;
    uint8_t alphaFunc = 0;
    // 0 none, 1 per vertex, 2 per pixel; the formula only per pixel.
    uint8_t fog = 0;
    uint8_t fogFormula = 0;
    uint8_t depthBias = 0;
    std::array<FixedFunctionFragmentStageKey, FixedFunctionStages> stages{};

    bool operator==(const FixedFunctionFragmentKey& other) const;
};

FixedFunctionVertexKey VertexKeyOf(const FixedFunctionKey& key);
FixedFunctionFragmentKey FragmentKeyOf(const FixedFunctionKey& key);

// FNV-1a over the key's bytes, for unordered maps of shaders.
struct FixedFunctionKeyHash
{
    size_t operator()(const FixedFunctionVertexKey& key) const;
    size_t operator()(const FixedFunctionFragmentKey& key) const;
};

std::string GenerateFixedFunctionVertexSource(const FixedFunctionVertexKey& key);
std::string GenerateFixedFunctionFragmentSource(const FixedFunctionFragmentKey& key);

struct FixedFunctionSource
{
    std::string vertex;
    std::string fragment;
};

// Both halves of the key's program.
FixedFunctionSource GenerateFixedFunctionSource(const FixedFunctionKey& key);

} // namespace velmar
