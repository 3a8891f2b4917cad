// Tests of the text, numeric and text-box entities on the recording device
// with a small font: sizes derived from the text, the shadow and centring,
// variable references, numeric formats accepted and refused, word wrap,
// and what a text box draws when scrolled.
#include "World/Interface/NumericEntity2D.h"
#include "World/Interface/TextEntity2D.h"
#include "World/Interface/TextRectEntity2D.h"

#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/VariableType.h"
#include "Graphics/FontFile.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/TestFont.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/Scrollbar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// The tests set text, fonts and formats on entities made by name and check the sizes, strings,
// wrapped lines and quads that come out. Two fonts serve them: "Test", with glyphs of different
// widths, for sizes and drawing, and "Even", where each character measures 10, so that line breaks
// can be worked out by counting characters. Quads are read back from the batcher, which SetUp
// leaves empty. This helper turns the engine's string into a standard one that the test macros can
// compare with a literal.
std::u16string Wide(const WideString& text)
{
    return std::u16string(text.GetText());
}

// A font without glyphs: every character, the space included, measures its
// default width of 10; lines are 12 high.
FontData EvenFontData()
{
    FontData data;
    data.defaultWidth = 10.0f;
    data.lineHeight = 12.0f;
    // The table covers the codes up to 'z' and sends each one to NoGlyph, so the default width
    // applies.
    data.characterTable.assign('z' + 1, FontFile::NoGlyph);
    // No table entry points at this glyph, so its zero sizes do not affect any measurement.
    data.glyphs.push_back(FontGlyph{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    return data;
}

// Owns the two font references and the container that holds the entities. Entities take references
// on fonts, so the container has to go before the fonts are released.
class TextEntity2DTest : public test::TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // The font and its texture must both be on disk before GetFont asks for "Even".
        test::WriteBytes("Fonts/Even.font", FontFile::Write(EvenFontData()));
        test::WriteBytes("Fonts/Even.dds", test::WriteDDS(test::WhiteImage(8), test::DDSFourCC('D', 'X', 'T', '5')));
        font = text->GetFont(String("Test"));
        evenFont = text->GetFont(String("Even"));
        // A fatal failure here ends SetUp early, and the test framework still runs TearDown, with
        // the container and the batcher still null.
        ASSERT_NE(font, nullptr) << LogText();
        ASSERT_NE(evenFont, nullptr) << LogText();
        entities = std::make_unique<Entity2DContainer>();
        batcher = Render2DManager::GetInstance();
        batcher->Reset();
    }

    void TearDown() override
    {
        // Null if SetUp stopped at one of its font checks.
        if (batcher != nullptr)
        {
            batcher->Reset();
        }
        // Destroys the entities first, while the fonts they refer to are still held by the
        // fixture.
        entities.reset();
        text->Release(font);
        text->Release(evenFont);
        TextTest::TearDown();
    }

    // Creates an entity in the container, which keeps it. The cast is unchecked, so T has to fit
    // the type name given. A missing entity is reported with EXPECT, since the fatal macros work
    // only in functions that return void.
    template <class T>
    T* Make(const char* name, const char* type)
    {
        Entity2D* entity = entities->Create(name, type);
        EXPECT_NE(entity, nullptr) << type;
        return static_cast<T*>(entity);
    }

    // Makes a box 100 high with the even font and no text yet. Size, shadow and font are all in
    // place before the caller sets the text, so the first wrap already uses them.
    TextRectEntity2D* MakeBox(float width, bool shadow = false)
    {
        auto* box = Make<TextRectEntity2D>("box", "TextRectEntity2D");
        box->SetSize(width, 100);
        box->SetShadow(shadow);
        box->SetFont(evenFont);
        return box;
    }

    // Copies the wrapped lines into standard strings, so that a whole wrap can be compared at
    // once.
    static std::vector<std::u16string> Lines(const TextRectEntity2D* box)
    {
        std::vector<std::u16string> lines;
        for (const WideString& line : box->GetLines())
        {
            lines.push_back(Wide(line));
        }
        return lines;
    }

    // Drawn quads with alpha (glyph quads; the shadows are black).
    int QuadCount() const { return batcher->GetVertexCount() / 4; }
    // Returns the first vertex of a quad, its top-left corner. Vertices are stored half a pixel up
    // and to the left, and adding 0.5 gives back the position in whole units.
    Vector2 QuadCorner(int quad) const
    {
        const Render2DManager::Vertex& vertex = batcher->GetVertex(4 * quad);
        return Vector2(vertex.x + 0.5f, vertex.y + 0.5f);
    }

    // One counted reference on each font, given back in TearDown. Tests that count references
    // start from this 1.
    Font* font = nullptr;
    Font* evenFont = nullptr;
    std::unique_ptr<Entity2DContainer> entities;
    Render2DManager* batcher = nullptr;
};

