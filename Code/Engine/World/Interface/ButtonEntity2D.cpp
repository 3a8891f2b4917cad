// ButtonEntity2D: the two looks of a button (see ButtonEntity2D.h).
#include "World/Interface/ButtonEntity2D.h"

#include "Graphics/Render2DManager.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/TexturedLook.h"

namespace velmar
{

// Draws one textured quad per button, choosing the material afresh on each Render from the mouse
// state, and then the children. The two looks are set and released independently of each other.
ButtonEntity2D::ButtonEntity2D()
{
    AddKindBits(Entity2DKind::Button);
}

ButtonEntity2D::~ButtonEntity2D()
{
    ReleaseTexturedLook(texture, material);
    ReleaseTexturedLook(highlightTexture, highlightMaterial);
}

void ButtonEntity2D::SetTexture(const String& textureName)
{
    SetTexturedLook(textureName, texture, material);
}

void ButtonEntity2D::SetHighlightTexture(const String& textureName)
{
    SetTexturedLook(textureName, highlightTexture, highlightMaterial);
}

void ButtonEntity2D::Render()
{
    if (!GetRender())
    {
        return;
    }
    // Must come before the test below, which reads its result, and before the children, which
    // multiply it in. At zero their product is zero too, so skipping them loses nothing.
    UpdateColour();
    if (!(GetEffectiveTransparency() > 0.0f))
    {
        return;
    }
    // With this off only the button's own quad is skipped.
    if (GetRenderIndividual())
    {
        Material* look = IsMouseOver() ? highlightMaterial : material;
        Render2DManager* batcher = Render2DManager::GetInstance();
        if (batcher != nullptr && look != nullptr)
        {
            batcher->SetTransform(GetWorldTransform());
            batcher->AddQuad(0.0f, 0.0f, GetWidth(), GetHeight(), 0.0f, 0.0f, 1.0f, 1.0f, GetPackedColour(), look);
        }
        DrawDebugBounds();
    }
    RenderChildren();
}

} // namespace velmar
