// RenderStateManager: the cached front of all device state.
//
// Everything that draws sets textures, sampler settings, render states,
// matrices, streams and materials through this one object (reached through
// Singleton<RenderStateManager>), never on the device directly. It keeps a
// copy of every render, sampler and texture-stage state and sends a value
// only when it differs from the copy; bound objects are compared by pointer;
// matrices, texture matrices and the device material are always sent.
//
// A material becomes device state in two steps: SetMaterial applies its
// settings through the cached setters, and ApplyMaterial builds the
// fixed-function texture-stage cascade, the lighting switches and the device
// material. With the graphics device's shader switch on, SetMaterial binds
// the material's shaders instead and feeds each the constants it reads,
// through the constant tables (SetVertexShaderConstants,
// SetPixelShaderConstants). ApplyLight sets up the scene's one light. Which pass is being
// drawn, the current light and the scene's ambient colour come from the
// registered RenderPassState (none: pass 0, no light, ambient 0).
//
// Materials describe device states as small indices; the keyword readers
// (ParseFillMode...) give the index of a material-file word, and the setters
// turn an index into the device value:
//   fill      0 POINT, 1 WIREFRAME, 2 SOLID                        value index + 1
//   cull      0 NONE, 1 CW, 2 CCW                                  value index + 1
//   compare   0 NEVER .. 7 ALWAYS                                  value index + 1
//   blend     0 ZERO .. 14 INVBLENDFACTOR                          value index + 1
//   address   0 WRAP, 1 CLAMP, 2 MIRROR, 3 BORDER, 4 MIRRORONCE    value {1, 3, 2, 4, 5}[index]
//   filter    0 NONE, 1 POINT, 2 LINEAR, 3 ANISOTROPIC,
//             4 PYRAMIDALQUAD, 5 GAUSSIANQUAD                      value {0, 1, 2, 3, 6, 7}[index]
// An address or filter index outside its table is recorded but sends nothing.
//
// The graphics device creates it before every other graphics object and
// destroys it after them; objects that may be current here tell it when they
// go (ForgetMaterial, ForgetVertexDeclaration, ForgetVertexBuffer,
// ForgetIndexBuffer; textures call ClearTextures).
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Singleton.h"
#include "Foundation/Vector3.h"
#include "Graphics/Device/GraphicsDeviceInterface.h"

#include <array>
#include <cstdint>

namespace velmar
{

class IndexBuffer;
class Material;
class PixelShader;
class RenderPassState;
class SceneLight;
class Texture;
class VertexBuffer;
class VertexDeclaration;
class VertexShader;

class RenderStateManager : public Singleton<RenderStateManager>
{
public:
    static constexpr int StageCount = 8;
    // The shader-constant tables: one callback per constant id of the
    // vertex (15) and pixel (8) shaders, in the shaders' constant order.
    // Each computes its constant and sets it at the shader's registers.
    using ShaderConstantCallback = void (*)(RenderStateManager& manager, int startRegister, int registerCount);
    static constexpr int VertexConstantCount = 15;
    static constexpr int PixelConstantCount = 8;

    struct StageRecord
    {
        Texture* texture = nullptr;
        // A device texture bound directly (a playing video); None otherwise.
        DeviceTexture deviceTexture = DeviceTexture::None;
        int addressU = 0;
        int addressV = 0;
        int addressW = 0;
        int magFilter = 0;
        int minFilter = 0;
        int mipFilter = 0;
        uint32_t borderColour = 0;
        Matrix4 matrix;
    };

    RenderStateManager();
    virtual ~RenderStateManager();

    virtual void SetTexture(int stage, Texture* texture) = 0;
    virtual void SetTextureAddress(int stage, int u, int v, int w) = 0;
    virtual void SetTextureFilter(int stage, int mag, int min, int mip) = 0;
    virtual void SetBorderColour(int stage, uint32_t argb) = 0;
    virtual void SetTextureMatrix(int stage, const Matrix4& matrix) = 0;
    virtual void SetVertexShader(VertexShader* shader) = 0;
    virtual void SetPixelShader(PixelShader* shader) = 0;
    virtual void SetVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual void SetStreamSource(VertexBuffer* buffer) = 0;
    virtual void SetIndices(IndexBuffer* buffer) = 0;
    // count float4 registers from startRegister; never cached.
    virtual void SetVertexShaderConstant(int startRegister, const float* data, int count) = 0;
    virtual void SetPixelShaderConstant(int startRegister, const float* data, int count) = 0;
    virtual void SetFillMode(int fill) = 0;
    virtual void SetCullMode(int cull) = 0;
    virtual void SetZWrites(bool on) = 0;
    virtual void SetZEnable(bool on) = 0;
    virtual void SetZFunc(int compare) = 0;
    virtual void SetAlphaBlend(bool on) = 0;
    virtual void SetAlphaTest(bool on) = 0;
    virtual void SetAlphaRef(int reference) = 0;
    virtual void SetAlphaFunc(int compare) = 0;
    virtual void SetDepthBias(float bias) = 0;
    virtual void SetSrcBlend(int blend) = 0;
    virtual void SetDestBlend(int blend) = 0;
    virtual void SetPointSize(float size) = 0;
    virtual void SetScissorTest(bool on) = 0;
    virtual void SetFog(bool on) = 0;
    virtual void SetFogColour(uint32_t argb) = 0;
    virtual void SetFogStartDistance(float distance) = 0;
    virtual void SetFogEndDistance(float distance) = 0;
    // Note the order: left, right, top, bottom.
    virtual void SetScissorRect(int left, int right, int top, int bottom) = 0;
    virtual void ApplyMaterial() = 0;
    virtual void ApplyLight() = 0;
    virtual void SetWorldMatrix(const Matrix4& matrix);
    virtual void SetViewMatrix(const Matrix4& matrix);
    virtual void SetProjectionMatrix(const Matrix4& matrix);
    // Re-sends every cached render, sampler and texture-stage state.
    virtual void ApplyAllStates() = 0;
    virtual void ReadRenderStates() = 0;
    virtual void ReadSamplerStates() = 0;
    // Binds a device texture that is not a Texture (a video's); null is ignored.
    virtual void SetDeviceTexture(int stage, DeviceTexture texture) = 0;

