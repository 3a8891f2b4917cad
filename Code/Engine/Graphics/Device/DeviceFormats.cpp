// DeviceFormats: the format layout table. See DeviceFormats.h.
#include "Graphics/Device/DeviceFormats.h"

#include <array>

namespace velmar
{

namespace
{

// Answers layout questions about a surface format from one constant table, searched in order, and
// builds the size arithmetic on it. Row pitch and row count each look the format up and choose
// between per-texel and 4 x 4 block rounding; the level size is their product. Nothing here
// changes after start-up, so the calls need no particular order.
struct FormatEntry
{
    DeviceFormat format;
    DeviceFormatLayout layout;
};

// The array size must equal the number of rows: a surplus row fails to compile, while a missing
// one leaves a zero-filled entry at the end that would match a format numbered 0.
constexpr std::array<FormatEntry, 42> FormatTable = {{
    {DeviceFormat::R8G8B8, {24, 0, false}},
    {DeviceFormat::A8R8G8B8, {32, 0, false}},
    {DeviceFormat::X8R8G8B8, {32, 0, false}},
    {DeviceFormat::R5G6B5, {16, 0, false}},
    {DeviceFormat::X1R5G5B5, {16, 0, false}},
    {DeviceFormat::A1R5G5B5, {16, 0, false}},
    {DeviceFormat::A4R4G4B4, {16, 0, false}},
    {DeviceFormat::R3G3B2, {8, 0, false}},
    {DeviceFormat::A8, {8, 0, false}},
    {DeviceFormat::A8R3G3B2, {16, 0, false}},
    {DeviceFormat::X4R4G4B4, {16, 0, false}},
    {DeviceFormat::A2B10G10R10, {32, 0, false}},
    {DeviceFormat::A8B8G8R8, {32, 0, false}},
    {DeviceFormat::X8B8G8R8, {32, 0, false}},
    {DeviceFormat::G16R16, {32, 0, false}},
    {DeviceFormat::A2R10G10B10, {32, 0, false}},
    {DeviceFormat::A16B16G16R16, {64, 0, false}},
    {DeviceFormat::A8P8, {16, 0, false}},
    {DeviceFormat::P8, {8, 0, false}},
    {DeviceFormat::L8, {8, 0, false}},
    {DeviceFormat::A8L8, {16, 0, false}},
    {DeviceFormat::A4L4, {8, 0, false}},
    {DeviceFormat::D16Lockable, {16, 0, true}},
    {DeviceFormat::D32, {32, 0, true}},
    {DeviceFormat::D15S1, {16, 0, true}},
    {DeviceFormat::D24S8, {32, 0, true}},
    {DeviceFormat::D24X8, {32, 0, true}},
    {DeviceFormat::D24X4S4, {32, 0, true}},
    {DeviceFormat::D16, {16, 0, true}},
    {DeviceFormat::L16, {16, 0, false}},
    {DeviceFormat::D32FLockable, {32, 0, true}},
    {DeviceFormat::D24FS8, {32, 0, true}},
    {DeviceFormat::R16F, {16, 0, false}},
    {DeviceFormat::G16R16F, {32, 0, false}},
    {DeviceFormat::A16B16G16R16F, {64, 0, false}},
    {DeviceFormat::DXT1, {4, 8, false}},
    {DeviceFormat::DXT2, {8, 16, false}},
    {DeviceFormat::DXT3, {8, 16, false}},
    {DeviceFormat::DXT4, {8, 16, false}},
    {DeviceFormat::DXT5, {8, 16, false}},
    {DeviceFormat::Index16, {16, 0, false}},
    {DeviceFormat::Index32, {32, 0, false}},
}};

} // namespace

bool GetFormatLayout(DeviceFormat format, DeviceFormatLayout& layout)
{
    for (const FormatEntry& entry : FormatTable)
    {
        if (entry.format == format)
        {
            layout = entry.layout;
            return true;
        }
    }
    return false;
}

bool IsBlockFormat(DeviceFormat format)
{
    DeviceFormatLayout layout;
    return GetFormatLayout(format, layout) && layout.blockBytes != 0;
}

uint32_t LevelDimension(uint32_t size, uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such levels are answered
    // directly.
    if (level >= 32)
    {
        return 1;
    }
    uint32_t dimension = size >> level;
    return dimension == 0 ? 1 : dimension;
}

uint32_t FullMipChainLength(uint32_t width, uint32_t height)
{
    uint32_t largest = width > height ? width : height;
    uint32_t levels = 1;
    // Follows the larger side: 256 x 64 halves eight times and gives 9 levels.
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

uint64_t GetRowPitch(DeviceFormat format, uint32_t width)
{
    DeviceFormatLayout layout;
    if (!GetFormatLayout(format, layout))
    {
        return 0;
    }
    if (layout.blockBytes != 0)
    {
        // A partly filled block counts whole: DXT1 at width 10 takes 3 blocks of 8 bytes, 24 in
        // all.
        return ((static_cast<uint64_t>(width) + 3) / 4) * layout.blockBytes;
    }
    return (static_cast<uint64_t>(width) * layout.bitsPerTexel + 7) / 8;
}

uint64_t GetRowCount(DeviceFormat format, uint32_t height)
{
    // A format with no layout gets its plain height here; the zero in GetLevelSize comes from the
    // pitch.
    return IsBlockFormat(format) ? (static_cast<uint64_t>(height) + 3) / 4 : height;
}

uint64_t GetLevelSize(DeviceFormat format, uint32_t width, uint32_t height)
{
    return GetRowPitch(format, width) * GetRowCount(format, height);
}

} // namespace velmar
