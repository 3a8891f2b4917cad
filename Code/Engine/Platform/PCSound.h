// PCSound: a sound on OpenAL, decoded once into one AL buffer that all its
// voices share.
//
// Loading reads "Sounds/" + name (the whole path lower-cased; a name without
// an extension tries ".ogg", then ".wav") through the file manager and
// decodes it completely: WAV images by our own RIFF reader (WaveImage), Ogg
// Vorbis through vorbisfile from memory (MemoryStream). PCM 8- or 16-bit,
// mono or stereo, 100 to 200000 samples per second is what plays.
//
// Mono data is stored as two equal channels. A sound of the design plays
// without panning at full level on both speakers; OpenAL would pan a mono
// buffer to the centre at a lower level, so it is given stereo data instead,
// which it plays channel for channel (AL_SOFT_direct_channels).
//
// Each voice keeps what a DirectSound buffer kept: its volume in hundredths
// of a decibel (0 full, -10000 silence) and its playback frequency in Hz
// (the sound's own rate until a start asks for another). A voice gets an AL
// source while it plays and gives it back when it is stopped or found
// silent, so at most one source per playing instance exists. There is no 3D
// sound: sources are listener-relative at the origin.
//
// Needs the sound system's device to be open (its AL context current);
// without it nothing loads.
#pragma once

#include "Platform/Sound.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class PCSound : public Sound
{
public:
    // Voice counts outside 1 to MaxVoiceCount are clamped to that range: a
    // sound needs at least one voice, and more voices than the sound system
    // can ever play would only cost memory.
    static constexpr int MaxVoiceCount = 1024;
    // The frequencies a sound buffer accepts, in Hz; others are refused.
    static constexpr uint32_t MinFrequency = 100;
    static constexpr uint32_t MaxFrequency = 200000;
    static constexpr int32_t SilentVolume = -10000;

    PCSound();
    ~PCSound() override;

    bool IsPlaying(int voice) override;
    bool Load(const String& soundName, int voiceCount) override;
    void Play(int voice, float volume, float rate, bool loop) override;
    void Stop(int voice) override;
    // Hundredths of a decibel: trunc(volume x 10000) - 10000. The scale is
    // linear in decibels, as the design's volumes are.
    void SetVolume(int voice, float volume) override;

    // Stops every voice, gives its source back and deletes the AL buffer.
    void ReleaseBuffers();

    // The decoders: each fills the AL buffer and records the sample rate.
    bool LoadWav(const uint8_t* image, uint32_t size);
    bool LoadOgg(const uint8_t* image, uint32_t size);

    uint32_t GetSampleRate() const { return sampleRate; }
    // The voice's volume in hundredths of a decibel and its frequency in Hz;
    // 0 for a voice outside the count.
    int32_t GetVoiceVolume(int voice) const;
    uint32_t GetVoiceFrequency(int voice) const;

private:
    struct Voice
    {
        uint32_t source = 0;     // AL source while playing, else 0
        int32_t volume = 0;      // hundredths of a decibel
        uint32_t frequency = 0;  // Hz; 0 until loaded
    };

    bool IsVoice(int voice) const { return voice >= 0 && voice < static_cast<int>(voices.size()); }
    // Uploads 16- or 8-bit PCM of one or two channels as the AL buffer.
    bool CreateBuffer(const uint8_t* samples, uint32_t size, int channels, int bits, uint32_t rate);
    void ApplyVoice(const Voice& state) const;

    uint32_t sampleRate = 0;
    uint32_t buffer = 0;
    std::vector<Voice> voices;
};

} // namespace velmar
