// TexturedLook: one textured look of a button or progress bar (see
// TexturedLook.h).
#include "World/Interface/TexturedLook.h"

#include "Foundation/ResourceType.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/TextureContainer.h"

namespace velmar
{
namespace
{

// Swaps the texture and material of one look in two pointers that the caller owns and passes by
// reference. SetTexturedLook first gives the old pair back through ReleaseTexturedLook, then
// stores the new pair, whose references the caller keeps until one of the two functions is called
// again.
const char* const LookBaseMaterial = "+2DTextureVertexColourAlpha";
const char* const LookMaterialPrefix = "2DSpriteMaterial";

} // namespace

void ReleaseTexturedLook(Texture*& texture, Material*& material)
{
    if (texture != nullptr)
    {
        if (TextureContainer* textures = TextureContainer::GetInstance())
        {
            textures->Release(texture);
        }
        texture = nullptr;
    }
    if (material != nullptr)
    {
        if (MaterialContainer* materials = MaterialContainer::GetInstance())
        {
            materials->Release(material);
        }
        material = nullptr;
    }
}

void SetTexturedLook(const String& textureName, Texture*& texture, Material*& material)
{
    ReleaseTexturedLook(texture, material);
    TextureContainer* textures = TextureContainer::GetInstance();
    MaterialContainer* materials = MaterialContainer::GetInstance();
    // Both pointers are null at this point, so a caller that gets no look is not left with
    // released objects.
    if (textures == nullptr || materials == nullptr)
    {
        return;
    }
    texture = textures->GetTexture(textureName);
    MaterialResource* copy = materials->CreateCopy(String(LookBaseMaterial), LookMaterialPrefix);
    // AddTexture exists on static materials, so the type is checked before the cast; a copy of
    // another kind is kept without the texture.
    if (copy != nullptr && copy->GetResourceType() == ResourceType::StaticMaterial && texture != nullptr)
    {
        static_cast<StaticMaterial*>(copy)->AddTexture(texture, 0);
    }
    material = copy;
}

} // namespace velmar
