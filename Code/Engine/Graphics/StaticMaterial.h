// StaticMaterial: a material with fixed settings (resource kind 22).
//
// It holds an ordered list of texture stages and every render setting as a
// plain value: the fill, cull, compare and blend indices, the fixed-function
// colours, the depth bias, point size, fog, an optional video link and eight
// flag bits:
//     bit 0 vertex colour   bit 1 lit           bit 2 depth writes  bit 3 depth test
//     bit 4 alpha blend     bit 5 alpha test    bit 6 collision     bit 7 fog
// A fresh material has no stages and the flags 0x4C (depth writes, depth
// test, collision), fill SOLID, cull CCW, blend SRCALPHA / INVSRCALPHA, alpha
// function NOTEQUAL against 0, specular power 25, white ambient, diffuse and
// specular, black emissive, transparency and point size 1, no depth bias,
// fog off with an opaque black colour.
//
// Only the material container creates it (its creator "StaticMaterial").
// The material counts its references on its stage textures: SetStage and
// AddTexture take one, replacing or destroying a stage gives it back to the
// texture container, and assignment counts the copied textures again, so a
// copy outlives its source. The video is not counted (the video manager owns
// it). The shaders are counted too: each slot holds one reference, given
// back when the slot is replaced or the material goes. While the graphics
// device's shader switch is off the lookups by name give null, so a material
// then holds no shader and draws with the fixed-function path.
//
// The render settings are written directly with the setters by the material
// container, the material-file reader and code that keeps a private copy
// (the render manager's debug materials).
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Matrix4.h"
#include "Foundation/String.h"
#include "Graphics/MaterialResource.h"
#include "Graphics/TextureStage.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class StaticMaterial : public MaterialResource
{
public:
    enum Flag : uint8_t
    {
        FlagVertexColour = 0x01,
        FlagLit = 0x02,
        FlagZWrites = 0x04,
        FlagZEnable = 0x08,
        FlagAlphaBlend = 0x10,
        FlagAlphaTest = 0x20,
        FlagCollision = 0x40,
        FlagFog = 0x80,
    };
    static constexpr uint8_t DefaultFlags = FlagZWrites | FlagZEnable | FlagCollision;

    StaticMaterial();
    ~StaticMaterial() override;

    // Copies every setting of the other material (stages and their textures
    // counted again, the video link as it is); the resource part stays.
    StaticMaterial& operator=(const StaticMaterial& other);

    // The Material reads.
    bool HasTextures() const override { return !stages.empty(); }
    bool GetVertexColour() const override { return (flags & FlagVertexColour) != 0; }
    bool GetLit() const override { return (flags & FlagLit) != 0; }
    int GetTextureCount() const override { return static_cast<int>(stages.size()); }
    Texture* GetTexture(int stage) const override { return StageAt(stage).texture; }
    uint32_t GetBorderColour(int stage) const override { return StageAt(stage).borderColour; }
    Matrix4& GetTextureMatrix(Matrix4& out, int stage) const override { return out = StageAt(stage).matrix; }
    Video* GetVideo() const override { return video; }
    VertexShader* GetVertexShader() const override { return vertexShader; }
    PixelShader* GetPixelShader() const override { return pixelShader; }
    int GetFillMode() const override { return fillMode; }
    bool GetZWrites() const override { return (flags & FlagZWrites) != 0; }
    bool GetZEnable() const override { return (flags & FlagZEnable) != 0; }
    bool GetAlphaBlend() const override { return (flags & FlagAlphaBlend) != 0; }
    bool GetAlphaTest() const override { return (flags & FlagAlphaTest) != 0; }
    int GetAlphaRef() const override { return alphaRef; }
    int GetAlphaFunc() const override { return alphaFunc; }
    float GetDepthBias() const override { return depthBias; }
    int GetSrcBlend() const override { return srcBlend; }
    int GetDestBlend() const override { return destBlend; }
    int GetCullMode() const override { return cullMode; }
    void GetAddressModes(int stage, int& u, int& v, int& w) const override;
    void GetFilters(int stage, int& mag, int& min, int& mip) const override;
    const Colour& GetAmbient() const override { return ambient; }
    const Colour& GetDiffuse() const override { return diffuse; }
    const Colour& GetSpecular() const override { return specular; }
    float GetSpecularPower() const override { return specularPower; }
    const Colour& GetEmissive() const override { return emissive; }
    float GetTransparency() const override { return transparency; }
    float GetPointSize() const override { return pointSize; }
    bool GetCollision() const override { return (flags & FlagCollision) != 0; }
    bool GetFog() const override { return (flags & FlagFog) != 0; }
    uint32_t GetFogColour() const override { return fogColour; }
    float GetFogStartDistance() const override { return fogStart; }
    float GetFogEndDistance() const override { return fogEnd; }
    int IsNormalMap(int stage) const override { return StageAt(stage).normalMap; }
    int GetTextureCoords(int stage) const override { return StageAt(stage).textureCoords; }
    // Depth writes off, depth test and alpha blend on, blend ONE / ONE.
    void MakeLightingPass() override;

    // Stages. SetStage replaces the texture (null allowed) and restores every
    // other setting of the stage to its default; an index outside the list
    // does nothing. SetTexture appends one stage when the index is not below
    // the count, whatever the index.
    void SetStage(int stage, Texture* texture, int normalMap);
    void AddTexture(Texture* texture, int normalMap);
    void SetTexture(int stage, Texture* texture, int normalMap);
    // The texture container's current folder + name (a name with a "/"
    // empties the folder first, for this name and every later one).
    void AddTextureByName(const String& textureName, int normalMap);
    void SetTextureCoords(int stage, int set);
    // Shaders. By name: the container's lookup (null while the shader switch
    // is off, the default shader for one that fails), whose reference the
    // slot keeps. By object: the slot takes one more reference (null
    // empties it). Either way the old shader is given back.
    void SetVertexShader(const String& shaderName);
    void SetVertexShader(VertexShader* shader);
    void SetPixelShader(const String& shaderName);
    void SetPixelShader(PixelShader* shader);
    // Null outside the list; the stage's sampler settings may be written
    // through it (not its texture: use SetStage).
    TextureStage* GetStage(int stage);

    uint8_t GetFlags() const { return flags; }
    void SetFlags(uint8_t value) { flags = value; }
    void SetFlag(Flag flag, bool on)
    {
        flags = on ? static_cast<uint8_t>(flags | flag) : static_cast<uint8_t>(flags & ~flag);
    }
    void SetVideo(Video* playing) { video = playing; }
    void SetFillMode(int fill) { fillMode = fill; }
    void SetAlphaRef(int reference) { alphaRef = reference; }
    void SetAlphaFunc(int compare) { alphaFunc = compare; }
    void SetSrcBlend(int blend) { srcBlend = blend; }
    void SetDestBlend(int blend) { destBlend = blend; }
    void SetCullMode(int cull) { cullMode = cull; }
    void SetSpecularPower(float power) { specularPower = power; }
    void SetAmbient(const Colour& colour) { ambient = colour; }
    void SetDiffuse(const Colour& colour) { diffuse = colour; }
    void SetSpecular(const Colour& colour) { specular = colour; }
    void SetEmissive(const Colour& colour) { emissive = colour; }
    void SetTransparency(float value) { transparency = value; }
    void SetPointSize(float size) { pointSize = size; }
    void SetDepthBias(float bias) { depthBias = bias; }
    void SetFogColour(uint32_t argb) { fogColour = argb; }
    void SetFogStartDistance(float distance) { fogStart = distance; }
    void SetFogEndDistance(float distance) { fogEnd = distance; }

private:
    // The reads do not check the index (callers pass one below the count);
    // an index outside the list reads a default stage rather than memory
    // that is not there.
    const TextureStage& StageAt(int stage) const;
    void ReleaseTextures();
    void ReleaseShaders();

    std::vector<TextureStage> stages;
    Video* video = nullptr;
    int32_t fillMode = 2;
    int32_t alphaRef = 0;
    int32_t alphaFunc = 5;
    int32_t srcBlend = 4;
    int32_t destBlend = 5;
    int32_t cullMode = 2;
    float specularPower = 25.0f;
    Colour ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Colour diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Colour specular{1.0f, 1.0f, 1.0f, 1.0f};
    Colour emissive{0.0f, 0.0f, 0.0f, 0.0f};
    float transparency = 1.0f;
    float pointSize = 1.0f;
    float depthBias = 0.0f;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    uint8_t flags = DefaultFlags;
    uint32_t fogColour = 0xFF000000;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
};

} // namespace velmar
