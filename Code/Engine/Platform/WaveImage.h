// WaveImage: the RIFF reader that finds the format and the sample data of a
// WAV file image held in memory.
//
// Parse accepts a "RIFF" image of form "WAVE" with a "fmt " chunk of at least
// 16 bytes followed, somewhere after it, by a "data" chunk. Chunks are walked
// by their own sizes, each padded to an even length, so a format chunk of any
// size (the common 18-byte one included) is stepped over whole. Every size is
// checked against the image: a RIFF size past the end is cut to the image, and
// so is a data chunk that claims more bytes than are present. A format tag
// other than 1 (PCM) must carry its extra-size word and that many extra bytes
// inside its chunk.
//
// Parse only reads the layout: whether the format can be played is the
// player's decision. data points into the image, which must outlive it.
#pragma once

#include <cstdint>

namespace velmar
{

class WaveImage
{
public:
    static constexpr uint16_t PcmFormat = 1;
    // WAVE_FORMAT_EXTENSIBLE: the real format is named by a sub-format GUID.
    static constexpr uint16_t ExtensibleFormat = 0xFFFE;

    // False for anything that is not a well-formed WAVE image as above.
    static bool Parse(const uint8_t* image, uint32_t size, WaveImage& wave);

    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    // For ExtensibleFormat: the first two bytes of the sub-format GUID (1 for
    // PCM); 0 when absent.
    uint16_t subFormat = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
};

} // namespace velmar
