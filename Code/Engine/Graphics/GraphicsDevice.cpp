// GraphicsDevice: the creation and destruction orders. See GraphicsDevice.h.
#include "Graphics/GraphicsDevice.h"

#include "Foundation/LogFile.h"
#include "Graphics/DepthStencilContainer.h"
#include "Graphics/DeviceRestoreList.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/PixelShaderContainer.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/Render3DManager.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "Graphics/VertexShaderContainer.h"

namespace velmar
{

GraphicsDevice::GraphicsDevice(void* windowHandle, bool fullscreenMode, int requestedWidth, int requestedHeight,
                               bool vsyncLock)
    : window(windowHandle), fullscreen(fullscreenMode), width(requestedWidth), height(requestedHeight),
      vsync(vsyncLock), restoreList(std::make_unique<DeviceRestoreList>())
{
}

GraphicsDevice::~GraphicsDevice()
{
    // Whatever a derived class left behind goes before the restore list
    // that its objects unregister from.
    GraphicsDevice::Release();
    restoreList.reset();
}

bool GraphicsDevice::ResetDevice()
{
    return false;
}

bool GraphicsDevice::Initialise()
{
    widthFloat = static_cast<float>(static_cast<unsigned>(width));
    heightFloat = static_cast<float>(static_cast<unsigned>(height));

    // The fixed creation order: vertex-shader and pixel-shader containers,
    // vertex declarations, vertex buffers, index buffers, textures, depth
    // stencils, render targets, then materials, models, billboards, skin-mesh
    // animations, sprites, the render queue, the render-target manager and
    // the 2D batcher (8192 quads, 4096 batches), whose Initialise failing
    // logs "Error: Render2DManager::Initialise() failed\r\n", then the 3D
    // batcher (16384 quads, with as many batches; "Error: Render3DManager::
    // Initialise() failed\r\n"). The containers below are the ones built so far.
    vertexShaderContainer = std::make_unique<VertexShaderContainer>();
    pixelShaderContainer = std::make_unique<PixelShaderContainer>();
    vertexDeclarationContainer = std::make_unique<VertexDeclarationContainer>();
    vertexBufferContainer = std::make_unique<VertexBufferContainer>();
    indexBufferContainer = std::make_unique<IndexBufferContainer>();
    textureContainer = std::make_unique<TextureContainer>();
    depthStencilContainer = std::make_unique<DepthStencilContainer>();
    renderTargetContainer = std::make_unique<RenderTargetContainer>();
    materialContainer = std::make_unique<MaterialContainer>();
    modelContainer = std::make_unique<ModelContainer>();
    skinMeshAnimationContainer = std::make_unique<SkinMeshAnimationContainer>();
    renderQueue = std::make_unique<RenderQueue>();
    renderTargetManager = std::make_unique<RenderTargetManager>();
    render2DManager = std::make_unique<Render2DManager>(Render2DQuads, Render2DBatches);
    if (!render2DManager->Initialise())
    {
        LogLine("Error: Render2DManager::Initialise() failed\r\n");
        return false;
    }
    // The 3D batch list is as long as its quad list, which it cannot outgrow.
    render3DManager = std::make_unique<Render3DManager>(Render3DQuads);
    if (!render3DManager->Initialise())
    {
        LogLine("Error: Render3DManager::Initialise() failed\r\n");
        return false;
    }

    textureContainer->SetCurrentTextureFolder(String(""));

    // Two cleared frames are on the screen before the first world loads. The
    // results are not looked at: a frame that cannot begin (no device yet)
    // ends with calls the device refuses, and nothing else happens.
    if (RenderTarget* backBuffer = renderTargetContainer->GetBackBuffer())
    {
        for (int frame = 0; frame < 2; ++frame)
        {
            backBuffer->BeginRender();
            backBuffer->EndRender();
        }
    }
    return true;
}

void GraphicsDevice::Release()
{
    // The fixed destruction order: the 3D and 2D batchers, the render
    // manager, the render queue, the render-target manager, sprites,
    // skin-mesh animations, billboards, models and materials (which give
    // their textures, shaders and buffers back to the containers after
    // them); the ones built so far:
    render3DManager.reset();
    render2DManager.reset();
    renderManager.reset();
    renderQueue.reset();
    renderTargetManager.reset();
    skinMeshAnimationContainer.reset();
    modelContainer.reset();
    materialContainer.reset();
    renderTargetContainer.reset();
    depthStencilContainer.reset();
    textureContainer.reset();
    indexBufferContainer.reset();
    vertexBufferContainer.reset();
    vertexDeclarationContainer.reset();
    vertexShaderContainer.reset();
    pixelShaderContainer.reset();
    // Last the state cache, which outlives everything that might still be
    // bound.
    renderStateManager.reset();
}

} // namespace velmar
