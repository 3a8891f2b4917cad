// StaticMaterial: stages, counted textures, copies and the lighting-pass
// form. See StaticMaterial.h.
#include "Graphics/StaticMaterial.h"

#include "Foundation/ResourceType.h"
#include "Graphics/PixelShaderContainer.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexShaderContainer.h"

namespace velmar
{

namespace
{

// As both source and destination factor this makes the blend a plain sum: the new colour is added
// in full to what the target already holds.
constexpr int BlendOne = 1;

// Null is accepted because a stage may have no texture.
void AddTextureReference(Texture* texture)
{
    if (texture != nullptr)
    {
        texture->SetReferenceCount(texture->GetReferenceCount() + 1);
    }
}

// Gives one reference back through the container. When the container does not exist nothing is
// done, so a material can still be destroyed after it.
void ReleaseTexture(Texture* texture)
{
    TextureContainer* textures = TextureContainer::GetInstance();
    if (texture != nullptr && textures != nullptr)
    {
        textures->Release(texture);
    }
}

void ReleaseShader(VertexShader* shader)
{
    VertexShaderContainer* shaders = VertexShaderContainer::GetInstance();
    if (shader != nullptr && shaders != nullptr)
    {
        shaders->Release(shader);
    }
}

void ReleaseShader(PixelShader* shader)
{
    PixelShaderContainer* shaders = PixelShaderContainer::GetInstance();
    if (shader != nullptr && shaders != nullptr)
    {
        shaders->Release(shader);
    }
}

// Takes the base type so that vertex and pixel shaders share it; only the releases need a
// container for each kind.
void AddShaderReference(Resource* shader)
{
    if (shader != nullptr)
    {
        shader->SetReferenceCount(shader->GetReferenceCount() + 1);
    }
}

// The slot holds shader, whose reference is already taken, and gives back
// the one it held.
template <typename T>
void TakeShader(T*& slot, T* shader)
{
    T* old = slot;
    // The slot already points at the new shader when the old one is released, so it never holds a
    // pointer whose reference has been given back.
    slot = shader;
    ReleaseShader(old);
}

} // namespace

StaticMaterial::StaticMaterial() : MaterialResource(ResourceType::StaticMaterial) {}

StaticMaterial::~StaticMaterial()
{
    ReleaseShaders();
    ReleaseTextures();
    // The manager is told this address only if it still exists, so a material may outlive it.
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ForgetMaterial(this);
    }
}

// Empties the texture of each stage but keeps the stages, so the stage count does not change. Each
// slot is cleared before its reference goes back.
void StaticMaterial::ReleaseTextures()
{
    for (TextureStage& stage : stages)
    {
        Texture* texture = stage.texture;
        stage.texture = nullptr;
        ReleaseTexture(texture);
    }
}

void StaticMaterial::ReleaseShaders()
{
    // Both slots are emptied before either release, so neither is left naming a shader the
    // material no longer counts.
    VertexShader* oldVertexShader = vertexShader;
    PixelShader* oldPixelShader = pixelShader;
    vertexShader = nullptr;
    pixelShader = nullptr;
    ReleaseShader(oldVertexShader);
    ReleaseShader(oldPixelShader);
}

void StaticMaterial::SetVertexShader(const String& shaderName)
{
    // The container's lookup has taken the reference the material keeps.
    VertexShaderContainer* shaders = VertexShaderContainer::GetInstance();
    // Without a container the slot becomes null, and the shader it held still goes through the
    // release.
    TakeShader(vertexShader, shaders != nullptr ? shaders->GetVertexShader(shaderName) : nullptr);
}

void StaticMaterial::SetVertexShader(VertexShader* shader)
{
    // The reference is taken before the old one is given back. Setting the shader the slot already
    // holds with a count of 1 goes 1, 2, 1 and never reaches zero.
    AddShaderReference(shader);
    TakeShader(vertexShader, shader);
}

void StaticMaterial::SetPixelShader(const String& shaderName)
{
    PixelShaderContainer* shaders = PixelShaderContainer::GetInstance();
    // The reference from the lookup is kept as it is; adding another here would leave one that
    // nobody gives back.
    TakeShader(pixelShader, shaders != nullptr ? shaders->GetPixelShader(shaderName) : nullptr);
}

void StaticMaterial::SetPixelShader(PixelShader* shader)
{
    AddShaderReference(shader);
    TakeShader(pixelShader, shader);
}

