// GraphicsDeviceInterface: the graphics device as the engine's graphics
// classes see it, shaped after the operations they perform.
//
// One object stands for both the adapter (display format, device creation)
// and the device made on it (resources, state, draws, presentation). Two
// implementations exist: GLDevice draws with OpenGL in the main window, and
// RecordingDevice draws nothing but records every call, so that call order,
// caching and device loss can be tested without a display. Which one the
// program uses is decided once at start-up (DeviceFactory.h).
//
// Objects are named by handles: small integers, never reused within one
// device's life, 0 meaning none. A handle comes with one reference, and the
// caller gives it back with the matching Release call. GetSurfaceLevel,
// GetBackBuffer and GetDepthStencilSurface also add a reference each, which
// the caller releases. Bindings (SetTexture, SetStreamSource, SetIndices,
// SetRenderTarget...) do not hold a reference: releasing a bound object
// unbinds it.
//
// The device-loss protocol: TestCooperativeLevel reports Ok, DeviceLost (the
// device cannot be used now) or DeviceNotReset (it can be reset now). Reset
// succeeds only when every default-pool object has been released and no
// reference to the back buffer or the automatic depth surface is held; it
// then returns every state to its default (DeviceDefaults.h) and unbinds all
// objects, and the back buffer and the depth surface must be asked for again.
//
// Locks: a texture level, a surface or a buffer is locked once at a time;
// locking again before the unlock fails. A buffer lock with Discard keeps the
// previous contents readable (the engine reads back some write-only buffers);
// every buffer keeps a copy of its contents in memory, which a lock exposes.
#pragma once

#include "Foundation/Matrix4.h"
#include "Graphics/Device/DeviceConstants.h"
#include "Graphics/Device/DeviceShaderCode.h"
#include "Graphics/Device/DeviceStates.h"

#include <cstdint>

