// TextureContainer: lookup, load on miss and the default texture. See
// TextureContainer.h.
#include "Graphics/TextureContainer.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DTexture.h"

namespace velmar
{

namespace
{

// Hands out counted references to textures, loading one when its name is not held yet. The
// constructor must register the creator first, since both its own Create call and later ones name
// "D3DTexture". GetTexture looks up the stripped key, then creates and loads. If either of those
// steps fails, it falls back on the default texture made by the constructor.
Texture* CreateD3DTexture()
{
    return new D3DTexture();
}

} // namespace

TextureContainer::TextureContainer()
{
    RegisterCreator(String("D3DTexture"), &CreateD3DTexture);
    defaultTexture = MapContainer<Texture>::Create(String("Default Texture"), String("D3DTexture"));
    if (defaultTexture != nullptr)
    {
        defaultTexture->CreateDefault();
    }
}

TextureContainer::~TextureContainer() = default;

Texture* TextureContainer::GetDefaultTexture()
{
    if (defaultTexture != nullptr)
    {
        defaultTexture->SetReferenceCount(defaultTexture->GetReferenceCount() + 1);
    }
    return defaultTexture;
}

Texture* TextureContainer::CreateTexture(const String& name, const String& typeName)
{
    return MapContainer<Texture>::Create(name, typeName.IsEmpty() ? String("D3DTexture") : typeName);
}

Texture* TextureContainer::GetTexture(const String& name)
{
    const String key = name.StripExtension();
    if (Texture* held = Acquire(key))
    {
        return held;
    }
    Texture* texture = MapContainer<Texture>::Create(key, String("D3DTexture"));
    if (texture == nullptr)
    {
        return GetDefaultTexture();
    }
    if (!loadOnMiss)
    {
        return texture;
    }
    // Load runs with an empty folder, and the folder is put back before the result is tested, so
    // both outcomes leave the loaders' note intact.
    const String folder = currentFolder;
    currentFolder = String("");
    const bool loaded = texture->Load(key, false);
    currentFolder = folder;
    if (!loaded)
    {
        // Without this release the empty texture would stay under the key, and the next request
        // would get it from Acquire instead of trying the file again.
        Release(texture);
        LogLine("Warning: TextureContainer::GetTexture(), unable to find texture %s.dds\r\n", key.GetText());
        return GetDefaultTexture();
    }
    return texture;
}

void TextureContainer::ReleaseResource(Resource* resource)
{
    if (TextureContainer* container = GetInstance(); container != nullptr && resource != nullptr)
    {
        container->Release(static_cast<Texture*>(resource));
    }
}

} // namespace velmar
