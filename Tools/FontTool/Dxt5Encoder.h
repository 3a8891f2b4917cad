// Dxt5Encoder: compresses an 8-bit RGBA image into DXT5 blocks and wraps
// them in a DirectDraw surface file (".dds") of one level.
//
// The image is rows of R, G, B, A bytes, top row first; its width and height
// must be multiples of 4 (whole blocks). Each 4 x 4 block becomes 16 bytes:
// the alpha half (two 8-bit end values and sixteen 3-bit indices) is chosen
// from both of DXT5's palettes, the eight-step one and the six-step one that
// also holds exact 0 and 255, whichever is closer, so that fully transparent
// and fully opaque texels stay exact; the colour half takes the block's
// darkest and lightest colours as its two RGB565 ends and gives each texel
// the nearest of the four colours between them.
//
//     std::vector<uint8_t> dds = Dxt5Encoder::WriteDDS(rgba, 256, 128);
#pragma once

#include <cstdint>
#include <vector>

namespace velmar
{

class Dxt5Encoder
{
public:
    static constexpr uint32_t BlockBytes = 16;

    // The blocks of the image, left to right, top to bottom.
    static std::vector<uint8_t> Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);
    // "DDS ", the 124-byte header (DXT5, one level, linear size) and the blocks.
    static std::vector<uint8_t> WriteDDS(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

    // One block's alpha half from its sixteen alpha values (row by row).
    static void EncodeAlphaBlock(const uint8_t alpha[16], uint8_t out[8]);
    // The eight alpha values that the two end values of a block stand for.
    static void AlphaPalette(uint8_t first, uint8_t second, uint8_t palette[8]);
};

} // namespace velmar
