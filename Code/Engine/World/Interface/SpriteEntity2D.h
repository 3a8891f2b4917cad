// SpriteEntity2D: a 2D entity that draws a Sprite2D stretched over its own
// rectangle, tinted by its colour and faded by its effective transparency.
//
// It holds one counted reference on its sprite (none: nothing of its own is
// drawn; a sprite that is not drawable, see Sprite2D.h, likewise). While the
// mouse is over it or it is being dragged, and it is enabled, it shows the
// sprite's highlight look: the highlight material instead of the normal one,
// or drawn over it when overlay highlight is on; a sprite without a
// highlight material shows its normal look.
//
//     auto* icon = static_cast<SpriteEntity2D*>(Entity2DContainer::GetInstance()->Create("icon", "SpriteEntity2D"));
//     icon->SetSpriteByName("Icon");
#pragma once

#include "Foundation/String.h"
#include "World/Interface/Entity2D.h"

namespace velmar
{

class Sprite2D;

class SpriteEntity2D : public Entity2D
{
public:
    SpriteEntity2D();
    ~SpriteEntity2D() override;

    void Render() override;

    // Gives back the old sprite and takes a reference on the new one (may be
    // null).
    void SetSprite(Sprite2D* newSprite);
    // The sprite of that name, or none when no sprite has it.
    void SetSpriteByName(const String& spriteName);
    Sprite2D* GetSprite() const { return sprite; }

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }
    bool GetOverlayHighlight() const { return overlayHighlight; }
    void SetOverlayHighlight(bool on) { overlayHighlight = on; }

private:
    Sprite2D* sprite = nullptr;
    bool enabled = true;
    bool overlayHighlight = false;
};

} // namespace velmar
