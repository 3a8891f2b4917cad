// Tests of the text renderer on the recording device: text width with and
// without fixed width, alignment, line feeds and line height, the shadow,
// characters without a glyph, the scale, and Printf's buffer. What is drawn
// is read back as the 2D batcher's quads.
#include "Graphics/TextRenderer.h"

#include "Graphics/Render2DManager.h"
#include "Graphics/StaticMaterial.h"
#include "TestFont.h"

#include <gtest/gtest.h>

#include <string>

namespace velmar
{
namespace
{

// A drawn quad in 2D units (the batcher's half-pixel shift taken off).
struct DrawnQuad
{
    float left;
    float top;
    float right;
    float bottom;
    uint32_t colour;
};

class TextRendererTest : public test::TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        font = text->GetFont(String("Test"));
        ASSERT_NE(font, nullptr) << LogText();
        batcher = Render2DManager::GetInstance();
        batcher->Reset();
    }

    void TearDown() override
    {
        batcher->Reset();
        text->Release(font);
        TextTest::TearDown();
    }

    int QuadCount() const { return batcher->GetVertexCount() / 4; }

    DrawnQuad QuadAt(int quad) const
    {
        const Render2DManager::Vertex& first = batcher->GetVertex(4 * quad);
        const Render2DManager::Vertex& third = batcher->GetVertex(4 * quad + 2);
        return {first.x + 0.5f, first.y + 0.5f, third.x + 0.5f, third.y + 0.5f, first.colour};
    }

    Font* font = nullptr;
    Render2DManager* batcher = nullptr;
};

TEST_F(TextRendererTest, WidthMeasuresUpToTheFirstControlCharacterUnscaled)
{
    const struct
    {
        const char16_t* text;
        bool fixed;
        float width;
    } cases[] = {
        {u"AB", false, 15.0f},       {u"AB\nWW", false, 15.0f}, {u"AW", false, 44.5f}, {u"AC", false, 14.5f},
        {u"A\tW", false, 7.0f},      {u"", false, 0.0f},        {u"AW", true, 15.0f},  {u"q", false, 7.5f},
        {u"\x263A", false, 7.5f},
    };
    text->scaleX = 3.0f;
    for (const auto& c : cases)
    {
        text->fixedWidth = c.fixed;
        EXPECT_FLOAT_EQ(text->GetTextWidth(c.text, font, true), c.width)
            << std::u16string(c.text).size() << " fixed " << c.fixed;
    }
    // Fixed width counts only when the caller allows it.
    text->fixedWidth = true;
    EXPECT_FLOAT_EQ(text->GetTextWidth(u"AW", font, false), 44.5f);
    EXPECT_FLOAT_EQ(text->GetTextWidth(u"AW", nullptr, false), 0.0f);
}

