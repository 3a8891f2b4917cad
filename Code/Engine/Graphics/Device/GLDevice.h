// GLDevice: the graphics device on OpenGL 3.3 or later, in the main window.
//
// It makes an OpenGL context on the native window it is given (an
// SDL_Window* made for OpenGL: the window manager creates it) and keeps
// every object and state through DeviceStore. Each texture, buffer and depth
// surface has an OpenGL twin, updated when its lock ends; the back buffer is
// a texture of its own, drawn into through one framebuffer object and drawn
// over the window by Present, scaled to the window's drawable size.
//
// Surfaces are stored top row first, as Direct3D stores them, so the texels
// of a file, a lock and a read-back are in the same order everywhere: a
// texture's row 0 is its top row and texture coordinate v = 0; the back
// buffer's row 0 is the top of the picture (Present turns it for the window).
//
// Drawing: the fixed-function pipeline that the stored states describe is
// emulated by GLSL programs (GLFixedFunction.h: the texture-stage cascade,
// lighting, fog, alpha test, depth bias, pre-transformed vertices), a vertex
// and a fragment shader per half of the state key, each compiled once, and
// the programs linked from the pairs met. The rest of the state becomes
// OpenGL state: depth test and writes, stencil, blending, culling
// (Direct3D's winding is judged on the screen, whose rows are stored top
// first here, so a clockwise triangle is counter-clockwise to OpenGL), fill
// mode, point size, scissor and colour writes. Each stage samples its texture
// through a sampler object of its own, set from the sampler states of the
// same number. User-memory draws go through one streaming buffer.
//
// A draw sends only what changed since the draw before: the store numbers
// each group of state when it changes (DeviceStore::StateVersions), each
// program remembers the numbers of the values its uniforms hold, and the
// device remembers what the context holds (framebuffer attachments, vertex
// layout, program, textures, samplers, raster state). The state key is only
// rebuilt when a state it is made from moves. Whatever else binds OpenGL
// objects here (uploads, read-backs, Present, a reset) tells that memory
// what it disturbed.
//
// Shaders: each vertex and pixel shader is compiled from its GLSL when it is
// created; while a vertex and a pixel shader are both bound, a draw runs the
// program linked from the pair (kept per pair) instead of a fixed-function
// one, with each register file uploaded into its constant block, the stage
// textures of its samplers, the render target's size and the alpha test
// (DeviceShaderCode.h gives the conventions). Lighting, fog and the
// texture-stage cascade are then the shaders' own business.
//
// Only this file and GLDevice.cpp in the graphics library see OpenGL or SDL.
#pragma once

#include "Graphics/Device/DeviceStore.h"

#include <cstdint>
#include <map>
#include <memory>

namespace velmar
{

class GLDevice : public DeviceStore
{
public:
    GLDevice();
    ~GLDevice() override;

