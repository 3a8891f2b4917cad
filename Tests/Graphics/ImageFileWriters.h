// ImageFileWriters: texture files made in memory for the tests, from an
// image of B, G, R, A bytes (top row first): DDS with a small DXT1/DXT5
// encoder or plain 32-bit texels, TGA (raw or run-length, any origin), BMP
// (24-bit or 8-bit palette, bottom-up or top-down), PNG through libpng and
// JPEG through libjpeg.
#pragma once

#include <png.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar::test
{

// The image every writer here takes. Its bytes are packed with no padding between rows, which lets
// the writers copy pixels or pass on whole rows directly.
struct TestImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra; // width x height x 4

    // Does no range check, so x and y must lie inside the image. In an image 8 wide, (3, 2) starts
    // at byte (2 * 8 + 3) * 4 = 76. The pointer is good until bgra is resized.
    const uint8_t* At(uint32_t x, uint32_t y) const { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
    uint8_t* At(uint32_t x, uint32_t y) { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Four quadrants: red top left, green top right, blue bottom left, and
// white with half alpha bottom right.
inline TestImage QuadrantImage(uint32_t width, uint32_t height)
{
    TestImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            // Halves round down, so the right and bottom parts take the extra texel of an odd
            // size: at width 5, columns 2 to 4 are right. A 1 x 1 image is wholly bottom right,
            // the half-transparent white.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            std::array<uint8_t, 4> colour{0, 0, 255, 255}; // red
            if (right && !bottom)
            {
                colour = {0, 255, 0, 255};
            }
            else if (!right && bottom)
            {
                colour = {255, 0, 0, 255};
            }
            else if (right && bottom)
            {
                colour = {255, 255, 255, 128};
            }
            std::memcpy(image.At(x, y), colour.data(), 4);
        }
    }
    return image;
}

// Low byte first, whatever the host's byte order; bits above the lowest 16 are dropped. 320, which
// is 0x0140, becomes 40 01.
inline void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low byte first as well: 124 becomes 7C 00 00 00.
inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// ---------------------------------------------------------------------------
// DXT

inline uint16_t To565(const uint8_t* bgra)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue, with red highest. Pure red gives 31 <<
    // 11 = 0xF800.
    return static_cast<uint16_t>(((bgra[2] >> 3) << 11) | ((bgra[1] >> 2) << 5) | (bgra[0] >> 3));
}

// Repeats the top bits of each channel in the low ones, so that the full range is reached: 31
// becomes 248 | 7 = 255, and 0 stays 0. The result is in B, G, R order so that it can be compared
// with a texel index by index.
inline std::array<int, 3> From565(uint16_t value)
{
    const int r = (value >> 11) & 31;
    const int g = (value >> 5) & 63;
    const int b = value & 31;
    return {(b << 3) | (b >> 2), (g << 2) | (g >> 4), (r << 3) | (r >> 2)}; // B, G, R
}

// The colour half of a block: the darkest and brightest texels as the end
// points (four-colour mode), each texel the nearest of the four colours.
inline void EncodeColourBlock(const std::array<const uint8_t*, 16>& texels, std::vector<uint8_t>& out)
{
    auto brightness = [](const uint8_t* t) { return t[0] + 2 * t[1] + t[2]; };
    const uint8_t* low = texels[0];
    const uint8_t* high = texels[0];
    for (const uint8_t* t : texels)
    {
        low = brightness(t) < brightness(low) ? t : low;
        high = brightness(t) > brightness(high) ? t : high;
    }
    uint16_t c0 = To565(high);
    uint16_t c1 = To565(low);
    // In DXT1 the first end point must be the greater for four-colour mode, and brightness does
    // not ensure that. Green is brighter than red here (510 against 255), but its 0x07E0 is less
    // than 0xF800, so the two are swapped.
    if (c0 < c1)
    {
        std::swap(c0, c1);
    }
    std::array<std::array<int, 3>, 4> palette{};
    palette[0] = From565(c0);
    palette[1] = From565(c1);
    for (int k = 0; k < 3; ++k)
    {
        palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
        palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i)
    {
        int best = 0;
        // Above any possible distance, which is at most 3 * 255 * 255 = 195075, so the first
        // palette entry is always taken. Later ones must be strictly nearer, so ties keep the
        // lower index.
        int bestDistance = 1 << 30;
        for (int p = 0; p < 4; ++p)
        {
            int distance = 0;
            for (int k = 0; k < 3; ++k)
            {
                const int d = texels[static_cast<size_t>(i)][k] - palette[static_cast<size_t>(p)][k];
                distance += d * d;
            }
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = p;
            }
        }
        // With equal end points every texel is end point 0.
        indices |= static_cast<uint32_t>(c0 == c1 ? 0 : best) << (2 * i);
    }
    Put16(out, c0);
    Put16(out, c1);
    Put32(out, indices);
}

