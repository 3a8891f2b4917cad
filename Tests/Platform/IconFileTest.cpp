// The ".ico" reader: good icons of every supported depth decode to the
// right pixels, the nearest size is taken, and damaged files give an error
// instead of a read outside the data. Also the built-in icons.
#include "Platform/BuiltInIcons.h"
#include "Platform/IconFile.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using Bytes = std::vector<uint8_t>;

// Icon files store numbers low byte first. The casts drop whatever lies above 16 bits, so 0x12345
// would be written as 0x2345.
void Put16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The low half goes first, so 0x11223344 becomes the bytes 44 33 22 11.
void Put32(Bytes& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One bitmap image of an icon: pixel(x, y) gives the colour index (<= 8 bits)
// or the 0xAARRGGBB colour (24, 32 bits), top row first; masked(x, y) the
// AND-mask bit.
Bytes MakeBitmap(int size, int bitCount, const std::function<uint32_t(int, int)>& pixel,
                 const std::function<bool(int, int)>& masked, const std::vector<uint32_t>& palette = {})
{
    Bytes out;
    // The bitmap header starts here with its own size, 40 bytes. The broken cases below patch its
    // fields by their offset, so the order and width of these writes must not change.
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(size));
    // An icon's header gives twice the height, because the colour rows and the mask rows are
    // counted together. A 16-pixel image says 32.
    Put32(out, static_cast<uint32_t>(size * 2));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bitCount));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(palette.size()));
    Put32(out, 0);
    for (uint32_t colour : palette)
    {
        // Written low byte first, a colour 0xRRGGBB lands as blue, green, red and a zero byte, the
        // order of a bitmap palette.
        Put32(out, colour & 0xFFFFFF);
    }
    // Rows are padded to a multiple of four bytes. 16 pixels at 24 bits need 384 bits and give 48
    // bytes, while 16 pixels at 1 bit need 16 bits and still take 4 bytes.
    const size_t colourStride = ((static_cast<size_t>(size) * bitCount + 31) / 32) * 4;
    // Bitmap rows are stored from the bottom up, but the callbacks count from the top, so the last
    // row is asked for first.
    for (int row = size - 1; row >= 0; --row)
    {
        Bytes line(colourStride, 0);
        for (int x = 0; x < size; ++x)
        {
            const uint32_t value = pixel(x, row);
            if (bitCount >= 24)
            {
                const size_t at = static_cast<size_t>(x) * (bitCount / 8);
                line[at] = static_cast<uint8_t>(value);
                line[at + 1] = static_cast<uint8_t>(value >> 8);
                line[at + 2] = static_cast<uint8_t>(value >> 16);
                if (bitCount == 32)
                {
                    line[at + 3] = static_cast<uint8_t>(value >> 24);
                }
            }
            else
            {
                // Small pixels are packed from the high end of the byte. At 4 bits pixel 0 is
                // shifted by 4 and pixel 1 by 0; at 1 bit pixel 3 is shifted by 4. The index has
                // to fit in bitCount bits, or it would spill into its neighbour.
                const size_t bit = static_cast<size_t>(x) * bitCount;
                line[bit / 8] |= static_cast<uint8_t>(value << (8 - bitCount - bit % 8));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    // The mask has one bit per pixel whatever the colour depth, with the same padding: 16 pixels
    // fill two bytes and the row still takes four. A set bit makes the pixel transparent.
    const size_t maskStride = ((static_cast<size_t>(size) + 31) / 32) * 4;
    for (int row = size - 1; row >= 0; --row)
    {
        Bytes line(maskStride, 0);
        for (int x = 0; x < size; ++x)
        {
            if (masked(x, row))
            {
                line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// The size and depth here go only into the directory entry. The image carries its own header, so a
// test can pair an entry with bytes that are no bitmap at all.
struct IconEntry
{
    int size;
    int bitCount;
    Bytes image;
};

Bytes MakeIcon(const std::vector<IconEntry>& entries)
{
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(entries.size()));
    // The images follow the 6-byte directory head and the 16-byte entries. One image starts at 22,
    // and the first of three at 54.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const IconEntry& entry : entries)
    {
        // The directory has one byte for each side, so 256 does not fit and is written as 0.
        out.push_back(static_cast<uint8_t>(entry.size == 256 ? 0 : entry.size));
        out.push_back(static_cast<uint8_t>(entry.size == 256 ? 0 : entry.size));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, static_cast<uint32_t>(entry.bitCount));
        Put32(out, static_cast<uint32_t>(entry.image.size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(entry.image.size());
    }
    // The offsets above were added up in this same order, so the images have to be appended in it
    // as well.
    for (const IconEntry& entry : entries)
    {
        out.insert(out.end(), entry.image.begin(), entry.image.end());
    }
    return out;
}

// The result reads 0xRRGGBBAA, while the colours given to MakeBitmap are 0xAARRGGBB.
// Half-transparent red goes in as 0x80FF0000 and comes out as 0xFF000080. The point must lie
// inside the image, as nothing is checked here.
uint32_t Rgba(const IconImage& image, int x, int y)
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return (uint32_t{image.rgba[at]} << 24) | (uint32_t{image.rgba[at + 1]} << 16) |
           (uint32_t{image.rgba[at + 2]} << 8) | image.rgba[at + 3];
}

bool Decode(const Bytes& file, int wanted, IconImage& image, std::string& error)
{
    return IconFile::Decode(file.data(), file.size(), wanted, image, error);
}

TEST(IconFile, ThirtyTwoBitIconKeepsItsColoursAndAlphaTopRowFirst)
{
    // The top row is red and the rest is empty but for a green last column. A decoder that left
    // the rows upside down would find an empty pixel at (3, 0).
    const Bytes file = MakeIcon({{16, 32,
                                  MakeBitmap(
                                      16, 32, [](int x, int y) { return y == 0 ? 0x80FF0000u : (x == 15 ? 0xFF00FF00u : 0u); },
                                      [](int, int) { return false; })}});
    IconImage image;
    std::string error;
    ASSERT_TRUE(Decode(file, 16, image, error)) << error;
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    EXPECT_EQ(Rgba(image, 3, 0), 0xFF000080u);
    EXPECT_EQ(Rgba(image, 15, 9), 0x00FF00FFu);
    EXPECT_EQ(Rgba(image, 2, 9), 0x00000000u);
}

TEST(IconFile, PalettedIconTakesTransparencyFromItsMask)
{
    // Four colours are fewer than either depth could address, so the reader has to go by the count
    // in the header and not by the depth.
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int bitCount : {8, 4})
    {
        const Bytes file = MakeIcon({{32, bitCount,
                                      MakeBitmap(
                                          32, bitCount, [](int x, int) { return static_cast<uint32_t>(x % 4); },
                                          [](int, int y) { return y >= 16; }, palette)}});
        IconImage image;
        std::string error;
        ASSERT_TRUE(Decode(file, 32, image, error)) << bitCount << ": " << error;
        // Rows 0 and 15 lie above the masked half and must be opaque, row 15 being the last of
        // them. For row 20 only the alpha is checked, so the colour under the mask is left open.
        EXPECT_EQ(Rgba(image, 1, 0), 0xFF0000FFu) << bitCount;
        EXPECT_EQ(Rgba(image, 2, 15), 0x00FF00FFu) << bitCount;
        EXPECT_EQ(Rgba(image, 3, 20) & 0xFF, 0u) << bitCount;
    }
}

TEST(IconFile, OneAndTwentyFourBitIconsDecode)
{
    const Bytes mono = MakeIcon({{16, 1,
                                  MakeBitmap(
                                      16, 1, [](int x, int y) { return static_cast<uint32_t>((x + y) % 2); },
                                      [](int, int) { return false; }, {0x000000, 0xFFFFFF})}});
    IconImage image;
    std::string error;
    ASSERT_TRUE(Decode(mono, 16, image, error)) << error;
    // Palette entries carry no alpha, so an unmasked pixel has to come out fully opaque.
    EXPECT_EQ(Rgba(image, 0, 0), 0x000000FFu);
    EXPECT_EQ(Rgba(image, 1, 0), 0xFFFFFFFFu);

    const Bytes rgb = MakeIcon({{16, 24,
                                 MakeBitmap(
                                     16, 24, [](int, int) { return 0x123456u; }, [](int x, int) { return x == 0; })}});
    // The same image object is used again, so a second decode must replace what the first one
    // left.
    ASSERT_TRUE(Decode(rgb, 16, image, error)) << error;
    EXPECT_EQ(Rgba(image, 5, 5), 0x123456FFu);
    // For 24 bits the colour under a masked pixel is kept and only its alpha becomes 0.
    EXPECT_EQ(Rgba(image, 0, 5), 0x12345600u);
}

TEST(IconFile, TakesTheImageNearestTheWantedSize)
{
    auto solid = [](int size, uint32_t colour) {
        return IconEntry{size, 32,
                         MakeBitmap(
                             size, 32, [colour](int, int) { return colour; }, [](int, int) { return false; })};
    };
    // The images are out of order by size, so picking the first or the last one would fail. A wish
    // for 64 has no exact match and gets 48, the closest.
    const Bytes file = MakeIcon({solid(48, 0xFF0000FFu), solid(16, 0xFF00FF00u), solid(32, 0xFFFF0000u)});
    IconImage image;
    std::string error;
    ASSERT_TRUE(Decode(file, 16, image, error));
    EXPECT_EQ(image.width, 16);
    ASSERT_TRUE(Decode(file, 32, image, error));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(Rgba(image, 0, 0), 0xFF0000FFu);
    ASSERT_TRUE(Decode(file, 64, image, error));
    EXPECT_EQ(image.width, 48);
}

TEST(IconFile, SkipsAnImageItCannotReadForOneItCan)
{
    // The bytes begin with the PNG signature. The entry matches the wanted size exactly, yet the
    // 16-pixel bitmap must be taken, because it is the only one that can be read.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    const Bytes file =
        MakeIcon({{32, 32, png},
                  {16, 32, MakeBitmap(
                               16, 32, [](int, int) { return 0xFFFFFFFFu; }, [](int, int) { return false; })}});
    IconImage image;
    std::string error;
    ASSERT_TRUE(Decode(file, 32, image, error)) << error;
    EXPECT_EQ(image.width, 16);
}

// The bytes come from a function, so they are built when the test runs and not when it is
// registered. The text in what also becomes the test's name and must differ between cases.
struct BrokenCase
{
    const char* what;
    std::function<Bytes()> make;
    const char* error;
};

// GoogleTest finds this function by the argument's type and uses it to name the case in failure
// messages, in place of a dump of the object's bytes.
void PrintTo(const BrokenCase& c, std::ostream* out)
{
    *out << c.what;
}

// The icon is 390 bytes long: the bitmap header begins at 22, the two-colour palette at 62, the
// pixels at 70 and the mask at 326. The broken cases change single bytes of this layout.
Bytes GoodIcon()
{
    return MakeIcon({{16, 8,
                      MakeBitmap(
                          16, 8, [](int, int) { return 1u; }, [](int, int) { return false; }, {0, 0xFFFFFF})}});
}

class BrokenIconFile : public testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenIconFile, GivesAnErrorAndNoImage)
{
    const Bytes file = GetParam().make();
    IconImage image;
    std::string error;
    EXPECT_FALSE(IconFile::Decode(file.data(), file.size(), 16, image, error));
    EXPECT_EQ(error, GetParam().error);
    // After a failure the image must be wholly empty, with neither a size nor pixels left from a
    // decode that broke off halfway.
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(image.rgba.empty());
}

// Byte 2 is the file type, 4 and 5 the image count, 18 to 21 the image's offset, and 22 the start
// of the bitmap header. In "offset wraps" the offset 0xFFFFFFFF plus the image's 368 bytes would
// be 367 in 32 bits, which looks as if it were inside the 390-byte file, so the check must not
// overflow. In "huge width" the second byte turns 16 into 32528.
INSTANTIATE_TEST_SUITE_P(
    IconFile, BrokenIconFile,
    testing::Values(
        BrokenCase{"empty", [] { return Bytes{}; }, "the file is shorter than an icon directory"},
        BrokenCase{"cursor", [] { Bytes b = GoodIcon(); b[2] = 2; return b; }, "the file is not an icon file"},
        BrokenCase{"no images", [] { Bytes b = GoodIcon(); b[4] = 0; return b; }, "the icon file holds no image"},
        BrokenCase{"directory past the end",
                   [] { Bytes b = GoodIcon(); b[4] = 0xFF; b[5] = 0xFF; return b; },
                   "the icon directory runs past the end of the file"},
        BrokenCase{"image past the end", [] { Bytes b = GoodIcon(); b.pop_back(); return b; },
                   "an image lies outside the file"},
        BrokenCase{"offset wraps", [] { Bytes b = GoodIcon(); b[18] = b[19] = b[20] = b[21] = 0xFF; return b; },
                   "an image lies outside the file"},
        BrokenCase{"header size larger than the image",
                   [] { Bytes b = GoodIcon(); b[22] = 0xFF; b[23] = 0xFF; return b; },
                   "the bitmap header's size is wrong"},
        BrokenCase{"height not doubled", [] { Bytes b = GoodIcon(); b[22 + 8] = 15; return b; },
                   "the image size is not that of an icon"},
        BrokenCase{"huge width", [] { Bytes b = GoodIcon(); b[22 + 5] = 0x7F; return b; },
                   "the image size is not that of an icon"},
        BrokenCase{"compressed", [] { Bytes b = GoodIcon(); b[22 + 16] = 1; return b; },
                   "the image is compressed or has several planes"},
        BrokenCase{"sixteen bits", [] { Bytes b = GoodIcon(); b[22 + 14] = 16; return b; },
                   "the image's colour depth is not supported"},
        BrokenCase{"palette too large", [] { Bytes b = GoodIcon(); b[22 + 33] = 0x10; return b; },
                   "the palette is larger than the colour depth allows"},
        BrokenCase{"pixels past the end",
                   [] {
                       Bytes b = GoodIcon();
                       // Claim a 256-entry palette the image does not hold room for.
                       b[22 + 32] = 0x00;
                       // The two bytes make 256, just what 8 bits allow, so the palette check
                       // passes and the pixel check has to catch it: 40 + 1024 bytes are already
                       // more than the image's 368.
                       b[22 + 33] = 0x01;
                       return b;
                   },
                   "the image's pixels run past its end"},
        BrokenCase{"index outside a short palette",
                   [] {
                       // The palette has two colours, so only 0 and 1 are valid. Index 5 would
                       // read past it, although it fits in eight bits.
                       return MakeIcon({{16, 8,
                                         MakeBitmap(
                                             16, 8, [](int, int) { return 5u; }, [](int, int) { return false; },
                                             {0, 0xFFFFFF})}});
                   },
                   "a pixel names a colour outside the palette"},
        BrokenCase{"only a PNG image",
                   [] { return MakeIcon({{16, 32, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}}}); },
                   "PNG-compressed icon images are not supported"}),
    [](const testing::TestParamInfo<BrokenCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "no
        // images" becomes "no_images".
        std::string name = param.param.what;
        for (char& c : name)
        {
            // isalnum is undefined for negative values, which a plain char can have, hence the
            // cast.
            if (!std::isalnum(static_cast<unsigned char>(c)))
            {
                c = '_';
            }
        }
        return name;
    });

class IconFileLoad : public testing::Test
{
protected:
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
};

TEST_F(IconFileLoad, ReadsALooseFileWhateverTheCaseOfItsName)
{
    const Bytes file = GoodIcon();
    // Building the string from a pair of iterators keeps the zero bytes, at which a conversion
    // from a C string would stop.
    test::WriteTextFile("Icons/Big.ico", std::string(file.begin(), file.end()));
    IconImage image;
    EXPECT_TRUE(IconFile::Load("icons\\big.ico", 16, image));
    EXPECT_EQ(image.width, 16);
}

TEST_F(IconFileLoad, RefusesNamesOutsideThePlayersFolderAndLogsFailures)
{
    IconImage image;
    EXPECT_FALSE(IconFile::Load("../outside.ico", 32, image));
    EXPECT_FALSE(IconFile::Load("/etc/hostname", 32, image));
    EXPECT_FALSE(IconFile::Load("missing.ico", 32, image));
    // These 11 bytes are longer than the 6-byte directory head, so the length check passes and the
    // file is refused for its contents.
    test::WriteTextFile("bad.ico", "not an icon");
    EXPECT_FALSE(IconFile::Load("bad.ico", 32, image));
    // One image went through all four failed loads, so none of them may have put anything into it.
    EXPECT_TRUE(image.IsEmpty());

    const std::string text = test::ReadTextFile("Run.log");
    EXPECT_NE(text.find("Error: IconFile::Load(), the icon file ../outside.ico is not inside the player's folder\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Error: IconFile::Load(), the icon file /etc/hostname is not inside the player's folder\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Error: IconFile::Load(), couldn't open the icon file missing.ico\r\n"), std::string::npos);
    EXPECT_NE(text.find("Error: IconFile::Load(), couldn't read the icon file bad.ico, the file is not an icon file\r\n"),
              std::string::npos);
}

TEST(BuiltInIcons, AreABigAndASmallIconWithTransparentCorners)
{
    const IconImage big = GetBuiltInIcon(BigIconResource);
    const IconImage small = GetBuiltInIcon(SmallIconResource);
    ASSERT_EQ(big.width, 32);
    ASSERT_EQ(big.height, 32);
    ASSERT_EQ(small.width, 16);
    ASSERT_EQ(small.height, 16);
    // Only the alpha is checked: 0 in the corner and full near the centre. The drawing can change
    // as long as its outline leaves the corner free.
    EXPECT_EQ(Rgba(big, 0, 0) & 0xFF, 0u);
    EXPECT_EQ(Rgba(big, 16, 16) & 0xFF, 0xFFu);
    EXPECT_EQ(Rgba(small, 0, 0) & 0xFF, 0u);
    EXPECT_EQ(Rgba(small, 8, 8) & 0xFF, 0xFFu);
    // A number that belongs to no built-in icon gives an empty image, so callers can test for
    // that.
    EXPECT_TRUE(GetBuiltInIcon(109).IsEmpty());
}

} // namespace
} // namespace velmar
