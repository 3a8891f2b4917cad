// D3DTexture: a Texture with its device texture, rebuilt after device loss.
//
// The kind records which creation operation made the current content, so
// that a reset can make it again: a file texture without the reload flag
// lives in the managed pool and survives a loss untouched; every other kind
// drops its device texture when the device is lost and makes a new one (empty
// again, for render-target and dynamic textures) when it is reset, logging
// its creation line again. A failed re-creation leaves it without a device
// texture.
//
// A creation operation replaces any device texture the object already has.
// Lock works on one level at a time; locking again first unlocks the level
// locked before.
#pragma once

#include "Foundation/String.h"
#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/IRestoreDevice.h"
#include "Graphics/Texture.h"

namespace velmar
{

enum class TextureKind
{
    None = 0,
    File = 1,
    Default = 2,
    RenderTarget = 3,
    Dynamic = 4,
};

class D3DTexture : public Texture, public IRestoreDevice
{
public:
    D3DTexture();
    ~D3DTexture() override;

    bool CreateRenderTarget(int width, int height, int formatIndex) override;
    bool CreateDynamic(int width, int height, int formatIndex) override;
    bool Lock(int level, void** bits, int* pitch) override;
    void Unlock() override;
    bool Load(const String& fileName, bool reload) override;
    void Destroy() override;
    bool CreateDefault() override;

    void OnDeviceLost() override;
    void OnDeviceReset() override;

    DeviceTexture GetDeviceTexture() const { return texture; }
    TextureKind GetKind() const { return kind; }
    const String& GetFileName() const { return fileName; }

private:
    void ReleaseDeviceTexture();

    DeviceTexture texture = DeviceTexture::None;
    DeviceSurface lockedSurface = DeviceSurface::None;
    TextureKind kind = TextureKind::None;
    bool reloadFlag = false;
    int createWidth = 0;
    int createHeight = 0;
    int createFormat = 0;
    String fileName;
};

} // namespace velmar
