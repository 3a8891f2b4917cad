// TextureLoader: probing, sizing and the copy into the texture. See
// TextureLoader.h.
#include "Graphics/ImageFiles/TextureLoader.h"

#include "Graphics/Device/DeviceFormats.h"
#include "Graphics/ImageFiles/BMPReader.h"
#include "Graphics/ImageFiles/DDSReader.h"
#include "Graphics/ImageFiles/JPEGReader.h"
#include "Graphics/ImageFiles/PNGReader.h"
#include "Graphics/ImageFiles/TGAReader.h"

#include <algorithm>

namespace velmar
{

// Turns the bytes of an image file into a filled device texture. DecodeTextureFile hands the bytes
// to the first reader whose probe accepts them; CreateTextureFromFileInMemory caps the size by the
// device's limits, creates a texture of the rounded size and copies the decoded levels in, row by
// row, under a lock. The texture and info outputs are written after the last level is copied, so a
// failed call leaves both as they were.
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    // The second test stops the shift before the bit would fall out and leave 0: 5 goes 1, 2, 4,
    // 8, and a value above 0x80000000 ends at 0x80000000.
    while (power < value && power < 0x80000000u)
    {
        power <<= 1;
    }
    return power;
}

bool DecodeTextureFile(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image)
{
    if (data == nullptr || size == 0)
    {
        return false;
    }
    if (IsDDSFile(data, size))
    {
        return ReadDDSImage(data, size, maxDimension, image);
    }
    if (IsPNGFile(data, size))
    {
        return ReadPNGImage(data, size, maxDimension, image);
    }
    if (IsJPEGFile(data, size))
    {
        return ReadJPEGImage(data, size, maxDimension, image);
    }
    if (IsBMPFile(data, size))
    {
        return ReadBMPImage(data, size, maxDimension, image);
    }
    // Tested last because TGA has no signature: a plausible header earlier in the order could
    // claim a file of another kind.
    if (IsTGAFile(data, size))
    {
        return ReadTGAImage(data, size, maxDimension, image);
    }
    return false;
}

DeviceResult CreateTextureFromFileInMemory(GraphicsDeviceInterface& device, const uint8_t* data, uint64_t size,
                                           uint32_t usage, DevicePool pool, DeviceTexture& texture,
                                           TextureImageInfo& info)
{
    DeviceCaps caps;
    uint32_t maxDimension = MaxTextureFileDimension;
    if (device.GetDeviceCaps(caps) == DeviceResult::Ok)
    {
        maxDimension = std::min({maxDimension, caps.maxTextureWidth, caps.maxTextureHeight});
    }
    DecodedImage image;
    if (!DecodeTextureFile(data, size, maxDimension, image) || image.levels.empty())
    {
        return DeviceResult::InvalidCall;
    }
    const uint32_t width = RoundUpToPowerOfTwo(image.width);
    const uint32_t height = RoundUpToPowerOfTwo(image.height);
    // The limit is tested again because rounding can pass it: a width of 4100 is within a limit of
    // 5000 but becomes 8192.
    if (width > maxDimension || height > maxDimension)
    {
        return DeviceResult::InvalidCall;
    }
    const uint32_t levels = static_cast<uint32_t>(image.levels.size());
    DeviceTexture created = DeviceTexture::None;
    const DeviceResult result = device.CreateTexture(width, height, levels, usage, image.format, pool, created);
    if (result != DeviceResult::Ok)
    {
        return result;
    }
    for (uint32_t level = 0; level < levels; ++level)
    {
        const DecodedImage::Level& source = image.levels[level];
        LockedRect locked;
        if (device.LockRect(created, level, locked, 0) != DeviceResult::Ok || locked.pitch <= 0)
        {
            device.ReleaseTexture(created);
            return DeviceResult::InvalidCall;
        }
        const uint64_t pitch = static_cast<uint64_t>(locked.pitch);
        const uint64_t rows = GetRowCount(image.format, LevelDimension(height, level));
        const uint64_t sourceRows = GetRowCount(image.format, source.height);
        // The two pitches may differ either way, so the smaller bounds the copy while source and
        // target advance by their own.
        const uint64_t rowBytes = std::min<uint64_t>(source.pitch, pitch);
        uint8_t* target = static_cast<uint8_t*>(locked.bits);
        // The copy may leave columns on the right and rows at the bottom untouched, so the level
        // is cleared first.
        std::memset(target, 0, static_cast<size_t>(pitch * rows));
        for (uint64_t row = 0; row < sourceRows && row < rows; ++row)
        {
            std::memcpy(target + row * pitch, source.data.data() + row * source.pitch, static_cast<size_t>(rowBytes));
        }
        device.UnlockRect(created, level);
    }
    texture = created;
    info.width = image.width;
    info.height = image.height;
    info.mipLevels = levels;
    info.format = image.fileFormat;
    info.fileType = image.fileType;
    return DeviceResult::Ok;
}

} // namespace velmar
