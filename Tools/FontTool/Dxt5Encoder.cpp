// Dxt5Encoder: block compression and the DDS wrapping. See Dxt5Encoder.h.
#include "FontTool/Dxt5Encoder.h"

#include <array>
#include <cstring>

namespace velmar
{

namespace
{

// The linear size bit says that the field after the width holds the byte count of all the blocks,
// which is what WriteDDS puts there, and not the bytes of one row.
constexpr uint32_t HeaderFlags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000; // caps, height, width, pixel format, linear size
constexpr uint32_t PixelFourCC = 0x4;
constexpr uint32_t CapsTexture = 0x1000;

// Shifts the value out low byte first, so the file is little-endian whatever the byte order of the
// host.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Cuts the low bits off instead of rounding: a red of 255 becomes 31, and one below 8 becomes 0.
uint16_t To565(const uint8_t* rgb)
{
    return static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}

// Repeats each channel's top bits in the low bits it lost, so both ends of the range survive the
// round trip: 31 gives 248 | 7 = 255, and 0 stays 0.
std::array<int, 3> From565(uint16_t packed)
{
    const int r = (packed >> 11) & 0x1F;
    const int g = (packed >> 5) & 0x3F;
    const int b = packed & 0x1F;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The palette index nearest to each value and the summed squared error.
uint64_t PickAlpha(const uint8_t alpha[16], const uint8_t palette[8], uint8_t indices[16])
{
    uint64_t total = 0;
    for (int texel = 0; texel < 16; ++texel)
    {
        int best = 0;
        int bestError = 1 << 30;
        for (int entry = 0; entry < 8; ++entry)
        {
            const int difference = static_cast<int>(alpha[texel]) - static_cast<int>(palette[entry]);
            // Strictly less, so a tie keeps the lower index.
            if (difference * difference < bestError)
            {
                bestError = difference * difference;
                best = entry;
            }
        }
        indices[texel] = static_cast<uint8_t>(best);
        total += static_cast<uint64_t>(bestError);
    }
    return total;
}

// The ends are two real texels, those with the smallest and largest R + G + B, not extremes taken
// per channel. Alpha plays no part, so the colour of a transparent texel counts like the others.
void EncodeColourBlock(const uint8_t texels[16][4], uint8_t out[8])
{
    int darkest = 0;
    int lightest = 0;
    for (int texel = 1; texel < 16; ++texel)
    {
        const int sum = texels[texel][0] + texels[texel][1] + texels[texel][2];
        if (sum < texels[darkest][0] + texels[darkest][1] + texels[darkest][2])
        {
            darkest = texel;
        }
        if (sum > texels[lightest][0] + texels[lightest][1] + texels[lightest][2])
        {
            lightest = texel;
        }
    }
    uint16_t first = To565(texels[lightest]);
    uint16_t second = To565(texels[darkest]);
    // Brightness and packed order can disagree: green (0, 255, 0) has a larger sum than red (200,
    // 0, 0), but packs to 2016 against 51200. After the swap the first end is never the smaller;
    // if both are equal, the four palette entries match and the texels all get index 0.
    if (first < second)
    {
        const uint16_t swap = first;
        first = second;
        second = swap;
    }
    const std::array<int, 3> a = From565(first);
    const std::array<int, 3> b = From565(second);
    std::array<std::array<int, 3>, 4> palette = {a, b, a, a};
    for (size_t c = 0; c < 3; ++c)
    {
        // Built from the unpacked ends, so errors are measured against the colours that are really
        // stored. Ends of 255 and 0 give 170 here and 85 below.
        palette[2][c] = (2 * a[c] + b[c]) / 3;
        palette[3][c] = (a[c] + 2 * b[c]) / 3;
    }
    uint32_t indices = 0;
    for (int texel = 0; texel < 16; ++texel)
    {
        uint32_t best = 0;
        int bestError = 1 << 30;
        for (uint32_t entry = 0; entry < 4; ++entry)
        {
            int error = 0;
            for (size_t c = 0; c < 3; ++c)
            {
                const int difference = static_cast<int>(texels[texel][c]) - palette[entry][c];
                error += difference * difference;
            }
            if (error < bestError)
            {
                bestError = error;
                best = entry;
            }
        }
        // Two bits a texel, with texel 0 in the lowest bits; sixteen texels fill the 32 bits
        // exactly.
        indices |= best << (2 * texel);
    }
    out[0] = static_cast<uint8_t>(first);
    out[1] = static_cast<uint8_t>(first >> 8);
    out[2] = static_cast<uint8_t>(second);
    out[3] = static_cast<uint8_t>(second >> 8);
    for (int i = 0; i < 4; ++i)
    {
        out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
    }
}

} // namespace

// The order of the ends selects the palette, and equal ends take the six-step branch. Ends 70, 0
// give 60, 50, 40, 30, 20, 10 between them; ends 10, 60 give 20, 30, 40, 50 and then 0 and 255.
void Dxt5Encoder::AlphaPalette(uint8_t first, uint8_t second, uint8_t palette[8])
{
    palette[0] = first;
    palette[1] = second;
    if (first > second)
    {
        for (int i = 1; i <= 6; ++i)
        {
            palette[1 + i] = static_cast<uint8_t>(((7 - i) * first + i * second) / 7);
        }
    }
    else
    {
        for (int i = 1; i <= 4; ++i)
        {
            palette[1 + i] = static_cast<uint8_t>(((5 - i) * first + i * second) / 5);
        }
        palette[6] = 0;
        palette[7] = 255;
    }
}

// Tries both palettes on the block and keeps the one with the smaller squared error. For alphas of
// 0, 100, 120 and 255 the eight-step palette misses 100 and 120 (its nearest entry is 109), while
// the six-step one with ends 100 and 120 hits all four values.
void Dxt5Encoder::EncodeAlphaBlock(const uint8_t alpha[16], uint8_t out[8])
{
    uint8_t lowest = 255;
    uint8_t highest = 0;
    // The six-step palette spends two entries on 0 and 255, so its ends need
    // only span the values between.
    uint8_t innerLowest = 255;
    uint8_t innerHighest = 0;
    for (int texel = 0; texel < 16; ++texel)
    {
        const uint8_t value = alpha[texel];
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
        if (value != 0 && value != 255)
        {
            innerLowest = value < innerLowest ? value : innerLowest;
            innerHighest = value > innerHighest ? value : innerHighest;
        }
    }
    // True when the texels hold nothing but 0 and 255. The ends then need a valid ascending pair,
    // as the starting values 255 and 0 would select the eight-step palette.
    if (innerLowest > innerHighest)
    {
        innerLowest = 0;
        innerHighest = 255;
    }

    uint8_t eightPalette[8];
    uint8_t eightIndices[16];
    // Highest first asks for the eight-step palette. In a block of one value the ends are equal
    // and AlphaPalette takes its other branch, but entry 0 is still that value, so the error is 0.
    AlphaPalette(highest, lowest, eightPalette);
    const uint64_t eightError = PickAlpha(alpha, eightPalette, eightIndices);

    uint8_t sixPalette[8];
    uint8_t sixIndices[16];
    AlphaPalette(innerLowest, innerHighest, sixPalette);
    const uint64_t sixError = PickAlpha(alpha, sixPalette, sixIndices);

    const bool six = sixError < eightError;
    // The stored order must be the one the indices were picked with, since a decoder tells the
    // palettes apart by comparing these two bytes.
    out[0] = six ? innerLowest : highest;
    out[1] = six ? innerHighest : lowest;
    const uint8_t* indices = six ? sixIndices : eightIndices;
    uint64_t bits = 0;
    for (int texel = 0; texel < 16; ++texel)
    {
        // Sixteen 3-bit indices make 48 bits, texel 0 lowest, which fill the six bytes after the
        // ends.
        bits |= static_cast<uint64_t>(indices[texel]) << (3 * texel);
    }
    for (int i = 0; i < 6; ++i)
    {
        out[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

std::vector<uint8_t> Dxt5Encoder::Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> blocks;
    // A bad size or a short buffer gives an empty result. A zero width or height passes this test
    // but yields no blocks, so the caller sees the same empty vector.
    if (width % 4 != 0 || height % 4 != 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
    {
        return blocks;
    }
    blocks.reserve(static_cast<size_t>(width / 4) * (height / 4) * BlockBytes);
    for (uint32_t blockY = 0; blockY < height; blockY += 4)
    {
        for (uint32_t blockX = 0; blockX < width; blockX += 4)
        {
            uint8_t texels[16][4];
            uint8_t alpha[16];
            for (uint32_t y = 0; y < 4; ++y)
            {
                for (uint32_t x = 0; x < 4; ++x)
                {
                    const size_t at = (static_cast<size_t>(blockY + y) * width + blockX + x) * 4;
                    std::memcpy(texels[y * 4 + x], &rgba[at], 4);
                    alpha[y * 4 + x] = rgba[at + 3];
                }
            }
            uint8_t block[BlockBytes];
            // The alpha half fills bytes 0 to 7 and the colour half bytes 8 to 15, as DXT5 lays
            // them out.
            EncodeAlphaBlock(alpha, block);
            EncodeColourBlock(texels, block + 8);
            blocks.insert(blocks.end(), block, block + BlockBytes);
        }
    }
    return blocks;
}

std::vector<uint8_t> Dxt5Encoder::WriteDDS(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> blocks = Encode(rgba, width, height);
    if (blocks.empty())
    {
        return blocks;
    }
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    // The header size leaves out the four magic bytes: 7 words, 11 reserved words, 32 bytes of
    // pixel format and 5 words of caps make 28 + 44 + 32 + 20 = 124. Adding or dropping a word
    // would shift the block data.
    Put32(out, 124);
    Put32(out, HeaderFlags);
    // The DDS header puts height before width.
    Put32(out, height);
    Put32(out, width);
    Put32(out, static_cast<uint32_t>(blocks.size()));
    Put32(out, 0); // depth
    Put32(out, 0); // mip map count: one level
    for (int i = 0; i < 11; ++i)
    {
        Put32(out, 0);
    }
    Put32(out, 32); // pixel format size
    Put32(out, PixelFourCC);
    out.insert(out.end(), {'D', 'X', 'T', '5'});
    for (int i = 0; i < 5; ++i)
    {
        Put32(out, 0); // bit count and masks
    }
    Put32(out, CapsTexture);
    for (int i = 0; i < 4; ++i)
    {
        Put32(out, 0); // caps 2 to 4 and the reserved word
    }
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

} // namespace velmar
