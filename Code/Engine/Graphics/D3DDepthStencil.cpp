// D3DDepthStencil: surface creation. See D3DDepthStencil.h.
#include "Graphics/D3DDepthStencil.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DGraphicsDevice.h"

namespace velmar
{

namespace
{

// Owns one D24S8 device surface and keeps its size beside it. The device is looked up afresh for
// each creation and release, so nothing here holds a device pointer that could go stale. Create
// starts with Destroy, which means a failed Create leaves no surface at all.
GraphicsDeviceInterface* Device()
{
    D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

} // namespace

D3DDepthStencil::D3DDepthStencil() = default;

D3DDepthStencil::~D3DDepthStencil()
{
    Destroy();
}

bool D3DDepthStencil::Create(int newWidth, int newHeight)
{
    Destroy();
    GraphicsDeviceInterface* device = Device();
    DeviceSurface created = DeviceSurface::None;
    if (device == nullptr || newWidth <= 0 || newHeight <= 0 ||
        device->CreateDepthStencilSurface(static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight),
                                          DeviceFormat::D24S8, 0, 0, false, created) != DeviceResult::Ok)
    {
        LogLine("Error: D3DDepthStencil::Create() failed\r\n");
        return false;
    }
    // The members change only after success, so width and height describe the last surface that
    // was made. Destroy leaves them alone.
    surface = created;
    width = newWidth;
    height = newHeight;
    return true;
}

void D3DDepthStencil::Destroy()
{
    if (surface == DeviceSurface::None)
    {
        return;
    }
    // Without a device there is nothing to release on, but the handle is still cleared.
    if (GraphicsDeviceInterface* device = Device())
    {
        device->ReleaseSurface(surface);
    }
    surface = DeviceSurface::None;
}

} // namespace velmar
