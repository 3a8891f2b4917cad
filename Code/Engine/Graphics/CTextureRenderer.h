// CTextureRenderer: turns a video's RGB24 frames into its device texture.
//
// SetMediaType is the connection: given the video size it makes the
// texture, one level of X8R8G8B8. Under the power-of-two rule each texture
// dimension is the smallest power of two that is at least 2 and not below
// the video's; otherwise the texture has the video's size. With dynamic
// textures (a device capability) the texture is dynamic in the default
// pool, and one that cannot be made so falls back for good to a managed
// texture without usage flags. The texture's real format must be X8R8G8B8
// or A1R5G5B5; any other is refused.
//
// RenderSample copies one frame: rows of SourcePitch(width) bytes, three per
// pixel in the order blue, green, red, the top row first. Rows are written
// top-down into the texture whatever order the decoder kept them in (the
// decoder hands frames over top row first, see VideoDecoder.h).
//     X8R8G8B8  0xFF000000 | red << 16 | green << 8 | blue, four pixels
//               (three whole 32-bit reads) a step, the rest one by one;
//     A1R5G5B5  0x8000 | (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3.
// A frame that cannot be copied (no texture, a failed lock) is skipped.
//
// A dynamic texture lives in the default pool, which a device reset needs
// released: as an IRestoreDevice the renderer releases it when the device is
// lost and makes it again at the same size after the reset, and then asks
// (TakeRestored) for the last frame to be drawn again. A managed texture
// survives a reset untouched.
//
// Main thread only: the decoding thread never sees the renderer.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/IRestoreDevice.h"

#include <cstddef>
#include <cstdint>

namespace directshow_hack
{

class CTextureRenderer : public velmar::IRestoreDevice
{
public:
    CTextureRenderer(velmar::GraphicsDeviceInterface* device, bool dynamicTextures, bool powerOfTwo);
    // Releases the texture.
    ~CTextureRenderer() override;

    // Ok, the failing device result, or NotAvailable for a texture format
    // that is not accepted.
    velmar::DeviceResult SetMediaType(int videoWidth, int videoHeight);
    // frame: at least SourcePitch(width) x height bytes.
    velmar::DeviceResult RenderSample(const uint8_t* frame, size_t size);

    void OnDeviceLost() override;
    void OnDeviceReset() override;
    // True once after the texture was made again for a reset.
    bool TakeRestored();

    velmar::DeviceTexture GetTexture() const { return texture; }
    velmar::DeviceFormat GetTextureFormat() const { return textureFormat; }
    bool IsDynamic() const { return dynamicTextures; }
    int GetVideoWidth() const { return videoWidth; }
    int GetVideoHeight() const { return videoHeight; }
    int GetTextureWidth() const { return textureWidth; }
    int GetTextureHeight() const { return textureHeight; }
    int GetSourcePitch() const { return sourcePitch; }

    // The next multiple of 4 at or above width x 3.
    static int SourcePitch(int width);
    static int TextureDimension(int videoDimension, bool powerOfTwo);
    static void ConvertRowX8R8G8B8(const uint8_t* source, uint32_t* destination, int width);
    static void ConvertRowA1R5G5B5(const uint8_t* source, uint16_t* destination, int width);

private:
    velmar::DeviceResult CreateTexture();
    void ReleaseTexture();

    velmar::GraphicsDeviceInterface* device;
    bool dynamicTextures;
    bool powerOfTwo;
    velmar::DeviceTexture texture = velmar::DeviceTexture::None;
    velmar::DeviceFormat textureFormat = velmar::DeviceFormat::Unknown;
    int textureWidth = 0;
    int textureHeight = 0;
    int videoWidth = 0;
    int videoHeight = 0;
    int sourcePitch = 0;
    bool restored = false;
};

} // namespace directshow_hack
