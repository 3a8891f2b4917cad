// DeviceStore: the bookkeeping that both device implementations share.
//
// It implements the whole interface as a device without pixels: it keeps
// every object with its memory (texture levels, buffer contents, the back
// buffer), every reference count, every state and binding, and the rules of
// the interface (GraphicsDeviceInterface.h): what may be locked, what must be
// released before a reset, what a reset returns to its defaults. An
// implementation adds what it needs through the Platform hooks, which run
// after the bookkeeping has accepted a call: GLDevice mirrors objects into
// OpenGL and draws, RecordingDevice adds nothing but the Intercept hook.
//
// Intercept sees every call first, as a DeviceCall; a result other than Ok
// is returned at once without the call taking effect. The release operations
// cannot fail: for them the hook's result is ignored.
//
// The cooperative level is Ok after creation; only SetCooperativeLevel (used
// by the recording device to stage a device loss) changes it. While it is
// not Ok, Present reports DeviceLost and Reset succeeds only from
// DeviceNotReset.
#pragma once

#include "Graphics/Device/DeviceCall.h"
#include "Graphics/Device/GraphicsDeviceInterface.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace velmar
{

class DeviceStore : public GraphicsDeviceInterface
{
public:
    DeviceStore();
    ~DeviceStore() override;

    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;

    DeviceResult GetAdapterDisplayFormat(DeviceFormat& format) override;
    DeviceResult CreateDevice(void* focusWindow, uint32_t behaviourFlags, PresentParameters& parameters) override;
    void ReleaseDevice() override;
    bool HasDevice() const override { return deviceCreated; }
    DeviceResult GetDeviceCaps(DeviceCaps& caps) override;
    DeviceResult CheckTextureFormat(DeviceFormat format, uint32_t usage) override;

    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(PresentParameters& parameters) override;
    DeviceResult BeginScene() override;
    DeviceResult EndScene() override;
    DeviceResult Present() override;
    DeviceResult Clear(uint32_t rectCount, const DeviceRect* rects, uint32_t flags, uint32_t colour, float z,
                       uint32_t stencil) override;

    DeviceResult GetBackBuffer(uint32_t swapChain, uint32_t index, DeviceSurface& surface) override;
    DeviceResult GetDepthStencilSurface(DeviceSurface& surface) override;
    DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, DeviceFormat format,
                                           uint32_t multiSampleType, uint32_t multiSampleQuality, bool discard,
                                           DeviceSurface& surface) override;
    DeviceResult GetSurfaceDescription(DeviceSurface surface, SurfaceDescription& description) override;
    DeviceResult LockSurface(DeviceSurface surface, LockedRect& locked, uint32_t flags) override;
    DeviceResult UnlockSurface(DeviceSurface surface) override;
    void ReleaseSurface(DeviceSurface surface) override;
    DeviceResult SetRenderTarget(uint32_t index, DeviceSurface surface) override;
    DeviceResult SetDepthStencilSurface(DeviceSurface surface) override;

    DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, DeviceFormat format,
                               DevicePool pool, DeviceTexture& texture) override;
    uint32_t GetLevelCount(DeviceTexture texture) override;
    DeviceResult GetLevelDescription(DeviceTexture texture, uint32_t level, SurfaceDescription& description) override;
    DeviceResult GetSurfaceLevel(DeviceTexture texture, uint32_t level, DeviceSurface& surface) override;
    DeviceResult LockRect(DeviceTexture texture, uint32_t level, LockedRect& locked, uint32_t flags) override;
    DeviceResult UnlockRect(DeviceTexture texture, uint32_t level) override;
    void ReleaseTexture(DeviceTexture texture) override;

    DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, DevicePool pool,
                                    DeviceVertexBuffer& buffer) override;
    DeviceResult LockVertexBuffer(DeviceVertexBuffer buffer, uint32_t offset, uint32_t size, void** data,
                                  uint32_t flags) override;
    DeviceResult UnlockVertexBuffer(DeviceVertexBuffer buffer) override;
    void ReleaseVertexBuffer(DeviceVertexBuffer buffer) override;
    DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, DeviceFormat format, DevicePool pool,
                                   DeviceIndexBuffer& buffer) override;
    DeviceResult LockIndexBuffer(DeviceIndexBuffer buffer, uint32_t offset, uint32_t size, void** data,
                                 uint32_t flags) override;
    DeviceResult UnlockIndexBuffer(DeviceIndexBuffer buffer) override;
    void ReleaseIndexBuffer(DeviceIndexBuffer buffer) override;
    DeviceResult CreateVertexDeclaration(const VertexElement* elements, DeviceVertexDeclaration& declaration) override;
    void ReleaseVertexDeclaration(DeviceVertexDeclaration declaration) override;

    DeviceResult CreateVertexShader(const DeviceShaderCode& code, DeviceVertexShader& shader) override;
    DeviceResult CreatePixelShader(const DeviceShaderCode& code, DevicePixelShader& shader) override;
    void ReleaseVertexShader(DeviceVertexShader shader) override;
    void ReleasePixelShader(DevicePixelShader shader) override;
    DeviceResult SetVertexShader(DeviceVertexShader shader) override;
    DeviceResult SetPixelShader(DevicePixelShader shader) override;
    DeviceResult SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) override;
    DeviceResult SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) override;

    DeviceResult SetRenderState(RenderState state, uint32_t value) override;
    DeviceResult GetRenderState(RenderState state, uint32_t& value) override;
    DeviceResult SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) override;
    DeviceResult GetSamplerState(uint32_t sampler, SamplerState state, uint32_t& value) override;
    DeviceResult SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    DeviceResult GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t& value) override;
    DeviceResult SetTexture(uint32_t stage, DeviceTexture texture) override;
    DeviceResult SetTransform(TransformState state, const Matrix4& matrix) override;
    DeviceResult GetTransform(TransformState state, Matrix4& matrix) override;
    DeviceResult SetLight(uint32_t index, const DeviceLight& light) override;
    DeviceResult LightEnable(uint32_t index, bool enable) override;
    DeviceResult SetMaterial(const DeviceMaterial& material) override;
    DeviceResult SetScissorRect(const DeviceRect& rect) override;
    DeviceResult SetFVF(uint32_t fvf) override;
    DeviceResult SetVertexDeclaration(DeviceVertexDeclaration declaration) override;
    DeviceResult SetStreamSource(uint32_t stream, DeviceVertexBuffer buffer, uint32_t offset, uint32_t stride) override;
    DeviceResult SetIndices(DeviceIndexBuffer buffer) override;

    DeviceResult DrawPrimitive(DevicePrimitive type, uint32_t startVertex, uint32_t primitiveCount) override;
    DeviceResult DrawIndexedPrimitive(DevicePrimitive type, int32_t baseVertexIndex, uint32_t minIndex,
                                      uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) override;
    DeviceResult DrawPrimitiveUP(DevicePrimitive type, uint32_t primitiveCount, const void* vertexData,
                                 uint32_t stride) override;
    DeviceResult DrawIndexedPrimitiveUP(DevicePrimitive type, uint32_t minIndex, uint32_t vertexCount,
                                        uint32_t primitiveCount, const void* indexData, DeviceFormat indexFormat,
                                        const void* vertexData, uint32_t stride) override;

    // The number of live objects of each kind; what a reset requires to be 0.
    uint32_t GetTextureCount() const { return static_cast<uint32_t>(textures.size()); }
    uint32_t GetVertexBufferCount() const { return static_cast<uint32_t>(vertexBuffers.size()); }
    uint32_t GetIndexBufferCount() const { return static_cast<uint32_t>(indexBuffers.size()); }
    uint32_t GetDeclarationCount() const { return static_cast<uint32_t>(declarations.size()); }
    uint32_t GetVertexShaderCount() const { return static_cast<uint32_t>(vertexShaders.size()); }
    uint32_t GetPixelShaderCount() const { return static_cast<uint32_t>(pixelShaders.size()); }
    // Surfaces the caller holds references on (texture levels, depth-stencil
    // surfaces, the back buffer and the depth surface when referenced).
    uint32_t GetHeldSurfaceCount() const;
    uint32_t GetDefaultPoolObjectCount() const;

    DeviceTexture GetBoundTexture(uint32_t stage) const;
    DeviceSurface GetCurrentRenderTarget() const { return renderTarget; }
    DeviceSurface GetCurrentDepthStencil() const { return depthStencil; }
    DeviceVertexDeclaration GetCurrentDeclaration() const { return declarationBound; }
    DeviceVertexBuffer GetCurrentStreamSource() const { return stream.buffer; }
    DeviceIndexBuffer GetCurrentIndices() const { return indices; }
    DeviceVertexShader GetCurrentVertexShader() const { return vertexShaderBound; }
    DevicePixelShader GetCurrentPixelShader() const { return pixelShaderBound; }
    // One float4 register of each file (register numbers wrap).
    const std::array<float, 4>& GetVertexShaderConstant(uint32_t index) const
    {
        return vertexConstants[index % VertexShaderConstantRegisters];
    }
    const std::array<float, 4>& GetPixelShaderConstant(uint32_t index) const
    {
        return pixelConstants[index % PixelShaderConstantRegisters];
    }
    const DeviceLight& GetLight(uint32_t index) const { return lights[index % LightCount]; }
    bool IsLightEnabled(uint32_t index) const { return lightEnabled[index % LightCount]; }
    const DeviceMaterial& GetMaterial() const { return material; }
    const DeviceRect& GetScissorRect() const { return scissorRect; }
    const PresentParameters& GetPresentParameters() const { return presentParameters; }
    void* GetFocusWindow() const { return focusWindow; }
    uint32_t GetPresentCount() const { return presentCount; }

