// SoundContainer: every loaded sound, by the name it was asked for.
//
// Names are kept as given (byte order, case-sensitive), so "Door" and "door"
// are two sounds even when they load the same file. The only creator is
// "PCSound". A sound is loaded on the first Get of its name and joins the
// container's current group (the world that was loading), so a world's
// release gives its sounds back with ReleaseGroup. The sound system embeds
// the container; there is one, reached through its global pointer.
//
//     Sound* door = SoundContainer::GetInstance()->Get("Door", 4);
//     ...
//     SoundContainer::GetInstance()->Release(door);
#pragma once

#include "Foundation/MapContainer.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Platform/Sound.h"

namespace velmar
{

class SoundContainer : public MapContainer<Sound>, public Singleton<SoundContainer>
{
public:
    SoundContainer();
    ~SoundContainer() override;

    // The name-only lookup (no reference added) stays reachable beside Get
    // with a voice count.
    using MapContainer<Sound>::Get;

    // The sound with one more reference, loaded with voiceCount voices when
    // it is new; null when it cannot be loaded (nothing is kept then). A
    // sound already loaded keeps the voice count it was loaded with.
    Sound* Get(const String& name, int voiceCount);

    // Gives back one reference on one of this container's resources: the
    // release function of the script system's world-scope list of its kind.
    // Nothing while there is no container.
    static void ReleaseResource(Resource* resource);
};

} // namespace velmar