    // The OpenGL version the context reports, e.g. 45 for 4.5 (0 without one).
    int GetGLVersion() const { return glVersion; }

protected:
    DeviceFormat PlatformDisplayFormat() override;
    bool PlatformWindowClientSize(void* window, uint32_t& width, uint32_t& height) override;
    DeviceResult PlatformCreateDevice(void* window, const PresentParameters& parameters) override;
    void PlatformReleaseDevice() override;
    DeviceResult PlatformReset(const PresentParameters& parameters) override;
    bool PlatformSupportsTexture(DeviceFormat format, uint32_t usage) override;
    bool PlatformSupportsDepth(DeviceFormat format) override;
    void PlatformFillCaps(DeviceCaps& deviceCaps) override;
    bool PlatformTextureCreated(DeviceTexture texture) override;
    void PlatformTextureReleased(DeviceTexture texture) override;
    void PlatformTextureLevelLocked(DeviceTexture texture, uint32_t level, uint32_t flags) override;
    void PlatformTextureLevelUnlocked(DeviceTexture texture, uint32_t level, uint32_t flags) override;
    bool PlatformDepthSurfaceCreated(DeviceSurface surface) override;
    void PlatformDepthSurfaceReleased(DeviceSurface surface) override;
    void PlatformBackBufferLocked(uint32_t flags) override;
    void PlatformBackBufferUnlocked(uint32_t flags) override;
    bool PlatformBufferCreated(bool vertex, uint32_t id) override;
    bool PlatformShaderCreated(bool vertex, uint32_t id) override;
    void PlatformShaderReleased(bool vertex, uint32_t id) override;
    void PlatformBufferUnlocked(bool vertex, uint32_t id, uint32_t offset, uint32_t size) override;
    void PlatformBufferReleased(bool vertex, uint32_t id) override;
    void PlatformClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
    DeviceResult PlatformPresent() override;
    void PlatformDrawPrimitive(DevicePrimitive type, uint32_t startVertex, uint32_t primitiveCount) override;
    void PlatformDrawIndexedPrimitive(DevicePrimitive type, int32_t baseVertexIndex, uint32_t startIndex,
                                      uint32_t primitiveCount, uint32_t lowest, uint32_t highest) override;
    void PlatformDrawPrimitiveUP(DevicePrimitive type, uint32_t primitiveCount, const void* vertexData,
                                 uint32_t vertexBytes, uint32_t stride, const void* indexData,
                                 uint32_t indexSize) override;

private:
    bool CreateBackBuffer(uint32_t width, uint32_t height);
    void DestroyBackBuffer();
    bool CreateDrawProgram();
    // Binds the draw framebuffer with the current target and depth surface
    // and sets the viewport to the target; false when it is incomplete.
    bool BindTargets();
    // Sets the vertex attributes from the buffer (the stream's layout at
    // offset, stride apart), the fixed-function program with its uniforms,
    // the stage textures and the OpenGL state of a draw.
    bool PrepareDraw(uint32_t arrayBuffer, uint32_t offset, uint32_t stride);
    // PrepareDraw's form for a bound pair of shaders.
    bool PrepareShaderDraw(uint32_t arrayBuffer, uint32_t offset, uint32_t stride);
    // Binds the stage's texture to its unit with the stage's sampler states;
    // false when the stage has none.
    bool BindStageTexture(uint32_t stage);
    void ApplyRasterState();
    void ReleasePrograms();
    // The elements of the bound declaration or FVF code.
    const std::vector<VertexElement>& CurrentElements();
    // Points the attributes at the buffer: to the fixed-function locations,
    // or to the shader input locations. False without a position (the
    // fixed-function form).
    bool SetVertexLayout(uint32_t arrayBuffer, uint32_t offset, uint32_t stride, bool shaderLocations);
    // Tracked binds: each sends only a change.
    void UseProgram(uint32_t name);
    void BindVertexArray(uint32_t name);
    void BindArrayBuffer(uint32_t name);
    // Into the draw vertex array, which it binds.
    void BindElementBuffer(uint32_t name);
    void ActiveUnit(uint32_t unit);
    // Something bound a texture on the active unit behind the tracking.
    void ForgetActiveUnitTexture();
    // The context's state is not known any more (created, reset, presented).
    void ForgetContextState();

    void* window = nullptr;
    void* context = nullptr;
    int glVersion = 0;
    bool hasS3TC = false;
    int maxTextureSize = 0;
    int maxTextureUnits = 0;

    uint32_t backBufferTexture = 0;
    uint32_t drawFramebuffer = 0;
    uint32_t presentFramebuffer = 0;
    uint32_t vertexArray = 0;
    uint32_t presentArray = 0;
    uint32_t presentProgram = 0;
    int uniformPresentImage = -1;
    // The buffers that user-memory draws stream through.
    uint32_t streamVertexBuffer = 0;
    uint32_t streamIndexBuffer = 0;
    // The fixed-function shaders by half key, the programs by pair, and the
    // key in use (defined in GLDevice.cpp).
    struct ProgramCache;
    std::unique_ptr<ProgramCache> programs;
    // What the context holds, as far as the draw path knows (defined in
    // GLDevice.cpp).
    struct ContextCache;
    std::unique_ptr<ContextCache> bound;
    // The compiled shaders by device handle, and the programs linked from
    // their pairs (defined in GLDevice.cpp).
    std::map<uint32_t, uint32_t> glVertexShaders;
    std::map<uint32_t, uint32_t> glPixelShaders;
    struct ShaderProgramCache;
    std::unique_ptr<ShaderProgramCache> shaderPrograms;
    // The buffers the register files are uploaded into.
    uint32_t vertexConstantBuffer = 0;
    uint32_t pixelConstantBuffer = 0;

    std::map<uint32_t, uint32_t> glTextures;
    std::map<uint32_t, uint32_t> glDepthSurfaces;
    std::map<uint32_t, uint32_t> glVertexBuffers;
    std::map<uint32_t, uint32_t> glIndexBuffers;
};

} // namespace velmar
