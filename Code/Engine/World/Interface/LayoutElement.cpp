// LayoutElement: the children and the font of a layout element (see
// LayoutElement.h).
#include "World/Interface/LayoutElement.h"

#include "Graphics/Font.h"
#include "Graphics/FontContainer.h"

namespace velmar
{

LayoutElement::LayoutElement() = default;

LayoutElement::~LayoutElement()
{
    TakeFont(nullptr);
}

void LayoutElement::TakeFont(Font* newFont)
{
    // The same font again keeps the caller's reference alive, so the old
    // one can go first. Without the font container (engine shutdown) the
    // fonts are gone already.
    if (font != nullptr)
    {
        FontContainer::ReleaseResource(font);
    }
    font = newFont;
}

LayoutElement& LayoutElement::AddChild()
{
    children.push_back(std::make_unique<LayoutElement>());
    return *children.back();
}

} // namespace velmar
