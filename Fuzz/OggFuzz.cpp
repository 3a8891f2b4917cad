// Fuzz target: Ogg Vorbis sound files (vorbisfile reading from memory, and
// the decoder loop around it). See SoundFuzzCommon.h.
//
// Ogg drops every page whose checksum is wrong, and nearly every mutation
// breaks one, so the input is fed twice: as it is, and with the checksum of
// each page it holds recomputed, which lets changed headers and packets
// reach the decoder.
#include "SoundFuzzCommon.h"

#include <cstring>
#include <vector>

namespace
{

constexpr size_t PageHeaderSize = 27;

// Ogg's CRC-32: polynomial 0x04C11DB7, not reflected, starting from 0.
uint32_t OggChecksum(const uint8_t* data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

// Recomputes the checksum of every whole page found at a capture pattern.
bool FixChecksums(std::vector<uint8_t>& stream)
{
    bool changed = false;
    size_t at = 0;
    while (at + PageHeaderSize <= stream.size())
    {
        if (std::memcmp(&stream[at], "OggS", 4) != 0)
        {
            ++at;
            continue;
        }
        const size_t segments = stream[at + 26];
        if (at + PageHeaderSize + segments > stream.size())
        {
            break;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
        {
            body += stream[at + PageHeaderSize + i];
        }
        const size_t pageSize = PageHeaderSize + segments + body;
        if (at + pageSize > stream.size())
        {
            break;
        }
        uint8_t stored[4];
        std::memcpy(stored, &stream[at + 22], 4);
        std::memset(&stream[at + 22], 0, 4);
        const uint32_t crc = OggChecksum(&stream[at], pageSize);
        for (int i = 0; i < 4; ++i)
        {
            stream[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
        }
        changed = changed || std::memcmp(stored, &stream[at + 22], 4) != 0;
        at += pageSize;
    }
    return changed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmar::fuzz::FuzzSoundFile(".ogg", data, size);
    std::vector<uint8_t> fixed(data, data + size);
    if (FixChecksums(fixed))
    {
        velmar::fuzz::FuzzSoundFile(".ogg", fixed.data(), fixed.size());
    }
    return 0;
}
