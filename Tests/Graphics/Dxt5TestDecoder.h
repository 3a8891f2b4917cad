// Dxt5TestDecoder: the alpha of a DXT5 image, decoded for the tests that
// compare a font texture with what was drawn from it.
#pragma once

#include "FontTool/Dxt5Encoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar::test
{

// Every texel's alpha, top row first; blocks as Dxt5Encoder lays them out.
inline std::vector<uint8_t> DecodeDxt5Alpha(const uint8_t* blocks, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> alpha(static_cast<size_t>(width) * height);
    for (uint32_t by = 0; by < height; by += 4)
    {
        for (uint32_t bx = 0; bx < width; bx += 4)
        {
            const uint8_t* block = blocks + (static_cast<size_t>(by / 4) * (width / 4) + bx / 4) * 16;
            uint8_t palette[8];
            Dxt5Encoder::AlphaPalette(block[0], block[1], palette);
            uint64_t bits = 0;
            for (int i = 0; i < 6; ++i)
            {
                bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
            }
            for (uint32_t t = 0; t < 16; ++t)
            {
                alpha[static_cast<size_t>(by + t / 4) * width + bx + t % 4] = palette[(bits >> (3 * t)) & 7];
            }
        }
    }
    return alpha;
}

} // namespace velmar::test
