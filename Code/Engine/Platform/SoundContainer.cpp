// SoundContainer: loading sounds on first use. See SoundContainer.h.
#include "Platform/SoundContainer.h"

#include "Platform/PCSound.h"

namespace velmar
{

namespace
{

Sound* CreatePCSound()
{
    return new PCSound();
}

} // namespace

SoundContainer::SoundContainer()
{
    RegisterCreator("PCSound", &CreatePCSound);
}

SoundContainer::~SoundContainer() = default;

Sound* SoundContainer::Get(const String& name, int voiceCount)
{
    // A sound found here returns before voiceCount is looked at, so the count matters only to the
    // call that loads it.
    if (Sound* loaded = Acquire(name))
    {
        return loaded;
    }
    Sound* sound = Create(name, "");
    if (sound == nullptr)
    {
        return nullptr;
    }
    if (!sound->Load(name, voiceCount))
    {
        // Gives back the reference from Create; otherwise a later Get could be handed a sound
        // without sample data.
        Release(sound);
        return nullptr;
    }
    return sound;
}

void SoundContainer::ReleaseResource(Resource* resource)
{
    if (SoundContainer* container = GetInstance(); container != nullptr && resource != nullptr)
    {
        // The cast is unchecked, so the caller must pass only resources that are Sounds.
        container->Release(static_cast<Sound*>(resource));
    }
}

} // namespace velmar
