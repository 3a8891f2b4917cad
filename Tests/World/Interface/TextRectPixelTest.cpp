// Pixel test of a text box on the OpenGL device: a wrapped text scrolled
// down by one line lands at the lines' rectangles, clipped to the box. The
// font's glyphs are solid blocks, so each character is a white cell. It needs
// a display (make test runs it under Xvfb).
#include "World/Interface/TextRectEntity2D.h"

#include "Graphics/FontFile.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/TextRenderer.h"
#include "Graphics/GLPixelFixture.h"
#include "Graphics/ImageFileWriters.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Scrollbar.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmar
{
namespace
{

using test::Picture;

// Every letter a solid cell of 10 x 12 units; the space has no glyph (an
// invisible cell of the default width, also 10).
FontData BlockFontData()
{
    FontData data;
    data.defaultWidth = 10.0f;
    data.lineHeight = 12.0f;
    data.characterTable.assign('z' + 1, FontFile::NoGlyph);
    data.glyphs.push_back(FontGlyph{0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 10.0f, 10.0f});
    for (char16_t c = u'a'; c <= u'z'; ++c)
    {
        data.characterTable[c] = 0;
    }
    return data;
}

class TextRectPixelTest : public test::GLPixelFixture
{
protected:
    TextRectPixelTest() : GLPixelFixture(96, 64) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
        {
            return;
        }
        test::WriteBytes("Fonts/Block.font", FontFile::Write(BlockFontData()));
        test::TestImage white{8, 8, std::vector<uint8_t>(8 * 8 * 4, 0xFF)};
        test::WriteBytes("Fonts/Block.dds", test::WriteDDS(white, test::DDSFourCC('D', 'X', 'T', '5')));
        text = std::make_unique<TextRenderer>();
        font = text->GetFont(String("Block"));
        ASSERT_NE(font, nullptr) << LogText();
        entities = std::make_unique<Entity2DContainer>();
    }

    void TearDown() override
    {
        entities.reset();
        if (font != nullptr)
        {
            text->Release(font);
        }
        text.reset();
        GLPixelFixture::TearDown();
    }

    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<Entity2DContainer> entities;
    Font* font = nullptr;
};

TEST_F(TextRectPixelTest, AWrappedTextScrolledByOneLineIsDrawnClippedToTheBox)
{
    if (!Ready())
    {
        return;
    }
    auto* box = static_cast<TextRectEntity2D*>(entities->Create("box", "TextRectEntity2D"));
    box->SetTranslationXY(10, 10);
    box->SetSize(66, 24);
    box->SetColour(Colour(1.0f, 1.0f, 1.0f, 1.0f));
    ScrollbarController& scroll = box->GetScrollController();
    scroll.scrollHeight = 48;
    // A bar without pieces to draw: only its grip position counts here.
    scroll.SetScrollbars(false, true, 16, nullptr, nullptr, nullptr, nullptr);
    box->SetFont(font);
    box->SetText(WideString(u"aa bb cc dd ee ff gg"));
    ASSERT_EQ(box->GetLines().size(), 4u);
    Scrollbar* bar = scroll.GetVerticalBar();
    ASSERT_NE(bar, nullptr);
    bar->SetThumbPosition(12.0f * bar->GetTrackLength() / scroll.scrollHeight + 0.01f);
    ASSERT_FLOAT_EQ(scroll.GetVerticalOffset(), 12.0f);

    backBuffer->SetClearColour(0xFF000000);
    ASSERT_TRUE(backBuffer->BeginRender());
    box->Update(1.0f / 60.0f);
    box->Render();
    Render2DManager::GetInstance()->Flush();
    backBuffer->EndRender();
    const Picture picture = ReadBackBuffer();

    const struct
    {
        int x;
        int y;
        bool white;
        const char* what;
    } probes[] = {
        {15, 5, false, "the first line, scrolled above the box"},
        {15, 9, false, "the first line's last row, clipped at the box's top"},
        {15, 11, true, "'c' of the second line"},
        {35, 15, false, "the space of the second line"},
        {45, 15, true, "'d' of the second line"},
        {15, 28, true, "'e' of the third line"},
        {55, 28, true, "the last 'f' of the third line"},
        {65, 28, false, "right of the third line"},
        {15, 36, false, "the fourth line, clipped below the box"},
        {15, 45, false, "the fourth line, clipped below the box"},
    };
    for (const auto& probe : probes)
    {
        const int expected = probe.white ? 255 : 0;
        EXPECT_TRUE(test::Near(picture.At(probe.x, probe.y), {expected, expected, expected}, 8)) << probe.what;
    }
}

} // namespace
} // namespace velmar
