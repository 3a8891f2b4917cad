// D3DGraphicsDevice: creation with fallbacks, capabilities, release and
// reset. See D3DGraphicsDevice.h.
#include "Graphics/D3DGraphicsDevice.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DRenderManager.h"
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/Device/DeviceFactory.h"

#include <algorithm>
#include <array>

namespace velmar
{

namespace
{

// Brings up the Direct3D 9 device, reads its limits and takes it down again. Initialise fills the
// presentation parameters, walks the table of vertex processing modes until one creates a device,
// and only then publishes the device pointer that GetDevice returns. That pointer refers to the
// object owned by system, so Release has to clear it before system goes. The stored parameters are
// the ones the successful creation handed back, and ResetDevice starts from them.
struct VertexProcessingMode
{
    uint32_t flag;
    const char* logName;
};

// Tried in this order; the index of the one that works is kept.
constexpr std::array<VertexProcessingMode, 3> VertexProcessingModes = {{
    {DeviceCreate::HardwareVertexProcessing, "Hardware vertex processing"},
    {DeviceCreate::MixedVertexProcessing, "Mixed vertex processing"},
    {DeviceCreate::SoftwareVertexProcessing, "Software vertex processing"},
}};

const char* CreateErrorName(DeviceResult result)
{
    switch (result)
    {
    case DeviceResult::OutOfVideoMemory:
        return "D3DERR_OUTOFVIDEOMEMORY";
    case DeviceResult::DeviceLost:
        return "D3DERR_DEVICELOST";
    case DeviceResult::NotAvailable:
        return "D3DERR_NOTAVAILABLE";
    case DeviceResult::InvalidCall:
        return "D3DERR_INVALIDCALL";
    default:
        return "UNKNOWN";
    }
}

// Device limits are unsigned and can exceed an int: 0xFFFFFFFF becomes 0x7FFFFFFF, where a plain
// cast would turn it negative.
int CapAsInt(uint32_t value)
{
    return value > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(value);
}

} // namespace

D3DGraphicsDevice::D3DGraphicsDevice(void* windowHandle, bool fullscreenMode, int requestedWidth,
                                     int requestedHeight, bool vsyncLock,
                                     std::unique_ptr<GraphicsDeviceInterface> deviceSystem)
    : GraphicsDevice(windowHandle, fullscreenMode, requestedWidth, requestedHeight, vsyncLock),
      system(std::move(deviceSystem))
{
}

D3DGraphicsDevice::~D3DGraphicsDevice()
{
    D3DGraphicsDevice::Release();
}

D3DGraphicsDevice* D3DGraphicsDevice::GetD3DInstance()
{
    return static_cast<D3DGraphicsDevice*>(GraphicsDevice::GetInstance());
}

bool D3DGraphicsDevice::Initialise()
{
    if (!system)
    {
        system = CreateDeviceInterface();
    }
    if (!system)
    {
        LogLine("Error: Direct3DCreate9() failed\r\n");
        return false;
    }

    DeviceFormat backBufferFormat = DeviceFormat::X8R8G8B8;
    // A window shares the desktop, so its back buffer takes the adapter's current format, while
    // full screen keeps X8R8G8B8.
    if (!fullscreen)
    {
        system->GetAdapterDisplayFormat(backBufferFormat);
    }
    presentParameters = PresentParameters{};
    // Zero tells Direct3D to take the size from the window's client area. The real size is read
    // back from the back buffer further down.
    presentParameters.backBufferWidth = fullscreen ? static_cast<uint32_t>(width) : 0;
    presentParameters.backBufferHeight = fullscreen ? static_cast<uint32_t>(height) : 0;
    presentParameters.backBufferFormat = backBufferFormat;
    presentParameters.backBufferCount = 1;
    presentParameters.swapEffect = SwapEffect::Discard;
    presentParameters.windowed = !fullscreen;
    presentParameters.enableAutoDepthStencil = true;
    presentParameters.autoDepthStencilFormat =
        (!fullscreen || backBufferFormat == DeviceFormat::X8R8G8B8) ? DeviceFormat::D24S8 : DeviceFormat::D16;
    presentParameters.flags = PresentFlag::LockableBackBuffer;
    // Vsync is a full-screen setting: a window always presents at once.
    presentParameters.presentationInterval =
        (fullscreen && vsync) ? PresentInterval::One : PresentInterval::Immediate;

    DeviceResult firstResult = DeviceResult::Ok;
    bool created = false;
    for (size_t mode = 0; mode < VertexProcessingModes.size(); ++mode)
    {
        // Each try works on its own copy, because CreateDevice may write to the parameters it is
        // given and a failed try must not colour the next one.
        PresentParameters attempt = presentParameters;
        const DeviceResult result = system->CreateDevice(
            window, VertexProcessingModes[mode].flag | DeviceCreate::Multithreaded, attempt);
        // If all the modes fail, the log names the error of the first, hardware, attempt and not
        // that of the last.
        if (mode == 0)
        {
            firstResult = result;
        }
        if (result == DeviceResult::Ok)
        {
            presentParameters = attempt;
            vertexProcessingMode = static_cast<int>(mode);
            created = true;
            break;
        }
    }
    if (!created)
    {
        // One past the last table index, so it cannot be mistaken for a mode that worked.
        vertexProcessingMode = 3;
        LogLine("Error: D3D CreateDevice() failed (err = %s)\r\n", CreateErrorName(firstResult));
        // No device was published, so this drops the device system, and another Initialise has to
        // get a new one from CreateDeviceInterface.
        Release();
        return false;
    }
    device = system.get();

    LogLine("VSync %d\r\n", vsync ? 1 : 0);
    LogLine("D3D9 Device caps:\r\n");
    LogLine("  %s\r\n", VertexProcessingModes[static_cast<size_t>(vertexProcessingMode)].logName);

    if (!fullscreen)
    {
        DeviceSurface backBuffer = DeviceSurface::None;
        if (device->GetBackBuffer(0, 0, backBuffer) == DeviceResult::Ok)
        {
            SurfaceDescription description;
            if (device->GetSurfaceDescription(backBuffer, description) == DeviceResult::Ok)
            {
                width = static_cast<int>(description.width);
                height = static_cast<int>(description.height);
            }
            // The back buffer reference is given back even when its description failed; a
            // reference still held would make a later Reset fail.
            device->ReleaseSurface(backBuffer);
        }
    }

    DeviceCaps caps;
    device->GetDeviceCaps(caps);
    // Both stage counts are capped at 8, so a device that reports 16 textures is used as one with
    // 8.
    samplerStages = static_cast<int>(std::min<uint32_t>(caps.maxSimultaneousTextures, 8));
    textureBlendStages = static_cast<int>(std::min<uint32_t>(caps.maxTextureBlendStages, 8));
    maxPrimitiveCount = CapAsInt(caps.maxPrimitiveCount);
    maxVertexIndex = CapAsInt(caps.maxVertexIndex);
    LogLine("  %d sampler stages, %d texture blend stages\r\n", samplerStages, textureBlendStages);
    LogLine("  Max primitive count %d, Max vertex index %d\r\n", maxPrimitiveCount, maxVertexIndex);

    // Made before the base Initialise runs, whereas the render manager follows it. The
    // D3DRenderManager constructor copies the pointer from GetDevice, so it must not be built
    // before the device is set.
    renderStateManager = std::make_unique<D3DRenderStateManager>();

    if (!GraphicsDevice::Initialise())
    {
        return false;
    }
    renderManager = std::make_unique<D3DRenderManager>();
    return true;
}

void D3DGraphicsDevice::Release()
{
    // The base goes first, while GetDevice still answers, so graphics objects freed during it can
    // release their device handles.
    GraphicsDevice::Release();
    if (device != nullptr)
    {
        device->ReleaseDevice();
        // From here GetDevice returns null, and buffers or shaders destroyed later skip their
        // device calls.
        device = nullptr;
    }
    system.reset();
}

bool D3DGraphicsDevice::ResetDevice()
{
    if (device == nullptr)
    {
        return false;
    }
    // Reset may write to its parameters too; working on a copy keeps the stored set unchanged when
    // the reset fails. Default-pool resources must already be released, or Direct3D 9 refuses the
    // reset.
    PresentParameters parameters = presentParameters;
    if (device->Reset(parameters) != DeviceResult::Ok)
    {
        return false;
    }
    presentParameters = parameters;
    return true;
}

} // namespace velmar