    void SetMaterial(Material* material);
    // Unbinds all eight stages.
    void ClearTextures();
    // Forgets the scissor rectangle (the device's own was reset with the
    // target), so that the next SetScissorRect is sent.
    void ResetScissorRect();
    void SetDefaults();
    // Feed the constants the current material's shader reads, in the
    // shader's order, through the constant tables.
    void SetVertexShaderConstants();
    void SetPixelShaderConstants();

    void ForgetMaterial(const Material* material);
    void ForgetVertexDeclaration(const VertexDeclaration* declaration);
    void ForgetVertexBuffer(const VertexBuffer* buffer);
    void ForgetIndexBuffer(const IndexBuffer* buffer);
    void ForgetVertexShader(const VertexShader* shader);
    void ForgetPixelShader(const PixelShader* shader);

    // Null: no pass state (pass 0, no light, ambient 0).
    void SetRenderPassState(RenderPassState* state) { passState = state; }
    RenderPassState* GetRenderPassState() const { return passState; }
    int GetPassMode() const;
    SceneLight* GetCurrentLight() const;
    Colour GetAmbientColour() const;

    const Matrix4& GetWorldMatrix() const { return world; }
    const Matrix4& GetViewMatrix() const { return view; }
    const Matrix4& GetProjectionMatrix() const { return projection; }
    // The derived matrices, each computed when its inputs changed.
    const Matrix4& GetInverseWorldMatrix();
    const Matrix4& GetInverseViewMatrix();
    const Matrix4& GetWorldViewMatrix();
    const Matrix4& GetWorldViewProjectionMatrix();

    // The camera's position, written by the render-target manager.
    Vector3 eyePosition;

    bool AreShadersEnabled() const { return shadersEnabled; }
    Material* GetMaterial() const { return material; }
    const StageRecord& GetStage(int stage) const { return stages[static_cast<size_t>(stage) % StageCount]; }
    VertexDeclaration* GetCurrentDeclaration() const { return currentDeclaration; }
    VertexBuffer* GetCurrentVertexBuffer() const { return currentVertexBuffer; }
    IndexBuffer* GetCurrentIndexBuffer() const { return currentIndexBuffer; }
    VertexShader* GetCurrentVertexShader() const { return currentVertexShader; }
    PixelShader* GetCurrentPixelShader() const { return currentPixelShader; }
    bool GetFogFlag() const { return fogOn; }
    uint32_t GetFogColour() const { return fogColour; }
    float GetFogStart() const { return fogStart; }
    float GetFogEnd() const { return fogEnd; }
    const DeviceRect& GetCachedScissorRect() const { return scissorRect; }

    // The material-file keyword readers: the position of the text in the
    // list (case-insensitive), or the fallback.
    static int ParseFillMode(const char* text);
    static int ParseCullMode(const char* text);
    static int ParseCompareFunc(const char* text);
    static int ParseBlend(const char* text);
    static int ParseTextureAddress(const char* text);
    static int ParseTextureFilter(const char* text);

protected:
    bool shadersEnabled = false;
    bool fogOn = false;
    bool scissorTestOn = false;
    uint32_t fogColour = 0xFF000000;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    DeviceRect scissorRect;
    std::array<StageRecord, StageCount> stages;
    VertexDeclaration* currentDeclaration = nullptr;
    VertexBuffer* currentVertexBuffer = nullptr;
    IndexBuffer* currentIndexBuffer = nullptr;
    VertexShader* currentVertexShader = nullptr;
    PixelShader* currentPixelShader = nullptr;
    Material* material = nullptr;
    RenderPassState* passState = nullptr;

    Matrix4 world;
    Matrix4 view;
    Matrix4 projection;

private:
    // The value of constant id (the vertex ids; a pixel constant is sent as
    // the vertex constant of the same name) at the shader's registers.
    template <int Id, bool Pixel>
    static void SendConstant(RenderStateManager& manager, int startRegister, int registerCount);
    void SendShaderConstant(int id, bool pixel, int startRegister, int registerCount);

    std::array<ShaderConstantCallback, VertexConstantCount> vertexConstantTable{};
    std::array<ShaderConstantCallback, PixelConstantCount> pixelConstantTable{};

    Matrix4 inverseWorld;
    Matrix4 inverseView;
    Matrix4 worldView;
    Matrix4 worldViewProjection;
    bool inverseWorldValid = false;
    bool inverseViewValid = false;
    bool worldViewValid = false;
    bool worldViewProjectionValid = false;
};

} // namespace velmar
