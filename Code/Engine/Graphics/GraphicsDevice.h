// GraphicsDevice: the one object that owns the graphics device for the whole
// program, with every graphics container and manager.
//
// The engine creates it after the main window with the window, the settings
// fullscreen, displayWidth, displayHeight and vsyncLock, calls Initialise,
// and deletes it at shutdown:
//
//     auto* device = new D3DGraphicsDevice(window->GetNativeWindow(), fullscreen,
//                                          displayWidth, displayHeight, vsyncLock);
//     if (!device->Initialise()) { delete device; return false; }   // logged
//     ...
//     delete device;                                                // runs Release
//
// Initialise creates the device, then the render-state manager, then the
// containers in a fixed order; Release destroys them in a fixed order close
// to the reverse, the render-state manager last, so that everything released
// on the way finds the containers and the state cache it gives itself back
// to. A failed Initialise leaves what it made; the destructor (through
// Release) destroys exactly what exists.
//
// The constructor creates the DeviceRestoreList and sets the singleton; the
// destructor frees both. Every graphics object reaches the device through
// GraphicsDevice::GetInstance() (and D3DGraphicsDevice::GetDevice).
//
// The containers and managers of the later graphics parts (shaders,
// materials, models, billboards, skin-mesh animations, sprites, the render
// queue, the render-target manager, the render manager and the quad
// batchers) take their places in the two orders written out in
// GraphicsDevice.cpp as they are built.
#pragma once

#include "Foundation/Singleton.h"

#include <memory>

namespace velmar
{

class DepthStencilContainer;
class DeviceRestoreList;
class IndexBufferContainer;
class MaterialContainer;
class ModelContainer;
class PixelShaderContainer;
class Render2DManager;
class Render3DManager;
class RenderManager;
class RenderQueue;
class RenderStateManager;
class RenderTargetContainer;
class RenderTargetManager;
class SkinMeshAnimationContainer;
class TextureContainer;
class VertexBufferContainer;
class VertexDeclarationContainer;
class VertexShaderContainer;

class GraphicsDevice : public Singleton<GraphicsDevice>
{
public:
    // The quad batchers' capacities.
    static constexpr int Render2DQuads = 8192;
    static constexpr int Render2DBatches = 4096;
    static constexpr int Render3DQuads = 16384;

    GraphicsDevice(void* window, bool fullscreen, int width, int height, bool vsync);
    // Frees the restore list and clears the singleton.
    virtual ~GraphicsDevice();

    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The base has no device to reset.
    virtual bool ResetDevice();
    virtual bool Initialise();
    virtual void Release();

    void* GetWindow() const { return window; }
    bool IsFullscreen() const { return fullscreen; }
    // The requested back-buffer size; in windowed mode the real one once
    // the device exists. The engine binds displayWidth and displayHeight to
    // this storage.
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int* GetWidthStorage() { return &width; }
    int* GetHeightStorage() { return &height; }
    // The same as floats, taken at the start of the base Initialise.
    float GetWidthFloat() const { return widthFloat; }
    float GetHeightFloat() const { return heightFloat; }
    bool GetVsync() const { return vsync; }
    // The shader switch: false, and nothing in the player sets it (tests
    // that draw with shaders use a device whose constructor turns it on).
    bool AreShadersEnabled() const { return shadersEnabled; }
    // 0 hardware, 1 mixed, 2 software; 3 while no device was created.
    int GetVertexProcessingMode() const { return vertexProcessingMode; }
    int GetSamplerStages() const { return samplerStages; }
    int GetTextureBlendStages() const { return textureBlendStages; }
    int GetMaxPrimitiveCount() const { return maxPrimitiveCount; }
    int GetMaxVertexIndex() const { return maxVertexIndex; }

    RenderStateManager* GetRenderStateManager() const { return renderStateManager.get(); }
    PixelShaderContainer* GetPixelShaderContainer() const { return pixelShaderContainer.get(); }
    VertexShaderContainer* GetVertexShaderContainer() const { return vertexShaderContainer.get(); }
    VertexDeclarationContainer* GetVertexDeclarationContainer() const { return vertexDeclarationContainer.get(); }
    VertexBufferContainer* GetVertexBufferContainer() const { return vertexBufferContainer.get(); }
    IndexBufferContainer* GetIndexBufferContainer() const { return indexBufferContainer.get(); }
    TextureContainer* GetTextureContainer() const { return textureContainer.get(); }
    DepthStencilContainer* GetDepthStencilContainer() const { return depthStencilContainer.get(); }
    RenderTargetContainer* GetRenderTargetContainer() const { return renderTargetContainer.get(); }
    MaterialContainer* GetMaterialContainer() const { return materialContainer.get(); }
    ModelContainer* GetModelContainer() const { return modelContainer.get(); }
    SkinMeshAnimationContainer* GetSkinMeshAnimationContainer() const { return skinMeshAnimationContainer.get(); }
    RenderQueue* GetRenderQueue() const { return renderQueue.get(); }
    RenderTargetManager* GetRenderTargetManager() const { return renderTargetManager.get(); }
    RenderManager* GetRenderManager() const { return renderManager.get(); }
    Render2DManager* GetRender2DManager() const { return render2DManager.get(); }
    Render3DManager* GetRender3DManager() const { return render3DManager.get(); }

protected:
    void* window;
    bool fullscreen;
    int width;
    int height;
    float widthFloat = 0.0f;
    float heightFloat = 0.0f;
    bool vsync;
    bool shadersEnabled = false;
    int vertexProcessingMode = 3;
    int samplerStages = 1;
    int textureBlendStages = 1;
    int maxPrimitiveCount = 0;
    int maxVertexIndex = 0;

    std::unique_ptr<PixelShaderContainer> pixelShaderContainer;
    std::unique_ptr<VertexShaderContainer> vertexShaderContainer;
    std::unique_ptr<VertexDeclarationContainer> vertexDeclarationContainer;
    std::unique_ptr<VertexBufferContainer> vertexBufferContainer;
    std::unique_ptr<IndexBufferContainer> indexBufferContainer;
    std::unique_ptr<TextureContainer> textureContainer;
    std::unique_ptr<DepthStencilContainer> depthStencilContainer;
    std::unique_ptr<RenderTargetContainer> renderTargetContainer;
    std::unique_ptr<MaterialContainer> materialContainer;
    std::unique_ptr<ModelContainer> modelContainer;
    std::unique_ptr<SkinMeshAnimationContainer> skinMeshAnimationContainer;
    std::unique_ptr<RenderQueue> renderQueue;
    std::unique_ptr<RenderTargetManager> renderTargetManager;
    std::unique_ptr<Render2DManager> render2DManager;
    std::unique_ptr<Render3DManager> render3DManager;
    // Made by the derived device once the base Initialise has run.
    std::unique_ptr<RenderManager> renderManager;
    std::unique_ptr<RenderStateManager> renderStateManager;

private:
    std::unique_ptr<DeviceRestoreList> restoreList;
};

} // namespace velmar