TEST_F(TextEntity2DTest, EveryTextClassIsCreatedByNameWithItsKindBits)
{
    const struct
    {
        const char* type;
        uint32_t bits;
    } cases[] = {
        {"TextEntity2D", 0x0001},
        {"IntegerEntity2D", 0x0031},
        {"FloatEntity2D", 0x0051},
        {"TextRectEntity2D", 0x0101},
        {"WindowEntity2D", 0x0008},
    };
    for (const auto& c : cases)
    {
        Entity2D* entity = entities->Create(c.type, c.type);
        ASSERT_NE(entity, nullptr) << c.type;
        // Only the low 12 bits are compared. The values combine bits: 0x0031 and 0x0051 share
        // 0x0011, and both contain the 0x0001 of plain text, as does 0x0101.
        EXPECT_EQ(entity->GetKindBits() & 0x0FFFu, c.bits) << c.type;
    }
}

TEST_F(TextEntity2DTest, TheSizeFollowsTheFirstLineTheShadowAndCentring)
{
    const struct
    {
        const char16_t* text;
        bool shadow;
        int32_t xAlign;
        int32_t yAlign;
        // The shadow adds 2 to both sizes, and centring in x rounds the width up to an even
        // number: 37.5 becomes 38, 37.5 + 2 = 39.5 becomes 40, and 15 becomes 16. Centring in y
        // alone leaves the width at 39.5.
        float width;
        float height;
    } cases[] = {
        {u"W", false, Entity2D::AlignLeft, Entity2D::AlignTop, 37.5f, 12.0f},
        {u"W", false, Entity2D::AlignCentre, Entity2D::AlignTop, 38.0f, 12.0f},
        {u"W", true, Entity2D::AlignCentre, Entity2D::AlignTop, 40.0f, 14.0f},
        {u"W", true, Entity2D::AlignLeft, Entity2D::AlignCentre, 39.5f, 14.0f},
        {u"AB", false, Entity2D::AlignCentre, Entity2D::AlignCentre, 16.0f, 12.0f},
        // Two lines: the size covers the first only.
        {u"AB\nWWW", false, Entity2D::AlignLeft, Entity2D::AlignTop, 15.0f, 12.0f},
    };
    auto* label = Make<TextEntity2D>("label", "TextEntity2D");
    label->SetFont(font);
    for (const auto& c : cases)
    {
        // Shadow and alignment are set in every round, so nothing carries over from the row
        // before.
        label->SetShadow(c.shadow);
        label->SetAlignment(c.xAlign, c.yAlign);
        label->SetText(WideString(c.text));
        EXPECT_FLOAT_EQ(label->GetWidth(), c.width) << std::u16string(c.text).size() << " " << c.shadow;
        EXPECT_FLOAT_EQ(label->GetHeight(), c.height) << std::u16string(c.text).size() << " " << c.shadow;
    }
}