namespace velmar
{

enum class DeviceTexture : uint32_t
{
    None = 0,
};
enum class DeviceSurface : uint32_t
{
    None = 0,
};
enum class DeviceVertexBuffer : uint32_t
{
    None = 0,
};
enum class DeviceIndexBuffer : uint32_t
{
    None = 0,
};
enum class DeviceVertexDeclaration : uint32_t
{
    None = 0,
};
enum class DeviceVertexShader : uint32_t
{
    None = 0,
};
enum class DevicePixelShader : uint32_t
{
    None = 0,
};

struct PresentParameters
{
    uint32_t backBufferWidth = 0;  // 0 with windowed: the window's client size
    uint32_t backBufferHeight = 0;
    DeviceFormat backBufferFormat = DeviceFormat::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = 0;
    void* deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    DeviceFormat autoDepthStencilFormat = DeviceFormat::Unknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = 0;
};

struct DeviceCaps
{
    uint32_t maxSimultaneousTextures = 0;
    uint32_t maxTextureBlendStages = 0;
    uint32_t maxPrimitiveCount = 0;
    uint32_t maxVertexIndex = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t caps2 = 0;       // DeviceCaps2 bits
    uint32_t textureCaps = 0; // DeviceTextureCaps bits
};

struct SurfaceDescription
{
    DeviceFormat format = DeviceFormat::Unknown;
    uint32_t usage = 0;
    DevicePool pool = DevicePool::Default;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct LockedRect
{
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct DeviceRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct DeviceColourValue
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct DeviceVector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One light. type is a DeviceLightType value; 0 is no valid type.
struct DeviceLight
{
    uint32_t type = 0;
    DeviceColourValue diffuse;
    DeviceColourValue specular;
    DeviceColourValue ambient;
    DeviceVector position;
    DeviceVector direction;
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

struct DeviceMaterial
{
    DeviceColourValue diffuse;
    DeviceColourValue ambient;
    DeviceColourValue specular;
    DeviceColourValue emissive;
    float power = 0.0f;
};

// One element of a vertex declaration; a list ends with an element whose
// stream is DeclEndStream and whose type is DeclType::Unused.
struct VertexElement
{
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = 0;
    uint8_t method = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};

class GraphicsDeviceInterface
{
public:
    virtual ~GraphicsDeviceInterface() = default;

    // The adapter.
    virtual DeviceResult GetAdapterDisplayFormat(DeviceFormat& format) = 0;
    // Makes the device on the native window (an SDL_Window* for GLDevice). A
    // zero back-buffer size in windowed mode is replaced by the window's
    // client size, written back into parameters. Fails when a device exists.
    virtual DeviceResult CreateDevice(void* focusWindow, uint32_t behaviourFlags,
                                      PresentParameters& parameters) = 0;
    // Drops the device and every object made on it; nothing if there is none.
    virtual void ReleaseDevice() = 0;
    virtual bool HasDevice() const = 0;
    virtual DeviceResult GetDeviceCaps(DeviceCaps& caps) = 0;
    // Ok when a texture of the format and usage can be created.
    virtual DeviceResult CheckTextureFormat(DeviceFormat format, uint32_t usage) = 0;

    // The frame.
    virtual DeviceResult TestCooperativeLevel() = 0;
    virtual DeviceResult Reset(PresentParameters& parameters) = 0;
    virtual DeviceResult BeginScene() = 0;
    virtual DeviceResult EndScene() = 0;
    // The whole back buffer to the whole window.
    virtual DeviceResult Present() = 0;
    // rectCount 0: the whole render target. Colour is ARGB.
    virtual DeviceResult Clear(uint32_t rectCount, const DeviceRect* rects, uint32_t flags,
                               uint32_t colour, float z, uint32_t stencil) = 0;

    // Surfaces.
    virtual DeviceResult GetBackBuffer(uint32_t swapChain, uint32_t index, DeviceSurface& surface) = 0;
    virtual DeviceResult GetDepthStencilSurface(DeviceSurface& surface) = 0;
    virtual DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, DeviceFormat format,
                                                   uint32_t multiSampleType, uint32_t multiSampleQuality,
                                                   bool discard, DeviceSurface& surface) = 0;
    virtual DeviceResult GetSurfaceDescription(DeviceSurface surface, SurfaceDescription& description) = 0;
    virtual DeviceResult LockSurface(DeviceSurface surface, LockedRect& locked, uint32_t flags) = 0;
    virtual DeviceResult UnlockSurface(DeviceSurface surface) = 0;
    virtual void ReleaseSurface(DeviceSurface surface) = 0;
    virtual DeviceResult SetRenderTarget(uint32_t index, DeviceSurface surface) = 0;
    virtual DeviceResult SetDepthStencilSurface(DeviceSurface surface) = 0;

    // Textures. levels 0: the full chain.
    virtual DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       DeviceFormat format, DevicePool pool, DeviceTexture& texture) = 0;
    virtual uint32_t GetLevelCount(DeviceTexture texture) = 0;
    virtual DeviceResult GetLevelDescription(DeviceTexture texture, uint32_t level,
                                             SurfaceDescription& description) = 0;
    virtual DeviceResult GetSurfaceLevel(DeviceTexture texture, uint32_t level, DeviceSurface& surface) = 0;
    virtual DeviceResult LockRect(DeviceTexture texture, uint32_t level, LockedRect& locked, uint32_t flags) = 0;
    virtual DeviceResult UnlockRect(DeviceTexture texture, uint32_t level) = 0;
    virtual void ReleaseTexture(DeviceTexture texture) = 0;

    // Buffers. size 0 in a lock: from the offset to the end.
    virtual DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, DevicePool pool,
                                            DeviceVertexBuffer& buffer) = 0;
    virtual DeviceResult LockVertexBuffer(DeviceVertexBuffer buffer, uint32_t offset, uint32_t size,
                                          void** data, uint32_t flags) = 0;
    virtual DeviceResult UnlockVertexBuffer(DeviceVertexBuffer buffer) = 0;
    virtual void ReleaseVertexBuffer(DeviceVertexBuffer buffer) = 0;
    virtual DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, DeviceFormat format, DevicePool pool,
                                           DeviceIndexBuffer& buffer) = 0;
    virtual DeviceResult LockIndexBuffer(DeviceIndexBuffer buffer, uint32_t offset, uint32_t size, void** data,
                                         uint32_t flags) = 0;
    virtual DeviceResult UnlockIndexBuffer(DeviceIndexBuffer buffer) = 0;
    virtual void ReleaseIndexBuffer(DeviceIndexBuffer buffer) = 0;
    // elements: a list ended by the end element.
    virtual DeviceResult CreateVertexDeclaration(const VertexElement* elements,
                                                 DeviceVertexDeclaration& declaration) = 0;
    virtual void ReleaseVertexDeclaration(DeviceVertexDeclaration declaration) = 0;

