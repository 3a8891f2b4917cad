// D3DRenderStateManager: the state cache on the device interface.
//
// It holds one cached value per render state (indexed by the state number,
// 0 to 209), per sampler state of samplers 0 to 7 and per texture-stage
// state of stages 0 to 7, the device light 0 and the device material. The
// caches start as the device's own values, read back at construction, so a
// value equal to the device's default is never sent.
//
// As an IRestoreDevice it is the first object told of a device loss (the
// graphics device creates it first): on loss it forgets the bound objects
// (shaders, declaration, vertex and index buffer, stage textures), which the
// reset unbinds, so that their next use sends them again; on reset it re-sends
// every cached state, the three matrices, the light and the current
// material's cascade.
//
// Precondition: the graphics device exists with its device when it is made.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/IRestoreDevice.h"
#include "Graphics/RenderStateManager.h"

#include <array>
#include <cstdint>

namespace velmar
{

class D3DRenderStateManager : public RenderStateManager, public IRestoreDevice
{
public:
    D3DRenderStateManager();
    ~D3DRenderStateManager() override;

    void SetTexture(int stage, Texture* texture) override;
    void SetTextureAddress(int stage, int u, int v, int w) override;
    void SetTextureFilter(int stage, int mag, int min, int mip) override;
    void SetBorderColour(int stage, uint32_t argb) override;
    void SetTextureMatrix(int stage, const Matrix4& matrix) override;
    void SetVertexShader(VertexShader* shader) override;
    void SetPixelShader(PixelShader* shader) override;
    void SetVertexDeclaration(VertexDeclaration* declaration) override;
    void SetStreamSource(VertexBuffer* buffer) override;
    void SetIndices(IndexBuffer* buffer) override;
    void SetVertexShaderConstant(int startRegister, const float* data, int count) override;
    void SetPixelShaderConstant(int startRegister, const float* data, int count) override;
    void SetFillMode(int fill) override;
    void SetCullMode(int cull) override;
    void SetZWrites(bool on) override;
    void SetZEnable(bool on) override;
    void SetZFunc(int compare) override;
    void SetAlphaBlend(bool on) override;
    void SetAlphaTest(bool on) override;
    void SetAlphaRef(int reference) override;
    void SetAlphaFunc(int compare) override;
    void SetDepthBias(float bias) override;
    void SetSrcBlend(int blend) override;
    void SetDestBlend(int blend) override;
    void SetPointSize(float size) override;
    void SetScissorTest(bool on) override;
    void SetFog(bool on) override;
    void SetFogColour(uint32_t argb) override;
    void SetFogStartDistance(float distance) override;
    void SetFogEndDistance(float distance) override;
    void SetScissorRect(int left, int right, int top, int bottom) override;
    void ApplyMaterial() override;
    void ApplyLight() override;
    void SetWorldMatrix(const Matrix4& matrix) override;
    void SetViewMatrix(const Matrix4& matrix) override;
    void SetProjectionMatrix(const Matrix4& matrix) override;
    void ApplyAllStates() override;
    void ReadRenderStates() override;
    void ReadSamplerStates() override;

    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // Binds a device texture that is not a Texture (a video's); null is ignored.
    void SetDeviceTexture(int stage, DeviceTexture texture) override;
    // Through the texture-stage cache.
    void SetTextureStageState(int stage, TextureStageState state, uint32_t value);

    uint32_t GetCachedRenderState(RenderState state) const { return renderStates[static_cast<uint32_t>(state)]; }
    uint32_t GetCachedSamplerState(int sampler, SamplerState state) const;
    uint32_t GetCachedStageState(int stage, TextureStageState state) const;
    const DeviceLight& GetLightRecord() const { return light; }
    const DeviceMaterial& GetMaterialRecord() const { return deviceMaterial; }

private:
    void SetCachedRenderState(RenderState state, uint32_t value);
    void SetCachedSamplerState(int sampler, SamplerState state, uint32_t value);

    GraphicsDeviceInterface* device;
    std::array<uint32_t, RenderStateArraySize> renderStates{};
    std::array<std::array<uint32_t, SamplerStateArraySize>, StageCount> samplerStates{};
    std::array<std::array<uint32_t, TextureStageStateArraySize>, StageCount> stageStates{};
    DeviceLight light;
    DeviceMaterial deviceMaterial;
    // The normal-map constant's phase, one per case of lit and vertex colour.
    std::array<float, 4> normalMapPhases{};
};

} // namespace velmar