TEST_F(TextEntity2DTest, WithoutAFontNothingIsDrawnAndTheSizeStays)
{
    auto* label = Make<TextEntity2D>("label", "TextEntity2D");
    label->SetText(WideString(u"AB"));
    // Without a font the text cannot be measured, and the width stays at its initial 100.
    EXPECT_FLOAT_EQ(label->GetWidth(), 100.0f);
    // Setting the font measures the text that is already there, which gives the 15 checked below,
    // and takes a reference.
    label->SetFont(font);
    EXPECT_EQ(font->GetReferenceCount(), 2);
    // Removing the font drops the reference but does not measure again, so the width of 15
    // remains.
    label->SetFont(nullptr);
    EXPECT_EQ(font->GetReferenceCount(), 1);
    EXPECT_FLOAT_EQ(label->GetWidth(), 15.0f);
    label->Render();
    EXPECT_EQ(QuadCount(), 0);
}

TEST_F(TextEntity2DTest, TwoLinesAreDrawnAtTheWorldTransformWithTheShadowFirst)
{
    auto* label = Make<TextEntity2D>("label", "TextEntity2D");
    label->SetFont(font);
    label->SetTranslationXY(100, 50);
    label->SetText(WideString(u"A\nB"));
    label->Render();
    ASSERT_EQ(QuadCount(), 2);
    EXPECT_FLOAT_EQ(QuadCorner(0).x, 101.0f); // 'A' has a bearing of 1
    EXPECT_FLOAT_EQ(QuadCorner(0).y, 50.0f);
    EXPECT_FLOAT_EQ(QuadCorner(1).x, 100.0f);
    // The second line starts one line height lower, at 50 + 12 = 62.
    EXPECT_FLOAT_EQ(QuadCorner(1).y, 62.0f);

    batcher->Reset();
    label->SetShadow(true);
    label->Render();
    ASSERT_EQ(QuadCount(), 4);
    // The first quad is now the shadow of 'A', moved 2 units from the glyph's 101.
    EXPECT_FLOAT_EQ(QuadCorner(0).x, 103.0f);
    // The top byte of the colour is the alpha; the lower three are checked for black.
    EXPECT_EQ(batcher->GetVertex(0).colour >> 24, 0x80u); // half of opaque
    EXPECT_EQ(batcher->GetVertex(0).colour & 0xFFFFFFu, 0u);
}

TEST_F(TextEntity2DTest, VariableReferencesAreExpandedWhenTheTextIsSet)
{
    // The label is not handed this container, yet it finds the variable, so the container has to
    // exist before the text is set.
    VariableContainer variables;
    Variable* score = variables.Create("score", "Variable");
    score->SetInt(VariableType::Int, 5);
    auto* label = Make<TextEntity2D>("label", "TextEntity2D");
    label->SetText(WideString(u"Score {score}"));
    // Changed after the text was set: the label keeps the 5 it was expanded with.
    score->SetInt(VariableType::Int, 6);
    EXPECT_EQ(Wide(label->GetText()), u"Score 5");

    // In a numeric format too.
    auto* number = Make<IntegerEntity2D>("number", "IntegerEntity2D");
    number->SetFormat(String("{score}: %d"));
    // The variable is 6 by the time the format is set, so this shows the expansion but not whether
    // it happens in SetFormat or in SetValue.
    number->SetValue(3);
    EXPECT_EQ(Wide(number->GetText()), u"6: 3");
}

