// TestFont: a small bitmap font written as loose files, for the font and
// text tests, with the graphics device and the text renderer around it.
//
// The font "Test" has a default width of 7.5 and a line height of 12, and
// glyphs for four codes (the table runs to 'z'; every other entry names no
// glyph, and 'q' names a glyph beyond the records):
//     'A'  bearing 1,   width 5,  advance 6    (7 wide)
//     'B'  bearing 0,   width 6,  advance 8    (8 wide)
//     'W'  bearing 0.5, width 36, advance 37   (37.5 wide)
//     ' '  bearing 0,   width 0,  advance 4
// Its texture "Fonts/Test.dds" is an 8 x 8 DXT5 image of one level.
#pragma once

#include "Graphics/FontFile.h"
#include "Graphics/TextRenderer.h"
#include "GraphicsTestFixture.h"
#include "ImageFileWriters.h"

#include <memory>
#include <string>
#include <vector>

namespace velmar::test
{

inline FontData TestFontData()
{
    FontData data;
    data.defaultWidth = 7.5f;
    data.lineHeight = 12.0f;
    data.characterTable.assign('z' + 1, FontFile::NoGlyph);
    const struct
    {
        char16_t code;
        FontGlyph glyph;
    } glyphs[] = {
        {u'A', {0.0f, 0.0f, 0.25f, 0.5f, 1.0f, 5.0f, 6.0f}},
        {u'B', {0.25f, 0.0f, 0.25f, 0.5f, 0.0f, 6.0f, 8.0f}},
        {u'W', {0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 36.0f, 37.0f}},
        {u' ', {0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 4.0f}},
    };
    for (const auto& entry : glyphs)
    {
        data.characterTable[entry.code] = static_cast<uint16_t>(data.glyphs.size());
        data.glyphs.push_back(entry.glyph);
    }
    data.characterTable['q'] = 200;
    return data;
}

inline TestImage WhiteImage(uint32_t size)
{
    TestImage image{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0xFF)};
    return image;
}

class TextTest : public GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice(true, 640, 480));
        text = std::make_unique<TextRenderer>();
        WriteBytes("Fonts/Test.font", FontFile::Write(TestFontData()));
        WriteBytes("Fonts/Test.dds", WriteDDS(WhiteImage(8), DDSFourCC('D', 'X', 'T', '5')));
    }

    void TearDown() override { text.reset(); }

    std::unique_ptr<TextRenderer> text;
};

} // namespace velmar::test
