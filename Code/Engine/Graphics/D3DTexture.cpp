// D3DTexture: creation, loading, locking and device-loss handling. See
// D3DTexture.h.
#include "Graphics/D3DTexture.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/ImageFiles/TextureLoader.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/TextureFormat.h"

#include <array>
#include <memory>

namespace velmar
{

namespace
{

// Makes a device texture from a file, as a one-texel default, as a dynamic texture or as a render
// target, and makes it again after a device reset. Each way of making it first records its kind
// and arguments, then replaces the old device texture and fills in size, format and memory use on
// success. OnDeviceLost releases the device texture but keeps that record, and OnDeviceReset
// replays it through the same method. Lock and Unlock share one surface handle, so one level at
// most is locked at a time.
GraphicsDeviceInterface* Device()
{
    D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

// Tried in this order when the path names no extension.
constexpr std::array<const char*, 3> ProbedExtensions = {".dds", ".tga", ".bmp"};

} // namespace

D3DTexture::D3DTexture() = default;

D3DTexture::~D3DTexture()
{
    // The render state manager remembers bound textures, so its bindings are cleared before the
    // device texture behind them is released.
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ClearTextures();
    }
    ReleaseDeviceTexture();
    kind = TextureKind::None;
}

// The locked surface goes before the texture it belongs to. Both handles end as None, so a second
// call does nothing; without a device they are only forgotten.
void D3DTexture::ReleaseDeviceTexture()
{
    GraphicsDeviceInterface* device = Device();
    if (device == nullptr)
    {
        texture = DeviceTexture::None;
        lockedSurface = DeviceSurface::None;
        return;
    }
    if (lockedSurface != DeviceSurface::None)
    {
        device->UnlockSurface(lockedSurface);
        device->ReleaseSurface(lockedSurface);
        lockedSurface = DeviceSurface::None;
    }
    if (texture != DeviceTexture::None)
    {
        device->ReleaseTexture(texture);
        texture = DeviceTexture::None;
    }
}

bool D3DTexture::Load(const String& textureName, bool reload)
{
    kind = TextureKind::File;
    // The name is kept as given, without folder or extension, so a load repeated after a reset
    // works out the path again.
    fileName = textureName;
    reloadFlag = reload;
    dynamic = reload;

    const TextureContainer* container = TextureContainer::GetInstance();
    String path = (container == nullptr || container->GetTexturesFolderFlag()) ? String("Textures/") + textureName
                                                                              : textureName;
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr)
    {
        return false;
    }
    // With the folder flag set, "wall" becomes "Textures/wall" and the first of .dds, .tga and
    // .bmp that exists is taken, while "wall.tga" is used as it stands. If none exists, the load
    // fails without a log line.
    if (path.Find(".") < 0)
    {
        bool found = false;
        for (const char* extension : ProbedExtensions)
        {
            String candidate = path + extension;
            if (files->FileExists(candidate.GetText()))
            {
                path = candidate;
                found = true;
                break;
            }
        }
        if (!found)
        {
            return false;
        }
    }

    uint8_t* loaded = nullptr;
    const uint32_t size = files->Load(path.GetText(), true, &loaded);
    // Owns the file's bytes from here on, so each return below frees them.
    const std::unique_ptr<uint8_t[]> image(loaded);
    if (size == 0 || loaded == nullptr)
    {
        LogLine("Error: Couldn't load texture %s\r\n", path.GetText());
        return false;
    }
    GraphicsDeviceInterface* device = Device();
    // Released only once the file has been read, so a missing or unreadable file leaves the old
    // device texture in place. If creation fails below, the object has no device texture.
    ReleaseDeviceTexture();
    TextureImageInfo info;
    DeviceTexture created = DeviceTexture::None;
    if (device == nullptr ||
        CreateTextureFromFileInMemory(*device, loaded, size, reload ? DeviceUsage::Dynamic : 0, DevicePool::Managed,
                                      created, info) != DeviceResult::Ok)
    {
        LogLine("Error: Couldn't create the texture %s\r\n", path.GetText());
        return false;
    }
    texture = created;
    width = static_cast<int>(info.width);
    height = static_cast<int>(info.height);
    mipLevels = static_cast<int>(info.mipLevels);
    formatIndex = TextureIndexFromFormat(info.format);
    SetMemorySize(TextureMemorySize(formatIndex, width, height, mipLevels > 1));
    LogLine("Created texture %s\r\n", path.GetText());
    return true;
}

