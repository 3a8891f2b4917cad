// FontFile: the ".font" layout, read from a file image and written by the
// font tool.
//
// Little-endian, every field read by its bytes:
//
//   offset  size       field
//   0       16         magic: the NUL-terminated text "FONT1.0"; the rest of
//                      the field is not read (the writer leaves it zero)
//   16      4          default width (float, pixels): the advance of fixed-
//                      width text and of characters without a glyph
//   20      4          line height (float, pixels): the height of every glyph
//                      quad and the distance between lines
//   24      12         not read (zero when written)
//   36      4          highest character code H (signed 32-bit, 0..65535)
//   40      4          glyph count G (signed 32-bit, 0 or more)
//   44      2 (H+1)    character table: for each UCS-2 code 0..H the 16-bit
//                      index of its glyph
//   ...     28 G       glyph records, seven floats each: u, v, texture width,
//                      texture height (texture coordinates of the glyph's
//                      cell), bearing (pixels before the image), width (pixels
//                      of the image), advance (pixels after the bearing)
//
// Read trusts nothing: the magic, the header, both counts and the space the
// table and the records need are checked against the image's size before
// anything is copied. A table entry that is not below G names no glyph (the
// font tool writes 0xFFFF for codes it has no glyph for); FontData::Find
// answers null for it, as for a code beyond the table. Bytes after the
// records are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar
{

struct FontGlyph
{
    float u = 0.0f;
    float v = 0.0f;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    float bearing = 0.0f;
    float width = 0.0f;
    float advance = 0.0f;
};

struct FontData
{
    float defaultWidth = 0.0f;
    float lineHeight = 0.0f;
    // H + 1 entries.
    std::vector<uint16_t> characterTable;
    std::vector<FontGlyph> glyphs;

    // The glyph of a code, or null for a code beyond the table or an entry
    // that names no glyph.
    const FontGlyph* Find(uint32_t code) const
    {
        if (code >= characterTable.size())
        {
            return nullptr;
        }
        const uint16_t index = characterTable[code];
        return index < glyphs.size() ? &glyphs[index] : nullptr;
    }
};

class FontFile
{
public:
    static constexpr size_t MagicSize = 16;
    static constexpr size_t HeaderSize = 44;
    static constexpr size_t GlyphRecordSize = 28;
    static constexpr int32_t MaxCharacterCode = 0xFFFF;
    // The table entry of a code without a glyph, as the writer puts it.
    static constexpr uint16_t NoGlyph = 0xFFFF;

    enum class Result
    {
        Ok,
        BadMagic,          // shorter than the magic, or another magic
        TruncatedHeader,   // the magic but not the whole header
        BadCharacterCount, // H below 0 or above 65535
        BadGlyphCount,     // G below 0
        TruncatedTable,    // fewer bytes than the character table needs
        TruncatedGlyphs,   // fewer bytes than the glyph records need
    };

    // Fills out only on Ok.
    static Result Read(const uint8_t* bytes, size_t size, FontData& out);
    // The image of a font: the header as above and the table and the records
    // of data. The table must hold 1 to 65536 entries.
    static std::vector<uint8_t> Write(const FontData& data);
};

} // namespace velmar
