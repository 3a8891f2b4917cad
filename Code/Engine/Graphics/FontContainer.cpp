// FontContainer: finding and loading fonts. See FontContainer.h.
#include "Graphics/FontContainer.h"

#include "Graphics/TextureContainer.h"

namespace velmar
{

// Looks the name up among the held fonts first and creates one only on a miss, so a font already
// held comes back without another load; a failed load gives the new reference back before null is
// returned.
Font* FontContainer::GetFont(const String& name)
{
    if (Font* held = Acquire(name))
    {
        return held;
    }
    Font* font = Create(name, String(""));
    if (font == nullptr)
    {
        return nullptr;
    }
    const TextureContainer* textures = TextureContainer::GetInstance();
    if (textures != nullptr && textures->GetLoadOnMiss() && !font->Load(name))
    {
        Release(font);
        return nullptr;
    }
    return font;
}

void FontContainer::ReleaseResource(Resource* resource)
{
    if (FontContainer* container = GetInstance(); container != nullptr && resource != nullptr)
    {
        container->Release(static_cast<Font*>(resource));
    }
}

} // namespace velmar
