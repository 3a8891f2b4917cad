// DecodedImage: a texture file read into memory, ready to be copied into a
// texture.
//
// fileFormat is the format the file itself stores (what the loader reports);
// format is the format of the texels in levels, the one the texture is made
// in (24-bit and palette images become X8R8G8B8 or A8R8G8B8 texels, as
// graphics cards take them). Each level is a tight grid of rows in format,
// top row first; level i is max(1, width >> i) by max(1, height >> i).
//
// The readers share one contract: they look at the bytes they are given and
// nothing past them, check every count and offset of the file against its
// size in 64-bit arithmetic, refuse images wider or taller than the limit
// they are given, and return false for anything they cannot read exactly.
#pragma once

#include "Graphics/Device/DeviceConstants.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace velmar
{

struct DecodedImage
{
    enum class FileType
    {
        DDS,
        TGA,
        BMP,
        PNG,
        JPEG,
    };

    struct Level
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pitch = 0;
        std::vector<uint8_t> data;
    };

    FileType fileType = FileType::DDS;
    DeviceFormat fileFormat = DeviceFormat::Unknown;
    DeviceFormat format = DeviceFormat::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Level> levels;
};

// Little-endian reads; the caller has checked that the bytes are there.
inline uint16_t LoadLittle16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t LoadLittle32(const uint8_t* bytes)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
    {
        value = (value << 8) | bytes[i];
    }
    return value;
}

} // namespace velmar
