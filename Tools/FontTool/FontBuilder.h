// FontBuilder: renders an outline font with FreeType at one pixel size into
// the engine's bitmap-font form: the glyph records and character table of a
// ".font" file and the RGBA image of its texture.
//
// Every glyph has a cell in the image as tall as the line (ascender plus
// descender, in whole pixels) and as wide as its rendered image; the glyph's
// coverage is its cell's alpha, over white, placed at the glyph's height on
// the line, so the engine can draw each cell as one quad from the pen's
// top-left corner. Cells are packed in rows, one clear texel apart, so that
// linear filtering never reaches a neighbour; the image is 256 texels wide
// and as many rows high as needed, rounded up to a power of two.
//
// The character table covers the codes 0 to 255 (Latin-1): the printable
// codes 32 to 126 and 160 to 255 that the face has get a glyph, every other
// entry holds FontFile::NoGlyph. The default width is the widest advance.
//
//     FontBuilder builder;
//     if (!builder.Build("DejaVuSansMono.ttf", 11, error)) { ... }
//     builder.GetFont(); builder.GetImage();
#pragma once

#include "Graphics/FontFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmar
{

class FontBuilder
{
public:
    static constexpr uint32_t ImageWidth = 256;
    static constexpr uint32_t HighestCode = 255;

    // False with a message when the face cannot be read or sized, or the
    // glyphs do not fit in a 4096-row image.
    bool Build(const std::string& facePath, int pixelSize, std::string& error);

    const FontData& GetFont() const { return font; }
    // Rows of R, G, B, A, top row first.
    const std::vector<uint8_t>& GetImage() const { return image; }
    uint32_t GetImageHeight() const { return imageHeight; }

private:
    FontData font;
    std::vector<uint8_t> image;
    uint32_t imageHeight = 0;
};

} // namespace velmar
