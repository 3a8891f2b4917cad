// Sound: the voice flags shared by every platform sound. See Sound.h.
#include "Platform/Sound.h"

#include <cstddef>

namespace velmar
{

Sound::Sound() : Resource(ResourceType::Sound) {}

Sound::~Sound() = default;

int Sound::AllocateVoice()
{
    const int count = GetVoiceCount();
    for (int voice = 0; voice < count; ++voice)
    {
        if (!voicesInUse[static_cast<size_t>(voice)])
        {
            voicesInUse[static_cast<size_t>(voice)] = true;
            return voice;
        }
    }
    // With no voices the loop never runs and 0 comes back, which still equals the count, so the
    // test in SoundSystem::Play (voice >= GetVoiceCount()) reads it as busy.
    return count;
}

void Sound::SetVoiceCount(int count)
{
    // A negative count becomes 0 before the cast, which would otherwise make it huge. Voices below
    // the new count keep their flags.
    voicesInUse.resize(count > 0 ? static_cast<size_t>(count) : 0, false);
}

bool Sound::IsVoiceInUse(int voice) const
{
    return voice >= 0 && voice < GetVoiceCount() && voicesInUse[static_cast<size_t>(voice)];
}

void Sound::FreeVoice(int voice)
{
    if (voice >= 0 && voice < GetVoiceCount())
    {
        voicesInUse[static_cast<size_t>(voice)] = false;
    }
}

} // namespace velmar
