// TextRenderer: text width, alignment and drawing. See TextRenderer.h.
#include "Graphics/TextRenderer.h"

#include "Graphics/Render2DManager.h"
#include "Graphics/StaticMaterial.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace velmar
{

namespace
{

// The top byte is alpha, as in the shadow calculation below, so this colour has alpha 0.
constexpr uint32_t InvisibleColour = 0x000000FF;
constexpr float ShadowOffset = 2.0f;

} // namespace

// Measures one line in unscaled font units; callers apply scaleX. Fixed width counts only when
// both the setting and the argument ask for it.
float TextRenderer::GetTextWidth(const char16_t* text, const Font* font, bool useFixedWidth) const
{
    if (text == nullptr || font == nullptr)
    {
        return 0.0f;
    }
    float width = 0.0f;
    // Any code below 32 ends the measurement, which covers the terminator and the line feed, so
    // each line of a longer text is aligned by its own width.
    for (const char16_t* c = text; *c >= 32; ++c)
    {
        const FontGlyph* glyph = font->FindGlyph(*c);
        if ((fixedWidth && useFixedWidth) || glyph == nullptr)
        {
            width += font->GetDefaultWidth();
        }
        else
        {
            width += glyph->bearing + glyph->advance;
        }
    }
    return width;
}

// Moves the pen left from the anchor, by half the width or all of it; other alignments leave it
// alone. The shift is rounded up to a whole unit: a width of 101 at scale 1 centres by 51, not
// 50.5.
void TextRenderer::Align(float& penX, const char16_t* text, const Font* font, int alignment) const
{
    const float width = GetTextWidth(text, font, true);
    if (alignment == AlignCentre)
    {
        penX -= std::ceil(width * scaleX * 0.5f);
    }
    else if (alignment == AlignRight)
    {
        penX -= std::ceil(width * scaleX);
    }
}

void TextRenderer::DrawText(float x, float y, uint32_t colour, const Font* font, int alignment,
                            const char16_t* text) const
{
    Render2DManager* batcher = Render2DManager::GetInstance();
    if (font == nullptr || text == nullptr || batcher == nullptr)
    {
        return;
    }
    Material* material = font->GetMaterial();
    float penX = x;
    float penY = y;
    const float startX = x;
    Align(penX, text, font, alignment);
    // The shadow is black with about half the text's alpha, so it fades along with the text: alpha
    // 255 gives 128, and 128 gives 64.
    const auto shadowAlpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) / 255.0f * 128.0f);
    const uint32_t shadowColour = shadowAlpha << 24;

    for (const char16_t* c = text; *c != 0; ++c)
    {
        if (*c == 10)
        {
            // A line feed at the very end starts no new line, and with line breaks off it is
            // skipped without moving the pen.
            if (lineBreaks && c[1] != 0)
            {
                penX = startX;
                penY += font->GetLineHeight() * scaleY;
                // The pen went back to the unaligned x first, so the new line's shift does not add
                // to that of the line before.
                Align(penX, c + 1, font, alignment);
            }
            continue;
        }
        const FontGlyph* glyph = font->FindGlyph(*c);
        if (glyph == nullptr)
        {
            batcher->AddQuad(penX, penY, font->GetDefaultWidth(), font->GetLineHeight(), 0.0f, 0.0f, 1.0f, 1.0f,
                             InvisibleColour, material);
            penX += font->GetDefaultWidth() * scaleX;
            continue;
        }
        penX += glyph->bearing * scaleX;
        const float height = font->GetLineHeight() * scaleY;
        const float width = glyph->width * scaleX;
        if (shadow)
        {
            // Queued before the glyph itself, with the same texture area and size. The offset is
            // not scaled with the text.
            batcher->AddQuad(penX + ShadowOffset, penY + ShadowOffset, width, height, glyph->u, glyph->v,
                             glyph->textureWidth, glyph->textureHeight, shadowColour, material);
        }
        batcher->AddQuad(penX, penY, width, height, glyph->u, glyph->v, glyph->textureWidth, glyph->textureHeight,
                         colour, material);
        // The bearing was added before drawing, so in fixed width it is taken off here and each
        // glyph moves the pen by exactly the default width: with default 10 and bearing 2, 2 + 8.
        penX += (fixedWidth ? font->GetDefaultWidth() - glyph->bearing : glyph->advance) * scaleX;
    }
}

void TextRenderer::Printf(float x, float y, uint32_t colour, const Font* font, int alignment, const char* format,
                          ...) const
{
    if (format == nullptr)
    {
        return;
    }
    char buffer[PrintfBufferSize];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut to fit and still terminated, so the copy below stays inside the wide
    // buffer, which has the same number of elements.
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    if (written < 0)
    {
        return;
    }
    char16_t wide[PrintfBufferSize];
    size_t i = 0;
    for (; buffer[i] != 0; ++i)
    {
        const auto byte = static_cast<unsigned char>(buffer[i]);
        // Each byte becomes the character of the same code, as in Latin-1, where 0x80 to 0x9F are
        // control codes and not printable. The unsigned cast keeps bytes from 0x80 up from turning
        // negative.
        wide[i] = (byte >= 0x80 && byte <= 0x9F) ? u'?' : static_cast<char16_t>(byte);
    }
    wide[i] = 0;
    DrawText(x, y, colour, font, alignment, wide);
}

void TextRenderer::ResetSettings()
{
    scaleX = 1.0f;
    scaleY = 1.0f;
    shadow = true;
    fixedWidth = false;
    lineBreaks = true;
}

} // namespace velmar
