// TextEntity2D: one text in a bitmap font, whose size follows the text.
//
// The text is UCS-2; SetText expands "{name}" references to global variables
// at the time of the call. Every change of text, font, shadow or alignment
// re-derives the size (TextChanged): the width of the first line (up to the
// first character below 32) and the font's line height, 2 more each with the
// shadow (drawn 2 units right and down), and an even whole size in an axis
// that is centred, so that the centre stays on whole units. Without a font
// nothing is drawn and the size stays as it was.
//
// The entity holds one reference of its font, given back through the font
// container.
//
//     TextEntity2D* label = static_cast<TextEntity2D*>(entities->Create("label", "TextEntity2D"));
//     label->SetFont(FontContainer::GetInstance()->GetFont(String("Courier New_8"))); // then release yours
//     label->SetText(WideString(u"Score: {score}"));
#pragma once

#include "Foundation/WideString.h"
#include "World/Interface/Entity2D.h"

#include <cstdint>

namespace velmar
{

class Font;

class TextEntity2D : public Entity2D
{
public:
    TextEntity2D();
    // Gives the font back.
    ~TextEntity2D() override;

    // The text at the world transform, then the children.
    void Render() override;
    void SetAlignment(int32_t x, int32_t y) override;
    void SetXAlignment(int32_t x) override;
    void SetYAlignment(int32_t y) override;
    // Re-derives the size from the text (see the head comment).
    virtual void TextChanged();

    // Variable references are expanded now.
    void SetText(const WideString& value);
    const WideString& GetText() const { return text; }
    // Takes a reference of its own on the new font (null: none).
    void SetFont(Font* value);
    Font* GetFont() const { return font; }
    void SetShadow(bool on);
    bool GetShadow() const { return shadow; }

private:
    WideString text;
    Font* font = nullptr;
    bool shadow = false;
};

} // namespace velmar
