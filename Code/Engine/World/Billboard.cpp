// Billboard: the material and its texture rectangle. See Billboard.h.
#include "World/Billboard.h"

#include "Foundation/ResourceType.h"
#include "Graphics/Material.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Texture.h"

namespace velmar
{

namespace
{

// Blend factor index of ONE.
constexpr int BlendOne = 1;

void GiveBack(Material* material)
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (material != nullptr && materials != nullptr)
    {
        materials->Release(material);
    }
}

} // namespace

Billboard::Billboard() : Resource(ResourceType::Billboard) {}

Billboard::~Billboard()
{
    // Returns the reference SetMaterial took on the current material.
    GiveBack(material);
}

void Billboard::SetMaterial(Material* newMaterial, float x, float y, float newWidth, float newHeight)
{
    // The new reference first: the old and the new may be one material.
    if (newMaterial != nullptr)
    {
        if (MaterialContainer* materials = MaterialContainer::GetInstance())
        {
            materials->AddReference(newMaterial);
        }
    }
    GiveBack(material);
    material = newMaterial;

    // Without a usable texture the divisor stays 1, so the rectangle's values pass through
    // unscaled and nothing is divided by zero.
    float texelsWide = 1.0f;
    float texelsHigh = 1.0f;
    const Texture* texture =
        material != nullptr && material->GetTextureCount() > 0 ? material->GetTexture(0) : nullptr;
    if (texture != nullptr && texture->GetWidth() > 0 && texture->GetHeight() > 0)
    {
        texelsWide = static_cast<float>(texture->GetWidth());
        texelsHigh = static_cast<float>(texture->GetHeight());
    }
    // Turns texels into fractions of the first texture. On a 256-texel-wide texture, x = 64 and a
    // width of 128 give u = 0.25 and width = 0.5.
    u = x / texelsWide;
    v = y / texelsHigh;
    // A size of zero selects the texture's full extent, 1.0, on that axis, whatever the offset is.
    width = newWidth != 0.0f ? newWidth / texelsWide : 1.0f;
    height = newHeight != 0.0f ? newHeight / texelsHigh : 1.0f;
    // False only for a material whose source and destination factors are both ONE, which is
    // additive blending; having no material counts as blended.
    blended = material == nullptr || !(material->GetSrcBlend() == BlendOne && material->GetDestBlend() == BlendOne);
}

void Billboard::GetTextureRectangle(float& outU, float& outV, float& outWidth, float& outHeight) const
{
    outU = u;
    outV = v;
    outWidth = width;
    outHeight = height;
}

} // namespace velmar
