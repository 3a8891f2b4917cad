// FontFile: reading and writing the ".font" layout. See FontFile.h.
#include "Graphics/FontFile.h"

#include <cstring>
#include <utility>

namespace velmar
{

namespace
{

// The magic with its terminator: the field is compared as a C text.
constexpr char Magic[] = "FONT1.0";
constexpr size_t DefaultWidthOffset = 16;
constexpr size_t LineHeightOffset = 20;
constexpr size_t HighestCodeOffset = 36;
constexpr size_t GlyphCountOffset = 40;

// Puts the value together low byte first, so the result depends neither on the host's byte order
// nor on alignment: 00 01 00 00 reads as 256. The caller has to know that four bytes are there.
uint32_t Load32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

float LoadFloat(const uint8_t* bytes)
{
    const uint32_t bits = Load32(bytes);
    float value = 0.0f;
    // Copying the bits keeps the float exact and avoids reading an integer through a float
    // pointer, which the language does not allow.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Overwrites four bytes in place and never grows the vector, so out must already reach offset + 4.
void Store32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
    {
        out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void StoreFloat(std::vector<uint8_t>& out, size_t offset, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    Store32(out, offset, bits);
}

} // namespace

FontFile::Result FontFile::Read(const uint8_t* bytes, size_t size, FontData& out)
{
    // The size test comes first so that memcmp stays inside a short image. Eight bytes are
    // compared, terminator included, so a longer text that merely starts with the magic is
    // refused.
    if (bytes == nullptr || size < sizeof(Magic) || std::memcmp(bytes, Magic, sizeof(Magic)) != 0)
    {
        return Result::BadMagic;
    }
    if (size < HeaderSize)
    {
        return Result::TruncatedHeader;
    }
    const auto highest = static_cast<int32_t>(Load32(bytes + HighestCodeOffset));
    const auto glyphCount = static_cast<int32_t>(Load32(bytes + GlyphCountOffset));
    // Negative values must be gone before the widening casts below, where -1 would turn into a
    // huge unsigned number.
    if (highest < 0 || highest > MaxCharacterCode)
    {
        return Result::BadCharacterCount;
    }
    if (glyphCount < 0)
    {
        return Result::BadGlyphCount;
    }
    // Sizes in 64 bits: a glyph count near 2^31 times 28 does not fit in 32.
    const uint64_t tableEntries = static_cast<uint64_t>(highest) + 1;
    // With a highest code of 255 there are 256 entries, and the table ends at 44 + 512 = 556.
    const uint64_t tableEnd = HeaderSize + 2 * tableEntries;
    if (tableEnd > size)
    {
        return Result::TruncatedTable;
    }
    const uint64_t glyphsEnd = tableEnd + GlyphRecordSize * static_cast<uint64_t>(glyphCount);
    if (glyphsEnd > size)
    {
        return Result::TruncatedGlyphs;
    }

    // Filled aside and moved at the end, so out also keeps its old content if one of the resizes
    // throws.
    FontData data;
    data.defaultWidth = LoadFloat(bytes + DefaultWidthOffset);
    data.lineHeight = LoadFloat(bytes + LineHeightOffset);
    data.characterTable.resize(static_cast<size_t>(tableEntries));
    for (size_t code = 0; code < data.characterTable.size(); ++code)
    {
        const uint8_t* entry = bytes + HeaderSize + 2 * code;
        data.characterTable[code] = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
    }
    // The count has already been measured against the image, so this allocation stays in
    // proportion to the file's size.
    data.glyphs.resize(static_cast<size_t>(glyphCount));
    for (size_t i = 0; i < data.glyphs.size(); ++i)
    {
        const uint8_t* record = bytes + tableEnd + GlyphRecordSize * i;
        FontGlyph& glyph = data.glyphs[i];
        glyph.u = LoadFloat(record);
        glyph.v = LoadFloat(record + 4);
        glyph.textureWidth = LoadFloat(record + 8);
        glyph.textureHeight = LoadFloat(record + 12);
        glyph.bearing = LoadFloat(record + 16);
        glyph.width = LoadFloat(record + 20);
        glyph.advance = LoadFloat(record + 24);
    }
    out = std::move(data);
    return Result::Ok;
}

// Sizes the whole image with zeros first and then stores each field at its offset, so the parts of
// the header that are not stored stay zero.
std::vector<uint8_t> FontFile::Write(const FontData& data)
{
    const size_t tableEntries = data.characterTable.size();
    const size_t tableEnd = HeaderSize + 2 * tableEntries;
    std::vector<uint8_t> out(tableEnd + GlyphRecordSize * data.glyphs.size(), 0);
    std::memcpy(out.data(), Magic, sizeof(Magic));
    StoreFloat(out, DefaultWidthOffset, data.defaultWidth);
    StoreFloat(out, LineHeightOffset, data.lineHeight);
    // The field holds the highest code, not the number of entries: 256 entries are stored as 255.
    // This is why the table may not be empty; 0 - 1 would wrap to a value that Read takes as
    // negative and refuses.
    Store32(out, HighestCodeOffset, static_cast<uint32_t>(tableEntries) - 1);
    Store32(out, GlyphCountOffset, static_cast<uint32_t>(data.glyphs.size()));
    for (size_t code = 0; code < tableEntries; ++code)
    {
        out[HeaderSize + 2 * code] = static_cast<uint8_t>(data.characterTable[code]);
        out[HeaderSize + 2 * code + 1] = static_cast<uint8_t>(data.characterTable[code] >> 8);
    }
    for (size_t i = 0; i < data.glyphs.size(); ++i)
    {
        const FontGlyph& glyph = data.glyphs[i];
        const size_t record = tableEnd + GlyphRecordSize * i;
        // The order must match the offsets in Read, from u at 0 to advance at 24, since field f
        // goes to byte 4 * f of the record.
        const float fields[7] = {glyph.u,       glyph.v,     glyph.textureWidth, glyph.textureHeight,
                                 glyph.bearing, glyph.width, glyph.advance};
        for (size_t f = 0; f < 7; ++f)
        {
            StoreFloat(out, record + 4 * f, fields[f]);
        }
    }
    return out;
}

} // namespace velmar