TEST_F(TextRendererTest, AlignmentMovesTheStartByTheWidthRoundedUp)
{
    const struct
    {
        int alignment;
        float scale;
        float pen;
    } cases[] = {
        {TextRenderer::AlignLeft, 1.0f, 100.0f},  {TextRenderer::AlignCentre, 1.0f, 81.0f},
        {TextRenderer::AlignRight, 1.0f, 62.0f},  {TextRenderer::AlignRight, 2.0f, 25.0f},
        {TextRenderer::AlignCentre, 2.0f, 62.0f}, {7, 1.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        text->scaleX = c.scale;
        float pen = 100.0f;
        text->Align(pen, u"W", font, c.alignment);
        EXPECT_FLOAT_EQ(pen, c.pen) << c.alignment << " at scale " << c.scale;
    }
    // Drawn, the glyph starts at the pen plus its bearing.
    text->scaleX = 1.0f;
    text->shadow = false;
    text->DrawText(100, 0, 0xFFFFFFFF, font, TextRenderer::AlignRight, u"W");
    ASSERT_EQ(QuadCount(), 1);
    EXPECT_FLOAT_EQ(QuadAt(0).left, 62.5f);
    EXPECT_FLOAT_EQ(QuadAt(0).right, 98.5f);
}

TEST_F(TextRendererTest, EveryGlyphsShadowPrecedesItTwoUnitsDownRightAtHalfAlpha)
{
    text->DrawText(10, 20, 0xFFFF0000, font, TextRenderer::AlignLeft, u"AB");
    ASSERT_EQ(QuadCount(), 4);
    const DrawnQuad shadowA = QuadAt(0);
    const DrawnQuad glyphA = QuadAt(1);
    EXPECT_FLOAT_EQ(glyphA.left, 11.0f);
    EXPECT_FLOAT_EQ(glyphA.top, 20.0f);
    EXPECT_FLOAT_EQ(glyphA.right, 16.0f);
    EXPECT_FLOAT_EQ(glyphA.bottom, 32.0f) << "a glyph quad is one line high";
    EXPECT_EQ(glyphA.colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(shadowA.left, 13.0f);
    EXPECT_FLOAT_EQ(shadowA.top, 22.0f);
    EXPECT_EQ(shadowA.colour, 0x80000000u);
    // B follows A's advance: 10 + 1 + 6.
    EXPECT_FLOAT_EQ(QuadAt(3).left, 17.0f);
    EXPECT_EQ(batcher->GetBatchIndex(), 0) << "one material for the whole run";
    EXPECT_EQ(batcher->GetBatch(0).material, font->GetMaterial());

    batcher->Reset();
    text->DrawText(0, 0, 0x40FFFFFF, font, TextRenderer::AlignLeft, u"A");
    EXPECT_EQ(QuadAt(0).colour, 0x20000000u);
}

TEST_F(TextRendererTest, ALineFeedStartsTheNextLineAlignedOnItsOwn)
{
    text->shadow = false;
    text->DrawText(100, 20, 0xFFFFFFFF, font, TextRenderer::AlignRight, u"W\nA");
    ASSERT_EQ(QuadCount(), 2);
    EXPECT_FLOAT_EQ(QuadAt(0).left, 62.5f);
    EXPECT_FLOAT_EQ(QuadAt(1).left, 94.0f) << "100 - ceil(7) + bearing 1";
    EXPECT_FLOAT_EQ(QuadAt(1).top, 32.0f);

    // A line feed at the very end starts no line; with line breaks off a
    // line feed draws nothing and the pen stays on its line.
    batcher->Reset();
    text->DrawText(0, 0, 0xFFFFFFFF, font, TextRenderer::AlignLeft, u"A\n");
    EXPECT_EQ(QuadCount(), 1);
    batcher->Reset();
    text->lineBreaks = false;
    text->DrawText(0, 0, 0xFFFFFFFF, font, TextRenderer::AlignLeft, u"A\nA");
    ASSERT_EQ(QuadCount(), 2);
    EXPECT_FLOAT_EQ(QuadAt(1).top, 0.0f);
    EXPECT_FLOAT_EQ(QuadAt(1).left, 8.0f);
    text->ResetSettings();
    EXPECT_TRUE(text->lineBreaks);
    EXPECT_TRUE(text->shadow);
}

TEST_F(TextRendererTest, ACharacterWithoutGlyphIsAnInvisibleQuadOfTheDefaultWidth)
{
    text->scaleX = 2.0f;
    text->scaleY = 2.0f;
    text->DrawText(10, 0, 0xFFFFFFFF, font, TextRenderer::AlignLeft, u"qA");
    // No shadow for the missing glyph; its quad is unscaled.
    ASSERT_EQ(QuadCount(), 3);
    const DrawnQuad missing = QuadAt(0);
    EXPECT_EQ(missing.colour, 0x000000FFu);
    EXPECT_FLOAT_EQ(missing.right - missing.left, 7.5f);
    EXPECT_FLOAT_EQ(missing.bottom - missing.top, 12.0f);
    // The pen moved by the scaled default width, then A's scaled bearing.
    const DrawnQuad glyph = QuadAt(2);
    EXPECT_FLOAT_EQ(glyph.left, 10.0f + 15.0f + 2.0f);
    EXPECT_FLOAT_EQ(glyph.right - glyph.left, 10.0f);
    EXPECT_FLOAT_EQ(glyph.bottom - glyph.top, 24.0f);
}

TEST_F(TextRendererTest, FixedWidthAdvancesEveryGlyphByTheDefaultWidth)
{
    text->shadow = false;
    text->fixedWidth = true;
    text->scaleX = 2.0f;
    text->DrawText(0, 0, 0xFFFFFFFF, font, TextRenderer::AlignLeft, u"WAB");
    ASSERT_EQ(QuadCount(), 3);
    EXPECT_FLOAT_EQ(QuadAt(0).left, 1.0f);
    EXPECT_FLOAT_EQ(QuadAt(1).left, 15.0f + 2.0f);
    EXPECT_FLOAT_EQ(QuadAt(2).left, 30.0f);
}

TEST_F(TextRendererTest, PrintfFormatsAndCutsItsOutputAtTheBuffer)
{
    text->shadow = false;
    text->Printf(0, 0, 0xFFFFFFFF, font, TextRenderer::AlignLeft, "%c%d", 'A', 7);
    EXPECT_EQ(QuadCount(), 2);
    batcher->Reset();
    const std::string longText(3000, 'A');
    text->Printf(0, 0, 0xFFFFFFFF, font, TextRenderer::AlignLeft, "%s", longText.c_str());
    EXPECT_EQ(QuadCount(), TextRenderer::PrintfBufferSize - 1);
    batcher->Reset();
    text->Printf(0, 0, 0xFFFFFFFF, nullptr, TextRenderer::AlignLeft, "%s", "AB");
    text->DrawText(0, 0, 0xFFFFFFFF, font, TextRenderer::AlignLeft, nullptr);
    EXPECT_EQ(QuadCount(), 0);
}

} // namespace
} // namespace velmar