TEST_F(TextEntity2DTest, NumericFormatsAreCheckedAndTheValueHandedOverAsTheyAsk)
{
    auto* fresh = Make<FloatEntity2D>("fresh", "FloatEntity2D");
    // A numeric entity shows the default text for zero before any value or format is set. Its
    // width is the initial 100, since it has no font.
    EXPECT_EQ(Wide(fresh->GetText()), u"0.000000");
    EXPECT_FLOAT_EQ(fresh->GetWidth(), 100.0f);
    auto* freshInt = Make<IntegerEntity2D>("freshInt", "IntegerEntity2D");
    EXPECT_EQ(Wide(freshInt->GetText()), u"0");

    const struct
    {
        const char* format; // null: none given
        bool isFloat;
        double value;
        // A refused format falls back to the default text, "%d" for an integer and six decimals
        // for a float. The value still shows, and a conversion that reads a missing or wrong
        // argument is not run.
        const char16_t* shown;
        bool refused;
    } cases[] = {
        {nullptr, true, 0.5, u"0.500000", false},
        {nullptr, false, 42, u"42", false},
        {"%05d", false, 42, u"00042", false},
        {"%.2f m", true, 1.25, u"1.25 m", false},
        {"%d%%", true, 7.9, u"7%", false},       // a float to "%d" as an int
        {"%.1f", false, 3, u"3.0", false},       // an int to "%f" as a double
        {"[%s]", false, 12, u"[12]", false},     // "%s" gets the default text
        {"no number", false, 12, u"no number", false},
        {"%x", false, 255, u"ff", false},
        {"%n", false, 5, u"5", true},
        {"%p", false, 5, u"5", true},
        {"%*d", false, 5, u"5", true},
        {"%d %d", false, 5, u"5", true},
        {"%ld", false, 5, u"5", true},
        {"%99999d", false, 5, u"5", true},
        {"%s", true, 0.25, u"0.250000", false},
        {"%", true, 0.25, u"0.250000", true},
    };
    int refusals = 0;
    for (const auto& c : cases)
    {
        NumericEntity2D* entity = nullptr;
        // The row's index in the table makes the name, from "n0" on, so each entity has its own.
        // This needs c to be a reference into the array, not a copy.
        const std::string name = std::string("n") + std::to_string(&c - cases);
        if (c.isFloat)
        {
            auto* number = Make<FloatEntity2D>(name.c_str(), "FloatEntity2D");
            if (c.format != nullptr)
            {
                // Skipped for the rows without a format, which thus test the entity as it was
                // created.
                number->SetFormat(String(c.format));
            }
            // For the "%d%%" row the 7.9 is cut to 7, not rounded to 8.
            number->SetValue(static_cast<float>(c.value));
            entity = number;
        }
        else
        {
            auto* number = Make<IntegerEntity2D>(name.c_str(), "IntegerEntity2D");
            if (c.format != nullptr)
            {
                number->SetFormat(String(c.format));
            }
            number->SetValue(static_cast<int32_t>(c.value));
            entity = number;
        }
        EXPECT_EQ(Wide(entity->GetText()), c.shown) << (c.format != nullptr ? c.format : "(none)");
        EXPECT_EQ(entity->IsFormatUsable(), !c.refused) << (c.format != nullptr ? c.format : "(none)");
        // Counts the refused rows for the check of the log after the loop.
        refusals += c.refused ? 1 : 0;
    }
    // One warning for each refused format: the SetValue that follows adds none, and formats such
    // as "%s" that are accepted add none either.
    EXPECT_EQ(LogCount("Warning: NumericEntity2D::SetFormat(), the format"), static_cast<size_t>(refusals));
}

TEST_F(TextEntity2DTest, ANumericTextIsCutAtItsBufferAndShowsHighBytesSafely)
{
    auto* number = Make<FloatEntity2D>("wide", "FloatEntity2D");
    // A width of four digits is accepted, unlike the five digits of "%99999d" above, so the padded
    // result is longer than the buffer.
    number->SetFormat(String("%9999.4f"));
    number->SetValue(1.0f);
    // The last place of the buffer is left for the terminator.
    EXPECT_EQ(number->GetText().Length(), NumericEntity2D::FormatBufferSize - 1);

    // Bytes 0x80 to 0x9F (Windows-1252 or UTF-8 in a file) show as '?'.
    number->SetFormat(String("\x80\xE9 %.0f"));
    number->SetValue(2.0f);
    // 0x80 becomes '?', while 0xE9 lies above the replaced range and keeps its code as U+00E9.
    EXPECT_EQ(Wide(number->GetText()), u"?\u00e9 2");

    // A value beyond the int range to "%d" follows the VM's conversion.
    number->SetFormat(String("%d"));
    number->SetValue(1e20f);
    // No particular number is expected, just that some text comes out.
    EXPECT_FALSE(number->GetText().IsEmpty());
}