    // Shaders, made from the shader compiler's code (DeviceShaderCode.h).
    // They are not in the default pool: a reset keeps them, though it
    // unbinds them. While a vertex shader and a pixel shader are both bound,
    // draws run them in place of the fixed-function pipeline; their
    // constants come from the register files, which keep what was last set
    // in them (a reset clears them to zero).
    virtual DeviceResult CreateVertexShader(const DeviceShaderCode& code, DeviceVertexShader& shader) = 0;
    virtual DeviceResult CreatePixelShader(const DeviceShaderCode& code, DevicePixelShader& shader) = 0;
    virtual void ReleaseVertexShader(DeviceVertexShader shader) = 0;
    virtual void ReleasePixelShader(DevicePixelShader shader) = 0;
    // None unbinds.
    virtual DeviceResult SetVertexShader(DeviceVertexShader shader) = 0;
    virtual DeviceResult SetPixelShader(DevicePixelShader shader) = 0;
    // count float4 registers from startRegister; InvalidCall past the end
    // of the register file.
    virtual DeviceResult SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) = 0;
    virtual DeviceResult SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) = 0;

    // State.
    virtual DeviceResult SetRenderState(RenderState state, uint32_t value) = 0;
    virtual DeviceResult GetRenderState(RenderState state, uint32_t& value) = 0;
    virtual DeviceResult SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) = 0;
    virtual DeviceResult GetSamplerState(uint32_t sampler, SamplerState state, uint32_t& value) = 0;
    virtual DeviceResult SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual DeviceResult GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t& value) = 0;
    virtual DeviceResult SetTexture(uint32_t stage, DeviceTexture texture) = 0;
    virtual DeviceResult SetTransform(TransformState state, const Matrix4& matrix) = 0;
    virtual DeviceResult GetTransform(TransformState state, Matrix4& matrix) = 0;
    virtual DeviceResult SetLight(uint32_t index, const DeviceLight& light) = 0;
    virtual DeviceResult LightEnable(uint32_t index, bool enable) = 0;
    virtual DeviceResult SetMaterial(const DeviceMaterial& material) = 0;
    virtual DeviceResult SetScissorRect(const DeviceRect& rect) = 0;
    virtual DeviceResult SetFVF(uint32_t fvf) = 0;
    virtual DeviceResult SetVertexDeclaration(DeviceVertexDeclaration declaration) = 0;
    virtual DeviceResult SetStreamSource(uint32_t stream, DeviceVertexBuffer buffer, uint32_t offset,
                                         uint32_t stride) = 0;
    virtual DeviceResult SetIndices(DeviceIndexBuffer buffer) = 0;

    // Draws from the bound stream (and indices) with the bound declaration.
    virtual DeviceResult DrawPrimitive(DevicePrimitive type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual DeviceResult DrawIndexedPrimitive(DevicePrimitive type, int32_t baseVertexIndex, uint32_t minIndex,
                                              uint32_t vertexCount, uint32_t startIndex,
                                              uint32_t primitiveCount) = 0;
    // Draws from the caller's memory with the bound declaration: the
    // vertices the primitives need, stride bytes apart, and for the indexed
    // form the indices (Index16 or Index32), each below minIndex +
    // vertexCount. Afterwards stream 0 is unbound (the index buffer binding
    // stays), so a later buffer draw must set its stream again.
    virtual DeviceResult DrawPrimitiveUP(DevicePrimitive type, uint32_t primitiveCount, const void* vertexData,
                                         uint32_t stride) = 0;
    virtual DeviceResult DrawIndexedPrimitiveUP(DevicePrimitive type, uint32_t minIndex, uint32_t vertexCount,
                                                uint32_t primitiveCount, const void* indexData,
                                                DeviceFormat indexFormat, const void* vertexData,
                                                uint32_t stride) = 0;
};

} // namespace velmar
