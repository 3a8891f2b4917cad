// FontBuilder: FreeType rendering and the cell layout. See FontBuilder.h.
#include "FontTool/FontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmar
{

namespace
{

// Blank texels around each cell, so that filtered sampling at a glyph's edge doesn't pick up its
// neighbour.
constexpr uint32_t Padding = 1;
constexpr uint32_t MaxImageHeight = 4096;

struct LibraryDeleter
{
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPointer = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePointer = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// One rendered glyph before it has a cell.
struct Rendered
{
    uint32_t code = 0;
    int left = 0;    // pixels from the pen to the image
    int top = 0;     // pixels from the baseline up to the image's top row
    int advance = 0; // whole pixels from pen to pen
    uint32_t width = 0;
    uint32_t rows = 0;
    std::vector<uint8_t> coverage; // width x rows, top row first
};

// Latin-1 without its two control ranges, 0 to 31 and 127 to 159. At most 95 + 96 = 191 codes
// pass.
bool IsPrintable(uint32_t code)
{
    return (code >= 32 && code <= 126) || (code >= 160 && code <= 255);
}

// 26.6 fixed point to whole pixels, away from the baseline.
int Ceil26(FT_Pos value)
{
    // Adding 63 before the shift rounds a fraction up: 65 (just over one pixel) gives 2, while 64
    // gives exactly 1.
    return static_cast<int>((value + 63) >> 6);
}

} // namespace

// Renders the glyphs into memory, lays out their cells, then fills the image and the font data.
// Each failure sets error and returns before the members are first assigned, so a failed build
// leaves an earlier result as it was.
bool FontBuilder::Build(const std::string& facePath, int pixelSize, std::string& error)
{
    if (pixelSize < 1 || pixelSize > 256)
    {
        error = "the pixel size must be 1 to 256";
        return false;
    }
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
    {
        error = "FreeType cannot start";
        return false;
    }
    LibraryPointer library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), facePath.c_str(), 0, &rawFace) != 0)
    {
        error = "cannot read the font " + facePath;
        return false;
    }
    // Declared after the library, so it is destroyed first; FT_Done_FreeType also frees the
    // library's faces, and the reverse order would free this one twice.
    FacePointer face(rawFace);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelSize)) != 0)
    {
        error = "the font " + facePath + " has no size " + std::to_string(pixelSize);
        return false;
    }
    const int ascender = Ceil26(face->size->metrics.ascender);
    // FreeType's descender is negative below the baseline, so it is negated before rounding up. An
    // ascender of 950 and a descender of -250 give 15 and 4, a line of 19 pixels.
    const int descender = Ceil26(-face->size->metrics.descender);
    const int lineHeight = std::max(1, ascender + descender);

    std::vector<Rendered> glyphs;
    for (uint32_t code = 0; code <= HighestCode; ++code)
    {
        if (!IsPrintable(code))
        {
            continue;
        }
        const FT_UInt index = FT_Get_Char_Index(face.get(), code);
        // Index 0 means the font lacks the character. Skipped codes are no error; they keep
        // NoGlyph in the character table.
        if (index == 0 || FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        // An empty bitmap, such as a space, passes whatever its pixel mode, because its advance is
        // still needed.
        if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.width != 0)
        {
            continue;
        }
        Rendered glyph;
        glyph.code = code;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        // Rounds to the nearest pixel: 608, or 9.5 pixels, gives 10.
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.width = slot->bitmap.width;
        glyph.rows = slot->bitmap.rows;
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        for (uint32_t row = 0; row < glyph.rows; ++row)
        {
            // The slot's bitmap is replaced by the next load, so the pixels are copied out here.
            // Rows are pitch bytes apart, which may differ from the width, hence one copy per row.
            const unsigned char* source = slot->bitmap.buffer + static_cast<ptrdiff_t>(row) * slot->bitmap.pitch;
            std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>(row * glyph.width));
        }
        // Guarantees that a glyph fits on a fresh row, which the layout loop below relies on when
        // it wraps without testing again.
        if (glyph.width + 2 * Padding > ImageWidth)
        {
            error = "a glyph is wider than the texture at this size";
            return false;
        }
        glyphs.push_back(std::move(glyph));
    }
    if (glyphs.empty())
    {
        error = "the font " + facePath + " has none of the Latin-1 characters";
        return false;
    }

    // Rows of cells, left to right, each cell padded on every side.
    struct Cell
    {
        uint32_t x;
        uint32_t y;
    };
    std::vector<Cell> cells;
    uint32_t penX = Padding;
    uint32_t penY = Padding;
    // Cells are as tall as the line, not the glyph, so the baseline lies at the same height in
    // each one.
    const uint32_t rowHeight = static_cast<uint32_t>(lineHeight) + Padding;
    for (const Rendered& glyph : glyphs)
    {
        if (penX + glyph.width + Padding > ImageWidth)
        {
            penX = Padding;
            penY += rowHeight;
        }
        cells.push_back({penX, penY});
        penX += glyph.width + Padding;
    }
    const uint32_t usedHeight = penY + rowHeight;
    // Doubling from 4 keeps the height a power of two and a multiple of 4, as Dxt5Encoder's blocks
    // require. Three rows of a 19-pixel line end at 41 + 20 = 61, which gives 64.
    uint32_t height = 4;
    while (height < usedHeight)
    {
        height *= 2;
    }
    if (height > MaxImageHeight)
    {
        error = "the glyphs do not fit in a texture at this size";
        return false;
    }

    imageHeight = height;
    image.assign(static_cast<size_t>(ImageWidth) * height * 4, 0);
    for (size_t i = 0; i < image.size(); i += 4)
    {
        // The whole image is white with zero alpha, and only alpha is written later, so glyph
        // edges can't blend towards a dark background.
        image[i] = image[i + 1] = image[i + 2] = 255;
    }
    font = FontData();
    font.lineHeight = static_cast<float>(lineHeight);
    font.characterTable.assign(HighestCode + 1, FontFile::NoGlyph);
    int widest = 0;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const Rendered& glyph = glyphs[i];
        const Cell& cell = cells[i];
        // The image's top row sits (ascender - top) rows below the line's top;
        // rows that fall outside the line box are cut.
        for (uint32_t row = 0; row < glyph.rows; ++row)
        {
            // With an ascender of 15, a glyph whose top is 12 starts at line row 3. One whose top
            // is 17 starts at -2 and loses two rows, which would otherwise land outside its cell.
            const int lineRow = ascender - glyph.top + static_cast<int>(row);
            if (lineRow < 0 || lineRow >= lineHeight)
            {
                continue;
            }
            for (uint32_t column = 0; column < glyph.width; ++column)
            {
                const size_t at =
                    ((static_cast<size_t>(cell.y) + static_cast<size_t>(lineRow)) * ImageWidth + cell.x + column) * 4;
                image[at + 3] = glyph.coverage[static_cast<size_t>(row) * glyph.width + column];
            }
        }
        FontGlyph record;
        record.u = static_cast<float>(cell.x) / static_cast<float>(ImageWidth);
        record.v = static_cast<float>(cell.y) / static_cast<float>(height);
        record.textureWidth = static_cast<float>(glyph.width) / static_cast<float>(ImageWidth);
        // Spans the full line, not the glyph's own rows, to match the cell.
        record.textureHeight = static_cast<float>(lineHeight) / static_cast<float>(height);
        record.bearing = static_cast<float>(glyph.left);
        record.width = static_cast<float>(glyph.width);
        // Measured from the image's left edge: bearing plus this value is the full pen step, so a
        // left of 2 and an advance of 10 store 2 and 8.
        record.advance = static_cast<float>(glyph.advance - glyph.left);
        // Must come before the push_back, while the size is still the index the new record will
        // get.
        font.characterTable[glyph.code] = static_cast<uint16_t>(font.glyphs.size());
        font.glyphs.push_back(record);
        widest = std::max(widest, glyph.advance);
    }
    font.defaultWidth = static_cast<float>(widest);
    return true;
}

} // namespace velmar
