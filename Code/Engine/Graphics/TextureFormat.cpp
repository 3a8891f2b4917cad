// TextureFormat: the index table. See TextureFormat.h.
#include "Graphics/TextureFormat.h"

#include <array>
#include <cstddef>

namespace velmar
{

namespace
{

// Translates between format indices and device formats and computes memory figures from one
// constant table. The position of a row is its index, so rows cannot be reordered or inserted
// without renumbering every format after them. Both lookups by index test the range first and
// answer with the values of row 0.
struct TextureFormatEntry
{
    DeviceFormat format;
    uint32_t bits;
};

constexpr std::array<TextureFormatEntry, TextureFormatCount> TextureFormats = {{
    {DeviceFormat::Unknown, 0},      {DeviceFormat::DXT1, 4},         {DeviceFormat::DXT2, 8},
    {DeviceFormat::DXT3, 8},         {DeviceFormat::DXT4, 8},         {DeviceFormat::DXT5, 8},
    {DeviceFormat::A8, 8},           {DeviceFormat::A8P8, 8},         {DeviceFormat::P8, 8},
    {DeviceFormat::L8, 8},           {DeviceFormat::A4L4, 8},         {DeviceFormat::R3G3B2, 8},
    {DeviceFormat::R5G6B5, 16},      {DeviceFormat::X1R5G5B5, 16},    {DeviceFormat::A1R5G5B5, 16},
    {DeviceFormat::A4R4G4B4, 16},    {DeviceFormat::A8R3G3B2, 16},    {DeviceFormat::X4R4G4B4, 16},
    {DeviceFormat::L16, 16},         {DeviceFormat::A8L8, 16},        {DeviceFormat::R16F, 16},
    {DeviceFormat::R8G8B8, 24},      {DeviceFormat::A8R8G8B8, 32},    {DeviceFormat::X8R8G8B8, 32},
    {DeviceFormat::A2R10G10B10, 32}, {DeviceFormat::A2B10G10R10, 32}, {DeviceFormat::A8B8G8R8, 32},
    {DeviceFormat::X8B8G8R8, 32},    {DeviceFormat::G16R16, 32},      {DeviceFormat::G16R16F, 32},
    {DeviceFormat::A16B16G16R16, 64}, {DeviceFormat::A16B16G16R16F, 64}, {DeviceFormat::D16, 16},
    {DeviceFormat::D16Lockable, 16}, {DeviceFormat::D15S1, 16},       {DeviceFormat::D32, 32},
    {DeviceFormat::D24S8, 32},       {DeviceFormat::D24X8, 32},       {DeviceFormat::D24X4S4, 32},
    {DeviceFormat::D32FLockable, 32}, {DeviceFormat::D24FS8, 32},
}};

} // namespace

DeviceFormat TextureFormatFromIndex(int index)
{
    if (index < 0 || index >= TextureFormatCount)
    {
        return DeviceFormat::Unknown;
    }
    return TextureFormats[static_cast<size_t>(index)].format;
}

int TextureIndexFromFormat(DeviceFormat format)
{
    // The search skips row 0, because 0 is also the answer for a format that is not found.
    for (int index = 1; index < TextureFormatCount; ++index)
    {
        if (TextureFormats[static_cast<size_t>(index)].format == format)
        {
            return index;
        }
    }
    return 0;
}

uint32_t TextureFormatBits(int index)
{
    if (index < 0 || index >= TextureFormatCount)
    {
        return 0;
    }
    return TextureFormats[static_cast<size_t>(index)].bits;
}

uint32_t TextureMemorySize(int formatIndex, int width, int height, bool mipChain)
{
    // A negative size counts as 0; cast directly it would become a huge unsigned number.
    const uint64_t w = width > 0 ? static_cast<uint64_t>(width) : 0;
    const uint64_t h = height > 0 ? static_cast<uint64_t>(height) : 0;
    // The 64-bit operands matter before the division: 16384 x 16384 at 32 bits is 2^33 bits,
    // though only 2^30 bytes. Division truncates, so a single DXT1 texel counts as 0 bytes.
    uint64_t size = TextureFormatBits(formatIndex) * w * h / 8;
    if (mipChain)
    {
        // A full chain adds about a third: DXT1 at 256 x 256 is 32768 bytes, and 43690 with its
        // smaller levels.
        size = size * 4 / 3;
    }
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

} // namespace velmar