// ---- word wrap: every character and the space measure 10 ----------------------------

TEST_F(TextEntity2DTest, WordWrapFillsLinesWordByWordAndSplitsLongWords)
{
    const struct
    {
        const char* name;
        // A line may fill the width exactly: "aa bb" takes 5 * 10 = 50 and fits in 50. With the
        // shadow 48 are left and it breaks, while a width of 52 leaves the full 50.
        float width;
        bool shadow;
        const char16_t* text;
        // A line feed can give an empty line, but an empty text gives no line at all. A box
        // narrower than a character still puts one on each line, so the wrap always moves forward.
        std::vector<std::u16string> lines;
    } cases[] = {
        {"two share a line", 50, false, u"aa bb cc", {u"aa bb", u"cc"}},
        {"a long word split", 50, false, u"abcdefghijkl", {u"abcde", u"fghij", u"kl"}},
        {"a long word after a short one", 50, false, u"ab cdefghij", {u"ab", u"cdefg", u"hij"}},
        {"two line feeds", 100, false, u"aa\n\nbb", {u"aa", u"", u"bb"}},
        {"one line feed", 100, false, u"aa\nbb", {u"aa", u"bb"}},
        {"a leading line feed", 100, false, u"\naa", {u"", u"aa"}},
        {"spaces before a line feed", 100, false, u"aa  \nbb", {u"aa", u"bb"}},
        {"runs of spaces", 100, false, u"  aa    bb  ", {u"aa bb"}},
        {"the shadow takes 2 units", 50, true, u"aa bb", {u"aa", u"bb"}},
        {"the shadow with room", 52, true, u"aa bb", {u"aa bb"}},
        {"narrower than a character", 5, false, u"abc", {u"a", u"b", u"c"}},
        {"empty", 50, false, u"", {}},
    };
    for (const auto& c : cases)
    {
        TextRectEntity2D* box = MakeBox(c.width, c.shadow);
        box->SetText(WideString(c.text));
        EXPECT_EQ(Lines(box), c.lines) << c.name;
        // The size is the box's, not the text's.
        EXPECT_FLOAT_EQ(box->GetWidth(), c.width) << c.name;
        EXPECT_FLOAT_EQ(box->GetHeight(), 100.0f) << c.name;
        // Releases the box before the next round, which makes a new one under the same name.
        entities->Release(box);
    }
}

TEST_F(TextEntity2DTest, ChangingTheWidthReWrapsTheText)
{
    TextRectEntity2D* box = MakeBox(50);
    box->SetText(WideString(u"aa bb cc"));
    ASSERT_EQ(box->GetLines().size(), 2u);
    // The eight characters, spaces included, take 80 and fit exactly on one line. No new SetText
    // is needed, so the box must keep the unwrapped text.
    box->SetWidth(80);
    EXPECT_EQ(Lines(box), (std::vector<std::u16string>{u"aa bb cc"}));
    // SetSize has to wrap again just as SetWidth does. At 20 there is room for one word of two
    // characters.
    box->SetSize(20, 100);
    EXPECT_EQ(Lines(box), (std::vector<std::u16string>{u"aa", u"bb", u"cc"}));
}