StaticMaterial& StaticMaterial::operator=(const StaticMaterial& other)
{
    // Without this test a self-assignment would lose its textures: ReleaseTextures would null the
    // very stages that are copied afterwards, and the references just added would never be
    // returned.
    if (&other == this)
    {
        return *this;
    }
    // The shaders too are counted for the copy before the old ones go.
    SetVertexShader(other.vertexShader);
    SetPixelShader(other.pixelShader);
    // The other's textures gain their references before this material's go,
    // so a texture both hold never touches zero on the way.
    for (const TextureStage& stage : other.stages)
    {
        AddTextureReference(stage.texture);
    }
    ReleaseTextures();
    // Copies plain pointers, whose references were counted above. The stages overwritten here hold
    // null by now, so no counted texture is dropped.
    stages = other.stages;
    video = other.video;
    fillMode = other.fillMode;
    alphaRef = other.alphaRef;
    alphaFunc = other.alphaFunc;
    srcBlend = other.srcBlend;
    destBlend = other.destBlend;
    cullMode = other.cullMode;
    specularPower = other.specularPower;
    ambient = other.ambient;
    diffuse = other.diffuse;
    specular = other.specular;
    emissive = other.emissive;
    transparency = other.transparency;
    pointSize = other.pointSize;
    depthBias = other.depthBias;
    flags = other.flags;
    fogColour = other.fogColour;
    fogStart = other.fogStart;
    fogEnd = other.fogEnd;
    return *this;
}

const TextureStage& StaticMaterial::StageAt(int stage) const
{
    // One default stage shared by all materials; it is returned by const reference, so no caller
    // can alter what the others read.
    static const TextureStage none;
    if (stage < 0 || static_cast<size_t>(stage) >= stages.size())
    {
        return none;
    }
    return stages[static_cast<size_t>(stage)];
}

void StaticMaterial::GetAddressModes(int stage, int& u, int& v, int& w) const
{
    const TextureStage& read = StageAt(stage);
    u = read.addressU;
    v = read.addressV;
    w = read.addressW;
}

void StaticMaterial::GetFilters(int stage, int& mag, int& min, int& mip) const
{
    const TextureStage& read = StageAt(stage);
    mag = read.magFilter;
    min = read.minFilter;
    mip = read.mipFilter;
}

void StaticMaterial::MakeLightingPass()
{
    // The pass adds light over surfaces already drawn: it tests against their depth but leaves the
    // depth buffer unchanged. Textures, shaders and the remaining flags stay as they are.
    SetFlag(FlagZWrites, false);
    SetFlag(FlagZEnable, true);
    SetFlag(FlagAlphaBlend, true);
    srcBlend = BlendOne;
    destBlend = BlendOne;
}

void StaticMaterial::SetStage(int stage, Texture* texture, int normalMap)
{
    TextureStage* target = GetStage(stage);
    if (target == nullptr)
    {
        return;
    }
    // Taken before the old texture is released, so setting the same texture again cannot drop its
    // count to zero in between.
    AddTextureReference(texture);
    // Saved first because the reset below overwrites the pointer without releasing it.
    Texture* old = target->texture;
    *target = TextureStage{};
    target->texture = texture;
    target->normalMap = normalMap;
    ReleaseTexture(old);
}

void StaticMaterial::AddTexture(Texture* texture, int normalMap)
{
    // The stage is added even for a null texture. With two stages present the new one gets index
    // 2, which SetStage then finds in range.
    stages.emplace_back();
    SetStage(static_cast<int>(stages.size()) - 1, texture, normalMap);
}

void StaticMaterial::SetTexture(int stage, Texture* texture, int normalMap)
{
    if (stage >= 0 && static_cast<size_t>(stage) < stages.size())
    {
        SetStage(stage, texture, normalMap);
        return;
    }
    // The requested index is not kept: with two stages, asking for stage 7 fills stage 2. A
    // negative index appends as well.
    AddTexture(texture, normalMap);
}

void StaticMaterial::AddTextureByName(const String& textureName, int normalMap)
{
    TextureContainer* textures = TextureContainer::GetInstance();
    // Without the container no stage is added at all, so the stage count stays as it was.
    if (textures == nullptr)
    {
        return;
    }
    // A name with a folder of its own is not under the current folder, and
    // neither are the names after it in the same load.
    if (textureName.Find("/") >= 0 && !textures->GetCurrentTextureFolder().IsEmpty())
    {
        textures->SetCurrentTextureFolder(String(""));
    }
    Texture* texture = textures->GetTexture(textures->GetCurrentTextureFolder() + textureName);
    AddTexture(texture, normalMap);
    // Gives back the reference from the lookup, now that the stage has its own. It must come after
    // AddTexture, or the texture could reach zero before the stage counts it.
    ReleaseTexture(texture);
}

void StaticMaterial::SetTextureCoords(int stage, int set)
{
    if (TextureStage* target = GetStage(stage))
    {
        target->textureCoords = set;
    }
}

TextureStage* StaticMaterial::GetStage(int stage)
{
    if (stage < 0 || static_cast<size_t>(stage) >= stages.size())
    {
        return nullptr;
    }
    // Points into the vector's storage, so adding a stage may leave it dangling; fetch it again
    // after AddTexture or SetTexture.
    return &stages[static_cast<size_t>(stage)];
}

} // namespace velmar
