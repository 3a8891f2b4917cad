// FontContainer: the fonts by name.
//
// GetFont is the way in: it returns the named font with one more reference,
// and on a miss creates it (a plain Font, whatever type name) and loads it
// from "Fonts/" + name + ".font" while the texture container loads files on
// a miss; a font that cannot be loaded is released and the answer is null.
// With file loading off, the new font is returned unloaded. Callers give
// every reference back with Release.
//
// The one font container is the TextRenderer, which derives from it; both
// global instance pointers name the same object.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/Font.h"

namespace velmar
{

class FontContainer : public MapContainer_DefaultCreate<Font>, public Singleton<FontContainer>
{
public:
    FontContainer() = default;
    ~FontContainer() override = default;

    Font* GetFont(const String& name);

    // Gives back one reference on one of this container's resources: the
    // release function of the script system's world-scope list of its kind.
    // Nothing while there is no container.
    static void ReleaseResource(Resource* resource);
};

} // namespace velmar