TEST_F(TextEntity2DTest, ATextBoxDrawsItsLinesClippedToItsRectangle)
{
    TextRectEntity2D* box = MakeBox(50);
    box->SetTranslationXY(100, 40);
    box->SetHeight(30);
    box->SetText(WideString(u"aa bb cc"));
    // Update runs before Render here, as in a frame.
    box->Update(1.0f / 60.0f);
    box->Render();
    // Two lines of 5 and 2 characters (the space an invisible quad too).
    ASSERT_EQ(QuadCount(), 7);
    EXPECT_FLOAT_EQ(QuadCorner(0).x, 100.0f);
    EXPECT_FLOAT_EQ(QuadCorner(0).y, 40.0f);
    EXPECT_FLOAT_EQ(QuadCorner(5).x, 100.0f);
    // Quad 5 is the first of "cc", since "aa bb" takes the quads 0 to 4. It lies one line height
    // down, at 40 + 12 = 52.
    EXPECT_FLOAT_EQ(QuadCorner(5).y, 52.0f);
    // Clipped to the box in back-buffer pixels, and the clip cleared after.
    ASSERT_GE(batcher->GetBatchIndex(), 2);
    const Render2DManager::Batch& clip = batcher->GetBatch(0);
    EXPECT_EQ(clip.kind, Render2DManager::BatchKind::ClipOn);
    EXPECT_EQ(clip.left, 100);
    EXPECT_EQ(clip.top, 40);
    // The clip edges are positions, not extents: 100 + 50 = 150 on the right and 40 + 30 = 70 at
    // the bottom.
    EXPECT_EQ(clip.right, 150);
    EXPECT_EQ(clip.bottom, 70);
    EXPECT_EQ(batcher->GetBatch(1).kind, Render2DManager::BatchKind::Quads);
    // GetBatchIndex is the index of the last batch, so the check for at least 2 above makes sure
    // of three: clip on, quads, clip off.
    EXPECT_EQ(batcher->GetBatch(batcher->GetBatchIndex()).kind, Render2DManager::BatchKind::ClipOff);
}

TEST_F(TextEntity2DTest, AScrolledTextBoxDrawsItsLinesMovedByTheOffsetAndWrapsAtTheScrollWidth)
{
    TextRectEntity2D* box = MakeBox(66);
    box->SetTranslationXY(100, 40);
    box->SetHeight(24);
    ScrollbarController& scroll = box->GetScrollController();
    // The content is twice the box's height of 24, which leaves room to scroll by one line of 12.
    scroll.scrollHeight = 48;
    // The vertical bar is switched on before the text is set, so the text wraps at the width that
    // the bar leaves.
    scroll.SetScrollbars(false, true, 16, nullptr, nullptr, nullptr, nullptr);
    box->SetText(WideString(u"aa bb cc dd ee"));
    // The bar takes 16 of the width: the text wraps at 50.
    EXPECT_FLOAT_EQ(scroll.GetVisibleWidth(), 50.0f);
    EXPECT_EQ(Lines(box), (std::vector<std::u16string>{u"aa bb", u"cc dd", u"ee"}));

    // One line down: the content moves up by the line height.
    Scrollbar* bar = scroll.GetVerticalBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->GetTrackLength(), 0.0f);
    // Turns the wanted offset into a thumb position: 12 of 48 is a quarter of the track. The extra
    // 0.01 keeps rounding from landing just below 12; the offset still comes out as exactly 12
    // because it is brought to whole units.
    bar->SetThumbPosition(12.0f * bar->GetTrackLength() / scroll.scrollHeight + 0.01f);
    ASSERT_FLOAT_EQ(scroll.GetVerticalOffset(), 12.0f);
    box->Update(1.0f / 60.0f);
    // Empties the batcher so that quad 0 is the first one of this Render.
    batcher->Reset();
    box->Render();
    ASSERT_GE(QuadCount(), 5);
    EXPECT_FLOAT_EQ(QuadCorner(0).x, 100.0f);
    // The first line is still recorded although it has moved above the box, to 40 - 12 = 28.
    EXPECT_FLOAT_EQ(QuadCorner(0).y, 28.0f);
    // The second line is the first one fully in view.
    EXPECT_FLOAT_EQ(QuadCorner(5).y, 40.0f);
    // The translation is the real one again after the draw.
    EXPECT_FLOAT_EQ(box->GetTranslation().y, 40.0f);
}

} // namespace
} // namespace velmar
