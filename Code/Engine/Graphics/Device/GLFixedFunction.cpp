// GLFixedFunction: the state key and the GLSL it stands for. See
// GLFixedFunction.h.
#include "Graphics/Device/GLFixedFunction.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace velmar
{

namespace
{

// Values come back as raw 32-bit words, so a state that holds a float is tested by its bits. The
// enum value is the index and is not checked.
uint32_t State(const FixedFunctionInputs& inputs, RenderState state)
{
    return inputs.renderStates[static_cast<uint32_t>(state)];
}

uint32_t Stage(const FixedFunctionInputs& inputs, uint32_t stage, TextureStageState state)
{
    return inputs.stageStates[stage][static_cast<uint32_t>(state)];
}

// 0 stands for a type this pipeline does not read. BuildFixedFunctionKey then treats a texture
// coordinate as absent and ignores a normal.
uint32_t ComponentCount(uint8_t type)
{
    switch (type)
    {
    case DeclType::Float1:
        return 1;
    case DeclType::Float2:
        return 2;
    case DeclType::Float3:
        return 3;
    case DeclType::Float4:
    case DeclType::Colour:
    case DeclType::UByte4:
        return 4;
    default:
        return 0;
    }
}

bool IsColourType(uint8_t type)
{
    return type == DeclType::Colour || type == DeclType::Float4;
}

// A material source that names a colour the vertex does not have, or any
// vertex colour while colour-vertex is off, reads the material.
uint32_t ResolveSource(uint32_t source, bool colourVertex, bool hasDiffuse, bool hasSpecular)
{
    // The upper limit also catches values outside the enum, so the key never carries a source that
    // MaterialColour would have to guess at.
    if (!colourVertex || source > MaterialSourceValue::Colour2)
    {
        return MaterialSourceValue::Material;
    }
    if ((source == MaterialSourceValue::Colour1 && !hasDiffuse) ||
        (source == MaterialSourceValue::Colour2 && !hasSpecular))
    {
        return MaterialSourceValue::Material;
    }
    return source;
}

// The attribute sits on a separate declaration because GCC does not take it on a definition. It
// makes the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // vsnprintf cuts anything past 511 characters without a sign, and the result would be broken
    // GLSL. Keep single pieces short and join long text with +=.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return std::string(buffer);
}

// The GLSL value of a texture-stage argument of stage s.
std::string Argument(uint32_t argument, uint32_t stage)
{
    std::string value;
    // The low four bits select the value and the bits above modify it. A selector not listed here
    // reads the running result, "current". Texture with both modifiers becomes "(vec4(1.0) -
    // vec4(tex.a))".
    switch (argument & 0xF)
    {
    case TextureArgValue::Diffuse:
        value = "vDiffuse";
        break;
    case TextureArgValue::Texture:
        value = "tex";
        break;
    case TextureArgValue::TextureFactor:
        value = "uTextureFactor";
        break;
    case TextureArgValue::Specular:
        value = "vSpecular";
        break;
    case TextureArgValue::Temp:
        value = "temp";
        break;
    case TextureArgValue::Constant:
        value = Format("uStageConstant[%u]", stage);
        break;
    default:
        value = "current";
        break;
    }
    if ((argument & TextureArgValue::AlphaReplicate) != 0)
    {
        value = "vec4(" + value + ".a)";
    }
    if ((argument & TextureArgValue::Complement) != 0)
    {
        value = "(vec4(1.0) - " + value + ")";
    }
    return value;
}

// One operation on the channel (".rgb" or ".a") of the three arguments.
std::string Operation(uint32_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      const char* channel, bool colour)
{
    // The arguments must be plain GLSL variable names, since a channel suffix is glued to them.
    // The operations that mix colour and alpha use a1 and a2 directly to reach the other channel.
    // Nothing is clamped here: the fragment generator clamps once when it stores the stage's
    // result.
    const std::string x0 = a0 + channel;
    const std::string x1 = a1 + channel;
    const std::string x2 = a2 + channel;
    const std::string one = colour ? "vec3(1.0)" : "1.0";
    const std::string half = colour ? "vec3(0.5)" : "0.5";
    switch (op)
    {
    case TextureOpValue::SelectArg1:
        return x1;
    case TextureOpValue::SelectArg2:
        return x2;
    case TextureOpValue::Modulate:
        return x1 + " * " + x2;
    case TextureOpValue::Modulate2x:
        return x1 + " * " + x2 + " * 2.0";
    case TextureOpValue::Modulate4x:
        return x1 + " * " + x2 + " * 4.0";
    case TextureOpValue::Add:
        return x1 + " + " + x2;
    case TextureOpValue::AddSigned:
        return x1 + " + " + x2 + " - " + half;
    case TextureOpValue::AddSigned2x:
        return "(" + x1 + " + " + x2 + " - " + half + ") * 2.0";
    case TextureOpValue::Subtract:
        return x1 + " - " + x2;
    // x1 + x2 - x1 * x2 nears 1 without passing it for inputs in 0 to 1: 0.5 and 0.5 give 0.75,
    // where Add gives 1.0.
    case TextureOpValue::AddSmooth:
        return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    // mix(x2, x1, f) returns argument 1 at f = 1 and argument 2 at f = 0, so the alpha is the
    // weight of argument 1. The other blends and Lerp keep the same order.
    case TextureOpValue::BlendDiffuseAlpha:
        return "mix(" + x2 + ", " + x1 + ", vDiffuse.a)";
    case TextureOpValue::BlendTextureAlpha:
        return "mix(" + x2 + ", " + x1 + ", tex.a)";
    case TextureOpValue::BlendFactorAlpha:
        return "mix(" + x2 + ", " + x1 + ", uTextureFactor.a)";
    case TextureOpValue::BlendTextureAlphaPremultiplied:
        return x1 + " + " + x2 + " * (1.0 - tex.a)";
    case TextureOpValue::BlendCurrentAlpha:
        return "mix(" + x2 + ", " + x1 + ", current.a)";
    // This and the next three exist for colour only, as they combine one argument's alpha with
    // colours. Used as an alpha operation they give argument 1.
    case TextureOpValue::ModulateAlphaAddColour:
        return colour ? x1 + " + " + a1 + ".a * " + x2 : x1;
    case TextureOpValue::ModulateColourAddAlpha:
        return colour ? x1 + " * " + x2 + " + vec3(" + a1 + ".a)" : x1;
    case TextureOpValue::ModulateInvAlphaAddColour:
        return colour ? "(1.0 - " + a1 + ".a) * " + x2 + " + " + x1 : x1;
    case TextureOpValue::ModulateInvColourAddAlpha:
        return colour ? "(" + one + " - " + x1 + ") * " + x2 + " + vec3(" + a1 + ".a)" : x1;
    // Each channel is a signed number stored around 0.5, and the factor 4 undoes the halving of
    // both vectors. Two texels of (1.0, 0.5, 0.5) give 4 * 0.25 = 1. The alpha form reads .rgb
    // too, so it ignores the channel passed in.
    case TextureOpValue::DotProduct3:
        return colour ? "vec3(clamp(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)), 0.0, 1.0))"
                      : "clamp(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)), 0.0, 1.0)";
    case TextureOpValue::MultiplyAdd:
        return x0 + " + " + x1 + " * " + x2;
    case TextureOpValue::Lerp:
        return "mix(" + x2 + ", " + x1 + ", " + x0 + ")";
    default:
        // Premodulation and bump mapping change what later stages sample;
        // they pass the current value on unchanged.
        return std::string("current") + channel;
    }
}

// The fog factor of a depth d, by the key's formula.
const char* FogFormula(uint32_t formula)
{
    // 1 means no fog and 0 means fog colour only. The text expects a float d in scope, and its
    // callers clamp the result. Linear fog from x = 10 to y = 50 gives (50 - 20) / 40 = 0.75 at
    // depth 20. With equal ends it becomes a step, which avoids a division by zero. Formula 0 is
    // handled by the vertex generator and does not come here.
    switch (formula)
    {
    case FogModeValue::Exp:
        return "exp(-d * uFogParams.z)";
    case FogModeValue::Exp2:
        return "exp(-(d * uFogParams.z) * (d * uFogParams.z))";
    default:
        return "(uFogParams.y != uFogParams.x ? (uFogParams.y - d) / (uFogParams.y - uFogParams.x) "
               ": (d < uFogParams.y ? 1.0 : 0.0))";
    }
}

// The expression reads the variable alpha, which the fragment shader has rounded to a whole number
// from 0 to 255. uAlphaRef must be on that same scale, or the equality tests would hardly ever
// match.
const char* AlphaCompare(uint32_t func)
{
    switch (func)
    {
    case CompareValue::Never:
        return "false";
    case CompareValue::Less:
        return "alpha < uAlphaRef";
    case CompareValue::Equal:
        return "alpha == uAlphaRef";
    case CompareValue::LessEqual:
        return "alpha <= uAlphaRef";
    case CompareValue::Greater:
        return "alpha > uAlphaRef";
    case CompareValue::NotEqual:
        return "alpha != uAlphaRef";
    case CompareValue::GreaterEqual:
        return "alpha >= uAlphaRef";
    default:
        return "true";
    }
}

// Relies on ResolveSource having replaced sources the vertex lacks. The shader declares inDiffuse
// and inSpecular in any case, so a wrong source would compile and read an attribute that no buffer
// feeds.
const char* MaterialColour(uint32_t source, const char* material)
{
    switch (source)
    {
    case MaterialSourceValue::Colour1:
        return "inDiffuse";
    case MaterialSourceValue::Colour2:
        return "inSpecular";
    default:
        return material;
    }
}

} // namespace

