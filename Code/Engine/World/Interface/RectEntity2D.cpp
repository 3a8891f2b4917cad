// RectEntity2D: a clipping viewport whose controller does the work (see
// RectEntity2D.h).
#include "World/Interface/RectEntity2D.h"

#include "World/Interface/Entity2DKinds.h"

namespace velmar
{

RectEntity2D::RectEntity2D() : scrollController(this)
{
    AddKindBits(Entity2DKind::Rect);
    SetMouseInput(false);
}

RectEntity2D::~RectEntity2D() = default;

void RectEntity2D::Update(float dt)
{
    if (IsActive())
    {
        // Entity2D::Update is not called from here: the controller runs the rect's own mouse
        // handling as well as its scrolling.
        scrollController.Update(dt);
    }
}

void RectEntity2D::Render()
{
    if (!GetRender())
    {
        return;
    }
    // Comes before the transparency test, so a fully transparent rect still has its colour
    // updated; only a rect with rendering off skips it.
    UpdateColour();
    if (GetEffectiveTransparency() > 0.0f)
    {
        scrollController.Render();
    }
}

void RectEntity2D::RenderContents() {}

void RectEntity2D::SetSize(float newWidth, float newHeight)
{
    // The base setter goes first so that the controller works from the new size, as in the two
    // setters below.
    Entity2D::SetSize(newWidth, newHeight);
    scrollController.UpdateScrollSize();
}

void RectEntity2D::SetWidth(float newWidth)
{
    Entity2D::SetWidth(newWidth);
    scrollController.UpdateScrollSize();
}

void RectEntity2D::SetHeight(float newHeight)
{
    Entity2D::SetHeight(newHeight);
    scrollController.UpdateScrollSize();
}

} // namespace velmar
