// TextureContainer: the textures by name, with the default texture.
//
// GetTexture is the one way in: a request for "Wall", "Wall.dds" or
// "Wall.png" names the key "Wall" (the name without its extension), returns
// the texture held under it with one more reference, and otherwise loads it
// (probing "Textures/Wall.dds", ".tga" and ".bmp"). A texture that cannot be
// found or read is not kept: the request logs a warning and returns the
// default texture (a 1 x 1 flat normal) with one more reference, so the
// answer is never null and the next request tries the file again. Callers
// give every reference back with Release.
//
// The current texture folder is a note that the material and model loaders
// keep here while they load (they set it and read it to find the textures
// they name); GetTexture empties it while a texture loads and restores it
// afterwards. The textures-folder flag (on at first) makes loads look under
// "Textures/"; the font loader turns it off for its own requests. With the
// load-on-miss flag off, a missing name gets a new empty texture instead.
#pragma once

#include "Foundation/MapContainer.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/Texture.h"

namespace velmar
{

class TextureContainer : public MapContainer<Texture>, public Singleton<TextureContainer>
{
public:
    // Registers "D3DTexture" and creates "Default Texture".
    TextureContainer();
    ~TextureContainer() override;

    Texture* GetTexture(const String& name);
    Texture* GetDefaultTexture();
    // A texture made through the container with no content yet ("D3DTexture"
    // for an empty type name), for render-target textures.
    Texture* CreateTexture(const String& name, const String& typeName);

    // Gives back one reference on one of this container's resources: the
    // release function of the script system's world-scope list of its kind.
    // Nothing while there is no container.
    static void ReleaseResource(Resource* resource);

    bool GetTexturesFolderFlag() const { return texturesFolder; }
    void SetTexturesFolderFlag(bool on) { texturesFolder = on; }
    const String& GetCurrentTextureFolder() const { return currentFolder; }
    void SetCurrentTextureFolder(const String& folder) { currentFolder = folder; }
    bool GetLoadOnMiss() const { return loadOnMiss; }
    void SetLoadOnMiss(bool on) { loadOnMiss = on; }

private:
    Texture* defaultTexture = nullptr;
    bool texturesFolder = true;
    String currentFolder;
    bool loadOnMiss = true;
};

} // namespace velmar