// The alpha half of a DXT5 block: eight-value mode between the extremes.
inline void EncodeAlphaBlock(const std::array<const uint8_t*, 16>& texels, std::vector<uint8_t>& out)
{
    // The starting values are the wrong way round so that the first texel replaces both.
    // Afterwards a0 is the greatest alpha and a1 the least, and a0 > a1 is what selects
    // eight-value mode.
    uint8_t a0 = 0;
    uint8_t a1 = 255;
    for (const uint8_t* t : texels)
    {
        a0 = std::max(a0, t[3]);
        a1 = std::min(a1, t[3]);
    }
    std::array<int, 8> values{a0, a1, 0, 0, 0, 0, 0, 0};
    for (int i = 1; i < 7; ++i)
    {
        // Fills entries 2 to 7 in steps of a seventh from a0 towards a1. With 255 and 128, entry 2
        // is (6 * 255 + 128) / 7 = 236 and entry 7 is (255 + 6 * 128) / 7 = 146.
        values[static_cast<size_t>(i + 1)] = ((7 - i) * a0 + i * a1) / 7;
    }
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i)
    {
        int best = 0;
        for (int p = 1; p < 8; ++p)
        {
            if (std::abs(values[static_cast<size_t>(p)] - texels[static_cast<size_t>(i)][3]) <
                std::abs(values[static_cast<size_t>(best)] - texels[static_cast<size_t>(i)][3]))
            {
                best = p;
            }
        }
        // Three bits for each of 16 texels make 48 bits, hence the 64-bit value and the six bytes
        // written below. Equal end points mean six-value mode, where indices 6 and 7 stand for 0
        // and 255, so index 0 is used.
        indices |= static_cast<uint64_t>(a0 == a1 ? 0 : best) << (3 * i);
    }
    out.push_back(a0);
    out.push_back(a1);
    for (int i = 0; i < 6; ++i)
    {
        out.push_back(static_cast<uint8_t>(indices >> (8 * i)));
    }
}

// Blocks go out left to right, top row first: 8 bytes each, or 16 with the alpha half. Without
// withAlpha the image's alpha is ignored.
inline std::vector<uint8_t> EncodeDXT(const TestImage& image, bool withAlpha)
{
    std::vector<uint8_t> blocks;
    for (uint32_t by = 0; by < (image.height + 3) / 4; ++by)
    {
        for (uint32_t bx = 0; bx < (image.width + 3) / 4; ++bx)
        {
            std::array<const uint8_t*, 16> texels{};
            for (uint32_t i = 0; i < 16; ++i)
            {
                // Sizes that are not multiples of 4 round up to whole blocks, and the last column
                // or row is repeated to fill them. At width 5 the second block reads column 4 four
                // times.
                const uint32_t x = std::min(bx * 4 + i % 4, image.width - 1);
                const uint32_t y = std::min(by * 4 + i / 4, image.height - 1);
                texels[i] = image.At(x, y);
            }
            // DXT5 stores the alpha half before the colour half, so this order is part of the
            // format.
            if (withAlpha)
            {
                EncodeAlphaBlock(texels, blocks);
            }
            EncodeColourBlock(texels, blocks);
        }
    }
    return blocks;
}

// ---------------------------------------------------------------------------
// DDS

constexpr uint32_t DDSFourCC(char a, char b, char c, char d)
{
    // The first letter goes in the lowest byte, so that Put32 writes the four letters in reading
    // order.
    return static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) | (static_cast<uint32_t>(c) << 16) |
           (static_cast<uint32_t>(d) << 24);
}

