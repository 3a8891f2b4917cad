// Sprite2DContainer: the sprites and the default sprite (see
// Sprite2DContainer.h).
#include "World/Interface/Sprite2DContainer.h"

#include "Foundation/ResourceType.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/TextureContainer.h"

namespace velmar
{
namespace
{

const char* const DefaultSpriteMaterial = "+2DTextureVertexColourAlpha";

} // namespace

Sprite2DContainer::Sprite2DContainer()
{
    CreateDefaultSprite();
}

Sprite2DContainer::~Sprite2DContainer()
{
    // While this object is whole; the sprites give their materials back.
    defaultSprite = nullptr;
    DeleteAll();
}

void Sprite2DContainer::CreateDefaultSprite()
{
    if (defaultSprite != nullptr)
    {
        return;
    }
    // Outside any world's group: it lives as long as the container.
    const String* group = GetCurrentGroup();
    const String groupName = group != nullptr ? *group : String();
    SetGroup(String());
    defaultSprite = Create(String(DefaultSpriteName), String());
    SetGroup(groupName);
    if (defaultSprite == nullptr)
    {
        return;
    }
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (materials == nullptr)
    {
        return;
    }
    MaterialResource* material = materials->CreateCopy(String(DefaultSpriteMaterial), nullptr);
    if (material == nullptr)
    {
        return;
    }
    if (material->GetResourceType() == ResourceType::StaticMaterial)
    {
        if (TextureContainer* textures = TextureContainer::GetInstance())
        {
            Texture* texture = textures->GetDefaultTexture();
            if (texture != nullptr)
            {
                static_cast<StaticMaterial*>(material)->AddTexture(texture, 0);
                textures->Release(texture);
            }
        }
    }
    defaultSprite->SetProperties(material, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
    // The sprite holds the material now.
    materials->Release(static_cast<Material*>(material));
}

} // namespace velmar
