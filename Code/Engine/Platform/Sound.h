// Sound: one loaded sound, held wholly in memory, with a fixed number of
// voices that can sound at the same time.
//
// A voice is free or in use. The sound system takes a free voice with
// AllocateVoice before it starts the sound on it; the platform class frees it
// again when the voice is stopped or is found silent by IsPlaying. The voice
// count is fixed when the sound is loaded (SetVoiceCount, every voice free).
//
// The sound is a Resource of kind Sound, owned and reference counted by the
// SoundContainer; the platform class (PCSound) does the loading and playing
// behind the five pure operations. Volumes are 0 to 1 (the instance volume
// already multiplied by the master volume); rates are factors of the sound's
// recorded rate, 0 meaning that rate.
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/String.h"

#include <vector>

namespace velmar
{

class Sound : public Resource
{
public:
    ~Sound() override;

    // True while the voice sounds. A voice found silent is stopped and freed.
    virtual bool IsPlaying(int voice) = 0;
    // Loads "Sounds/" + name with that many voices; false leaves no sample data.
    virtual bool Load(const String& soundName, int voiceCount) = 0;
    // Starts the voice from the beginning; a voice that already sounds is left alone.
    virtual void Play(int voice, float volume, float rate, bool loop) = 0;
    // Stops the voice and frees it.
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;

    // The lowest free voice, now in use; the voice count when every voice is
    // busy (nothing changes then).
    int AllocateVoice();
    // Resizes the flags to count voices; new voices are free.
    void SetVoiceCount(int count);
    int GetVoiceCount() const { return static_cast<int>(voicesInUse.size()); }
    bool IsVoiceInUse(int voice) const;

protected:
    Sound();

    // Marks the voice free; a voice outside the count is ignored.
    void FreeVoice(int voice);

private:
    std::vector<bool> voicesInUse;
};

} // namespace velmar
