// The font tool: its DXT5 encoder block by block, and quillon-font run as
// built on the free monospaced face the default font is made from: the
// ".font" file reads back through the engine's reader, the texture through
// the engine's DDS reader, and the glyph cells hold the glyphs' coverage.
#include "FontTool/Dxt5Encoder.h"

#include "Foundation/FileTestFolder.h"
#include "Graphics/FontFile.h"
#include "Graphics/ImageFiles/DDSReader.h"
#include "Dxt5TestDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace velmar
{
namespace
{

using test::DecodeDxt5Alpha;

TEST(Dxt5EncoderTest, AlphaBlocksKeepClearAndOpaqueTexelsExactAndRampsClose)
{
    // The initialiser {0} fills all sixteen texels with zero. The cases run from flat blocks,
    // which must be exact, to a ramp with more values than a block can hold.
    const struct
    {
        const char* name;
        uint8_t alpha[16];
        // The largest difference allowed for texels that are neither 0 nor 255. For the ramp,
        // eight levels from 0 to 255 lie 255 / 7 = 36.4 apart, so a value can be 18.2 from the
        // nearest one, which 19 covers.
        int tolerance;
    } cases[] = {
        {"clear", {0}, 0},
        {"opaque", {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 0},
        {"glyph edge", {0, 0, 255, 255, 0, 96, 255, 255, 0, 0, 160, 255, 0, 0, 0, 40}, 10},
        // Sixteen values over the whole range: half an eighth of it at most.
        {"ramp", {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}, 19},
        {"one grey", {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128}, 0},
    };
    for (const auto& c : cases)
    {
        // An alpha block is two end values followed by six bytes of indices, three bits for each
        // of the 16 texels.
        uint8_t block[8];
        Dxt5Encoder::EncodeAlphaBlock(c.alpha, block);
        uint8_t palette[8];
        // The order of the two end values matters: it selects between eight interpolated levels
        // and six levels plus exact 0 and 255. They must be passed on as stored.
        Dxt5Encoder::AlphaPalette(block[0], block[1], palette);
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i)
        {
            // The six bytes are joined low byte first into one 48-bit number because indices cross
            // byte borders: texel 5 uses bits 15 to 17, the last bit of one byte and the first two
            // of the next.
            bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
        }
        for (int t = 0; t < 16; ++t)
        {
            const int decoded = palette[(bits >> (3 * t)) & 7];
            // Fully clear and fully opaque texels get no tolerance, even in the blurred cases.
            // Otherwise empty space around glyphs could show a faint haze.
            const int tolerance = (c.alpha[t] == 0 || c.alpha[t] == 255) ? 0 : c.tolerance;
            EXPECT_LE(std::abs(decoded - c.alpha[t]), tolerance) << c.name << " texel " << t;
        }
    }
}

TEST(Dxt5EncoderTest, TheDDSFileReadsBackAsOneLevelOfDxt5)
{
    // 8 x 4 texels of four bytes, all 255. Byte 3 is the alpha of the first texel, the only one
    // then made clear.
    std::vector<uint8_t> rgba(8 * 4 * 4, 255);
    rgba[3] = 0;
    const std::vector<uint8_t> file = Dxt5Encoder::WriteDDS(rgba, 8, 4);
    // A header of 128 bytes and two blocks of 16, one for each 4 x 4 square: 160 bytes.
    ASSERT_EQ(file.size(), 128u + 2 * 16);
    DecodedImage image;
    ASSERT_TRUE(ReadDDSImage(file.data(), file.size(), 4096, image));
    EXPECT_EQ(image.fileFormat, DeviceFormat::DXT5);
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 4u);
    EXPECT_EQ(image.levels.size(), 1u);
    const std::vector<uint8_t> alpha = DecodeDxt5Alpha(file.data() + 128, 8, 4);
    EXPECT_EQ(alpha[0], 0);
    EXPECT_EQ(alpha[1], 255);
    // Whole blocks only.
    EXPECT_TRUE(Dxt5Encoder::WriteDDS(rgba, 6, 4).empty());
}

class FontToolTest : public ::testing::Test
{
protected:
    // Runs the tool; its standard error, and its exit code through status.
    static std::string Run(const std::string& arguments, int& status)
    {
        // The tool is looked for in QUILLON_BIN, or else beside the running test program, whose
        // path Linux gives through /proc/self/exe.
        const char* bin = std::getenv("QUILLON_BIN");
        const std::string tools = bin != nullptr
                                      ? std::string(bin)
                                      : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        // popen() captures standard output only, so the error messages are redirected into it. The
        // line goes through a shell, so callers must quote arguments with spaces themselves.
        const std::string command = tools + "/quillon-font " + arguments + " 2>&1";
        std::string output;
        // The child inherits the current directory. The tests rely on this, as they pass the
        // relative folder out and read the results back from it.
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
        {
            status = -1;
            return output;
        }
        char chunk[256];
        // Reads until fread() returns 0 at the end of the output. Closing the pipe earlier could
        // end a tool that is still writing.
        while (size_t n = std::fread(chunk, 1, sizeof(chunk), pipe))
        {
            output.append(chunk, n);
        }
        const int raw = pclose(pipe);
        // pclose() returns a wait status, not an exit code. A tool ended by a signal has no exit
        // code and gives -1, which no real one can equal.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return output;
    }

    // A file that cannot be opened gives an empty vector, which the font and DDS readers then
    // refuse, so a missing output still fails its test.
    static std::vector<uint8_t> ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    test::FileTestFolder folder;
};

TEST_F(FontToolTest, RendersTheDefaultFontIntoAFontFileAndItsDxt5Texture)
{
    int status = -1;
    // The quotes keep the space in the name together. The name becomes the base of both output
    // files, the font and its texture.
    const std::string output =
        Run(std::string("'") + QUILLON_DEFAULT_FONT_FACE + "' 11 'Courier New_8' out", status);
    ASSERT_EQ(status, 0) << output;

    const std::vector<uint8_t> fontBytes = ReadBytes("out/Fonts/Courier New_8.font");
    FontData font;
    ASSERT_EQ(FontFile::Read(fontBytes.data(), fontBytes.size(), font), FontFile::Result::Ok);
    ASSERT_EQ(font.characterTable.size(), 256u);
    EXPECT_GT(font.lineHeight, 10.0f);
    EXPECT_GT(font.defaultWidth, 4.0f);
    // Control codes have no glyph, including 127 and the upper range that ends at 159. The table
    // still has entries for them, as it covers all 256 codes.
    for (uint32_t code : {0u, 10u, 31u, 127u, 159u})
    {
        EXPECT_EQ(font.Find(code), nullptr) << code;
    }
    for (uint32_t code : {uint32_t('A'), uint32_t('z'), uint32_t('~'), 0xE9u, 0xFFu})
    {
        const FontGlyph* glyph = font.Find(code);
        ASSERT_NE(glyph, nullptr) << code;
        EXPECT_GT(glyph->width, 0.0f) << code;
        // A monospaced face: every pen step is the default width.
        EXPECT_FLOAT_EQ(glyph->bearing + glyph->advance, font.defaultWidth) << code;
    }

    const std::vector<uint8_t> textureBytes = ReadBytes("out/Fonts/Courier New_8.dds");
    DecodedImage image;
    ASSERT_TRUE(ReadDDSImage(textureBytes.data(), textureBytes.size(), 4096, image));
    EXPECT_EQ(image.fileFormat, DeviceFormat::DXT5);
    EXPECT_EQ(image.width, 256u);
    EXPECT_EQ(image.levels.size(), 1u);
    const std::vector<uint8_t> alpha = DecodeDxt5Alpha(textureBytes.data() + 128, image.width, image.height);

    // Coverage inside a glyph's cell, none around the cells of the space.
    auto cellCoverage = [&](const FontGlyph& glyph) {
        // u and v are fractions of the texture. Adding 0.5 before the cast rounds to the nearest
        // texel, so a product of 36.9999 gives 37 and not 36.
        const auto x0 = static_cast<uint32_t>(glyph.u * static_cast<float>(image.width) + 0.5f);
        const auto y0 = static_cast<uint32_t>(glyph.v * static_cast<float>(image.height) + 0.5f);
        // 32 bits are ample: even 256 x 256 opaque texels sum to only 16711680.
        uint32_t sum = 0;
        for (uint32_t y = y0; y < y0 + static_cast<uint32_t>(font.lineHeight); ++y)
        {
            for (uint32_t x = x0; x < x0 + static_cast<uint32_t>(glyph.width); ++x)
            {
                sum += alpha[y * image.width + x];
            }
        }
        return sum;
    };
    // Comparing two glyphs avoids fixed sums, which would depend on how the face is rasterised. A
    // wrong cell position would be likely to upset the order.
    EXPECT_GT(cellCoverage(*font.Find('M')), cellCoverage(*font.Find('.')));
    EXPECT_GT(cellCoverage(*font.Find('.')), 0u);
    // The space must have a glyph, since the pointer is dereferenced here, but a width of zero
    // leaves it no cell to draw.
    EXPECT_EQ(font.Find(' ')->width, 0.0f);
}

TEST_F(FontToolTest, RefusesBadArgumentsAndFacesWithAMessage)
{
    // The size must be a whole number above zero with nothing after it, so 11x is refused too. A
    // name with a path in it is refused because it could lead out of the output folder.
    const struct
    {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"a b", "usage: quillon-font"},
        {std::string("'") + QUILLON_DEFAULT_FONT_FACE + "' 0 Name out", "the pixel size must be"},
        {std::string("'") + QUILLON_DEFAULT_FONT_FACE + "' 11x Name out", "the pixel size must be"},
        {std::string("'") + QUILLON_DEFAULT_FONT_FACE + "' 11 ../Name out", "plain file name"},
        {"no-such-face.ttf 11 Name out", "cannot read the font no-such-face.ttf"},
    };
    for (const auto& c : cases)
    {
        int status = -1;
        const std::string output = Run(c.arguments, status);
        // An exact 1 tells a deliberate refusal from a crash, which Run() reports as -1, and from
        // the shell's 127 for a program it cannot find.
        EXPECT_EQ(status, 1) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << ": " << output;
    }
    // Checked after the loop, so it covers each case that names out: a refusal must come before
    // the folder is made.
    EXPECT_FALSE(std::filesystem::exists("out"));
}

} // namespace
} // namespace velmar
