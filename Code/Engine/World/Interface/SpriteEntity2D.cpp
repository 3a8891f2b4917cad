// SpriteEntity2D: drawing a sprite over the entity's rectangle (see
// SpriteEntity2D.h).
#include "World/Interface/SpriteEntity2D.h"

#include "Graphics/Render2DManager.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/Sprite2D.h"
#include "World/Interface/Sprite2DContainer.h"

namespace velmar
{

// Draws a sprite over the entity's rectangle as one or two quads queued on the 2D batcher.
// SetSprite is the one place that changes the held reference: SetSpriteByName goes through it, and
// the destructor passes null to give the last one back. Render works out from the mouse, drag and
// enabled state which of the sprite's materials to use on each draw, so no highlight state is
// stored.
SpriteEntity2D::SpriteEntity2D()
{
    AddKindBits(Entity2DKind::Sprite);
}

SpriteEntity2D::~SpriteEntity2D()
{
    SetSprite(nullptr);
}

// The new sprite is counted before the old one is released, so setting the sprite that is already
// held cannot drop its count to zero in between.
void SpriteEntity2D::SetSprite(Sprite2D* newSprite)
{
    if (newSprite != nullptr)
    {
        newSprite->SetReferenceCount(newSprite->GetReferenceCount() + 1);
    }
    if (sprite != nullptr)
    {
        // Without the container (engine shutdown) the sprites are gone already.
        if (Sprite2DContainer* sprites = Sprite2DContainer::GetInstance())
        {
            sprites->Release(sprite);
        }
    }
    sprite = newSprite;
}

void SpriteEntity2D::SetSpriteByName(const String& spriteName)
{
    Sprite2DContainer* sprites = Sprite2DContainer::GetInstance();
    SetSprite(sprites != nullptr ? sprites->Get(spriteName) : nullptr);
}

void SpriteEntity2D::Render()
{
    RenderFrame([this] {
        Render2DManager* batcher = Render2DManager::GetInstance();
        if (batcher != nullptr && sprite != nullptr && sprite->IsDrawable())
        {
            batcher->SetTransform(GetWorldTransform());
            const bool highlighted = (IsMouseOver() || IsDragging()) && enabled;
            Material* highlight = sprite->GetHighlightMaterial();
            // Both looks share the normalised rectangle worked out from the normal material's
            // texture. The quad starts at 0, 0 because the world transform already places it.
            const auto quad = [&](Material* material) {
                batcher->AddQuad(0.0f, 0.0f, GetWidth(), GetHeight(), sprite->GetU(), sprite->GetV(),
                                 sprite->GetUWidth(), sprite->GetVHeight(), GetPackedColour(), material);
            };
            if (!highlighted || highlight == nullptr)
            {
                quad(sprite->GetMaterial());
            }
            else if (overlayHighlight)
            {
                // The normal look is queued first so that the highlight lands on top of it.
                quad(sprite->GetMaterial());
                quad(highlight);
            }
            else
            {
                quad(highlight);
            }
        }
    });
}

} // namespace velmar
