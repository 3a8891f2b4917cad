// Sprite2D: a named rectangle of a texture to draw, with an optional second
// look for when the mouse is over it (resource kind 21).
//
// The rectangle is given in texture pixels (x, y, width, height) and kept as
// normalised texture coordinates of the material's first texture: u = x /
// texture width, v = y / texture height, u width = width / texture width and
// v height = height / texture height, where a width or height of 0 stands for
// one whole texture width or height counted from x or y. The pixel rectangle
// is kept as given.
//
// The sprite holds one counted reference on each of its materials (through
// the material container) and gives them back when it is replaced or dies.
// A material without a texture in its first stage (or a null material) has
// no texture size to divide by: the sprite is then not drawable, and one
// warning says so when the properties are set, rather than one per frame.
//
//     Sprite2D* icon = Sprite2DContainer::GetInstance()->Create("Icon", String());
//     icon->SetProperties(material, highlight, 64, 32, 64, 64);
#pragma once

#include "Foundation/Resource.h"

#include <cstdint>

namespace velmar
{

class Material;
class MaterialContainer;
class String;
class Texture;

// The texture address mode of a sprite's material in all three directions
// (the material vocabulary's CLAMP): a sprite shows one picture, and its
// edges must not wrap.
constexpr int32_t SpriteAddressMode = 1;

// A new copy of the material base showing texture in its first stage with
// SpriteAddressMode, its creation reference for the caller; null when no
// copy can be made. A copy that is not a static material comes back as it
// was made.
Material* CopySpriteMaterial(MaterialContainer& materials, const String& base, Texture* texture);

class Sprite2D : public Resource
{
public:
    Sprite2D();
    ~Sprite2D() override;

    Sprite2D(const Sprite2D&) = delete;
    Sprite2D& operator=(const Sprite2D&) = delete;

    // Both materials (the highlight may be null) and the rectangle in
    // texture pixels.
    void SetProperties(Material* newMaterial, Material* newHighlightMaterial, float newX, float newY,
                       float newWidth, float newHeight);

    Material* GetMaterial() const { return material; }
    Material* GetHighlightMaterial() const { return highlightMaterial; }
    // False until properties with a textured material are set.
    bool IsDrawable() const { return drawable; }
    float GetU() const { return u; }
    float GetV() const { return v; }
    float GetUWidth() const { return uWidth; }
    float GetVHeight() const { return vHeight; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }

    // Whether a script holds the reference the sprite was created with (the
    // script functions' CreateSprite2D), the one it may give back.
    bool scriptReference = false;

private:
    void ReleaseMaterials();

    Material* material = nullptr;
    Material* highlightMaterial = nullptr;
    float u = 0.0f;
    float v = 0.0f;
    float uWidth = 0.0f;
    float vHeight = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool drawable = false;
};

} // namespace velmar
