// D3DRenderTarget: creation, the frame and the device-loss protocol. See
// D3DRenderTarget.h.
#include "Graphics/D3DRenderTarget.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DDepthStencil.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/D3DTexture.h"
#include "Graphics/DepthStencilContainer.h"
#include "Graphics/DeviceRestoreList.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/TextureContainer.h"

namespace velmar
{

namespace
{

// Draws a frame into the back buffer or a texture and keeps that target usable across device
// losses. Create picks the kind and takes the surfaces. BeginRender then tests the device, binds
// and clears the surfaces and opens the scene; EndRender closes it and presents a back buffer. The
// backBuffer flag is shared by these steps: it decides whether the depth surface is released here,
// whether EndRender presents and what a reset makes again. An empty colour surface makes
// BeginRender fetch it from the texture or, failing that, skip the frame.
GraphicsDeviceInterface* Device()
{
    D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

constexpr int ZFuncLessEqual = 3;
constexpr int ZFuncEqual = 2;

} // namespace

D3DRenderTarget::D3DRenderTarget() = default;

D3DRenderTarget::~D3DRenderTarget()
{
    ReleaseSurfaces();
}

void D3DRenderTarget::ReleaseSurfaces()
{
    GraphicsDeviceInterface* device = Device();
    if (colourSurface != DeviceSurface::None && device != nullptr)
    {
        device->ReleaseSurface(colourSurface);
    }
    // A texture target's depth surface belongs to its depth stencil.
    if (backBuffer && depthSurface != DeviceSurface::None && device != nullptr)
    {
        device->ReleaseSurface(depthSurface);
    }
    colourSurface = DeviceSurface::None;
    depthSurface = DeviceSurface::None;
}

bool D3DRenderTarget::Create(int newWidth, int newHeight, int newFormatIndex, bool depth)
{
    // The arguments are stored before anything can fail, so a target whose creation failed can
    // still be made from them at the next device reset.
    createWidth = newWidth;
    createHeight = newHeight;
    createFormat = newFormatIndex;
    createDepth = depth;
    // This must run before backBuffer is changed below, because the old flag decides who owns the
    // old depth surface. When a back-buffer target becomes a texture target, the flag is still
    // true here and the depth surface is given back.
    ReleaseSurfaces();
    GraphicsDeviceInterface* device = Device();

    if (newWidth == 0 || newHeight == 0 || newFormatIndex == 0)
    {
        backBuffer = true;
        if (device == nullptr || device->GetBackBuffer(0, 0, colourSurface) != DeviceResult::Ok)
        {
            colourSurface = DeviceSurface::None;
            LogLine("Error: D3DRenderTarget::Create(), GetBackBuffer() failed\r\n");
            return false;
        }
        if (device->GetDepthStencilSurface(depthSurface) != DeviceResult::Ok)
        {
            // Emptied first, so that ReleaseSurfaces gives back only the colour surface taken
            // above.
            depthSurface = DeviceSurface::None;
            LogLine("Error: D3DRenderTarget::Create(), GetDepthStencilSurface() failed\r\n");
            ReleaseSurfaces();
            return false;
        }
        const GraphicsDevice* graphics = GraphicsDevice::GetInstance();
        width = graphics->GetWidth();
        height = graphics->GetHeight();
        formatIndex = 0;
    }
    else if (!CreateTextureTarget())
    {
        return false;
    }
    LogLine("Created render target%s, size %d x %d, format %d\r\n", backBuffer ? " (Backbuffer)" : "", width,
            height, formatIndex);
    return true;
}

bool D3DRenderTarget::CreateTextureTarget()
{
    backBuffer = false;
    TextureContainer* textures = TextureContainer::GetInstance();
    GraphicsDeviceInterface* device = Device();
    if (textures == nullptr || device == nullptr)
    {
        return false;
    }
    // A target made again keeps nothing of its old texture and depth stencil.
    if (texture != nullptr)
    {
        // Create has already released the colour surface, which was a level of this texture, so no
        // surface of it is held here when it goes.
        textures->Release(texture);
        texture = nullptr;
    }
    if (depthStencil != nullptr)
    {
        if (DepthStencilContainer* depthStencils = DepthStencilContainer::GetInstance())
        {
            depthStencils->Release(depthStencil);
        }
        depthStencil = nullptr;
    }
    texture = textures->CreateTexture(String("+RenderTarget") + textures->GetUniqueSuffix(), String(""));
    if (texture == nullptr || !texture->CreateRenderTarget(createWidth, createHeight, createFormat))
    {
        return false;
    }
    if (device->GetSurfaceLevel(static_cast<D3DTexture*>(texture)->GetDeviceTexture(), 0, colourSurface) !=
        DeviceResult::Ok)
    {
        colourSurface = DeviceSurface::None;
        LogLine("Error: D3DRenderTarget::Create(), GetSurfaceLevel() failed\r\n");
        ReleaseSurfaces();
        return false;
    }
    if (createDepth)
    {
        DepthStencilContainer* depthStencils = DepthStencilContainer::GetInstance();
        if (depthStencils != nullptr)
        {
            // Names are unique in a container: a second texture target with
            // depth gets the name with the container's suffix.
            depthStencil = depthStencils->Create(String("RT DepthStencil"), String(""));
            if (depthStencil == nullptr)
            {
                depthStencil = depthStencils->Create(String("RT DepthStencil") + depthStencils->GetUniqueSuffix(),
                                                     String(""));
            }
        }
        if (depthStencil == nullptr || !depthStencil->Create(createWidth, createHeight))
        {
            LogLine("Error: D3DRenderTarget::Create(), depthStencil->Create() failed\r\n");
            ReleaseSurfaces();
            return false;
        }
        // This handle is borrowed from the depth stencil. With backBuffer false, ReleaseSurfaces
        // only forgets it, and releasing it here would release it twice.
        depthSurface = static_cast<D3DDepthStencil*>(depthStencil)->GetSurface();
    }
    // Set last, so a creation that fails on the way leaves the earlier size and format in place.
    width = createWidth;
    height = createHeight;
    formatIndex = createFormat;
    return true;
}

// Maps the device's state to draw or skip. Lost means that it cannot be reset yet, so the frame is
// only skipped; not reset means that it can be reset now. NotifyLost has to come before
// ResetDevice, because a Direct3D 9 reset fails while default-pool resources are still held.
bool D3DRenderTarget::TestDevice()
{
    GraphicsDeviceInterface* device = Device();
    DeviceRestoreList* restoreList = DeviceRestoreList::GetInstance();
    if (device == nullptr || restoreList == nullptr)
    {
        return false;
    }
    const DeviceResult level = device->TestCooperativeLevel();
    if (level == DeviceResult::DeviceLost)
    {
        if (!lossAnnounced)
        {
            restoreList->NotifyLost();
            lossAnnounced = true;
        }
        return false;
    }
    if (level == DeviceResult::DeviceNotReset)
    {
        // The flag is set here too, so that a reset that fails does not
        // announce the same loss again on the next frame.
        if (!lossAnnounced)
        {
            restoreList->NotifyLost();
            lossAnnounced = true;
        }
        if (!GraphicsDevice::GetInstance()->ResetDevice())
        {
            return false;
        }
        restoreList->NotifyReset();
        lossAnnounced = false;
        return true;
    }
    // With neither loss state reported, the frame is still skipped if a loss was announced and no
    // reset has followed, since the objects were told to let go of their resources and not yet to
    // make them again.
    return !lossAnnounced;
}

bool D3DRenderTarget::BeginRender()
{
    if (!TestDevice())
    {
        return false;
    }
    GraphicsDeviceInterface* device = Device();
    if (colourSurface == DeviceSurface::None && !backBuffer && texture != nullptr)
    {
        // The texture has made its device texture again after a reset.
        const DeviceTexture deviceTexture = static_cast<D3DTexture*>(texture)->GetDeviceTexture();
        if (deviceTexture != DeviceTexture::None &&
            device->GetSurfaceLevel(deviceTexture, 0, colourSurface) != DeviceResult::Ok)
        {
            colourSurface = DeviceSurface::None;
        }
    }
    // Reached when the texture has no device texture yet or its surface could not be taken. The
    // surface stays empty, so a texture target tries again on the next frame.
    if (colourSurface == DeviceSurface::None)
    {
        return false;
    }
    // Both surfaces are bound before Clear, which acts on whatever is bound. Without a depth
    // surface, None is passed, so the depth surface of an earlier target does not stay bound.
    if (device->SetRenderTarget(0, colourSurface) != DeviceResult::Ok ||
        device->SetDepthStencilSurface(depthSurface) != DeviceResult::Ok)
    {
        return false;
    }
    uint32_t flags = 0;
    if ((clearFlags & 1) != 0)
    {
        flags |= DeviceClear::Target;
    }
    // Clearing depth with no depth surface bound makes the whole Direct3D 9 Clear fail, colour
    // included. With clearFlags 3 and no depth surface, only the Target flag is passed.
    if (depthSurface != DeviceSurface::None && (clearFlags & 2) != 0)
    {
        flags |= DeviceClear::ZBuffer;
    }
    device->Clear(0, nullptr, flags, clearColour, 1.0f, 0);
    device->BeginScene();
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ResetScissorRect();
    }
    return true;
}

// Call this only after BeginRender returned true: its false returns all come before BeginScene, so
// there would be no scene to end. A loss that shows up in Present is picked up by TestDevice at
// the next BeginRender.
void D3DRenderTarget::EndRender()
{
    GraphicsDeviceInterface* device = Device();
    if (device == nullptr)
    {
        return;
    }
    device->EndScene();
    if (backBuffer)
    {
        device->Present();
    }
}

// Mode 2 passes only pixels whose depth equals what the depth buffer already holds, so it needs
// the same geometry's depth laid down beforehand. Modes other than 0, 1 and 2 keep the comparison
// that was set before.
void D3DRenderTarget::ApplyPassMode()
{
    RenderStateManager* states = RenderStateManager::GetInstance();
    if (states == nullptr)
    {
        return;
    }
    switch (states->GetPassMode())
    {
    case 0:
    case 1:
        states->SetZFunc(ZFuncLessEqual);
        break;
    case 2:
        states->SetZFunc(ZFuncEqual);
        break;
    default:
        break;
    }
}

void D3DRenderTarget::OnDeviceLost()
{
    // The borrowed depth handle is dropped before Destroy ends the surface behind it. The depth
    // stencil object itself stays, ready for OnDeviceReset to create its surface again.
    ReleaseSurfaces();
    if (!backBuffer && depthStencil != nullptr)
    {
        static_cast<D3DDepthStencil*>(depthStencil)->Destroy();
    }
}

void D3DRenderTarget::OnDeviceReset()
{
    // A target without a texture also goes through the whole of Create. For a back-buffer target
    // one of the stored arguments is 0, so the same branch is taken and the device's current size
    // is read again.
    if (backBuffer || texture == nullptr)
    {
        Create(createWidth, createHeight, createFormat, createDepth);
        return;
    }
    // Only the depth surface is made here. The colour surface waits for BeginRender, so it does
    // not matter whether the texture is told of the reset before or after this target.
    if (depthStencil != nullptr && depthStencil->Create(createWidth, createHeight))
    {
        depthSurface = static_cast<D3DDepthStencil*>(depthStencil)->GetSurface();
    }
}

} // namespace velmar