protected:
    enum class SurfaceKind
    {
        BackBuffer,
        AutoDepth,
        DepthStencil,
        TextureLevel,
    };

    struct StoredTexture
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t usage = 0;
        DeviceFormat format = DeviceFormat::Unknown;
        DevicePool pool = DevicePool::Managed;
        std::vector<std::vector<uint8_t>> levels;
        std::vector<uint32_t> pitches;
        std::vector<bool> locked;
        std::vector<DeviceSurface> levelSurfaces; // None until asked for
        // The caller's references plus one per reference on a level surface.
        uint32_t references = 1;
    };

    struct StoredSurface
    {
        SurfaceKind kind = SurfaceKind::BackBuffer;
        DeviceTexture texture = DeviceTexture::None; // for a texture level
        uint32_t level = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        DeviceFormat format = DeviceFormat::Unknown;
        uint32_t usage = 0;
        DevicePool pool = DevicePool::Default;
        uint32_t references = 0; // the caller's; the device keeps its own surfaces alive itself
        bool locked = false;
        std::vector<uint8_t> data; // the back buffer's texels
        uint32_t pitch = 0;
    };

    struct StoredBuffer
    {
        uint32_t length = 0;
        uint32_t usage = 0;
        uint32_t layout = 0; // FVF code of a vertex buffer, DeviceFormat of an index buffer
        DevicePool pool = DevicePool::Managed;
        std::vector<uint8_t> data;
        bool locked = false;
        uint32_t lockOffset = 0;
        uint32_t lockSize = 0;
        uint32_t lockFlags = 0;
        // An index buffer's smallest and largest index per range drawn
        // (first index and count), kept from one lock to the next so that a
        // draw need not read every index it uses to check them.
        std::map<std::pair<uint32_t, uint64_t>, std::pair<uint32_t, uint32_t>> rangeBounds;
    };

    // When each group of state last changed, as numbers from one counter
    // that only grows: an implementation that remembers the numbers it has
    // seen sends a group again only when its number has moved. A setter
    // given the value already held moves nothing; a reset moves everything.
    struct StateVersions
    {
        uint64_t renderStates = 1;
        uint64_t stageStates = 1;
        std::array<uint64_t, DeviceSamplerCount> samplers{};
        uint64_t textures = 1;
        uint64_t world = 1;
        uint64_t view = 1;
        uint64_t projection = 1;
        uint64_t textureMatrices = 1;
        uint64_t light = 1;
        uint64_t material = 1;
        uint64_t layout = 1;
        uint64_t targets = 1;
        uint64_t vertexConstants = 1;
        uint64_t pixelConstants = 1;
    };

    struct StreamBinding
    {
        DeviceVertexBuffer buffer = DeviceVertexBuffer::None;
        uint32_t offset = 0;
        uint32_t stride = 0;
    };

    static constexpr uint32_t LightCount = 8;

    // Every call passes through here first; see the head comment.
    virtual DeviceResult Intercept(const DeviceCall& call);

    // The hooks of an implementation. Each runs once the bookkeeping has
    // accepted the call; a failing creation hook undoes the call.
    virtual DeviceFormat PlatformDisplayFormat() { return DeviceFormat::X8R8G8B8; }
    // The window's client size, for a windowed back buffer of size 0.
    virtual bool PlatformWindowClientSize(void* window, uint32_t& width, uint32_t& height);
    virtual DeviceResult PlatformCreateDevice(void* window, const PresentParameters& parameters);
    virtual void PlatformReleaseDevice() {}
    virtual DeviceResult PlatformReset(const PresentParameters& parameters);
    virtual bool PlatformSupportsTexture(DeviceFormat format, uint32_t usage);
    virtual bool PlatformSupportsDepth(DeviceFormat format);
    virtual void PlatformFillCaps(DeviceCaps& deviceCaps);
    virtual bool PlatformTextureCreated(DeviceTexture texture) { (void)texture; return true; }
    virtual void PlatformTextureReleased(DeviceTexture texture) { (void)texture; }
    // Before the caller sees the level's memory: a texture drawn into can
    // bring its pixels back here.
    virtual void PlatformTextureLevelLocked(DeviceTexture texture, uint32_t level, uint32_t flags);
    virtual void PlatformTextureLevelUnlocked(DeviceTexture texture, uint32_t level, uint32_t flags);
    virtual bool PlatformDepthSurfaceCreated(DeviceSurface surface) { (void)surface; return true; }
    virtual void PlatformDepthSurfaceReleased(DeviceSurface surface) { (void)surface; }
    virtual void PlatformBackBufferLocked(uint32_t flags) { (void)flags; }
    virtual void PlatformBackBufferUnlocked(uint32_t flags) { (void)flags; }
    virtual bool PlatformBufferCreated(bool vertex, uint32_t id) { (void)vertex; (void)id; return true; }
    virtual void PlatformBufferUnlocked(bool vertex, uint32_t id, uint32_t offset, uint32_t size);
    virtual void PlatformBufferReleased(bool vertex, uint32_t id) { (void)vertex; (void)id; }
    // A shader's code is kept (FindShaderCode) before the hook runs.
    virtual bool PlatformShaderCreated(bool vertex, uint32_t id) { (void)vertex; (void)id; return true; }
    virtual void PlatformShaderReleased(bool vertex, uint32_t id) { (void)vertex; (void)id; }
    virtual void PlatformClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil);
    virtual DeviceResult PlatformPresent() { return DeviceResult::Ok; }
    virtual void PlatformDrawPrimitive(DevicePrimitive type, uint32_t startVertex, uint32_t primitiveCount);
    // lowest and highest: the smallest and the largest index the draw reads
    // (before the base is added).
    virtual void PlatformDrawIndexedPrimitive(DevicePrimitive type, int32_t baseVertexIndex, uint32_t startIndex,
                                              uint32_t primitiveCount, uint32_t lowest, uint32_t highest);
    // vertexBytes: the bytes of vertexData the draw reads; indexCount
    // indices of indexSize bytes (0 for the plain form).
    virtual void PlatformDrawPrimitiveUP(DevicePrimitive type, uint32_t primitiveCount, const void* vertexData,
                                         uint32_t vertexBytes, uint32_t stride, const void* indexData,
                                         uint32_t indexSize);

    void SetCooperativeLevel(DeviceResult level) { cooperativeLevel = level; }
    DeviceResult GetCooperativeLevel() const { return cooperativeLevel; }
    void SetDefaultCaps(const DeviceCaps& deviceCaps) { caps = deviceCaps; }

    StoredTexture* FindTexture(DeviceTexture texture);
    StoredSurface* FindSurface(DeviceSurface surface);
    StoredBuffer* FindVertexBuffer(DeviceVertexBuffer buffer);
    StoredBuffer* FindIndexBuffer(DeviceIndexBuffer buffer);
    const std::vector<VertexElement>* FindDeclaration(DeviceVertexDeclaration declaration) const;
    const DeviceShaderCode* FindShaderCode(bool vertex, uint32_t id) const;

