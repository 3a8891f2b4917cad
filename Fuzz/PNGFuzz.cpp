// Fuzz target: PNG files (libpng and the texel conversion). See
// TextureFuzzCommon.h.
//
// libpng refuses a chunk whose checksum is wrong, and nearly every mutation
// breaks one, so the input is fed twice: as it is, and with the checksum of
// each chunk recomputed, which lets changed headers and image data through.
#include "Graphics/ImageFiles/PNGReader.h"

#include "TextureFuzzCommon.h"

#include <zlib.h>

#include <vector>

namespace
{

constexpr size_t SignatureSize = 8;

uint32_t BigEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

bool FixChecksums(std::vector<uint8_t>& file)
{
    bool changed = false;
    size_t at = SignatureSize;
    while (at + 12 <= file.size())
    {
        const uint64_t length = BigEndian32(&file[at]);
        if (length > file.size() - at - 12)
        {
            break;
        }
        const uint8_t* typeAndData = &file[at + 4];
        const uint32_t crc = static_cast<uint32_t>(crc32(0, typeAndData, static_cast<uInt>(length + 4)));
        uint8_t* stored = &file[at + 8 + length];
        if (BigEndian32(stored) != crc)
        {
            changed = true;
            for (int i = 0; i < 4; ++i)
            {
                stored[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
            }
        }
        at += 12 + length;
    }
    return changed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmar::fuzz::FuzzTextureReader(&velmar::ReadPNGImage, data, size);
    std::vector<uint8_t> fixed(data, data + size);
    if (FixChecksums(fixed))
    {
        velmar::fuzz::FuzzTextureReader(&velmar::ReadPNGImage, fixed.data(), fixed.size());
    }
    return 0;
}
