// TextRectEntity2D: a text box; a text entity of fixed size whose text is
// broken into lines that fit, drawn clipped to its rectangle and scrollable
// through its embedded ScrollbarController.
//
// The size is set by the loader or the script, never derived from the text.
// The wrap width is the controller's scroll width, so a box with a
// horizontal bar can hold lines wider than what it shows. Reflow splits the
// text into words at spaces and line feeds (a run of spaces counts as one,
// one line feed ends a line, each further one adds an empty line), then fills
// lines word by word: a word that does not fit behind the last one starts a
// new line, and a word wider than the box is split between characters,
// every line keeping at least one character. With the shadow on every line
// keeps 2 units for it. Lines run below the scroll height out of reach.
//
// Mouse input is off from construction, because the controller runs the
// box's own mouse handling at its unscrolled place.
//
//     TextRectEntity2D* box = static_cast<TextRectEntity2D*>(entities->Create("box", "TextRectEntity2D"));
//     box->SetSize(200, 48);
//     box->SetFont(font);
//     box->SetText(WideString(u"A long description ..."));
#pragma once

#include "Foundation/WideString.h"
#include "World/Interface/ScrollbarController.h"
#include "World/Interface/TextEntity2D.h"

#include <vector>

namespace velmar
{

class TextRectEntity2D : public TextEntity2D
{
public:
    TextRectEntity2D();
    ~TextRectEntity2D() override;

    // The controller's update, while active.
    void Update(float dt) override;
    // The colour, then, while visible at all, the controller's draw.
    void Render() override;
    // The lines, moved by the scroll offsets; the controller has set the
    // transform and the clip rectangle.
    void RenderContents() override;
    // The Entity2D behaviour, then the scroll size, then a reflow.
    void SetSize(float newWidth, float newHeight) override;
    void SetWidth(float newWidth) override;
    void SetHeight(float newHeight) override;
    // The scroll size, then a reflow; the size stays.
    void TextChanged() override;

    // Rebuilds the lines from the text (nothing without a font).
    void Reflow();
    const std::vector<WideString>& GetLines() const { return lines; }

    ScrollbarController& GetScrollController() { return scrollController; }
    const ScrollbarController& GetScrollController() const { return scrollController; }

private:
    struct Word
    {
        WideString text;
        float width;
        bool endsLine;
    };

    // The state of one reflow's line filling.
    struct LineFill
    {
        std::vector<char16_t> line;
        float lineWidth = 0.0f;
        float wrapWidth = 0.0f;
        float extra = 0.0f;
    };

    std::vector<Word> SplitWords() const;
    // Puts the word at the start of the current line, split between
    // characters when it is wider than the wrap width.
    void PlaceWord(LineFill& fill, const Word& word);
    void AddLine(LineFill& fill);

    std::vector<WideString> lines;
    ScrollbarController scrollController;
};

} // namespace velmar