// Comparing bytes works only while the struct has no padding, which the assertions below enforce,
// and while fields that do not apply keep their starting value. BuildFixedFunctionKey leaves them
// alone for that reason.
bool FixedFunctionKey::operator==(const FixedFunctionKey& other) const
{
    return std::memcmp(this, &other, sizeof(FixedFunctionKey)) == 0;
}

// A new field breaks these counts on purpose. Besides raising the count, copy the field into the
// half key whose shader depends on it, in VertexKeyOf or FragmentKeyOf; otherwise two different
// states would share one shader.
static_assert(sizeof(FixedFunctionStageKey) == 12 * sizeof(uint32_t), "stage keys have no padding");
static_assert(sizeof(FixedFunctionKey) ==
                  (20 + FixedFunctionCoordinateSets) * sizeof(uint32_t) +
                      FixedFunctionStages * sizeof(FixedFunctionStageKey),
              "keys have no padding, so they compare as bytes");

static_assert(sizeof(FixedFunctionVertexKey) == 4 + FixedFunctionCoordinateSets + 14 + 2 * FixedFunctionStages,
              "vertex keys are bytes without padding");
static_assert(sizeof(FixedFunctionFragmentKey) == 7 + FixedFunctionStages * sizeof(FixedFunctionFragmentStageKey),
              "fragment keys are bytes without padding");

