// Sprite2D: materials and texture rectangle of a sprite (see Sprite2D.h).
#include "World/Interface/Sprite2D.h"

#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Graphics/Material.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureStage.h"

namespace velmar
{

// Prepares sprite materials and works out which part of a texture a sprite shows.
// CopySpriteMaterial makes a material copy carrying a given texture, while a Sprite2D holds
// container references on a normal and a highlight material. SetProperties swaps those references
// and converts the texel rectangle into texture coordinates, and the destructor gives the
// references back.
Material* CopySpriteMaterial(MaterialContainer& materials, const String& base, Texture* texture)
{
    MaterialResource* copy = materials.CreateCopy(base, nullptr);
    // Only a static material gets the texture and address modes; a copy of another type is
    // returned unchanged, and a failed copy as null.
    if (copy != nullptr && copy->GetResourceType() == ResourceType::StaticMaterial)
    {
        auto* material = static_cast<StaticMaterial*>(copy);
        material->AddTexture(texture, 0);
        if (TextureStage* stage = material->GetStage(0))
        {
            stage->addressU = SpriteAddressMode;
            stage->addressV = SpriteAddressMode;
            stage->addressW = SpriteAddressMode;
        }
    }
    return copy;
}

Sprite2D::Sprite2D() : Resource(ResourceType::Sprite2D) {}

Sprite2D::~Sprite2D()
{
    ReleaseMaterials();
}

void Sprite2D::ReleaseMaterials()
{
    // Without the material container (engine shutdown) there is no one left
    // to give the references back to.
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        if (material != nullptr)
        {
            materials->Release(material);
        }
        if (highlightMaterial != nullptr)
        {
            materials->Release(highlightMaterial);
        }
    }
    // Cleared even without a container, so that a later call or the destructor cannot release the
    // same reference twice.
    material = nullptr;
    highlightMaterial = nullptr;
}

void Sprite2D::SetProperties(Material* newMaterial, Material* newHighlightMaterial, float newX, float newY,
                             float newWidth, float newHeight)
{
    // References on the new ones first: a material may be given again.
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        if (newMaterial != nullptr)
        {
            materials->AddReference(newMaterial);
        }
        if (newHighlightMaterial != nullptr)
        {
            materials->AddReference(newHighlightMaterial);
        }
    }
    ReleaseMaterials();
    material = newMaterial;
    highlightMaterial = newHighlightMaterial;
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;

    const Texture* texture = nullptr;
    // The first texture of the normal material alone sets the scale; the highlight material is
    // drawn with the same coordinates.
    if (material != nullptr && material->GetTextureCount() > 0)
    {
        texture = material->GetTexture(0);
    }
    // Also keeps the divisions below from meeting a zero size. The new materials and rectangle
    // stay stored; only the coordinates are zeroed.
    if (texture == nullptr || texture->GetWidth() <= 0 || texture->GetHeight() <= 0)
    {
        drawable = false;
        u = v = 0.0f;
        uWidth = vHeight = 0.0f;
        LogLine("Warning: Sprite2D::SetProperties(), the material of the sprite %s has no texture; it is not "
                "drawn\r\n",
                GetName().GetText());
        return;
    }
    const float textureWidth = static_cast<float>(texture->GetWidth());
    const float textureHeight = static_cast<float>(texture->GetHeight());
    u = x / textureWidth;
    v = y / textureHeight;
    // A size of 0 stands for the texture's full extent. On a 256 x 128 texture, x 64, y 32, width
    // 128 and height 0 give u 0.25, v 0.25, uWidth 0.5 and vHeight 1.
    uWidth = width != 0.0f ? width / textureWidth : 1.0f;
    vHeight = height != 0.0f ? height / textureHeight : 1.0f;
    drawable = true;
}

} // namespace velmar