bool D3DTexture::CreateDefault()
{
    kind = TextureKind::Default;
    ReleaseDeviceTexture();
    GraphicsDeviceInterface* device = Device();
    DeviceTexture created = DeviceTexture::None;
    if (device == nullptr ||
        device->CreateTexture(1, 1, 1, 0, DeviceFormat::A8R8G8B8, DevicePool::Managed, created) != DeviceResult::Ok)
    {
        LogLine("Error: Texture::CreateDynamic( %s ) (Create) failed\r\n", GetName().GetText());
        return false;
    }
    LockedRect locked;
    if (device->LockRect(created, 0, locked, 0) != DeviceResult::Ok)
    {
        // The new texture is not yet in the member, so ReleaseDeviceTexture would not find it and
        // it has to be released here.
        device->ReleaseTexture(created);
        LogLine("Error: Texture::CreateDynamic( %s ) (LockRect) failed\r\n", GetName().GetText());
        return false;
    }
    // A flat normal: alpha 255, red 128, green 128, blue 255, stored B, G, R, A.
    uint8_t* texel = static_cast<uint8_t*>(locked.bits);
    // With the usual decoding, value / 255 * 2 - 1, 128 gives about 0.004 and 255 gives 1, so the
    // normal points along z.
    texel[0] = 255;
    texel[1] = 128;
    texel[2] = 128;
    texel[3] = 255;
    device->UnlockRect(created, 0);
    texture = created;
    width = 1;
    height = 1;
    mipLevels = 1;
    formatIndex = 22;
    SetMemorySize(4);
    LogLine("Created default texture\r\n");
    return true;
}

// Makes an empty texture of one level in the default pool, which does not survive a device reset.
// The three arguments are kept so that OnDeviceReset can repeat the call.
bool D3DTexture::CreateDynamic(int newWidth, int newHeight, int newFormatIndex)
{
    kind = TextureKind::Dynamic;
    createWidth = newWidth;
    createHeight = newHeight;
    createFormat = newFormatIndex;
    dynamic = true;
    ReleaseDeviceTexture();
    GraphicsDeviceInterface* device = Device();
    DeviceTexture created = DeviceTexture::None;
    // Sizes are checked before the casts to unsigned: a width of -1 would otherwise ask for
    // 4294967295 texels.
    if (device == nullptr || newWidth <= 0 || newHeight <= 0 ||
        device->CreateTexture(static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight), 1,
                              DeviceUsage::Dynamic, TextureFormatFromIndex(newFormatIndex), DevicePool::Default,
                              created) != DeviceResult::Ok)
    {
        LogLine("Error: Texture::CreateDynamic( %s ) failed\r\n", GetName().GetText());
        return false;
    }
    texture = created;
    width = newWidth;
    height = newHeight;
    mipLevels = 1;
    formatIndex = newFormatIndex;
    SetMemorySize(TextureMemorySize(formatIndex, width, height, false));
    LogLine("Created dynamic texture\r\n");
    return true;
}

