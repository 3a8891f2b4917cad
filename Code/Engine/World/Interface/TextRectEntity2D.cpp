// TextRectEntity2D: word wrap, clipping and scrolling of a text box (see
// TextRectEntity2D.h).
#include "World/Interface/TextRectEntity2D.h"

#include "Graphics/Font.h"
#include "Graphics/TextRenderer.h"
#include "World/Interface/Entity2DKinds.h"

namespace velmar
{
namespace
{

// Breaks a text into lines that fit the box and draws them at the scroll offset. A change of size,
// text, font, shadow or alignment first updates the controller's scroll size and then calls
// Reflow, which must come second because it wraps to that scroll width. Reflow has SplitWords
// measure the words, fills lines through PlaceWord and AddLine, and leaves the result in the lines
// vector. Render hands over to the scroll controller, and RenderContents draws the stored lines
// without wrapping again.
constexpr char16_t Space = u' ';
constexpr char16_t LineFeed = u'\n';
// Shadows are drawn 2 units right and down.
constexpr float ShadowOffset = 2.0f;

float MeasureUnits(const std::vector<char16_t>& units, const Font* font)
{
    const TextRenderer* renderer = TextRenderer::GetInstance();
    if (renderer == nullptr)
    {
        return 0.0f;
    }
    // GetTextWidth reads up to a terminator, which the collected units lack, so a copy gets one.
    std::vector<char16_t> text(units);
    text.push_back(0);
    return renderer->GetTextWidth(text.data(), font, true);
}

WideString ToWide(const std::vector<char16_t>& units)
{
    // The data pointer of an empty vector may be null, so an empty line is built without it.
    if (units.empty())
    {
        return WideString();
    }
    return WideString(units.data(), units.data() + units.size());
}

} // namespace

TextRectEntity2D::TextRectEntity2D() : scrollController(this)
{
    AddKindBits(Entity2DKind::TextRect);
    SetMouseInput(false);
}

TextRectEntity2D::~TextRectEntity2D() = default;

void TextRectEntity2D::Update(float dt)
{
    if (IsActive())
    {
        scrollController.Update(dt);
    }
}

// Unlike the base class this does not use RenderFrame: the controller sets the transform and clip
// rectangle, and the lines are drawn from RenderContents.
void TextRectEntity2D::Render()
{
    if (!GetRender())
    {
        return;
    }
    UpdateColour();
    if (GetEffectiveTransparency() > 0.0f)
    {
        scrollController.Render();
    }
}

void TextRectEntity2D::SetSize(float newWidth, float newHeight)
{
    Entity2D::SetSize(newWidth, newHeight);
    scrollController.UpdateScrollSize();
    Reflow();
}

void TextRectEntity2D::SetWidth(float newWidth)
{
    Entity2D::SetWidth(newWidth);
    scrollController.UpdateScrollSize();
    Reflow();
}

void TextRectEntity2D::SetHeight(float newHeight)
{
    Entity2D::SetHeight(newHeight);
    scrollController.UpdateScrollSize();
    Reflow();
}

void TextRectEntity2D::TextChanged()
{
    scrollController.UpdateScrollSize();
    Reflow();
}

// A word is stored when the character behind it is reached, which also tells whether it ends its
// line. For "a b", two line feeds and "c" the result is "a", "b" ending its line, an empty word
// ending its line, and "c".
std::vector<TextRectEntity2D::Word> TextRectEntity2D::SplitWords() const
{
    std::vector<Word> words;
    std::vector<char16_t> current;
    const Font* textFont = GetFont();
    for (const char16_t* c = GetText().GetText(); c != nullptr && *c != 0; ++c)
    {
        if (*c != Space && *c != LineFeed)
        {
            current.push_back(*c);
        }
        else if (!current.empty())
        {
            words.push_back(Word{ToWide(current), MeasureUnits(current, textFont), *c == LineFeed});
            current.clear();
        }
        else if (*c == LineFeed)
        {
            // A line feed behind a space ends the word before it; a second
            // line feed in a row makes an empty line.
            if (!words.empty() && !words.back().endsLine)
            {
                words.back().endsLine = true;
            }
            else
            {
                words.push_back(Word{WideString(), 0.0f, true});
            }
        }
    }
    // The last word has no separator behind it to store it.
    if (!current.empty())
    {
        words.push_back(Word{ToWide(current), MeasureUnits(current, textFont), false});
    }
    return words;
}

void TextRectEntity2D::AddLine(LineFill& fill)
{
    lines.push_back(ToWide(fill.line));
    fill.line.clear();
    fill.lineWidth = 0.0f;
}

// Leaves the word, or the last piece of a split one, in fill.line for the caller to continue or
// finish. With a wrap width of 25 and no shadow, a word of five characters, each 10 wide, gives
// two lines of two characters and leaves one character with a line width of 10, behind which the
// next word may still fit.
void TextRectEntity2D::PlaceWord(LineFill& fill, const Word& word)
{
    // A word that ends its line needs no width here, since the caller's AddLine sets it back to 0.
    if (!word.endsLine)
    {
        fill.lineWidth = word.width;
    }
    const char16_t* units = word.text.GetText();
    const int32_t length = word.text.Length();
    if (fill.wrapWidth >= word.width + fill.extra)
    {
        fill.line.assign(units, units + length);
        return;
    }
    // Wider than the box: split between characters, at least one a line.
    fill.line.clear();
    fill.lineWidth = 0.0f;
    for (int32_t i = 0; i < length; ++i)
    {
        const std::vector<char16_t> one{units[i]};
        const float characterWidth = MeasureUnits(one, GetFont());
        // The empty test accepts a character wider than the box, so no empty line is stored ahead
        // of it.
        if (fill.wrapWidth >= fill.lineWidth + characterWidth + fill.extra || fill.line.empty())
        {
            fill.line.push_back(units[i]);
            fill.lineWidth += characterWidth;
        }
        else
        {
            lines.push_back(ToWide(fill.line));
            fill.line = one;
            fill.lineWidth = characterWidth;
        }
    }
}

// Without a font the previous lines stay. For example, with a wrap width of 100, no shadow, a
// space of 4 and words of 40, 50 and 30, the second word joins the first (50 + 40 + 4 = 94), while
// the third would need 30 + 94 + 4 = 128 and starts a new line. An exact fit still counts as
// fitting.
void TextRectEntity2D::Reflow()
{
    const Font* textFont = GetFont();
    if (textFont == nullptr)
    {
        return;
    }
    const std::vector<Word> words = SplitWords();
    const float spaceWidth = MeasureUnits(std::vector<char16_t>{Space}, textFont);
    LineFill fill;
    fill.extra = GetShadow() ? ShadowOffset : 0.0f;
    fill.wrapWidth = scrollController.scrollWidth;
    lines.clear();
    for (const Word& word : words)
    {
        if (word.text.IsEmpty())
        {
            if (!fill.line.empty())
            {
                AddLine(fill);
            }
            // An empty word stands for a blank line.
            lines.emplace_back();
        }
        else if (!fill.line.empty() && fill.wrapWidth >= word.width + fill.lineWidth + spaceWidth + fill.extra)
        {
            fill.line.push_back(Space);
            fill.line.insert(fill.line.end(), word.text.GetText(), word.text.GetText() + word.text.Length());
            if (word.endsLine)
            {
                AddLine(fill);
            }
            else
            {
                fill.lineWidth = word.width + spaceWidth + fill.lineWidth;
            }
        }
        else
        {
            if (!fill.line.empty())
            {
                // The line is stored without being cleared because PlaceWord replaces both its
                // text and, where still needed, its width.
                lines.push_back(ToWide(fill.line));
            }
            PlaceWord(fill, word);
            if (word.endsLine)
            {
                AddLine(fill);
            }
        }
    }
    // A text that does not end in a line feed leaves its last line unfinished.
    if (!fill.line.empty())
    {
        AddLine(fill);
    }
}

void TextRectEntity2D::RenderContents()
{
    const Font* textFont = GetFont();
    TextRenderer* renderer = TextRenderer::GetInstance();
    if (textFont == nullptr || renderer == nullptr)
    {
        return;
    }
    renderer->shadow = GetShadow();
    // The scroll offsets: the content translation against the real one,
    // which the controller has put back for this draw.
    const Vector2 offset = scrollController.GetContentTranslation() - GetTranslation();
    const float x = offset.x;
    float y = offset.y;
    // Lines outside the box are drawn too and left to the clip rectangle.
    for (const WideString& line : lines)
    {
        renderer->DrawText(x, y, GetPackedColour(), textFont, TextRenderer::AlignLeft, line.GetText());
        y += textFont->GetLineHeight();
    }
}

} // namespace velmar
