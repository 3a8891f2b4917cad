// TextRenderer: measures and draws text in bitmap fonts; also the one font
// container.
//
// Text is UCS-2 (char16_t, ending with 0); colours are packed ARGB. Every
// drawn character is a quad of the 2D batcher in the font's material, so it
// lands in the frame's 2D batch at the batcher's current transform:
//   - a character with a glyph: the pen moves by the glyph's bearing, the
//     quad (glyph width x line height, both times the scale) is drawn, then
//     the pen moves by the advance (by the default width less the bearing in
//     fixed-width mode); with the shadow on, a black quad at half the text's
//     alpha is drawn first, 2 units right and down;
//   - a character without one: an invisible quad (alpha 0) of the default
//     width and line height, unscaled, and the pen moves by the default width;
//   - a line feed followed by more text, while line breaks are on: the pen
//     returns to the start x, moves down one line height and the next line
//     is aligned again; a line feed draws nothing.
// Alignment (0 left, 1 centre, 2 right) moves the start of each line left by
// its width (or half of it), rounded up to a whole unit.
//
// GetTextWidth measures up to the first character below 32 (the end, a line
// feed or any other control character), unscaled: the bearing plus advance
// of each glyph, the default width for a character without one, and the
// default width for every character in fixed-width mode when asked to.
//
// The settings are public: callers set the scales and the shadow for one
// draw and put them back afterwards (ResetSettings restores the initial
// ones: scale 1 x 1, shadow on, fixed width off, line breaks on). A null
// font or text draws nothing and measures 0.
//
//     TextRenderer* text = TextRenderer::GetInstance();
//     text->Printf(2, 16, 0xFFFFFFFF, font, TextRenderer::AlignLeft, "%d fps", fps);
#pragma once

#include "Foundation/Singleton.h"
#include "Graphics/FontContainer.h"

#include <cstdint>

namespace velmar
{

class TextRenderer : public FontContainer, public Singleton<TextRenderer>
{
public:
    static constexpr int AlignLeft = 0;
    static constexpr int AlignCentre = 1;
    static constexpr int AlignRight = 2;
    // Printf formats into this many bytes; longer output is cut there.
    static constexpr int PrintfBufferSize = 2048;

    TextRenderer() = default;
    ~TextRenderer() override = default;

    // The text renderer's own instance pointer (the font container's names
    // the same object).
    using Singleton<TextRenderer>::GetInstance;

    float GetTextWidth(const char16_t* text, const Font* font, bool useFixedWidth) const;
    void Align(float& penX, const char16_t* text, const Font* font, int alignment) const;
    void DrawText(float x, float y, uint32_t colour, const Font* font, int alignment, const char16_t* text) const;
    // printf rules into the buffer, widened from Latin-1 (the bytes 0x80 to
    // 0x9F, which Latin-1 leaves undefined, as '?'), then DrawText.
    void Printf(float x, float y, uint32_t colour, const Font* font, int alignment, const char* format, ...) const
        __attribute__((format(printf, 7, 8)));
    void ResetSettings();

    // The engine's default font ("Courier New_8"), which the overlays draw
    // with; the engine holds its reference and sets it here (null: none).
    void SetDefaultFont(Font* font) { defaultFont = font; }
    Font* GetDefaultFont() const { return defaultFont; }

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool shadow = true;
    bool fixedWidth = false;
    bool lineBreaks = true;

private:
    Font* defaultFont = nullptr;
};

} // namespace velmar