private:
    template <typename Handle>
    DeviceResult CreateShaderIn(DeviceOp op, bool vertex, const DeviceShaderCode& code,
                                std::map<uint32_t, DeviceShaderCode>& shaders, Handle& shader);
    template <typename Handle>
    void ReleaseShaderIn(DeviceOp op, bool vertex, Handle shader, std::map<uint32_t, DeviceShaderCode>& shaders,
                         Handle& bound);
    template <typename Handle>
    DeviceResult SetShaderIn(DeviceOp op, Handle shader, const std::map<uint32_t, DeviceShaderCode>& shaders,
                             Handle& bound);

protected:
    uint32_t GetState(RenderState state) const { return renderStates[static_cast<uint32_t>(state)]; }
    uint32_t GetSampler(uint32_t sampler, SamplerState state) const
    {
        return samplerStates[sampler][static_cast<uint32_t>(state)];
    }
    uint32_t GetStage(uint32_t stage, TextureStageState state) const
    {
        return stageStates[stage][static_cast<uint32_t>(state)];
    }
    const Matrix4& GetWorld() const { return world; }
    const Matrix4& GetView() const { return view; }
    const Matrix4& GetProjection() const { return projection; }
    const Matrix4& GetTextureMatrix(uint32_t stage) const { return textureMatrices[stage % DeviceTextureStageCount]; }
    const StreamBinding& GetStream() const { return stream; }
    const StateVersions& GetVersions() const { return stateVersions; }
    uint32_t GetFVF() const { return fvf; }
    DeviceSurface GetBackBufferSurface() const { return backBuffer; }
    DeviceSurface GetAutoDepthSurface() const { return autoDepth; }
    uint32_t GetBackBufferWidth() const { return presentParameters.backBufferWidth; }
    uint32_t GetBackBufferHeight() const { return presentParameters.backBufferHeight; }

    // Drops every object of the device (a device release) and tells the
    // implementation about each one, textures and buffers included.
    void DestroyAllObjects();

