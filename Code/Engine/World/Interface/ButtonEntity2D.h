// ButtonEntity2D: a texture over the entity's rectangle that switches to a
// second texture while the mouse is over it.
//
// Each look has its texture (one counted reference through the texture
// container) and the entity's own copy of "+2DTextureVertexColourAlpha"
// holding it. A look whose texture was never set draws nothing. Clicks are
// read by the page logic from the clicked flag.
//
//     auto* ok = static_cast<ButtonEntity2D*>(Entity2DContainer::GetInstance()->Create("ok", "ButtonEntity2D"));
//     ok->SetTexture("OK");
//     ok->SetHighlightTexture("OKLit");
#pragma once

#include "Foundation/String.h"
#include "World/Interface/Entity2D.h"

namespace velmar
{

class Material;
class Texture;

class ButtonEntity2D : public Entity2D
{
public:
    ButtonEntity2D();
    ~ButtonEntity2D() override;

    void Render() override;

    void SetTexture(const String& textureName);
    void SetHighlightTexture(const String& textureName);

    Texture* GetTexture() const { return texture; }
    Texture* GetHighlightTexture() const { return highlightTexture; }
    Material* GetMaterial() const { return material; }
    Material* GetHighlightMaterial() const { return highlightMaterial; }

private:
    Material* material = nullptr;
    Material* highlightMaterial = nullptr;
    Texture* texture = nullptr;
    Texture* highlightTexture = nullptr;
};

} // namespace velmar