// Works as CreateDynamic does, but with render-target usage. D3DRenderTarget takes level 0 of the
// result as its colour surface.
bool D3DTexture::CreateRenderTarget(int newWidth, int newHeight, int newFormatIndex)
{
    kind = TextureKind::RenderTarget;
    createWidth = newWidth;
    createHeight = newHeight;
    createFormat = newFormatIndex;
    ReleaseDeviceTexture();
    GraphicsDeviceInterface* device = Device();
    DeviceTexture created = DeviceTexture::None;
    if (device == nullptr || newWidth <= 0 || newHeight <= 0 ||
        device->CreateTexture(static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight), 1,
                              DeviceUsage::RenderTarget, TextureFormatFromIndex(newFormatIndex), DevicePool::Default,
                              created) != DeviceResult::Ok)
    {
        LogLine("Error: CreateTexture() (RenderTarget) failed\r\n");
        return false;
    }
    texture = created;
    width = newWidth;
    height = newHeight;
    mipLevels = 1;
    formatIndex = newFormatIndex;
    SetMemorySize(TextureMemorySize(formatIndex, width, height, false));
    LogLine("Created render target texture\r\n");
    return true;
}

// Locks through the level's surface, not the texture, and keeps that surface until Unlock. The
// outputs are written only on success. Step from row to row by pitch, which is in bytes and can be
// larger than a row of texels.
bool D3DTexture::Lock(int level, void** bits, int* pitch)
{
    GraphicsDeviceInterface* device = Device();
    if (device == nullptr || texture == DeviceTexture::None || level < 0 || bits == nullptr || pitch == nullptr)
    {
        return false;
    }
    // One level at a time: a level still locked is unlocked and given back
    // first, so no surface stays locked or referenced behind the caller's back.
    Unlock();
    DeviceSurface surface = DeviceSurface::None;
    if (device->GetSurfaceLevel(texture, static_cast<uint32_t>(level), surface) != DeviceResult::Ok)
    {
        return false;
    }
    lockedSurface = surface;
    LockedRect locked;
    if (device->LockSurface(surface, locked, 0) != DeviceResult::Ok)
    {
        device->UnlockSurface(surface);
        device->ReleaseSurface(surface);
        lockedSurface = DeviceSurface::None;
        return false;
    }
    *bits = locked.bits;
    *pitch = locked.pitch;
    return true;
}

// Does nothing when no level is locked, which lets Lock call it unconditionally.
void D3DTexture::Unlock()
{
    GraphicsDeviceInterface* device = Device();
    if (device == nullptr || lockedSurface == DeviceSurface::None)
    {
        return;
    }
    device->UnlockSurface(lockedSurface);
    device->ReleaseSurface(lockedSurface);
    lockedSurface = DeviceSurface::None;
}

void D3DTexture::Destroy()
{
    ReleaseDeviceTexture();
    // With kind None a later device reset makes nothing. OnDeviceLost releases the same way but
    // leaves kind alone, and that is what brings the texture back.
    kind = TextureKind::None;
}

void D3DTexture::OnDeviceLost()
{
    // A file texture loaded without the reload flag is in the managed pool, which Direct3D
    // restores by itself after a reset.
    if (kind == TextureKind::File && !reloadFlag)
    {
        return;
    }
    ReleaseDeviceTexture();
}

void D3DTexture::OnDeviceReset()
{
    switch (kind)
    {
    case TextureKind::File:
        if (reloadFlag)
        {
            kind = TextureKind::None;
            // Load assigns its argument to fileName and then goes on reading the argument, so it
            // is given a copy and not the member itself.
            Load(String(fileName), reloadFlag);
        }
        break;
    case TextureKind::Default:
        kind = TextureKind::None;
        CreateDefault();
        break;
    case TextureKind::RenderTarget:
        kind = TextureKind::None;
        CreateRenderTarget(createWidth, createHeight, createFormat);
        break;
    case TextureKind::Dynamic:
        kind = TextureKind::None;
        // Only size and format come back. The texels are not kept, so whoever filled the texture
        // has to fill it again.
        CreateDynamic(createWidth, createHeight, createFormat);
        break;
    case TextureKind::None:
        break;
    }
}

} // namespace velmar
