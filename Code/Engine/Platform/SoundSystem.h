// SoundSystem: the engine's one sound player, independent of the platform.
//
// It owns the SoundContainer (every loaded sound) and the playing list: one
// PlayingSound record per instance started with Play, always in ascending id
// order, its storage reserved for the maximum count when the system is made,
// so playing never allocates. An instance is known to its users by its id:
// the last record's id plus one, or 1 when the list is empty, so ids rise
// while instances overlap and start again at 1 once the list has emptied.
// Each record holds one counted reference on its sound.
//
// The list is brought up to date once a frame by Update, which drops the
// records whose voice has fallen silent; until then IsPlaying still answers
// true for an instance that ended during the frame. Volumes are 0 to 1 and
// are clamped; the platform sound is always given the instance volume times
// the master volume.
//
// Lifecycle (the engine): construct the platform class (PCSoundSystem) with
// the maximum, initialise it, call Update every frame, StopAll when a world is
// released, delete it at shutdown. All calls on the main thread.
#pragma once

#include "Foundation/Singleton.h"
#include "Platform/SoundContainer.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class Sound;

struct PlayingSound
{
    uint32_t id = 0;
    Sound* sound = nullptr;  // one counted reference
    int32_t voice = 0;
    float volume = 0.0f;     // the instance's own, before the master volume
};

class SoundSystem : public Singleton<SoundSystem>
{
public:
    explicit SoundSystem(int maximum);
    // Stops every instance and gives back their references.
    virtual ~SoundSystem();

    // Starts the sound on a free voice; the new id, or 0 when nothing was
    // started (no sound, list full, every voice of the sound busy).
    uint32_t Play(Sound* sound, float volume, float rate, bool loop);
    // Unknown ids do nothing.
    void Stop(uint32_t id);
    void StopAll();
    // Drops the records whose voice no longer plays.
    void Update();

    bool IsPlaying(uint32_t id) const;
    // The instance's own volume; 0 for an unknown id.
    float GetVolume(uint32_t id) const;
    void SetVolume(uint32_t id, float volume);

    float GetMasterVolume() const { return masterVolume; }
    void SetMasterVolume(float volume);

    SoundContainer& GetContainer() { return container; }
    const std::vector<PlayingSound>& GetPlaying() const { return playing; }
    int GetMaximum() const { return maximum; }

protected:
    // Sounds first: the destructor of a derived system deletes them
    // (container.DeleteAll) before it closes its device.
    SoundContainer container;

private:
    // The record with exactly this id, or the end.
    std::vector<PlayingSound>::iterator Find(uint32_t id);
    std::vector<PlayingSound>::const_iterator Find(uint32_t id) const;

    std::vector<PlayingSound> playing;
    float masterVolume = 1.0f;
    int maximum;
};

} // namespace velmar