// A DDS header; fourCC 0 means uncompressed 32-bit A8R8G8B8.
inline std::vector<uint8_t> DDSHeader(uint32_t width, uint32_t height, uint32_t mipCount, uint32_t fourCC)
{
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    // The header's size without the four magic bytes; the function returns 128 bytes in all.
    Put32(out, 124);
    // Marks caps, height, width and pixel format as present, and the mip count only when there is
    // more than one level. The header just states the count; the caller has to append the levels.
    Put32(out, 0x1007 | (mipCount > 1 ? 0x20000u : 0u));
    // DDS stores height before width.
    Put32(out, height);
    Put32(out, width);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, mipCount);
    for (int i = 0; i < 11; ++i)
    {
        Put32(out, 0);
    }
    // The size of the pixel format block, this field included. Both branches below write seven
    // more values, 4 + 7 * 4 = 32, so a change to one must keep that total.
    Put32(out, 32);
    if (fourCC != 0)
    {
        Put32(out, 0x4);
        Put32(out, fourCC);
        for (int i = 0; i < 5; ++i)
        {
            Put32(out, 0);
        }
    }
    else
    {
        Put32(out, 0x41);
        Put32(out, 0);
        Put32(out, 32);
        // The red, green, blue and alpha masks. Stored low byte first, such a texel lies in memory
        // as B, G, R, A, which is why WriteDDS can copy the image's bytes unchanged.
        Put32(out, 0x00FF0000);
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
        Put32(out, 0xFF000000);
    }
    Put32(out, 0x1000 | (mipCount > 1 ? 0x400008u : 0u));
    for (int i = 0; i < 4; ++i)
    {
        Put32(out, 0);
    }
    return out;
}

inline std::vector<uint8_t> WriteDDS(const TestImage& image, uint32_t fourCC)
{
    std::vector<uint8_t> out = DDSHeader(image.width, image.height, 1, fourCC);
    const std::vector<uint8_t> texels =
        fourCC == 0 ? image.bgra : EncodeDXT(image, fourCC == DDSFourCC('D', 'X', 'T', '5'));
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

// ---------------------------------------------------------------------------
// TGA

inline std::vector<uint8_t> WriteTGA(const TestImage& image, bool topOrigin, bool rightToLeft, bool runLength,
                                     uint32_t bits = 32)
{
    // The first 12 bytes of the 18-byte header: type 2 is raw true colour, type 10 run-length, and
    // there is no image ID or colour map.
    std::vector<uint8_t> out = {0, 0, static_cast<uint8_t>(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, image.width);
    Put16(out, image.height);
    out.push_back(static_cast<uint8_t>(bits));
    // The low bits give the number of alpha bits, 0x20 marks a top origin and 0x10 right-to-left
    // rows. A 32-bit image from the top left gives 0x28.
    out.push_back(static_cast<uint8_t>((bits == 32 ? 8 : 0) | (topOrigin ? 0x20 : 0) | (rightToLeft ? 0x10 : 0)));
    const uint32_t bytes = bits / 8;
    std::vector<uint8_t> pixels;
    for (uint32_t row = 0; row < image.height; ++row)
    {
        // The pixels are stored in the order the descriptor announces, so each variant decodes to
        // the same picture. With a bottom origin and height 4, row 0 of the file is y = 3.
        const uint32_t y = topOrigin ? row : image.height - 1 - row;
        for (uint32_t column = 0; column < image.width; ++column)
        {
            const uint32_t x = rightToLeft ? image.width - 1 - column : column;
            // With 24 bits only B, G and R are copied and alpha is dropped.
            pixels.insert(pixels.end(), image.At(x, y), image.At(x, y) + bytes);
        }
    }
    if (!runLength)
    {
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
    // Runs of equal pixels as repeat packets, everything else as raw packets of one.
    const size_t count = pixels.size() / bytes;
    for (size_t i = 0; i < count;)
    {
        size_t run = 1;
        // The packet's count has 7 bits and holds the run less one, hence at most 128 pixels. Runs
        // are found in the flat pixel list, so one may go on across the end of a row.
        while (i + run < count && run < 128 &&
               std::memcmp(&pixels[(i + run) * bytes], &pixels[i * bytes], bytes) == 0)
        {
            ++run;
        }
        // Five equal pixels give 0x80 | 4 = 0x84 followed by one pixel; a lone pixel gives 0, a
        // raw packet of one.
        out.push_back(static_cast<uint8_t>(run > 1 ? 0x80 | (run - 1) : 0));
        out.insert(out.end(), &pixels[i * bytes], &pixels[i * bytes] + bytes);
        i += run;
    }
    return out;
}

// ---------------------------------------------------------------------------
// BMP

inline std::vector<uint8_t> WriteBMP(const TestImage& image, uint32_t bits, bool topDown)
{
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> indices;
    if (bits == 8)
    {
        // Builds the palette in order of first appearance, ignoring alpha. Indices are stored as
        // bytes, so the image must have no more than 256 different colours.
        for (size_t i = 0; i < image.bgra.size(); i += 4)
        {
            std::array<uint8_t, 3> colour{image.bgra[i], image.bgra[i + 1], image.bgra[i + 2]};
            auto found = std::find(palette.begin(), palette.end(), colour);
            if (found == palette.end())
            {
                palette.push_back(colour);
                // Found again after push_back, which may have moved the storage and left the old
                // iterator invalid.
                found = palette.end() - 1;
            }
            indices.push_back(static_cast<uint8_t>(found - palette.begin()));
        }
    }
    // Rows are padded to a multiple of 4 bytes. At width 5, 24 bits give (120 + 31) / 32 * 4 = 16
    // bytes and 8 bits give 8.
    const uint32_t stride = ((image.width * bits + 31) / 32) * 4;
    const uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
    const uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(out, offset + stride * image.height);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, image.width);
    // A negative height marks a top-down bitmap: 4 rows are written as -4, or 0xFFFFFFFC.
    Put32(out, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(image.height)) : image.height);
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);
    Put32(out, stride * image.height);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<uint32_t>(palette.size()));
    Put32(out, 0);
    for (const auto& colour : palette)
    {
        out.insert(out.end(), colour.begin(), colour.end());
        // Palette entries are four bytes, B, G, R and a reserved zero, as paletteBytes counted
        // them.
        out.push_back(0);
    }
    for (uint32_t row = 0; row < image.height; ++row)
    {
        const uint32_t y = topDown ? row : image.height - 1 - row;
        const size_t start = out.size();
        for (uint32_t x = 0; x < image.width; ++x)
        {
            if (bits == 8)
            {
                out.push_back(indices[static_cast<size_t>(y) * image.width + x]);
            }
            else
            {
                out.insert(out.end(), image.At(x, y), image.At(x, y) + 3);
            }
        }
        // Pads the row with zeros up to the stride that the sizes in the header were worked out
        // from.
        out.resize(start + stride, 0);
    }
    return out;
}

