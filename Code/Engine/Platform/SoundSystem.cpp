// SoundSystem: the playing list. See SoundSystem.h.
#include "Platform/SoundSystem.h"

#include "Platform/Sound.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar
{

namespace
{

// NaN counts as silence: a volume that is no number must not reach the
// platform as one.
float ClampVolume(float volume)
{
    if (!(volume > 0.0f))
    {
        return 0.0f;
    }
    return volume > 1.0f ? 1.0f : volume;
}

bool IdBelow(const PlayingSound& record, uint32_t id)
{
    return record.id < id;
}

} // namespace

SoundSystem::SoundSystem(int maximumCount) : maximum(maximumCount > 0 ? maximumCount : 0)
{
    playing.reserve(static_cast<size_t>(maximum));
}

SoundSystem::~SoundSystem()
{
    StopAll();
}

std::vector<PlayingSound>::iterator SoundSystem::Find(uint32_t id)
{
    auto found = std::lower_bound(playing.begin(), playing.end(), id, IdBelow);
    return found != playing.end() && found->id == id ? found : playing.end();
}

std::vector<PlayingSound>::const_iterator SoundSystem::Find(uint32_t id) const
{
    auto found = std::lower_bound(playing.begin(), playing.end(), id, IdBelow);
    return found != playing.end() && found->id == id ? found : playing.end();
}

uint32_t SoundSystem::Play(Sound* sound, float volume, float rate, bool loop)
{
    if (sound == nullptr || playing.size() >= static_cast<size_t>(maximum))
    {
        return 0;
    }
    // An id past the largest would wrap to 0, which means "nothing started";
    // refuse instead (only a list kept busy for four billion starts gets here).
    if (!playing.empty() && playing.back().id == std::numeric_limits<uint32_t>::max())
    {
        return 0;
    }
    const int voice = sound->AllocateVoice();
    if (voice >= sound->GetVoiceCount())
    {
        return 0;
    }
    const float clamped = ClampVolume(volume);
    const uint32_t id = playing.empty() ? 1u : playing.back().id + 1u;
    sound->SetReferenceCount(sound->GetReferenceCount() + 1);
    playing.push_back(PlayingSound{id, sound, voice, clamped});
    // The outcome is not examined: a voice that did not start is found
    // silent by the next Update, which drops its record.
    sound->Play(voice, clamped * masterVolume, rate, loop);
    return id;
}

void SoundSystem::Stop(uint32_t id)
{
    auto found = Find(id);
    if (found == playing.end())
    {
        return;
    }
    const PlayingSound record = *found;
    playing.erase(found);
    record.sound->Stop(record.voice);
    container.Release(record.sound);
}

void SoundSystem::StopAll()
{
    // The list is emptied before the references go back, so a sound deleted
    // by its last release is never reached through a stale record.
    std::vector<PlayingSound> stopping;
    stopping.swap(playing);
    for (const PlayingSound& record : stopping)
    {
        record.sound->Stop(record.voice);
    }
    for (const PlayingSound& record : stopping)
    {
        container.Release(record.sound);
    }
    // Keep the storage reserved: Play must not allocate.
    stopping.clear();
    stopping.swap(playing);
}

void SoundSystem::Update()
{
    // Compacted in place, so the remaining records keep their order and no
    // storage is allocated. Each sound is asked once per record (a silent
    // voice is freed by the ask). Giving a reference back here, before the
    // later records are asked, changes nothing for them: a sound deleted by
    // its last release has no other record.
    size_t kept = 0;
    for (size_t i = 0; i < playing.size(); ++i)
    {
        const PlayingSound record = playing[i];
        if (record.sound->IsPlaying(record.voice))
        {
            playing[kept++] = record;
        }
        else
        {
            container.Release(record.sound);
        }
    }
    playing.resize(kept);
}

bool SoundSystem::IsPlaying(uint32_t id) const
{
    return Find(id) != playing.end();
}

float SoundSystem::GetVolume(uint32_t id) const
{
    auto found = Find(id);
    return found != playing.end() ? found->volume : 0.0f;
}

void SoundSystem::SetVolume(uint32_t id, float volume)
{
    auto found = Find(id);
    if (found == playing.end())
    {
        return;
    }
    found->volume = ClampVolume(volume);
    found->sound->SetVolume(found->voice, found->volume * masterVolume);
}

void SoundSystem::SetMasterVolume(float volume)
{
    masterVolume = ClampVolume(volume);
    for (const PlayingSound& record : playing)
    {
        record.sound->SetVolume(record.voice, record.volume * masterVolume);
    }
}

} // namespace velmar
