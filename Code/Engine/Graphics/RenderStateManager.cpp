// RenderStateManager: the platform-neutral part of the state cache. See
// RenderStateManager.h.
#include "Graphics/RenderStateManager.h"

#include "Graphics/GraphicsDevice.h"
#include "Graphics/Material.h"
#include "Graphics/RenderPassState.h"

#include <strings.h>

#include <cstddef>
#include <initializer_list>

namespace velmar
{

namespace
{

int FindKeyword(const char* text, std::initializer_list<const char*> keywords, int fallback)
{
    if (text == nullptr)
    {
        return fallback;
    }
    int position = 0;
    for (const char* keyword : keywords)
    {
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
    if (const GraphicsDevice* device = GraphicsDevice::GetInstance())
    {
        shadersEnabled = device->AreShadersEnabled();
    }
}

RenderStateManager::~RenderStateManager() = default;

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

void RenderStateManager::SetProjectionMatrix(const Matrix4& matrix)
{
    projection = matrix;
    worldViewProjectionValid = false;
}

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
        worldViewProjection.Multiply(GetWorldViewMatrix(), projection);
        worldViewProjectionValid = true;
    }
    return worldViewProjection;
}

void RenderStateManager::SetMaterial(Material* newMaterial)
{
    material = newMaterial;
    if (newMaterial == nullptr)
    {
        return;
    }
    // A material with a playing video shows it in stage 0 instead of its own
    // stages; that branch comes with the video textures.
    const int count = newMaterial->GetTextureCount();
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
    if (fog)
    {
        SetFogColour(newMaterial->GetFogColour());
        SetFogStartDistance(newMaterial->GetFogStartDistance());
        SetFogEndDistance(newMaterial->GetFogEndDistance());
    }

    // With the shader switch on, the material's shaders and their constants
    // would be set here instead; the switch is never on, and the shader
    // objects are not part of the engine yet.
    if (!shadersEnabled)
    {
        ApplyMaterial();
    }
}

void RenderStateManager::ClearTextures()
{
    for (int stage = 0; stage < StageCount; ++stage)
    {
        SetTexture(stage, nullptr);
    }
}

void RenderStateManager::ResetScissorRect()
{
    scissorRect = DeviceRect{-1000000, -1000000, 1000000, 1000000};
}

void RenderStateManager::SetDefaults()
{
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
    ResetScissorRect();
}

void RenderStateManager::ForgetMaterial(const Material* gone)
{
    if (material == gone)
    {
        material = nullptr;
    }
}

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

int RenderStateManager::ParseCompareFunc(const char* text)
{
    return FindKeyword(text,
                       {"NEVER", "LESS", "EQUAL", "LESSEQUAL", "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"}, 7);
}

int RenderStateManager::ParseBlend(const char* text)
{
    return FindKeyword(text,
                       {"ZERO", "ONE", "SRCCOLOR", "INVSRCCOLOR", "SRCALPHA", "INVSRCALPHA", "DESTALPHA",
                        "INVDESTALPHA", "DESTCOLOR", "INVDESTCOLOR", "SRCALPHASAT", "BOTHSRCALPHA",
                        "BOTHINVSRCALPHA", "BLENDFACTOR", "INVBLENDFACTOR"},
                       1);
}

int RenderStateManager::ParseTextureAddress(const char* text)
{
    return FindKeyword(text, {"WRAP", "CLAMP", "MIRROR", "BORDER", "MIRRORONCE"}, 0);
}

int RenderStateManager::ParseTextureFilter(const char* text)
{
    return FindKeyword(text, {"NONE", "POINT", "LINEAR", "ANISOTROPIC", "PYRAMIDALQUAD", "GAUSSIANQUAD"}, 2);
}

} // namespace velmar
