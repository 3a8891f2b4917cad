// Tests of fonts: the ".font" reader's checks of its header, counts and
// table against the file's size (each damaged file logged and refused, the
// font released), a font loaded with its texture and material, and the
// warnings about its texture.
#include "Graphics/Font.h"

#include "Graphics/FontContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "TestFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::TextTest;
using test::WriteBytes;

// Writes the value low byte first over four bytes that are already there, so 65536 becomes 00 00
// 01 00. The index is unchecked: offset + 4 must not pass the end of the vector.
void Put32At(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
    {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// One way to spoil a good file. The damage edits the bytes in memory, result is what the reader
// must answer to them, and message is the log line the same bytes must cause when loaded as the
// font Test.
struct DamageCase
{
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    FontFile::Result result;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

// Shared by the three magic cases: a wrong letter, a missing terminator and a file too short to
// hold the magic all read as BadMagic and are logged alike.
const char* const NotValid = "Error: Font::Load(), Test is not a valid file version\r\n";

// WithParamInterface adds only the parameter. TextTest already brings the test base class, which
// TestWithParam would bring in a second time.
class DamagedFontTest : public TextTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedFontTest, IsRefusedWithItsReasonAndReleased)
{
    const DamageCase& c = GetParam();
    // Starting from a valid file means that the one change made by the case is the only possible
    // cause of the refusal.
    std::vector<uint8_t> bytes = FontFile::Write(test::TestFontData());
    c.damage(bytes);

    FontData data;
    // The reader is asked directly first, because the container shows only a null font and a log
    // line, not which Result was behind them.
    EXPECT_EQ(FontFile::Read(bytes.data(), bytes.size(), data), c.result) << c.name;

    // The same bytes now go through the whole path: file, container and Font::Load(). Other tests
    // load Test without writing it, so this replaces the fixture's good file.
    WriteBytes("Fonts/Test.font", bytes);
    EXPECT_EQ(text->GetFont(String("Test")), nullptr) << c.name;
    EXPECT_TRUE(LogHas(c.message)) << c.name << "\n" << LogText();
    // A null return alone would not show a half-loaded font left behind under its name, which a
    // later request could then find.
    EXPECT_FALSE(text->Exists(String("Test"))) << c.name;
    EXPECT_FALSE(LogHas("Created font Test")) << c.name;
}

// Offset 36 holds the highest character code and offset 40 the glyph count, so a file cut to 40
// bytes ends just before the count. A highest code of 5000 asks for 5001 entries of two bytes,
// 10002 bytes, more than the file has. 0x7FFFFFFF is the largest count that is not negative; times
// 28 bytes a record it overflows 32 bits, so the size check must not wrap. The last lambda names
// the tests, which limits the case names to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFontTest,
    ::testing::Values(
        DamageCase{"another_magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, FontFile::Result::BadMagic, NotValid},
        DamageCase{"magic_without_its_terminator", [](std::vector<uint8_t>& b) { b[7] = '!'; },
                   FontFile::Result::BadMagic, NotValid},
        DamageCase{"shorter_than_the_magic", [](std::vector<uint8_t>& b) { b.resize(5); },
                   FontFile::Result::BadMagic, NotValid},
        DamageCase{"header_cut_short", [](std::vector<uint8_t>& b) { b.resize(40); },
                   FontFile::Result::TruncatedHeader,
                   "Error: Font::Load(), Test is damaged: the header is cut short\r\n"},
        DamageCase{"negative_highest_code", [](std::vector<uint8_t>& b) { Put32At(b, 36, 0xFFFFFFFF); },
                   FontFile::Result::BadCharacterCount,
                   "Error: Font::Load(), Test is damaged: the highest character code is not 0 to 65535\r\n"},
        DamageCase{"highest_code_beyond_ucs2", [](std::vector<uint8_t>& b) { Put32At(b, 36, 65536); },
                   FontFile::Result::BadCharacterCount,
                   "Error: Font::Load(), Test is damaged: the highest character code is not 0 to 65535\r\n"},
        DamageCase{"negative_glyph_count", [](std::vector<uint8_t>& b) { Put32At(b, 40, 0x80000000); },
                   FontFile::Result::BadGlyphCount,
                   "Error: Font::Load(), Test is damaged: the glyph count is negative\r\n"},
        DamageCase{"table_past_the_end", [](std::vector<uint8_t>& b) { Put32At(b, 36, 5000); },
                   FontFile::Result::TruncatedTable,
                   "Error: Font::Load(), Test is damaged: the character table runs past the end of the file\r\n"},
        DamageCase{"last_record_cut_short", [](std::vector<uint8_t>& b) { b.pop_back(); },
                   FontFile::Result::TruncatedGlyphs,
                   "Error: Font::Load(), Test is damaged: the glyph records run past the end of the file\r\n"},
        DamageCase{"glyph_count_near_the_limit", [](std::vector<uint8_t>& b) { Put32At(b, 40, 0x7FFFFFFF); },
                   FontFile::Result::TruncatedGlyphs,
                   "Error: Font::Load(), Test is damaged: the glyph records run past the end of the file\r\n"}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST_F(TextTest, AFontLoadsItsGlyphsTextureAndClampedMaterial)
{
    Font* font = text->GetFont(String("Test"));
    ASSERT_NE(font, nullptr) << LogText();
    EXPECT_TRUE(LogHas("Created font Test\r\n"));
    EXPECT_FALSE(LogHas("Warning: the font"));
    EXPECT_EQ(font->GetResourceType(), ResourceType::Font);
    EXPECT_FLOAT_EQ(font->GetDefaultWidth(), 7.5f);
    EXPECT_FLOAT_EQ(font->GetLineHeight(), 12.0f);
    // The table has an entry for each code from 0 up to and including the highest, here 'z', which
    // makes 123.
    EXPECT_EQ(font->GetCharacterTableSize(), 'z' + 1);
    ASSERT_NE(font->FindGlyph('W'), nullptr);
    EXPECT_FLOAT_EQ(font->FindGlyph('W')->advance, 37.0f);
    // Three ways to have no glyph: 'q' has an entry whose index lies past the records, 'C' is
    // within the table but has no glyph, and 0x263A is 9786, far past the 123 entries. FindGlyph
    // must answer null to each rather than read out of range.
    EXPECT_EQ(font->FindGlyph('q'), nullptr) << "an entry past the glyph records";
    EXPECT_EQ(font->FindGlyph('C'), nullptr);
    EXPECT_EQ(font->FindGlyph(0x263A), nullptr) << "a code beyond the table";

    StaticMaterial* material = font->GetMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GetTextureCount(), 1);
    Texture* texture = material->GetTexture(0);
    EXPECT_EQ(texture->GetName(), String("Fonts/Test"));
    EXPECT_EQ(texture->GetFormatIndex(), 5);
    EXPECT_EQ(texture->GetReferenceCount(), 1) << "only the stage holds it";
    // Starting from 0 makes sure that the 1 expected of each mode was written by
    // GetAddressModes().
    int u = 0;
    int v = 0;
    int w = 0;
    material->GetAddressModes(0, u, v, w);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(w, 1);
    EXPECT_TRUE(material->GetAlphaBlend());
    EXPECT_FALSE(material->GetZEnable());

    // A second request shares the font.
    EXPECT_EQ(text->GetFont(String("Test")), font);
    EXPECT_EQ(font->GetReferenceCount(), 2);
    EXPECT_EQ(FontContainer::GetInstance(), text.get());
    // Two requests took two references, so it takes two releases before the font leaves the
    // container. The pointer must not be used after the second.
    text->Release(font);
    text->Release(font);
    EXPECT_FALSE(text->Exists(String("Test")));
}

TEST_F(TextTest, AMissingFontIsNullWithoutAnError)
{
    // A font that is not there is treated differently from a damaged one: null again, but with no
    // error logged and no entry kept.
    EXPECT_EQ(text->GetFont(String("Nowhere")), nullptr);
    EXPECT_FALSE(LogHas("Error: Font::Load()"));
    EXPECT_FALSE(text->Exists(String("Nowhere")));
}

TEST_F(TextTest, ATextureThatIsNotDxt5OrHasMipMapsIsWarnedAboutAndUsed)
{
    const test::TestImage image = test::WhiteImage(8);
    // Only the texture is replaced. It is uncompressed and has a single level, so the format
    // warning must come alone.
    WriteBytes("Fonts/Test.dds", test::WriteDDS(image, 0));
    Font* plain = text->GetFont(String("Test"));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(LogHas("Warning: the font Test is not a DXT5\r\n"));
    EXPECT_FALSE(LogHas("has mip maps"));
    text->Release(plain);

    // Two levels: 8 x 8 and 4 x 4.
    std::vector<uint8_t> mipped = test::DDSHeader(8, 8, 2, test::DDSFourCC('D', 'X', 'T', '5'));
    // The levels follow the header directly, largest first: 8 x 8 texels are four blocks of 16
    // bytes, 4 x 4 texels are one, so 64 and then 16 bytes are appended.
    const std::vector<uint8_t> first = test::EncodeDXT(image, true);
    const std::vector<uint8_t> second = test::EncodeDXT(test::WhiteImage(4), true);
    mipped.insert(mipped.end(), first.begin(), first.end());
    mipped.insert(mipped.end(), second.begin(), second.end());
    WriteBytes("Fonts/Mipped.font", FontFile::Write(test::TestFontData()));
    WriteBytes("Fonts/Mipped.dds", mipped);
    Font* withMips = text->GetFont(String("Mipped"));
    ASSERT_NE(withMips, nullptr);
    EXPECT_TRUE(LogHas("Warning: the font Mipped has mip maps\r\n"));
    // The two warnings are independent: this texture is DXT5 and earns only the one about mip
    // maps.
    EXPECT_FALSE(LogHas("Warning: the font Mipped is not a DXT5"));
    text->Release(withMips);

    // No texture at all: the default texture stands in, with its warnings.
    WriteBytes("Fonts/Bare.font", FontFile::Write(test::TestFontData()));
    Font* bare = text->GetFont(String("Bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(LogHas("Warning: TextureContainer::GetTexture(), unable to find texture Fonts/Bare.dds\r\n"));
    EXPECT_TRUE(LogHas("Warning: the font Bare is not a DXT5\r\n"));
    text->Release(bare);
}

TEST_F(TextTest, FontsAreLookedUpInFontsWithoutTheTexturesFolder)
{
    // A decoy of another size in the usual textures folder. The width of 8 below shows that the
    // file from Fonts was taken and not this one of 4.
    WriteBytes("Textures/Fonts/Test.dds", test::WriteDDS(test::WhiteImage(4), 0));
    Font* font = text->GetFont(String("Test"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetMaterial()->GetTexture(0)->GetWidth(), 8);
    // The flag belongs to the shared texture container. Left off after a font load, it would
    // change where later textures are looked for.
    EXPECT_TRUE(TextureContainer::GetInstance()->GetTexturesFolderFlag()) << "switched back on";
    text->Release(font);
}

TEST(FontFileTest, WrittenFontsReadBackTheSame)
{
    const FontData data = test::TestFontData();
    const std::vector<uint8_t> bytes = FontFile::Write(data);
    // The layout in numbers: the header, two bytes for each table entry and 28 for each glyph
    // record, with no padding between them.
    EXPECT_EQ(bytes.size(), FontFile::HeaderSize + 2 * data.characterTable.size() + 28 * data.glyphs.size());
    // The text has seven characters, so comparing eight bytes covers the terminating zero, which
    // is part of the magic.
    EXPECT_EQ(std::memcmp(bytes.data(), "FONT1.0", 8), 0);
    FontData read;
    ASSERT_EQ(FontFile::Read(bytes.data(), bytes.size(), read), FontFile::Result::Ok);
    EXPECT_EQ(read.characterTable, data.characterTable);
    // Has to stop the test on a mismatch, since glyphs[2] is read next.
    ASSERT_EQ(read.glyphs.size(), data.glyphs.size());
    EXPECT_FLOAT_EQ(read.glyphs[2].bearing, 0.5f);
    EXPECT_FLOAT_EQ(read.lineHeight, 12.0f);
    // Bytes after the records are ignored.
    std::vector<uint8_t> longer = bytes;
    // Nine bytes are less than a record and fit no field, so the reader must take the counts in
    // the header as its measure and not the length of the file.
    longer.resize(longer.size() + 9, 0xAB);
    EXPECT_EQ(FontFile::Read(longer.data(), longer.size(), read), FontFile::Result::Ok);
}

} // namespace
} // namespace velmar