private:
    DeviceResult Check(DeviceOp op, std::initializer_list<uint32_t> args);
    uint32_t NewHandle() { return nextHandle++; }
    void ResetStates();
    DeviceResult CreateImplicitSurfaces();
    void DestroySurface(uint32_t id);
    void DestroyTexture(uint32_t id);
    void ReleaseTextureReference(uint32_t id);
    void UnbindTexture(DeviceTexture texture);
    void UnbindSurface(DeviceSurface surface);
    DeviceResult LockBuffer(StoredBuffer& buffer, uint32_t offset, uint32_t size, void** data, uint32_t flags);
    // The smallest and the largest index of the range.
    static std::pair<uint32_t, uint32_t> IndexBounds(StoredBuffer& indexBuffer, uint32_t indexSize,
                                                     uint32_t startIndex, uint64_t indexCount);
    uint64_t NextVersion() { return ++versionCounter; }
    void TouchAllVersions();

    bool deviceCreated = false;
    void* focusWindow = nullptr;
    PresentParameters presentParameters;
    DeviceCaps caps;
    DeviceResult cooperativeLevel = DeviceResult::Ok;
    bool inScene = false;
    uint32_t presentCount = 0;
    uint32_t nextHandle = 1;
    uint64_t versionCounter = 1;
    StateVersions stateVersions;

    std::map<uint32_t, StoredTexture> textures;
    std::map<uint32_t, StoredSurface> surfaces;
    std::map<uint32_t, StoredBuffer> vertexBuffers;
    std::map<uint32_t, StoredBuffer> indexBuffers;
    std::map<uint32_t, std::vector<VertexElement>> declarations;
    std::map<uint32_t, DeviceShaderCode> vertexShaders;
    std::map<uint32_t, DeviceShaderCode> pixelShaders;
    DeviceSurface backBuffer = DeviceSurface::None;
    DeviceSurface autoDepth = DeviceSurface::None;

    std::array<uint32_t, RenderStateArraySize> renderStates{};
    std::array<std::array<uint32_t, SamplerStateArraySize>, DeviceSamplerCount> samplerStates{};
    std::array<std::array<uint32_t, TextureStageStateArraySize>, DeviceTextureStageCount> stageStates{};
    std::array<DeviceTexture, DeviceSamplerCount> boundTextures{};
    Matrix4 world;
    Matrix4 view;
    Matrix4 projection;
    std::array<Matrix4, DeviceTextureStageCount> textureMatrices;
    std::array<DeviceLight, LightCount> lights{};
    std::array<bool, LightCount> lightEnabled{};
    DeviceMaterial material;
    DeviceRect scissorRect;
    uint32_t fvf = 0;
    DeviceVertexDeclaration declarationBound = DeviceVertexDeclaration::None;
    StreamBinding stream;
    DeviceIndexBuffer indices = DeviceIndexBuffer::None;
    DeviceVertexShader vertexShaderBound = DeviceVertexShader::None;
    DevicePixelShader pixelShaderBound = DevicePixelShader::None;
    std::array<std::array<float, 4>, VertexShaderConstantRegisters> vertexConstants{};
    std::array<std::array<float, 4>, PixelShaderConstantRegisters> pixelConstants{};
    DeviceSurface renderTarget = DeviceSurface::None;
    DeviceSurface depthStencil = DeviceSurface::None;
};

} // namespace velmar
