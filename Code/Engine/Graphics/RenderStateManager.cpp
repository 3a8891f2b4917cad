// RenderStateManager: the platform-neutral part of the state cache. See
// RenderStateManager.h.
#include "Graphics/RenderStateManager.h"

#include "Graphics/GraphicsDevice.h"
#include "Graphics/Material.h"
#include "Graphics/PixelShader.h"
#include "Graphics/RenderPassState.h"
#include "Graphics/SceneLight.h"
#include "Graphics/VertexShader.h"
#include "Graphics/Video.h"
#include "Graphics/VideoManager.h"

#include <strings.h>

#include <cstddef>
#include <initializer_list>

namespace velmar
{

namespace
{

// Compares in list order and returns the position of the first match, so the order of each keyword
// list is the value it yields. With {"NONE", "CW", "CCW"} and fallback 2, "cw" gives 1 and "both"
// gives 2.
int FindKeyword(const char* text, std::initializer_list<const char*> keywords, int fallback)
{
    // strcasecmp must not be handed null, so absent text takes the fallback before the loop.
    if (text == nullptr)
    {
        return fallback;
    }
    int position = 0;
    for (const char* keyword : keywords)
    {
        // The whole text has to match apart from case. A leading space or a trailing character
        // counts as an unknown word.
        if (strcasecmp(text, keyword) == 0)
        {
            return position;
        }
        ++position;
    }
    return fallback;
}

} // namespace

RenderStateManager::RenderStateManager()
{
    // constant-table: vertex ids 0 to 14; the pixel ids are the vertex
    // constants of the same names.
    vertexConstantTable = {&SendConstant<0, false>,  &SendConstant<1, false>,  &SendConstant<2, false>,
                           &SendConstant<3, false>,  &SendConstant<4, false>,  &SendConstant<5, false>,
                           &SendConstant<6, false>,  &SendConstant<7, false>,  &SendConstant<8, false>,
                           &SendConstant<9, false>,  &SendConstant<10, false>, &SendConstant<11, false>,
                           &SendConstant<12, false>, &SendConstant<13, false>, &SendConstant<14, false>};
    // A pixel id is a position in this table, not a vertex id: pixel id 0 runs vertex constant 6
    // and pixel id 5 runs 12. Vertex ids 0 to 5 and 11 have no pixel entry.
    pixelConstantTable = {&SendConstant<6, true>,  &SendConstant<7, true>,  &SendConstant<8, true>,
                          &SendConstant<9, true>,  &SendConstant<10, true>, &SendConstant<12, true>,
                          &SendConstant<13, true>, &SendConstant<14, true>};
    // The feeding loops index the tables by shader id, so the sizes must follow the shaders'
    // counts. A list shorter than its array still compiles and leaves null callbacks at the end,
    // so a new id needs a table entry as well as a new count.
    static_assert(VertexConstantCount == VertexShader::ConstantCount);
    static_assert(PixelConstantCount == PixelShader::ConstantCount);
    // The switch is copied here, so the device must already exist and have it set. With no device
    // it stays false and SetMaterial takes the fixed-function path.
    if (const GraphicsDevice* device = GraphicsDevice::GetInstance())
    {
        shadersEnabled = device->AreShadersEnabled();
    }
}

// The material, pass state and bound objects are plain pointers that this class does not own, so
// nothing is released here.
RenderStateManager::~RenderStateManager() = default;

// Drops the three results that depend on the world matrix; the inverse view stays valid. The flags
// are private, so an override has to call this body or the getters would return stale matrices.
void RenderStateManager::SetWorldMatrix(const Matrix4& matrix)
{
    world = matrix;
    inverseWorldValid = false;
    worldViewValid = false;
    worldViewProjectionValid = false;
}

void RenderStateManager::SetViewMatrix(const Matrix4& matrix)
{
    view = matrix;
    inverseViewValid = false;
    worldViewValid = false;
    worldViewProjectionValid = false;
}

// Only the full product contains the projection, so world-view and both inverses are kept.
void RenderStateManager::SetProjectionMatrix(const Matrix4& matrix)
{
    projection = matrix;
    worldViewProjectionValid = false;
}

// Inverts on first use after a change. The reference points at the cache, so its contents change
// when the matrix is rebuilt; copy it to keep an old value.
const Matrix4& RenderStateManager::GetInverseWorldMatrix()
{
    if (!inverseWorldValid)
    {
        world.InvertAffine(inverseWorld);
        inverseWorldValid = true;
    }
    return inverseWorld;
}

const Matrix4& RenderStateManager::GetInverseViewMatrix()
{
    if (!inverseViewValid)
    {
        view.InvertAffine(inverseView);
        inverseViewValid = true;
    }
    return inverseView;
}

const Matrix4& RenderStateManager::GetWorldViewMatrix()
{
    if (!worldViewValid)
    {
        worldView.Multiply(world, view);
        worldViewValid = true;
    }
    return worldView;
}

const Matrix4& RenderStateManager::GetWorldViewProjectionMatrix()
{
    if (!worldViewProjectionValid)
    {
        // Goes through the getter rather than the member, so a stale world-view matrix is rebuilt
        // before it is multiplied.
        worldViewProjection.Multiply(GetWorldViewMatrix(), projection);
        worldViewProjectionValid = true;
    }
    return worldViewProjection;
}

// Stores the pointer first because the constant feeders read the material from the member, not
// from an argument. Null only clears that pointer: no setter runs, and the device keeps the states
// of the material before it.
void RenderStateManager::SetMaterial(Material* newMaterial)
{
    material = newMaterial;
    if (newMaterial == nullptr)
    {
        return;
    }
    // A material with a video that is not stopped shows it in stage 0
    // instead of its own stages, scaled to the part of the texture the
    // picture fills.
    const Video* video = newMaterial->GetVideo();
    const VideoManager* videos = VideoManager::GetInstance();
    // Without a video manager the playing state can't be asked for, so the material's own stages
    // are used.
    const bool showVideo = video != nullptr && videos != nullptr && !videos->IsStopped(video);
    if (showVideo)
    {
        SetDeviceTexture(0, video->GetTexture());
        Matrix4 scale;
        // A 640x480 picture in a 1024x512 texture gives scales of 0.625 and 0.9375, so texture
        // coordinates 0 to 1 cover just the picture. The casts matter: integer division would give
        // 0 for both.
        scale.Scaling(Vector3(static_cast<float>(video->GetVideoWidth()) / static_cast<float>(video->GetTextureWidth()),
                              static_cast<float>(video->GetVideoHeight()) /
                                  static_cast<float>(video->GetTextureHeight()),
                              1.0f));
        SetTextureMatrix(0, scale);
        // Address index 1 is CLAMP and filter index 2 is LINEAR, replacing whatever modes the
        // material names for stage 0.
        SetTextureAddress(0, 1, 1, 1);
        SetTextureFilter(0, 2, 2, 2);
        SetBorderColour(0, 0);
    }
    // A count of 0 skips the loop, so the material's own stage 0 can't overwrite the video just
    // bound.
    const int count = showVideo ? 0 : newMaterial->GetTextureCount();
    // Stops at the material's count or at eight stages, whichever is lower: a count of 10 sets
    // stages 0 to 7. Stages from the count upward are not touched by this loop.
    for (int stage = 0; stage < count && stage < StageCount; ++stage)
    {
        SetTexture(stage, newMaterial->GetTexture(stage));
        Matrix4 matrix;
        SetTextureMatrix(stage, newMaterial->GetTextureMatrix(matrix, stage));
        int u = 0;
        int v = 0;
        int w = 0;
        newMaterial->GetAddressModes(stage, u, v, w);
        SetTextureAddress(stage, u, v, w);
        int mag = 0;
        int min = 0;
        int mip = 0;
        newMaterial->GetFilters(stage, mag, min, mip);
        SetTextureFilter(stage, mag, min, mip);
        SetBorderColour(stage, newMaterial->GetBorderColour(stage));
    }

    const int fill = newMaterial->GetFillMode();
    SetFillMode(fill);
    // Fill index 0 is POINT, the one mode in which the material's point size is passed on.
    if (fill == 0)
    {
        SetPointSize(newMaterial->GetPointSize());
    }
    SetZEnable(newMaterial->GetZEnable());
    SetZWrites(newMaterial->GetZWrites());
    SetAlphaBlend(newMaterial->GetAlphaBlend());
    SetAlphaTest(newMaterial->GetAlphaTest());
    SetAlphaRef(newMaterial->GetAlphaRef());
    SetAlphaFunc(newMaterial->GetAlphaFunc());
    SetDepthBias(newMaterial->GetDepthBias());
    SetSrcBlend(newMaterial->GetSrcBlend());
    SetDestBlend(newMaterial->GetDestBlend());
    SetCullMode(newMaterial->GetCullMode());

    const bool fog = newMaterial->GetFog();
    SetFog(fog);
    // With fog off, colour and distances are not sent, so the values of an earlier fogged material
    // remain recorded.
    if (fog)
    {
        SetFogColour(newMaterial->GetFogColour());
        SetFogStartDistance(newMaterial->GetFogStartDistance());
        SetFogEndDistance(newMaterial->GetFogEndDistance());
    }

    // With the shader switch on the material's shaders draw it, fed with the
    // constants they read; the fixed-function cascade is not built.
    if (shadersEnabled)
    {
        VertexShader* vertexShader = newMaterial->GetVertexShader();
        PixelShader* pixelShader = newMaterial->GetPixelShader();
        // Both shaders are set even when null, so that a material without one does not draw with
        // the shader of the material before it.
        SetVertexShader(vertexShader);
        SetPixelShader(pixelShader);
        if (vertexShader != nullptr)
        {
            // The constants are computed from the matrices, eye position and light as they stand
            // now. If those change while the material stays, the feeders have to be called again.
            SetVertexShaderConstants();
        }
        if (pixelShader != nullptr)
        {
            SetPixelShaderConstants();
        }
        return;
    }
    ApplyMaterial();
}

// A texture calls this when it goes, so that no stage record keeps a pointer to it. It clears
// every stage without looking for the one that held the texture.
void RenderStateManager::ClearTextures()
{
    for (int stage = 0; stage < StageCount; ++stage)
    {
        SetTexture(stage, nullptr);
    }
}

void RenderStateManager::ResetScissorRect()
{
    // These bounds lie far outside a real target, so a real rectangle compares as different and is
    // not skipped as already set.
    scissorRect = DeviceRect{-1000000, -1000000, 1000000, 1000000};
}

void RenderStateManager::SetDefaults()
{
    // The matrices are written directly, not through the virtual setters, so no override runs and
    // the four validity flags have to be cleared by hand below.
    world.Identity();
    view.Identity();
    projection.PerspectiveFov(0.9599311f, 0.75f, 1.0f, 10000.0f);
    inverseWorldValid = false;
    inverseViewValid = false;
    worldViewValid = false;
    worldViewProjectionValid = false;
    eyePosition = Vector3(0.0f, 0.0f, 0.0f);
    ReadRenderStates();
    ReadSamplerStates();
    for (int stage = 0; stage < StageCount; ++stage)
    {
        SetTexture(stage, nullptr);
    }
    SetStreamSource(nullptr);
    SetIndices(nullptr);
    // Shader bindings are touched only with the switch on, as in SetMaterial.
    if (shadersEnabled)
    {
        SetVertexShader(nullptr);
        SetPixelShader(nullptr);
    }
    ResetScissorRect();
}

void RenderStateManager::SetVertexShaderConstants()
{
    // Takes the shader from the current material, not from currentVertexShader. With no material
    // or no shader nothing is sent.
    const VertexShader* shader = material != nullptr ? material->GetVertexShader() : nullptr;
    if (shader == nullptr)
    {
        return;
    }
    for (int i = 0; i < shader->GetUsedConstantCount(); ++i)
    {
        // The position i only walks the list of used constants; the id found there selects both
        // the callback and the registers. Ids outside the table are skipped.
        const int id = shader->GetUsedConstant(i);
        if (id >= 0 && id < VertexConstantCount)
        {
            vertexConstantTable[static_cast<size_t>(id)](*this, shader->GetStartRegister(id),
                                                         shader->GetRegisterCount(id));
        }
    }
}

void RenderStateManager::SetPixelShaderConstants()
{
    const PixelShader* shader = material != nullptr ? material->GetPixelShader() : nullptr;
    if (shader == nullptr)
    {
        return;
    }
    for (int i = 0; i < shader->GetUsedConstantCount(); ++i)
    {
        // This id counts in the pixel shader's own order, and the registers are looked up with it.
        // The table entry then supplies the matching vertex id for the value.
        const int id = shader->GetUsedConstant(i);
        if (id >= 0 && id < PixelConstantCount)
        {
            pixelConstantTable[static_cast<size_t>(id)](*this, shader->GetStartRegister(id),
                                                        shader->GetRegisterCount(id));
        }
    }
}

// The tables hold plain function pointers, which can't carry data, so the id and the shader kind
// are fixed as template arguments. Each table entry is its own instantiation, and all of them end
// in SendShaderConstant.
template <int Id, bool Pixel>
void RenderStateManager::SendConstant(RenderStateManager& manager, int startRegister, int registerCount)
{
    manager.SendShaderConstant(Id, Pixel, startRegister, registerCount);
}

// Collects the value in a local array, then sends it to one shader kind. When the material or
// light it needs is missing it returns without sending, so the registers keep their earlier
// contents.
void RenderStateManager::SendShaderConstant(int id, bool pixel, int startRegister, int registerCount)
{
    // Matrices take four registers, everything else one; a shader that
    // declares fewer registers gets the first of them.
    float values[16] = {};
    int registers = 1;
    auto matrix = [&](const Matrix4& source) {
        // Works on a copy because the source is a reference to a cached matrix that later draws
        // still use. Transposing moves element 12 to position 3, so the translation lands in the
        // fourth component of the first three registers.
        Matrix4 transposed = source;
        transposed.Transpose();
        for (int i = 0; i < 16; ++i)
        {
            values[i] = transposed.m[i];
        }
        registers = 4;
    };
    auto vector = [&](float x, float y, float z, float w) {
        values[0] = x;
        values[1] = y;
        values[2] = z;
        values[3] = w;
    };
    auto colour = [&](const Colour& c) { vector(c.r, c.g, c.b, c.a); };
    // Fetched once for all ids and may be null; ids 11 to 14 test it before use.
    SceneLight* light = GetCurrentLight();
    switch (id)
    {
    case 0:
        matrix(GetWorldViewProjectionMatrix());
        break;
    case 1:
        matrix(GetWorldViewMatrix());
        break;
    case 2:
        matrix(GetInverseViewMatrix());
        break;
    case 3:
    {
        // The eye is kept in world space; the inverse world matrix brings it into the object's own
        // space, where the untransformed vertices are.
        const Vector3 eye = GetInverseWorldMatrix().TransformPoint(eyePosition);
        vector(eye.x, eye.y, eye.z, 0.0f);
        break;
    }
    case 4:
        // Elements 2, 6 and 10 are four apart, one from each of the first three groups of four.
        // The translation group is left out, so this is a direction and not a position.
        vector(view.m[2], view.m[6], view.m[10], 0.0f);
        break;
    case 5:
        vector(view.m[1], view.m[5], view.m[9], 0.0f);
        break;
    case 6:
        colour(GetAmbientColour());
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        // One test covers all four material constants, before the chain below picks the value.
        if (material == nullptr)
        {
            return;
        }
        if (id == 7)
        {
            colour(material->GetAmbient());
        }
        else if (id == 8)
        {
            colour(material->GetDiffuse());
        }
        else if (id == 9)
        {
            colour(material->GetSpecular());
        }
        else
        {
            vector(material->GetSpecularPower(), 0.0f, 0.0f, 0.0f);
        }
        break;
    case 11:
    {
        if (light == nullptr)
        {
            return;
        }
        // Moved into object space like the eye, so the two can be used together with untransformed
        // vertices.
        const Vector3 position = GetInverseWorldMatrix().TransformPoint(light->GetLightWorldPosition());
        vector(position.x, position.y, position.z, 0.0f);
        break;
    }
    case 12:
    case 13:
        if (light == nullptr)
        {
            return;
        }
        colour(id == 12 ? light->GetLightDiffuse() : light->GetLightSpecular());
        break;
    case 14:
    {
        if (light == nullptr)
        {
            return;
        }
        // The fourth component carries the light's range.
        float constant = 0.0f;
        float linear = 0.0f;
        float quadratic = 0.0f;
        light->GetLightAttenuation(constant, linear, quadratic);
        vector(constant, linear, quadratic, light->GetLightRange());
        break;
    }
    default:
        return;
    }
    // Takes the smaller of what the shader declares and what the value fills. A matrix with 3
    // declared registers sends its first 12 floats; a vector with 2 declared sends one register.
    const int count = registerCount < registers ? registerCount : registers;
    // A negative start register or a count of zero or less sends nothing.
    if (startRegister < 0 || count <= 0)
    {
        return;
    }
    if (pixel)
    {
        SetPixelShaderConstant(startRegister, values, count);
    }
    else
    {
        SetVertexShaderConstant(startRegister, values, count);
    }
}

// Compares addresses without reading the object, so it can be called while the material is being
// destroyed. Afterwards both constant feeders return early.
void RenderStateManager::ForgetMaterial(const Material* gone)
{
    if (material == gone)
    {
        material = nullptr;
    }
}

// Bound objects are compared by pointer, so a stale address must not stay: a new declaration
// allocated at the same place would pass for the one already bound. The other Forget methods below
// do the same for their objects.
void RenderStateManager::ForgetVertexDeclaration(const VertexDeclaration* gone)
{
    if (currentDeclaration == gone)
    {
        currentDeclaration = nullptr;
    }
}

void RenderStateManager::ForgetVertexBuffer(const VertexBuffer* gone)
{
    if (currentVertexBuffer == gone)
    {
        currentVertexBuffer = nullptr;
    }
}

void RenderStateManager::ForgetIndexBuffer(const IndexBuffer* gone)
{
    if (currentIndexBuffer == gone)
    {
        currentIndexBuffer = nullptr;
    }
}

void RenderStateManager::ForgetVertexShader(const VertexShader* gone)
{
    if (currentVertexShader == gone)
    {
        currentVertexShader = nullptr;
    }
}

void RenderStateManager::ForgetPixelShader(const PixelShader* gone)
{
    if (currentPixelShader == gone)
    {
        currentPixelShader = nullptr;
    }
}

// Asks the pass state on each call and keeps no copy, so a change of pass is seen at once.
int RenderStateManager::GetPassMode() const
{
    return passState != nullptr ? passState->GetPassMode() : 0;
}

SceneLight* RenderStateManager::GetCurrentLight() const
{
    return passState != nullptr ? passState->GetCurrentLight() : nullptr;
}

Colour RenderStateManager::GetAmbientColour() const
{
    return passState != nullptr ? passState->GetAmbientColour() : Colour();
}

int RenderStateManager::ParseFillMode(const char* text)
{
    return FindKeyword(text, {"POINT", "WIREFRAME", "SOLID"}, 2);
}

int RenderStateManager::ParseCullMode(const char* text)
{
    return FindKeyword(text, {"NONE", "CW", "CCW"}, 2);
}

// The fallback 7 is ALWAYS, so an unknown word lets every comparison pass. "lessequal" gives 3.
int RenderStateManager::ParseCompareFunc(const char* text)
{
    return FindKeyword(text,
                       {"NEVER", "LESS", "EQUAL", "LESSEQUAL", "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"}, 7);
}

// The fallback 1 is ONE for source and destination alike. "SRCALPHA" is at position 4, which the
// setters turn into device value 5.
int RenderStateManager::ParseBlend(const char* text)
{
    return FindKeyword(text,
                       {"ZERO", "ONE", "SRCCOLOR", "INVSRCCOLOR", "SRCALPHA", "INVSRCALPHA", "DESTALPHA",
                        "INVDESTALPHA", "DESTCOLOR", "INVDESTCOLOR", "SRCALPHASAT", "BOTHSRCALPHA",
                        "BOTHINVSRCALPHA", "BLENDFACTOR", "INVBLENDFACTOR"},
                       1);
}

// Positions are not device values here: "CLAMP" gives 1, and the setter's table turns that into 3.
// Unknown words mean WRAP.
int RenderStateManager::ParseTextureAddress(const char* text)
{
    return FindKeyword(text, {"WRAP", "CLAMP", "MIRROR", "BORDER", "MIRRORONCE"}, 0);
}

// Unknown words mean LINEAR. The order must match the setter's table, where position 4 becomes 6.
int RenderStateManager::ParseTextureFilter(const char* text)
{
    return FindKeyword(text, {"NONE", "POINT", "LINEAR", "ANISOTROPIC", "PYRAMIDALQUAD", "GAUSSIANQUAD"}, 2);
}

} // namespace velmar
