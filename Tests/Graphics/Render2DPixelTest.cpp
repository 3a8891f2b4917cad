// Pixel tests of the 2D batcher and the text renderer on the OpenGL device:
// a clipped quad lands on exact pixels at 1:1 and under a virtual
// resolution, and a line of text in the default font (made by the font tool
// from the free monospaced face) puts each glyph's coverage in its cell.
// They need a display (make test runs them under Xvfb).
#include "Graphics/Render2DManager.h"

#include "Graphics/Font.h"
#include "Graphics/ImageFiles/DDSReader.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/TextRenderer.h"
#include "Dxt5TestDecoder.h"
#include "GLPixelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Picture;

// Draws through the batcher into a square back buffer of this side length and compares the pixels
// read back. Frame runs one whole pass of clear, queue, flush and read, and hands back the
// picture. The two quad tests pass it to RedExactlyIn, which checks a region for one red rectangle
// on black. The text test builds a font with the font tool, decodes the coverage stored in its
// texture, and walks the line glyph by glyph to compare that coverage with the drawn pixels.
constexpr int Size = 128;

class Render2DPixelTest : public test::GLPixelFixture
{
protected:
    Render2DPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        // Without a usable device the managers are left untouched; red then stays null, which
        // TearDown checks for.
        if (!Ready())
        {
            return;
        }
        batcher = Render2DManager::GetInstance();
        red = MaterialContainer::GetInstance()->GetMaterial(String("+2DVertexColourAlpha"));
    }

    void TearDown() override
    {
        if (red != nullptr)
        {
            MaterialContainer::GetInstance()->Release(red);
        }
        // Reset here rather than left to the destructor, which would run only after the base
        // TearDown.
        text.reset();
        GLPixelFixture::TearDown();
    }

    // One frame on black: whatever draw() queues in the batcher, flushed.
    template <class Draw>
    Picture Frame(Draw draw)
    {
        backBuffer->SetClearColour(0xFF000000);
        EXPECT_TRUE(backBuffer->BeginRender());
        draw();
        // Queued quads reach the device only at the flush, so it has to come before EndRender.
        batcher->Flush();
        backBuffer->EndRender();
        return ReadBackBuffer();
    }

    // Every pixel of the picture is red exactly inside [x0, x1) x [y0, y1)
    // of the region checked, and black outside.
    static ::testing::AssertionResult RedExactlyIn(const Picture& picture, int x0, int y0, int x1, int y1,
                                                   int areaX0, int areaY0, int areaX1, int areaY1)
    {
        for (int y = areaY0; y < areaY1; ++y)
        {
            for (int x = areaX0; x < areaX1; ++x)
            {
                // The right and bottom edges are excluded, so a quad at 60 that is 10 wide covers
                // pixels 60 to 69.
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                const int expected = inside ? 255 : 0;
                // Allows a rounding difference of 2. Green must stay near 0 inside as well, so a
                // white quad would not pass for a red one.
                if (std::abs(picture.Red(x, y) - expected) > 2 || picture.Green(x, y) > 2)
                {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " red "
                                                         << picture.Red(x, y) << " expected " << expected;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<TextRenderer> text;
    Render2DManager* batcher = nullptr;
    Material* red = nullptr;
};

TEST_F(Render2DPixelTest, AClippedQuadLandsOnExactPixelsAtOneToOne)
{
    const Picture picture = Frame([&] {
        // The clip lies wholly inside the quad, which spans 10 to 50 both ways, so the clip alone
        // shapes the result. Its arguments are left, right, top, bottom, while RedExactlyIn takes
        // x0, y0, x1, y1.
        batcher->SetClipRect(20, 40, 15, 45);
        batcher->AddQuad(10, 10, 40, 40, 0, 0, 1, 1, 0xFFFF0000, red);
        batcher->ClearClipRect();
        batcher->AddQuad(60, 60, 10, 10, 0, 0, 1, 1, 0xFFFF0000, red);
    });
    EXPECT_TRUE(RedExactlyIn(picture, 20, 15, 40, 45, 0, 0, 56, 56));
    // The two checks look at separate regions that meet at 56, so neither quad shows up in the
    // check of the other.
    EXPECT_TRUE(RedExactlyIn(picture, 60, 60, 70, 70, 56, 56, Size, Size));
}

TEST_F(Render2DPixelTest, AClippedQuadLandsOnExactPixelsUnderAVirtualResolution)
{
    // Half the back buffer's size, so one unit covers two pixels.
    batcher->SetVirtualResolution(64, 64);
    batcher->EnableVirtualResolution(true);
    const Picture picture = Frame([&] {
        batcher->SetClipRect(12, 18, 13, 40);
        // Drawn at 20 to 40 both ways. Horizontally the clip decides, 24 to 36; vertically it
        // starts at 26 and reaches past the quad, so the quad's own edge at 40 ends the red.
        batcher->AddQuad(10, 10, 10, 10, 0, 0, 1, 1, 0xFFFF0000, red);
        batcher->ClearClipRect();
        batcher->AddQuad(40, 40, 5, 5, 0, 0, 1, 1, 0xFFFF0000, red);
    });
    batcher->EnableVirtualResolution(false);
    // Units of two pixels: the quad covers 20..39, the clip 24..35 by 26..79.
    EXPECT_TRUE(RedExactlyIn(picture, 24, 26, 36, 40, 0, 0, 64, 64));
    // Without the clip the second quad starts at 40 * 2 = 80 and is 5 * 2 = 10 pixels wide.
    EXPECT_TRUE(RedExactlyIn(picture, 80, 80, 90, 90, 64, 64, Size, Size));
}

TEST_F(Render2DPixelTest, TextInTheDefaultFontPutsEachGlyphsCoverageInItsCell)
{
    // The default font as the build makes it, by the font tool as built.
    const char* bin = std::getenv("QUILLON_BIN");
    const std::string tool = std::string(bin != nullptr ? bin : "bin") + "/quillon-font";
    // The single quotes keep the font name, which contains a space, together as one argument.
    const std::string command =
        "'" + tool + "' '" + QUILLON_DEFAULT_FONT_FACE + "' 11 'Courier New_8' . 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Created after the tool has run, so the font file is there when GetFont looks for it.
    text = std::make_unique<TextRenderer>();
    Font* font = text->GetFont(String("Courier New_8"));
    ASSERT_NE(font, nullptr) << LogText();

    std::ifstream in("Fonts/Courier New_8.dds", std::ios::binary);
    const std::vector<uint8_t> dds((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage image;
    ASSERT_TRUE(ReadDDSImage(dds.data(), dds.size(), 4096, image));
    // The pixel blocks of a DDS file begin after 128 bytes: a 4-byte mark and a 124-byte header.
    const std::vector<uint8_t> alpha = test::DecodeDxt5Alpha(dds.data() + 128, image.width, image.height);

    const char16_t* line = u"Quillon 42!";
    const float startX = 8.0f;
    const float startY = 20.0f;
    // A shadow would add pixels that the coverage comparison does not account for.
    text->shadow = false;
    const Picture picture = Frame([&] {
        text->DrawText(startX, startY, 0xFFFFFFFF, font, TextRenderer::AlignLeft, line);
    });

    const auto lineHeight = static_cast<int>(font->GetLineHeight());
    // Follows the pen position the renderer is expected to use: a glyph is drawn at the pen plus
    // its bearing, and the pen then moves on by bearing and advance.
    float pen = startX;
    int glyphsSeen = 0;
    long drawnTotal = 0;
    for (const char16_t* c = line; *c != 0; ++c)
    {
        const FontGlyph* glyph = font->FindGlyph(*c);
        ASSERT_NE(glyph, nullptr);
        const int cellX = static_cast<int>(pen + glyph->bearing);
        // u and v are fractions of the texture size, so multiplying and rounding gives the glyph's
        // first texel.
        const auto texelX = static_cast<int>(std::lround(glyph->u * static_cast<float>(image.width)));
        const auto texelY = static_cast<int>(std::lround(glyph->v * static_cast<float>(image.height)));
        long expected = 0;
        long drawn = 0;
        int worst = 0;
        for (int y = 0; y < lineHeight; ++y)
        {
            for (int x = 0; x < static_cast<int>(glyph->width); ++x)
            {
                // White text on black makes the red channel equal to the coverage, so the two can
                // be compared directly.
                const int coverage = alpha[static_cast<size_t>(texelY + y) * image.width + texelX + x];
                const int pixel = picture.Red(cellX + x, static_cast<int>(startY) + y);
                expected += coverage;
                drawn += pixel;
                worst = std::max(worst, std::abs(pixel - coverage));
            }
        }
        // Allows a tenth of the glyph's total plus 8, so a coverage of 2000 may be off by 208. The
        // constant matters for the space, whose total is 0.
        EXPECT_LE(std::labs(drawn - expected), expected / 10 + 8) << "glyph " << static_cast<char>(*c);
        // Limits the error of a single pixel, which the sum could hide when differences cancel
        // out.
        EXPECT_LE(worst, 40) << "glyph " << static_cast<char>(*c);
        if (expected > 0)
        {
            ++glyphsSeen;
        }
        drawnTotal += drawn;
        pen += glyph->bearing + glyph->advance;
    }
    // The line has eleven characters, one of them a space.
    EXPECT_EQ(glyphsSeen, 10) << "every character but the space has ink";

    // Nothing outside the line's box.
    long outside = 0;
    for (int y = 0; y < Size; ++y)
    {
        for (int x = 0; x < Size; ++x)
        {
            // One pixel of margin to the left and right for glyph edges, none above or below. pen
            // now stands at the end of the line.
            const bool inLine = x >= static_cast<int>(startX) - 1 && x < static_cast<int>(pen) + 1 &&
                                y >= static_cast<int>(startY) && y < static_cast<int>(startY) + lineHeight;
            if (!inLine)
            {
                outside += picture.Red(x, y);
            }
        }
    }
    EXPECT_EQ(outside, 0);
    // Guards against an empty picture, which would also leave nothing outside the line.
    EXPECT_GT(drawnTotal, 0);
    // Given back while the renderer still exists; TearDown destroys that afterwards.
    text->Release(font);
}

} // namespace
} // namespace velmar