// ---------------------------------------------------------------------------
// PNG and JPEG

inline std::vector<uint8_t> WritePNG(const TestImage& image)
{
    png_image png;
    // libpng's simplified interface expects the structure zeroed, with only the version and the
    // image's description filled in.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only reports the size needed. The row stride of 0 means tightly
    // packed rows, as TestImage has them.
    if (png_image_write_to_memory(&png, nullptr, &size, 0, image.bgra.data(), 0, nullptr) == 0)
    {
        throw std::runtime_error("png size");
    }
    std::vector<uint8_t> out(size);
    if (png_image_write_to_memory(&png, out.data(), &size, 0, image.bgra.data(), 0, nullptr) == 0)
    {
        throw std::runtime_error("png write");
    }
    // The second call sets size to the bytes really written, so the vector is cut to match.
    out.resize(size);
    return out;
}

inline std::vector<uint8_t> WriteJPEG(const TestImage& image, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Set before jpeg_create_compress, which already reports errors through it. The standard
    // handler ends the process on a fatal error, so no failure is returned from here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = 4;
    // An extension of libjpeg-turbo that reads the pixels as they lie, skipping the fourth byte;
    // alpha is lost.
    info.in_color_space = JCS_EXT_BGRX;
    // The defaults depend on the input colour space, so they come after it, and the quality after
    // them because they would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<uint8_t*>(image.At(0, info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the remaining data and sets buffer and size to their final values, so the copy has
    // to come afterwards.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated this buffer, and destroying the compressor does not free it.
    std::free(buffer);
    return out;
}

// Creates the parent folders as needed and replaces a file already there. A relative path is taken
// from the current working folder.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path target(path);
    if (target.has_parent_path())
    {
        std::filesystem::create_directories(target.parent_path());
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        throw std::runtime_error("cannot write " + path);
    }
    // An empty vector still leaves an empty file, for tests that want one.
    if (!bytes.empty())
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

} // namespace velmar::test
