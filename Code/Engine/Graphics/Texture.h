// Texture: a named, reference-counted texture resource (resource type 24).
//
// Textures are held by the TextureContainer: most come from image files
// under "Textures/" and are loaded on first request by name, the others are
// the 1 x 1 "Default Texture", render-target textures and dynamic textures.
// Users obtain them only through TextureContainer::GetTexture and give them
// back through the container's Release. A texture takes its content from
// exactly one creation operation; width, height, level count, dynamic flag
// and format index describe that content (for a file texture, the file's own
// size and format), and the resource's memory size counts its bytes.
//
// This is the platform-neutral interface; D3DTexture implements it.
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/String.h"

namespace velmar
{

class Texture : public Resource
{
public:
    Texture();
    ~Texture() override;

    virtual bool CreateRenderTarget(int width, int height, int formatIndex) = 0;
    virtual bool CreateDynamic(int width, int height, int formatIndex) = 0;
    // Locks one level for writing; bits and pitch receive its memory.
    virtual bool Lock(int level, void** bits, int* pitch) = 0;
    virtual void Unlock() = 0;
    virtual bool Load(const String& fileName, bool reload) = 0;
    virtual void Destroy() = 0;
    virtual bool CreateDefault() = 0;

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetMipLevels() const { return mipLevels; }
    bool IsDynamic() const { return dynamic; }
    int GetFormatIndex() const { return formatIndex; }

protected:
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    bool dynamic = false;
    int formatIndex = 0;
};

} // namespace velmar
