// CTextureRenderer: the video texture and the frame conversion. See
// CTextureRenderer.h.
#include "Graphics/CTextureRenderer.h"

#include <cstring>

namespace directshow_hack
{

using velmar::DeviceFormat;
using velmar::DevicePool;
using velmar::DeviceResult;
using velmar::DeviceSurface;
using velmar::DeviceTexture;
using velmar::LockedRect;
using velmar::SurfaceDescription;

// Copies decoded RGB24 frames into a device texture and carries that texture across a device
// reset. SetMediaType comes first: it fixes the sizes and the source pitch and makes the texture,
// and CreateTexture records the format the device really gave. RenderSample then locks the texture
// and picks a row converter by that format. The dynamicTextures flag steers the pool, the lock
// flags and whether the lost and reset calls do anything, and a failed dynamic creation clears it.
// The device pointer is borrowed and is never deleted here.
CTextureRenderer::CTextureRenderer(velmar::GraphicsDeviceInterface* graphicsDevice, bool dynamic, bool pow2)
    : device(graphicsDevice), dynamicTextures(dynamic), powerOfTwo(pow2)
{
}

CTextureRenderer::~CTextureRenderer()
{
    ReleaseTexture();
}

int CTextureRenderer::SourcePitch(int width)
{
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: width 5 gives 15, then
    // 18, then 16, while width 4 stays at 12.
    return (width * 3 + 3) & ~3;
}

int CTextureRenderer::TextureDimension(int videoDimension, bool pow2)
{
    if (!pow2)
    {
        return videoDimension;
    }
    int dimension = 2;
    // Doubling from 2 takes 320 to 512 and leaves 256 at 256. The 1 << 30 limit ends the loop
    // before a shift could overflow a signed int.
    while (dimension < videoDimension && dimension < (1 << 30))
    {
        dimension <<= 1;
    }
    return dimension;
}

void CTextureRenderer::ConvertRowX8R8G8B8(const uint8_t* source, uint32_t* destination, int width)
{
    // Four pixels are twelve bytes, three whole words: b0 g0 r0 b1 | g1 r1
    // b2 g2 | r2 b3 g3 r3, least significant byte first.
    int x = 0;
    for (; x + 4 <= width; x += 4)
    {
        uint32_t words[3];
        // The copy avoids any alignment demand on the source, and the twelve bytes are exactly the
        // four pixels, so nothing past them is read.
        std::memcpy(words, source, sizeof(words));
        destination[0] = 0xFF000000u | (words[0] & 0x00FFFFFFu);
        // Pixel 1 straddles two words: the top byte of the first is its blue, and the low half of
        // the second holds green and red, moved up by 8 to sit above it.
        destination[1] = 0xFF000000u | (words[0] >> 24) | ((words[1] & 0x0000FFFFu) << 8);
        destination[2] = 0xFF000000u | (words[1] >> 16) | ((words[2] & 0x000000FFu) << 16);
        destination[3] = 0xFF000000u | (words[2] >> 8);
        source += 12;
        destination += 4;
    }
    for (; x < width; ++x)
    {
        *destination++ = 0xFF000000u | static_cast<uint32_t>(source[2]) << 16 |
                         static_cast<uint32_t>(source[1]) << 8 | source[0];
        source += 3;
    }
}

void CTextureRenderer::ConvertRowA1R5G5B5(const uint8_t* source, uint16_t* destination, int width)
{
    for (int x = 0; x < width; ++x)
    {
        // Each channel keeps its top five bits and the top bit is set: red 255, green 128, blue 8
        // become 31, 16 and 1, which pack to 0xFE01.
        destination[x] = static_cast<uint16_t>(0x8000u | (source[2] >> 3) << 10 | (source[1] >> 3) << 5 |
                                               (source[0] >> 3));
        source += 3;
    }
}

DeviceResult CTextureRenderer::SetMediaType(int width, int height)
{
    if (device == nullptr || width <= 0 || height <= 0)
    {
        return DeviceResult::InvalidCall;
    }
    // The old texture goes first, because CreateTexture overwrites the handle and it could then no
    // longer be released.
    ReleaseTexture();
    videoWidth = width;
    videoHeight = height;
    sourcePitch = SourcePitch(width);
    textureWidth = TextureDimension(width, powerOfTwo);
    textureHeight = TextureDimension(height, powerOfTwo);
    return CreateTexture();
}

DeviceResult CTextureRenderer::CreateTexture()
{
    const auto w = static_cast<uint32_t>(textureWidth);
    const auto h = static_cast<uint32_t>(textureHeight);
    DeviceResult result = DeviceResult::InvalidCall;
    if (dynamicTextures)
    {
        result = device->CreateTexture(w, h, 1, velmar::DeviceUsage::Dynamic, DeviceFormat::X8R8G8B8,
                                       DevicePool::Default, texture);
        if (result != DeviceResult::Ok)
        {
            // Clearing the flag sends this same call into the managed branch below, and later
            // locks and device losses then treat the texture as managed.
            dynamicTextures = false;
        }
    }
    if (!dynamicTextures)
    {
        result = device->CreateTexture(w, h, 1, 0, DeviceFormat::X8R8G8B8, DevicePool::Managed, texture);
    }
    if (result != DeviceResult::Ok)
    {
        texture = DeviceTexture::None;
        return result;
    }

    SurfaceDescription level;
    result = device->GetLevelDescription(texture, 0, level);
    if (result != DeviceResult::Ok)
    {
        return result;
    }
    DeviceSurface surface = DeviceSurface::None;
    result = device->GetSurfaceLevel(texture, 0, surface);
    if (result != DeviceResult::Ok)
    {
        return result;
    }
    SurfaceDescription description;
    result = device->GetSurfaceDescription(surface, description);
    // Released before the result is looked at, so a failed description does not leave the surface
    // reference held.
    device->ReleaseSurface(surface);
    if (result != DeviceResult::Ok)
    {
        return result;
    }
    textureFormat = description.format;
    if (textureFormat != DeviceFormat::X8R8G8B8 && textureFormat != DeviceFormat::A1R5G5B5)
    {
        return DeviceResult::NotAvailable;
    }
    return DeviceResult::Ok;
}

void CTextureRenderer::ReleaseTexture()
{
    // The handle is forgotten even when there is no device left to release it on, so a second call
    // does nothing.
    if (texture != DeviceTexture::None && device != nullptr && device->HasDevice())
    {
        device->ReleaseTexture(texture);
    }
    texture = DeviceTexture::None;
}

DeviceResult CTextureRenderer::RenderSample(const uint8_t* frame, size_t size)
{
    if (texture == DeviceTexture::None)
    {
        return DeviceResult::InvalidCall;
    }
    // Every row counts with its padding, the last one too: a 5 x 2 video needs 2 x 16 = 32 bytes.
    if (frame == nullptr || size < static_cast<size_t>(sourcePitch) * static_cast<size_t>(videoHeight))
    {
        return DeviceResult::InvalidCall;
    }
    LockedRect locked;
    // Discard gives up the old contents of a dynamic texture, so the copy need not wait for draws
    // still using them. A managed texture is locked without flags.
    if (device->LockRect(texture, 0, locked, dynamicTextures ? velmar::DeviceLock::Discard : 0) != DeviceResult::Ok)
    {
        return DeviceResult::InvalidCall;
    }
    auto* bits = static_cast<uint8_t*>(locked.bits);
    for (int row = 0; row < videoHeight; ++row)
    {
        const uint8_t* source = frame + static_cast<size_t>(row) * static_cast<size_t>(sourcePitch);
        // Rows step by the pitch the lock returned, which may be larger than the pixels of one
        // row.
        uint8_t* destination = bits + static_cast<ptrdiff_t>(row) * locked.pitch;
        if (textureFormat == DeviceFormat::X8R8G8B8)
        {
            ConvertRowX8R8G8B8(source, reinterpret_cast<uint32_t*>(destination), videoWidth);
        }
        else
        {
            ConvertRowA1R5G5B5(source, reinterpret_cast<uint16_t*>(destination), videoWidth);
        }
    }
    if (device->UnlockRect(texture, 0) != DeviceResult::Ok)
    {
        return DeviceResult::InvalidCall;
    }
    return DeviceResult::Ok;
}

void CTextureRenderer::OnDeviceLost()
{
    // A managed texture survives the reset; only the default pool must go.
    if (dynamicTextures)
    {
        ReleaseTexture();
    }
}

void CTextureRenderer::OnDeviceReset()
{
    // A texture that still exists, or a video size that was never set, leaves nothing to remake.
    // The sizes survive ReleaseTexture, so CreateTexture can use them again.
    if (!dynamicTextures || texture != DeviceTexture::None || videoWidth <= 0 || device == nullptr)
    {
        return;
    }
    if (CreateTexture() != DeviceResult::Ok)
    {
        // Drawn without a video texture until the device is reset again.
        ReleaseTexture();
        return;
    }
    restored = true;
}

bool CTextureRenderer::TakeRestored()
{
    // Reading clears the flag, so one reset leads to one redraw.
    const bool was = restored;
    restored = false;
    return was;
}

} // namespace directshow_hack
