// WaveImage: the RIFF chunk walk. See WaveImage.h.
#include "Platform/WaveImage.h"

#include <cstring>

namespace velmar
{

namespace
{

constexpr uint32_t ChunkHeaderSize = 8;
constexpr uint32_t FormatSize = 16;
// Format fields (16), extra size (2), valid bits (2), channel mask (4), then
// the sub-format GUID.
constexpr uint32_t ExtensibleSubFormatOffset = 24;

uint16_t ReadU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t ReadU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

bool IsId(const uint8_t* at, const char* id)
{
    return std::memcmp(at, id, 4) == 0;
}

struct Chunk
{
    const uint8_t* body = nullptr;
    uint32_t size = 0;      // as stored
    uint32_t present = 0;   // the stored size cut to the bytes there are
};

// The first chunk with the id at or after offset within [0, end); offset
// moves past it (with its pad byte). Sizes are checked in 64 bits, so a
// stored size near 4 GiB cannot wrap the walk back into the image.
bool FindChunk(const uint8_t* base, uint32_t end, uint32_t& offset, const char* id, Chunk& chunk)
{
    while (static_cast<uint64_t>(offset) + ChunkHeaderSize <= end)
    {
        const uint8_t* header = base + offset;
        const uint32_t size = ReadU32(header + 4);
        const uint64_t bodyStart = static_cast<uint64_t>(offset) + ChunkHeaderSize;
        const uint64_t bodyEnd = bodyStart + size;
        const uint64_t next = bodyEnd + (size & 1u);
        if (IsId(header, id))
        {
            chunk.body = base + bodyStart;
            chunk.size = size;
            chunk.present = static_cast<uint32_t>((bodyEnd <= end ? bodyEnd : end) - bodyStart);
            offset = static_cast<uint32_t>(next <= end ? next : end);
            return true;
        }
        if (next > end)
        {
            return false;
        }
        offset = static_cast<uint32_t>(next);
    }
    return false;
}

} // namespace

bool WaveImage::Parse(const uint8_t* image, uint32_t size, WaveImage& wave)
{
    wave = WaveImage();
    if (image == nullptr || size < 12 || !IsId(image, "RIFF") || !IsId(image + 8, "WAVE"))
    {
        return false;
    }
    // The RIFF chunk's body runs from the form type on; a size past the image
    // is cut to the image.
    const uint64_t riffEnd = static_cast<uint64_t>(ChunkHeaderSize) + ReadU32(image + 4);
    const uint32_t end = static_cast<uint32_t>(riffEnd < size ? riffEnd : size);

    uint32_t offset = 12;
    Chunk format;
    if (!FindChunk(image, end, offset, "fmt ", format) || format.size < FormatSize ||
        format.present < FormatSize)
    {
        return false;
    }
    wave.formatTag = ReadU16(format.body);
    wave.channels = ReadU16(format.body + 2);
    wave.samplesPerSecond = ReadU32(format.body + 4);
    wave.bytesPerSecond = ReadU32(format.body + 8);
    wave.blockAlign = ReadU16(format.body + 12);
    wave.bitsPerSample = ReadU16(format.body + 14);
    if (wave.formatTag != PcmFormat)
    {
        if (format.present < FormatSize + 2)
        {
            return false;
        }
        const uint32_t extraSize = ReadU16(format.body + FormatSize);
        if (format.present < FormatSize + 2 + extraSize)
        {
            return false;
        }
        if (wave.formatTag == ExtensibleFormat && FormatSize + 2 + extraSize >= ExtensibleSubFormatOffset + 2)
        {
            wave.subFormat = ReadU16(format.body + ExtensibleSubFormatOffset);
        }
    }

    // offset is already past the whole format chunk and its pad byte.
    Chunk data;
    if (!FindChunk(image, end, offset, "data", data))
    {
        return false;
    }
    wave.data = data.body;
    wave.dataSize = data.present;
    return true;
}

} // namespace velmar