bool FixedFunctionVertexKey::operator==(const FixedFunctionVertexKey& other) const
{
    return std::memcmp(this, &other, sizeof(FixedFunctionVertexKey)) == 0;
}

bool FixedFunctionFragmentKey::operator==(const FixedFunctionFragmentKey& other) const
{
    return std::memcmp(this, &other, sizeof(FixedFunctionFragmentKey)) == 0;
}

namespace
{

// This is the 64-bit FNV-1a hash: xor the byte in first, then multiply, with unsigned wrap-around.
// Since keys compare as bytes, equal keys hash alike. Where size_t has 32 bits only the low half
// is kept.
size_t HashBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
    {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

// Keeps the low eight bits only, so 256 would turn into 0. Values that can be larger must be
// limited before they get here, as the coordinate set and the stage arguments are.
uint8_t Byte(uint32_t value)
{
    return static_cast<uint8_t>(value);
}

} // namespace

size_t FixedFunctionKeyHash::operator()(const FixedFunctionVertexKey& key) const
{
    return HashBytes(&key, sizeof(key));
}

size_t FixedFunctionKeyHash::operator()(const FixedFunctionFragmentKey& key) const
{
    return HashBytes(&key, sizeof(key));
}

// Copies only what changes the vertex shader's text. States that differ in, say, the alpha test or
// a texture operation therefore give the same vertex key and share one compiled shader.
FixedFunctionVertexKey VertexKeyOf(const FixedFunctionKey& key)
{
    FixedFunctionVertexKey out;
    out.pretransformed = Byte(key.pretransformed);
    out.hasNormal = Byte(key.hasNormal);
    out.hasDiffuse = Byte(key.hasDiffuse);
    out.hasSpecular = Byte(key.hasSpecular);
    for (uint32_t set = 0; set < FixedFunctionCoordinateSets; ++set)
    {
        out.coordinateSize[set] = Byte(key.coordinateSize[set]);
    }
    out.lighting = Byte(key.lighting);
    out.lightType = Byte(key.lightType);
    out.diffuseSource = Byte(key.diffuseSource);
    out.ambientSource = Byte(key.ambientSource);
    out.specularSource = Byte(key.specularSource);
    out.emissiveSource = Byte(key.emissiveSource);
    out.specularEnable = Byte(key.specularEnable);
    out.localViewer = Byte(key.localViewer);
    out.normaliseNormals = Byte(key.normaliseNormals);
    // Fog computed per pixel leaves the three fog fields untouched: the vertex shader hands over
    // vEyeDepth in either case, so its text does not depend on the formula then.
    if (key.fog == 1)
    {
        out.vertexFog = 1;
        out.fogFormula = Byte(key.fogFormula);
        out.rangeFog = Byte(key.rangeFog);
    }
    out.flatShading = Byte(key.flatShading);
    out.stageCount = Byte(key.stageCount);
    // Stages past the count stay at their starting value. Old states left in a disabled stage thus
    // cannot make an otherwise equal key look new.
    for (uint32_t stage = 0; stage < key.stageCount; ++stage)
    {
        const FixedFunctionStageKey& entry = key.stages[stage];
        // The set number can have 16 bits, so it is limited before it is narrowed: 256 would
        // otherwise become set 0. The limit itself means "no such set", and the generator then
        // emits default coordinates.
        out.coordinateSet[stage] = Byte(std::min(entry.coordinateSet, FixedFunctionCoordinateSets));
        // Bits 0 to 2 hold the component count, and the projected flag moves to bit 3 to fit the
        // byte. A count of 3 with projection is stored as 3 | 8 = 11.
        out.transform[stage] = Byte((entry.transformFlags & 7) |
                                    ((entry.transformFlags & TextureTransformValue::Projected) != 0 ? 8u : 0u));
    }
    return out;
}

FixedFunctionFragmentKey FragmentKeyOf(const FixedFunctionKey& key)
{
    FixedFunctionFragmentKey out;
    // Flat shading and the stage count go into both half keys because the two shaders must agree
    // on them. GLSL 3.30 wants matching interpolation qualifiers on both sides, and each vTexCoord
    // input that is read needs a vertex output to feed it.
    out.flatShading = Byte(key.flatShading);
    out.stageCount = Byte(key.stageCount);
    out.specularEnable = Byte(key.specularEnable);
    out.alphaFunc = Byte(key.alphaFunc);
    out.fog = Byte(key.fog);
    // With vertex fog the fragment shader only mixes by the factor it receives, so the formula is
    // dropped. Linear and exponential vertex fog then share one fragment shader.
    out.fogFormula = key.fog == 2 ? Byte(key.fogFormula) : 0;
    out.depthBias = Byte(key.depthBias);
    for (uint32_t stage = 0; stage < key.stageCount; ++stage)
    {
        const FixedFunctionStageKey& entry = key.stages[stage];
        FixedFunctionFragmentStageKey& to = out.stages[stage];
        to.colourOp = Byte(entry.colourOp);
        // An argument is its selector (bits 0 to 3) and its two modifiers
        // (0x10, 0x20); the bits above are never read.
        to.colourArg0 = Byte(entry.colourArg0 & 0x3Fu);
        to.colourArg1 = Byte(entry.colourArg1 & 0x3Fu);
        to.colourArg2 = Byte(entry.colourArg2 & 0x3Fu);
        // An alpha operation past the last one passes the alpha on, as 0 does.
        to.alphaOp = entry.alphaOp <= TextureOpValue::Lerp ? Byte(entry.alphaOp) : 0;
        to.alphaArg0 = Byte(entry.alphaArg0 & 0x3Fu);
        to.alphaArg1 = Byte(entry.alphaArg1 & 0x3Fu);
        to.alphaArg2 = Byte(entry.alphaArg2 & 0x3Fu);
        to.resultTemp = Byte(entry.resultTemp);
        to.hasTexture = Byte(entry.hasTexture);
    }
    return out;
}

// Reduces the states to what changes the shaders' text, forcing settings without effect to one
// value so that fewer programs are made. The elements are read first, since lighting, colour
// sources and fog depend on what the vertex holds.
FixedFunctionKey BuildFixedFunctionKey(const FixedFunctionInputs& inputs)
{
    FixedFunctionKey key;
    for (const VertexElement& element : inputs.elements)
    {
        if (element.stream == DeclEndStream)
        {
            break;
        }
        switch (element.usage)
        {
        case DeclUsage::PositionT:
            if (element.usageIndex == 0)
            {
                key.pretransformed = 1;
            }
            break;
        case DeclUsage::Normal:
            // A normal with fewer than three components counts as missing. Lit vertices then get a
            // zero normal and receive no diffuse light.
            if (element.usageIndex == 0 && ComponentCount(element.type) >= 3)
            {
                key.hasNormal = 1;
            }
            break;
        case DeclUsage::Colour:
            if (IsColourType(element.type) && element.usageIndex == 0)
            {
                key.hasDiffuse = 1;
            }
            else if (IsColourType(element.type) && element.usageIndex == 1)
            {
                key.hasSpecular = 1;
            }
            break;
        case DeclUsage::TexCoord:
            // The test keeps the index inside coordinateSize. If a set appears twice, the later
            // element decides its size.
            if (element.usageIndex < FixedFunctionCoordinateSets)
            {
                key.coordinateSize[element.usageIndex] = ComponentCount(element.type);
            }
            break;
        default:
            break;
        }
    }

    // Pre-transformed vertices are never lit, whatever the state says. When lighting is off, the
    // light type, sources and normal handling keep their starting values, so changing them does
    // not lead to another program.
    key.lighting = key.pretransformed == 0 && State(inputs, RenderState::Lighting) != 0 ? 1 : 0;
    if (key.lighting != 0)
    {
        // A light that is off leaves lightType at 0. The shader then still adds emissive and
        // global ambient light.
        if (inputs.lightEnabled &&
            (inputs.lightType == DeviceLightType::Point || inputs.lightType == DeviceLightType::Spot))
        {
            // Without a cone of its own a spot light shines as a point light.
            key.lightType = DeviceLightType::Point;
        }
        else if (inputs.lightEnabled && inputs.lightType == DeviceLightType::Directional)
        {
            key.lightType = DeviceLightType::Directional;
        }
        const bool colourVertex = State(inputs, RenderState::ColourVertex) != 0;
        const bool diffuse = key.hasDiffuse != 0;
        const bool specular = key.hasSpecular != 0;
        key.diffuseSource =
            ResolveSource(State(inputs, RenderState::DiffuseMaterialSource), colourVertex, diffuse, specular);
        key.ambientSource =
            ResolveSource(State(inputs, RenderState::AmbientMaterialSource), colourVertex, diffuse, specular);
        key.specularSource =
            ResolveSource(State(inputs, RenderState::SpecularMaterialSource), colourVertex, diffuse, specular);
        key.emissiveSource =
            ResolveSource(State(inputs, RenderState::EmissiveMaterialSource), colourVertex, diffuse, specular);
        key.normaliseNormals = State(inputs, RenderState::NormaliseNormals) != 0 ? 1 : 0;
    }
    // Set outside the lighting block because the fragment shader also adds the specular colour of
    // unlit vertices. The viewer mode matters only to a computed highlight, hence the double
    // condition below.
    key.specularEnable = State(inputs, RenderState::SpecularEnable) != 0 ? 1 : 0;
    if (key.lighting != 0 && key.specularEnable != 0)
    {
        key.localViewer = State(inputs, RenderState::LocalViewer) != 0 ? 1 : 0;
    }

    if (State(inputs, RenderState::FogEnable) != 0)
    {
        const uint32_t table = State(inputs, RenderState::FogTableMode);
        const uint32_t vertex = State(inputs, RenderState::FogVertexMode);
        // Table fog wins over vertex fog when both are set. A table value outside the known modes
        // falls through to the vertex branch.
        if (table != FogModeValue::None && table <= FogModeValue::Linear)
        {
            key.fog = 2;
            key.fogFormula = table;
        }
        else
        {
            // Vertex fog; pre-transformed vertices and a fog without a mode
            // take the factor from the specular alpha (formula 0).
            key.fog = 1;
            key.fogFormula = key.pretransformed == 0 && vertex <= FogModeValue::Linear ? vertex : 0;
            // Range fog only changes how a depth is measured, so it is dropped when the factor
            // comes from the specular alpha.
            key.rangeFog = key.fogFormula != 0 && State(inputs, RenderState::RangeFogEnable) != 0 ? 1 : 0;
        }
    }

    if (State(inputs, RenderState::AlphaTestEnable) != 0)
    {
        const uint32_t func = State(inputs, RenderState::AlphaFunc);
        // 0 is kept for "no test". With the test on, an unknown function becomes Always, which
        // emits a test that discards nothing.
        key.alphaFunc = func >= CompareValue::Never && func <= CompareValue::Always ? func : CompareValue::Always;
    }
    key.depthBias =
        (State(inputs, RenderState::DepthBias) != 0 || State(inputs, RenderState::SlopeScaleDepthBias) != 0) ? 1 : 0;
    key.flatShading = State(inputs, RenderState::ShadeMode) == ShadeModeValue::Flat ? 1 : 0;

    // The cascade stops at the first stage whose colour operation is Disable, 0 or unknown, and
    // later stages are ignored even if they are set up. If stage 0 is disabled the count stays 0
    // and the pixel is the interpolated diffuse colour.
    for (uint32_t stage = 0; stage < FixedFunctionStages; ++stage)
    {
        const uint32_t op = Stage(inputs, stage, TextureStageState::ColourOp);
        if (op == TextureOpValue::Disable || op == 0 || op > TextureOpValue::Lerp)
        {
            break;
        }
        FixedFunctionStageKey& entry = key.stages[stage];
        entry.colourOp = op;
        entry.colourArg0 = Stage(inputs, stage, TextureStageState::ColourArg0);
        entry.colourArg1 = Stage(inputs, stage, TextureStageState::ColourArg1);
        entry.colourArg2 = Stage(inputs, stage, TextureStageState::ColourArg2);
        entry.alphaOp = Stage(inputs, stage, TextureStageState::AlphaOp);
        entry.alphaArg0 = Stage(inputs, stage, TextureStageState::AlphaArg0);
        entry.alphaArg1 = Stage(inputs, stage, TextureStageState::AlphaArg1);
        entry.alphaArg2 = Stage(inputs, stage, TextureStageState::AlphaArg2);
        entry.resultTemp = Stage(inputs, stage, TextureStageState::ResultArg) == TextureArgValue::Temp ? 1 : 0;
        entry.coordinateSet = Stage(inputs, stage, TextureStageState::TexCoordIndex) & 0xFFFF;
        // Only the bits the generator reads are kept, so stray flags cannot split the key.
        entry.transformFlags =
            Stage(inputs, stage, TextureStageState::TextureTransformFlags) & (7u | TextureTransformValue::Projected);
        entry.hasTexture = inputs.textureBound[stage] ? 1 : 0;
        key.stageCount = stage + 1;
    }
    return key;
}

FixedFunctionSource GenerateFixedFunctionSource(const FixedFunctionKey& key)
{
    return FixedFunctionSource{GenerateFixedFunctionVertexSource(VertexKeyOf(key)),
                               GenerateFixedFunctionFragmentSource(FragmentKeyOf(key))};
}

// The text depends on nothing but the key, which is what allows a compiled shader to be kept per
// key. Attributes have fixed locations, so one way of pointing them at a buffer suits each
// variant.
std::string GenerateFixedFunctionVertexSource(const FixedFunctionVertexKey& key)
{
    const char* flat = key.flatShading != 0 ? "flat " : "";
    const bool lit = key.lighting != 0;
    std::string vs = "#version 330 core\n";
    vs += "layout(location = 0) in vec4 inPosition;\n";
    vs += "layout(location = 1) in vec3 inNormal;\n";
    vs += "layout(location = 2) in vec4 inDiffuse;\n";
    vs += "layout(location = 3) in vec4 inSpecular;\n";
    // Only sets the vertex has are declared. The coordinate code at the end names a set under the
    // same condition, a size other than 0, so the two must stay in step.
    for (uint32_t set = 0; set < FixedFunctionCoordinateSets; ++set)
    {
        if (key.coordinateSize[set] != 0)
        {
            vs += Format("layout(location = %u) in vec4 inTexCoord%u;\n", FixedFunctionAttribute::TexCoord0 + set, set);
        }
    }
    // The uniforms are declared whether or not this variant uses them. Those without effect may be
    // dropped at link time; their location is then -1, which OpenGL ignores on upload. The matrix
    // array has 8 entries, so the stage count must not pass 8.
    vs += "uniform mat4 uWorldView;\nuniform mat3 uNormalMatrix;\nuniform mat4 uProjection;\nuniform vec2 uTargetSize;\n";
    vs += "uniform mat4 uTextureMatrix[8];\n";
    vs += "uniform vec4 uMaterialDiffuse;\nuniform vec4 uMaterialAmbient;\nuniform vec4 uMaterialSpecular;\n";
    vs += "uniform vec4 uMaterialEmissive;\nuniform float uMaterialPower;\nuniform vec4 uGlobalAmbient;\n";
    vs += "uniform vec4 uLightDiffuse;\nuniform vec4 uLightSpecular;\nuniform vec4 uLightAmbient;\n";
    vs += "uniform vec3 uLightPosition;\nuniform vec3 uLightDirection;\nuniform vec3 uLightAttenuation;\n";
    vs += "uniform float uLightRange;\nuniform vec3 uFogParams;\n";
    vs += std::string(flat) + "out vec4 vDiffuse;\n" + flat + "out vec4 vSpecular;\n";
    vs += "out float vFog;\nout float vEyeDepth;\n";
    for (uint32_t stage = 0; stage < key.stageCount; ++stage)
    {
        vs += Format("out vec2 vTexCoord%u;\n", stage);
    }
    vs += "void main()\n{\n";
    // Without vertex colours, diffuse is white and specular is transparent black, so a modulate
    // changes nothing and the specular addition adds nothing. Lighting overwrites both further
    // down.
    vs += key.hasDiffuse != 0 ? "    vec4 diffuse = inDiffuse;\n" : "    vec4 diffuse = vec4(1.0);\n";
    vs += key.hasSpecular != 0 ? "    vec4 specular = inSpecular;\n" : "    vec4 specular = vec4(0.0);\n";
    vs += "    vec3 eye = vec3(0.0);\n";
    if (key.pretransformed != 0)
    {
        // Pixels with Direct3D's centres on whole numbers, rows top first;
        // 1 / rhw restores the depth that perspective interpolation needs.
        vs += "    float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n";
        // On a target 800 wide, x = 0 becomes 0.5 / 800 * 2 - 1 = -0.99875, the centre of the
        // first column. y needs no flip, as row 0 is the first stored row. The position is
        // multiplied by w next because the hardware divides by it again.
        vs += "    vec2 ndc = (inPosition.xy + 0.5) / uTargetSize * 2.0 - 1.0;\n";
        vs += "    gl_Position = vec4(ndc * w, (inPosition.z * 2.0 - 1.0) * w, w);\n";
        // Per-pixel fog uses this as its depth: a vertex with rhw = 0.02 counts as 50 away.
        vs += "    vEyeDepth = w;\n";
    }
    else
    {
        // Row-vector matrices; clip y flipped since rows are stored top
        // first; half a pixel towards the centres; depth from [0, 1].
        vs += "    vec4 eyePosition = uWorldView * vec4(inPosition.xyz, 1.0);\n";
        vs += "    eye = eyePosition.xyz;\n";
        vs += "    vec4 clip = uProjection * eyePosition;\n";
        // Normalised coordinates span 2 over the target, so clip.w / width is half a pixel after
        // the division by w. This gives the same shift as the + 0.5 in the pre-transformed branch,
        // and both kinds of vertex land on the same pixels.
        vs += "    gl_Position = vec4(clip.x + clip.w / uTargetSize.x, -clip.y + clip.w / uTargetSize.y,\n";
        // A depth of 0 becomes -w and a depth of w stays w, which is OpenGL's clip range.
        vs += "                       clip.z * 2.0 - clip.w, clip.w);\n";
        vs += key.rangeFog != 0 ? "    vEyeDepth = length(eye);\n" : "    vEyeDepth = eye.z;\n";
    }
    if (lit)
    {
        vs += "    vec3 normal = vec3(0.0);\n";
        if (key.hasNormal != 0)
        {
            // The inverse transpose of the world-view matrix's 3 x 3 part,
            // worked out once when the matrices change.
            vs += "    normal = uNormalMatrix * inNormal;\n";
            // Without this the scale of the world matrix shows in the brightness: a model enlarged
            // twice has normals half as long and half the diffuse light. The length test in the
            // shader avoids dividing a zero normal by zero.
            if (key.normaliseNormals != 0)
            {
                vs += "    if (dot(normal, normal) > 0.0) normal = normalize(normal);\n";
            }
        }
        vs += Format("    vec4 md = %s;\n", MaterialColour(key.diffuseSource, "uMaterialDiffuse"));
        vs += Format("    vec4 ma = %s;\n", MaterialColour(key.ambientSource, "uMaterialAmbient"));
        vs += Format("    vec4 ms = %s;\n", MaterialColour(key.specularSource, "uMaterialSpecular"));
        vs += Format("    vec4 me = %s;\n", MaterialColour(key.emissiveSource, "uMaterialEmissive"));
        vs += "    vec3 ambientLight = uGlobalAmbient.rgb;\n    vec3 diffuseLight = vec3(0.0);\n";
        vs += "    vec3 specularLight = vec3(0.0);\n";
        if (key.lightType != 0)
        {
            // uLightDirection is used as the vector towards the light, in eye space and of unit
            // length. A directional light keeps these defaults: no falloff and no range limit.
            vs += "    vec3 toLight = uLightDirection;\n    float attenuation = 1.0;\n    bool reached = true;\n";
            if (key.lightType == DeviceLightType::Point)
            {
                // The light position must be in eye space, like eye. A vertex exactly at the light
                // gets a zero direction and so no diffuse light. With attenuation (1, 0.1, 0),
                // distance 10 gives 1 / 2 = 0.5; a falloff of 0 counts as full strength.
                vs += "    vec3 offset = uLightPosition - eye;\n    float distance = length(offset);\n";
                vs += "    toLight = distance > 0.0 ? offset / distance : vec3(0.0);\n";
                vs += "    reached = distance <= uLightRange;\n";
                vs += "    float falloff = uLightAttenuation.x + uLightAttenuation.y * distance +\n";
                vs += "                    uLightAttenuation.z * distance * distance;\n";
                vs += "    attenuation = falloff > 0.0 ? 1.0 / falloff : 1.0;\n";
            }
            vs += "    if (reached)\n    {\n";
            vs += "        ambientLight += uLightAmbient.rgb * attenuation;\n";
            vs += "        float lambert = max(dot(normal, toLight), 0.0);\n";
            vs += "        diffuseLight += uLightDiffuse.rgb * lambert * attenuation;\n";
            if (key.specularEnable != 0)
            {
                // The local viewer works out the direction to the eye for each vertex. The other
                // form takes one fixed direction, as if the eye were infinitely far away along -z,
                // which costs less.
                vs += key.localViewer != 0
                          ? "        vec3 toEye = length(eye) > 0.0 ? normalize(-eye) : vec3(0.0, 0.0, -1.0);\n"
                          : "        vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
                vs += "        vec3 halfway = normalize(toLight + toEye);\n";
                // Surfaces turned away from the light get no highlight, even where the halfway
                // vector alone would yield one.
                vs += "        if (lambert > 0.0)\n";
                vs += "            specularLight += uLightSpecular.rgb * pow(max(dot(normal, halfway), 0.0), "
                      "uMaterialPower) * attenuation;\n";
            }
            vs += "    }\n";
        }
        // Light changes the colour only; alpha comes straight from the diffuse source. Clamping
        // happens per vertex, before interpolation, so over-bright corners do not spread into the
        // triangle.
        vs += "    diffuse = vec4(clamp(me.rgb + ma.rgb * ambientLight + md.rgb * diffuseLight, 0.0, 1.0), md.a);\n";
        vs += "    specular = vec4(clamp(ms.rgb * specularLight, 0.0, 1.0), ms.a);\n";
    }
    vs += "    vDiffuse = diffuse;\n    vSpecular = specular;\n";
    if (key.vertexFog != 0)
    {
        if (key.fogFormula == 0)
        {
            // Reads the vertex input and not the variable specular, whose alpha lighting may have
            // replaced with the material's. Without a specular colour the factor is 1, no fog.
            vs += key.hasSpecular != 0 ? "    vFog = inSpecular.a;\n" : "    vFog = 1.0;\n";
        }
        else
        {
            vs += "    float d = vEyeDepth;\n";
            vs += Format("    vFog = clamp(%s, 0.0, 1.0);\n", FogFormula(key.fogFormula));
        }
    }
    else
    {
        // Written even without vertex fog, because the fragment shader declares the input in each
        // variant.
        vs += "    vFog = 1.0;\n";
    }
    for (uint32_t stage = 0; stage < key.stageCount; ++stage)
    {
        const uint32_t set = key.coordinateSet[stage];
        const uint32_t size = set < FixedFunctionCoordinateSets ? key.coordinateSize[set] : 0;
        std::string coords;
        // The component after the last one given is set to 1 and the rest to 0. A 2D coordinate
        // becomes (u, v, 1, 0), so the third column of the uploaded matrix shifts the texture. A
        // missing set reads as u = v = 0.
        switch (size)
        {
        case 1:
            coords = Format("vec4(inTexCoord%u.x, 1.0, 0.0, 0.0)", set);
            break;
        case 2:
            coords = Format("vec4(inTexCoord%u.xy, 1.0, 0.0)", set);
            break;
        case 3:
            coords = Format("vec4(inTexCoord%u.xyz, 1.0)", set);
            break;
        case 4:
            coords = Format("inTexCoord%u", set);
            break;
        default:
            coords = "vec4(0.0, 0.0, 1.0, 0.0)";
            break;
        }
        const uint32_t count = key.transform[stage] & 7u;
        // A count of 0 means no transform, so the matrix is left out and the coordinate passes
        // through.
        if (count == 0)
        {
            vs += Format("    vTexCoord%u = %s.xy;\n", stage, coords.c_str());
            continue;
        }
        vs += Format("    {\n        vec4 t = uTextureMatrix[%u] * %s;\n", stage, coords.c_str());
        // Projection divides by the last component counted: a count of 3 divides by t[2]. With one
        // component there is nothing to divide by, and a zero divisor leaves the coordinate as it
        // is.
        if ((key.transform[stage] & 8u) != 0 && count >= 2)
        {
            vs += Format("        float q = t[%u];\n        t.xy = q != 0.0 ? t.xy / q : t.xy;\n", count - 1);
        }
        vs += Format("        vTexCoord%u = t.xy;\n    }\n", stage);
    }
    vs += "}\n";
    return vs;
}

// Builds the texture cascade as one block per stage. current starts as the diffuse colour and
// carries the result from stage to stage, while temp starts at 0 as a second store. Specular,
// alpha test, fog and depth bias follow.
std::string GenerateFixedFunctionFragmentSource(const FixedFunctionFragmentKey& key)
{
    const char* flat = key.flatShading != 0 ? "flat " : "";
    std::string fs = "#version 330 core\n";
    fs += std::string(flat) + "in vec4 vDiffuse;\n" + flat + "in vec4 vSpecular;\n";
    fs += "in float vFog;\nin float vEyeDepth;\n";
    for (uint32_t stage = 0; stage < key.stageCount; ++stage)
    {
        fs += Format("in vec2 vTexCoord%u;\n", stage);
        if (key.stages[stage].hasTexture != 0)
        {
            fs += Format("uniform sampler2D uStageTexture%u;\n", stage);
        }
    }
    fs += "uniform vec4 uTextureFactor;\nuniform vec4 uStageConstant[8];\nuniform vec3 uFogColour;\n";
    fs += "uniform vec3 uFogParams;\nuniform float uAlphaRef;\nuniform vec2 uDepthBias;\n";
    fs += "out vec4 fragmentColour;\n";
    fs += "void main()\n{\n    vec4 current = vDiffuse;\n    vec4 temp = vec4(0.0);\n";
    for (uint32_t stage = 0; stage < key.stageCount; ++stage)
    {
        const FixedFunctionFragmentStageKey& entry = key.stages[stage];
        fs += "    {\n";
        // A stage without a texture sees white, so modulating by it leaves the other argument
        // unchanged.
        fs += entry.hasTexture != 0
                  ? Format("        vec4 tex = texture(uStageTexture%u, vTexCoord%u);\n", stage, stage)
                  : "        vec4 tex = vec4(1.0);\n";
        // The arguments are copied before the stage writes its result, so colour and alpha both
        // see the previous stage's values. The braces around each stage let these names be
        // declared again in the next one.
        fs += "        vec4 c0 = " + Argument(entry.colourArg0, stage) + ";\n";
        fs += "        vec4 c1 = " + Argument(entry.colourArg1, stage) + ";\n";
        fs += "        vec4 c2 = " + Argument(entry.colourArg2, stage) + ";\n";
        fs += "        vec4 a0 = " + Argument(entry.alphaArg0, stage) + ";\n";
        fs += "        vec4 a1 = " + Argument(entry.alphaArg1, stage) + ";\n";
        fs += "        vec4 a2 = " + Argument(entry.alphaArg2, stage) + ";\n";
        fs += "        vec3 rgb = " + Operation(entry.colourOp, "c0", "c1", "c2", ".rgb", true) + ";\n";
        std::string alpha;
        if (entry.colourOp == TextureOpValue::DotProduct3)
        {
            // The dot product goes to every channel, alpha included.
            alpha = "rgb.r";
        }
        else if (entry.alphaOp == TextureOpValue::Disable || entry.alphaOp == 0)
        {
            // With no alpha operation the alpha of the previous stage passes through, even if the
            // colour changes.
            alpha = "current.a";
        }
        else
        {
            alpha = Operation(entry.alphaOp, "a0", "a1", "a2", ".a", false);
        }
        fs += "        float alpha = " + alpha + ";\n";
        // The result is clamped at each stage: 0.8 + 0.5 reaches the next stage as 1.0, not 1.3. A
        // stage that writes temp leaves current alone, so its result shows only if a later stage
        // reads temp.
        fs += std::string("        ") + (entry.resultTemp != 0 ? "temp" : "current") +
              " = clamp(vec4(rgb, alpha), 0.0, 1.0);\n";
        fs += "    }\n";
    }
    fs += "    vec4 colour = current;\n";
    if (key.specularEnable != 0)
    {
        // Added before fog so that highlights fade with distance like the rest of the colour.
        fs += "    colour.rgb = clamp(colour.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    }
    if (key.alphaFunc != 0)
    {
        // Rounds to the nearest of 256 steps so that Equal and NotEqual work on whole numbers: 0.5
        // becomes floor(128.0) = 128. This alpha does not clash with the one in the stage blocks,
        // which ends at their closing brace.
        fs += "    float alpha = floor(colour.a * 255.0 + 0.5);\n";
        fs += Format("    if (!(%s))\n        discard;\n", AlphaCompare(key.alphaFunc));
    }
    // Both fog forms mix towards the fog colour and leave alpha alone, so blending is not
    // affected. Form 1 uses the factor from the vertex shader; form 2 works it out per pixel from
    // the interpolated depth.
    if (key.fog == 1)
    {
        fs += "    colour.rgb = mix(uFogColour, colour.rgb, clamp(vFog, 0.0, 1.0));\n";
    }
    else if (key.fog == 2)
    {
        fs += "    float d = vEyeDepth;\n";
        fs += Format("    colour.rgb = mix(uFogColour, colour.rgb, clamp(%s, 0.0, 1.0));\n",
                     FogFormula(key.fogFormula));
    }
    // Emitted only on request, since a shader that writes gl_FragDepth usually loses the early
    // depth test. uDepthBias.x is a constant offset and y scales the steeper screen slope: depth
    // 0.5, slope 0.0005 and a bias of (0.001, 2) give 0.502.
    if (key.depthBias != 0)
    {
        fs += "    float slope = max(abs(dFdx(gl_FragCoord.z)), abs(dFdy(gl_FragCoord.z)));\n";
        fs += "    gl_FragDepth = clamp(gl_FragCoord.z + uDepthBias.x + uDepthBias.y * slope, 0.0, 1.0);\n";
    }
    fs += "    fragmentColour = colour;\n}\n";
    return fs;
}

} // namespace velmar
