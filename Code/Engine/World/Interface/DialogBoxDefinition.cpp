// DialogBoxDefinition: the nine-piece layout and looks of a dialog box (see
// DialogBoxDefinition.h).
#include "World/Interface/DialogBoxDefinition.h"

#include "Foundation/ResourceType.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"

namespace velmar
{

DialogBoxDefinition::DialogBoxDefinition() : Resource(ResourceType::DialogBoxDefinition) {}

DialogBoxDefinition::~DialogBoxDefinition()
{
    ReleaseTextures();
}

void DialogBoxDefinition::ReleaseTextures()
{
    TextureContainer* container = TextureContainer::GetInstance();
    for (Texture*& texture : textures)
    {
        // Without the texture container (engine shutdown) the textures are gone.
        if (texture != nullptr && container != nullptr)
        {
            container->Release(texture);
        }
        texture = nullptr;
    }
}

void DialogBoxDefinition::SetProperties(Texture* const newTextures[LookCount], const String newMaterialNames[LookCount],
                                        const float offsets[2 * LookCount], float left, float centre, float right,
                                        float top, float middle, float bottom)
{
    // References on the new ones first: a texture may be given again.
    for (int look = 0; look < LookCount; ++look)
    {
        if (newTextures[look] != nullptr)
        {
            newTextures[look]->SetReferenceCount(newTextures[look]->GetReferenceCount() + 1);
        }
    }
    ReleaseTextures();
    for (int look = 0; look < LookCount; ++look)
    {
        textures[look] = newTextures[look];
        materialNames[look] = newMaterialNames[look];
        offsetU[look] = offsets[2 * look];
        offsetV[look] = offsets[2 * look + 1];
    }
    leftWidth = left;
    centreWidth = centre;
    rightWidth = right;
    topHeight = top;
    centreHeight = middle;
    bottomHeight = bottom;
    totalWidth = left + centre + right;
    totalHeight = top + middle + bottom;
}

} // namespace velmar
