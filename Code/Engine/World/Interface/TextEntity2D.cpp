// TextEntity2D: a text whose size follows it (see TextEntity2D.h).
#include "World/Interface/TextEntity2D.h"

#include "Foundation/VariableContainer.h"
#include "Graphics/Font.h"
#include "Graphics/FontContainer.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/TextRenderer.h"
#include "World/Interface/Entity2DKinds.h"

namespace velmar
{
namespace
{

// Shadows are drawn 2 units right and down.
constexpr float ShadowOffset = 2.0f;

// A centred size: its whole part, made even (upwards), so the centre falls
// on a whole unit.
float EvenWhole(float value)
{
    // The cast drops the fraction before the parity test: 12.9 gives 12 and stays, 13.7 gives 13
    // and becomes 14, whose half is the whole number 7.
    float whole = static_cast<float>(static_cast<int64_t>(value));
    if (static_cast<int64_t>(whole) % 2 != 0)
    {
        whole += 1.0f;
    }
    return whole;
}

} // namespace

TextEntity2D::TextEntity2D()
{
    AddKindBits(Entity2DKind::Text);
}

TextEntity2D::~TextEntity2D()
{
    if (font != nullptr)
    {
        if (FontContainer* fonts = FontContainer::GetInstance())
        {
            fonts->Release(font);
        }
        font = nullptr;
    }
}

void TextEntity2D::SetText(const WideString& value)
{
    const VariableContainer* variables = VariableContainer::GetInstance();
    // Only the expanded text is kept, so a later change of a variable shows up only when SetText
    // is called again.
    text = variables != nullptr ? variables->ExpandVariables(value) : value;
    TextChanged();
}

void TextEntity2D::SetFont(Font* value)
{
    FontContainer* fonts = FontContainer::GetInstance();
    // Counting the new font before releasing the old one keeps a font alive when it is set again
    // while this entity holds its last reference.
    if (value != nullptr)
    {
        value->SetReferenceCount(value->GetReferenceCount() + 1);
    }
    if (font != nullptr && fonts != nullptr)
    {
        fonts->Release(font);
    }
    font = value;
    TextChanged();
}

void TextEntity2D::SetShadow(bool on)
{
    shadow = on;
    TextChanged();
}

void TextEntity2D::SetAlignment(int32_t x, int32_t y)
{
    // The base class stores the alignment first because TextChanged reads it back to decide which
    // axes need an even size.
    Entity2D::SetAlignment(x, y);
    TextChanged();
}

void TextEntity2D::SetXAlignment(int32_t x)
{
    Entity2D::SetXAlignment(x);
    TextChanged();
}

void TextEntity2D::SetYAlignment(int32_t y)
{
    Entity2D::SetYAlignment(y);
    TextChanged();
}

// Virtual, so the setters here reach the override of a text box, which reflows its lines and
// leaves its size alone. The shadow must be added before the rounding: a centred text 11 wide with
// a shadow is 13, then 14, while rounding first would give 12 + 2 only by luck and 14 + 2 for a
// width of 13, one unit more than needed.
void TextEntity2D::TextChanged()
{
    if (font == nullptr)
    {
        return;
    }
    const TextRenderer* renderer = TextRenderer::GetInstance();
    float newWidth = renderer != nullptr ? renderer->GetTextWidth(text.GetText(), font, true) : 0.0f;
    float newHeight = font->GetLineHeight();
    if (shadow)
    {
        newWidth += ShadowOffset;
        newHeight += ShadowOffset;
    }
    if (GetXAlignment() == AlignCentre)
    {
        newWidth = EvenWhole(newWidth);
    }
    if (GetYAlignment() == AlignCentre)
    {
        newHeight = EvenWhole(newHeight);
    }
    // The derived size, without the size setters that subclasses override.
    Entity2D::SetSize(newWidth, newHeight);
}

void TextEntity2D::Render()
{
    RenderFrame([this] {
        Render2DManager* batcher = Render2DManager::GetInstance();
        TextRenderer* renderer = TextRenderer::GetInstance();
        if (batcher != nullptr)
        {
            batcher->SetTransform(GetWorldTransform());
        }
        if (font != nullptr && renderer != nullptr)
        {
            // The shadow switch belongs to the shared renderer, not to the call, so it is set
            // before each draw; otherwise the text would take the setting of whatever was drawn
            // before it.
            renderer->shadow = shadow;
            renderer->DrawText(0.0f, 0.0f, GetPackedColour(), font, TextRenderer::AlignLeft, text.GetText());
        }
    });
}

} // namespace velmar
