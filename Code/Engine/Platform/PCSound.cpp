// PCSound: loading, decoding and playing one sound on OpenAL. See PCSound.h.
#include "Platform/PCSound.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/NumericConversion.h"
#include "Foundation/PCFileManager.h"
#include "Platform/MemoryStream.h"
#include "Platform/WaveImage.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <memory>
#include <type_traits>

namespace velmar
{

namespace
{

static_assert(std::is_same_v<ogg_int64_t, int64_t>, "MemoryStream::Seek takes the offset as int64_t");
static_assert(std::is_same_v<ALuint, uint32_t>, "AL names are kept as uint32_t in the header");

// What the decoder reserves up front, and reads per call.
constexpr size_t OggReserveBytes = 4194304;
constexpr int OggChunkBytes = 65536;

// AL errors are cleared before a call and read after it. Failures of buffer
// and source creation fail the load or the start quietly, as the design
// logs nothing for them.
void ClearALError()
{
    alGetError();
}

bool ALSucceeded()
{
    return alGetError() == AL_NO_ERROR;
}

// Hundredths of a decibel to an amplitude factor; the floor is silence.
float GainFromVolume(int32_t hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= PCSound::SilentVolume)
    {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

bool HasDot(const String& path)
{
    return path.Find(".") >= 0;
}

} // namespace

PCSound::PCSound() = default;

PCSound::~PCSound()
{
    ReleaseBuffers();
}

int32_t PCSound::GetVoiceVolume(int voice) const
{
    return IsVoice(voice) ? voices[static_cast<size_t>(voice)].volume : 0;
}

uint32_t PCSound::GetVoiceFrequency(int voice) const
{
    return IsVoice(voice) ? voices[static_cast<size_t>(voice)].frequency : 0;
}

void PCSound::ReleaseBuffers()
{
    for (Voice& state : voices)
    {
        if (state.source != 0)
        {
            alSourceStop(state.source);
            alDeleteSources(1, &state.source);
            state.source = 0;
        }
    }
    if (buffer != 0)
    {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    SetMemorySize(0);
}

bool PCSound::Load(const String& soundName, int voiceCount)
{
    SetName(soundName);
    const int count = voiceCount < 1 ? 1 : voiceCount > MaxVoiceCount ? MaxVoiceCount : voiceCount;

    String path("Sounds/");
    path.Append(soundName.GetText());
    path = ToLowerCase(path.GetText());
    // Sound names come from content and scripts: they name files inside
    // "Sounds/" and nowhere else.
    if (!PCFileManager::IsRelativeName(path.GetText()))
    {
        LogLine("Error: PCSound::Load(), illegal sound name %s\r\n", soundName.GetText());
        return false;
    }
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr || alcGetCurrentContext() == nullptr)
    {
        return false;
    }
    if (!HasDot(path))
    {
        const String stem = path;
        path.Append(".ogg");
        if (!files->FileExists(path.GetText()))
        {
            path = stem;
            path.Append(".wav");
            if (!files->FileExists(path.GetText()))
            {
                return false;
            }
        }
    }

    uint8_t* loaded = nullptr;
    const uint32_t size = files->Load(path.GetText(), true, &loaded);
    const std::unique_ptr<uint8_t[]> image(loaded);
    if (size == 0 || image == nullptr)
    {
        return false;
    }

    ReleaseBuffers();
    voices.assign(static_cast<size_t>(count), Voice());
    const bool decoded = path.Find(".ogg") >= 0 ? LoadOgg(image.get(), size) : LoadWav(image.get(), size);
    if (!decoded)
    {
        ReleaseBuffers();
        voices.clear();
        SetVoiceCount(0);
        return false;
    }
    for (Voice& state : voices)
    {
        state.frequency = sampleRate;
    }
    SetVoiceCount(0);
    SetVoiceCount(count);
    LogLine("Created sound file %s\r\n", path.GetText());
    return true;
}

bool PCSound::CreateBuffer(const uint8_t* samples, uint32_t size, int channels, int bits, uint32_t rate)
{
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < MinFrequency || rate > MaxFrequency)
    {
        return false;
    }
    const uint32_t frameSize = static_cast<uint32_t>(channels * bits / 8);
    // Whole frames only: AL refuses a partial one.
    size -= size % frameSize;
    if (size == 0)
    {
        return false;
    }
    std::vector<uint8_t> stereo;
    if (channels == 1)
    {
        const uint32_t sampleSize = frameSize;
        stereo.resize(static_cast<size_t>(size) * 2);
        for (uint32_t at = 0, out = 0; at < size; at += sampleSize, out += 2 * sampleSize)
        {
            for (uint32_t b = 0; b < sampleSize; ++b)
            {
                stereo[out + b] = samples[at + b];
                stereo[out + sampleSize + b] = samples[at + b];
            }
        }
        samples = stereo.data();
        size *= 2;
    }
    if (size > static_cast<uint32_t>(INT32_MAX))
    {
        return false;
    }
    ClearALError();
    ALuint created = 0;
    alGenBuffers(1, &created);
    if (!ALSucceeded() || created == 0)
    {
        return false;
    }
    alBufferData(created, bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16, samples, static_cast<ALsizei>(size),
                 static_cast<ALsizei>(rate));
    if (!ALSucceeded())
    {
        alDeleteBuffers(1, &created);
        return false;
    }
    buffer = created;
    sampleRate = rate;
    SetMemorySize(size);
    return true;
}

bool PCSound::LoadWav(const uint8_t* image, uint32_t size)
{
    WaveImage wave;
    if (!WaveImage::Parse(image, size, wave))
    {
        return false;
    }
    const bool pcm = wave.formatTag == WaveImage::PcmFormat ||
                     (wave.formatTag == WaveImage::ExtensibleFormat && wave.subFormat == WaveImage::PcmFormat);
    if (!pcm)
    {
        return false;
    }
    return CreateBuffer(wave.data, wave.dataSize, wave.channels, wave.bitsPerSample, wave.samplesPerSecond);
}

bool PCSound::LoadOgg(const uint8_t* image, uint32_t size)
{
    MemoryStream stream(image, size);
    const ov_callbacks callbacks = {&MemoryStream::Read, &MemoryStream::Seek, &MemoryStream::Close,
                                    &MemoryStream::Tell};
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0)
    {
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr)
    {
        ov_clear(&file);
        return false;
    }
    const int channels = info->channels;
    const long rate = info->rate;

    std::vector<uint8_t> pcm;
    pcm.reserve(OggReserveBytes);
    std::vector<char> chunk(OggChunkBytes);
    for (;;)
    {
        int link = 0;
        // Little-endian, 16-bit words, signed samples.
        const long got = ov_read(&file, chunk.data(), OggChunkBytes, 0, 2, 1, &link);
        if (got <= 0)
        {
            // A damaged stream (a negative result) ends like the stream's end.
            break;
        }
        // A chained stream whose later link changes the layout would be read
        // in the first link's layout as noise; decoding stops at it.
        const vorbis_info* linkInfo = ov_info(&file, link);
        if (linkInfo == nullptr || linkInfo->channels != channels || linkInfo->rate != rate)
        {
            break;
        }
        pcm.insert(pcm.end(), chunk.data(), chunk.data() + got);
        if (pcm.size() > static_cast<size_t>(INT32_MAX) / 2)
        {
            break;
        }
    }
    ov_clear(&file);

    // ov_read was asked for 16-bit words, so the data is 16-bit whatever
    // ov_pcm_total says; a stream that decoded nothing is refused.
    if (pcm.empty() || rate <= 0)
    {
        return false;
    }
    return CreateBuffer(pcm.data(), static_cast<uint32_t>(pcm.size()), channels, 16, static_cast<uint32_t>(rate));
}

void PCSound::ApplyVoice(const Voice& state) const
{
    if (state.source == 0)
    {
        return;
    }
    alSourcef(state.source, AL_GAIN, GainFromVolume(state.volume));
    const uint32_t frequency = state.frequency != 0 ? state.frequency : sampleRate;
    alSourcef(state.source, AL_PITCH,
              sampleRate != 0 ? static_cast<float>(static_cast<double>(frequency) / sampleRate) : 1.0f);
}

void PCSound::Play(int voice, float volume, float rate, bool loop)
{
    if (!IsVoice(voice) || buffer == 0)
    {
        return;
    }
    Voice& state = voices[static_cast<size_t>(voice)];
    if (state.source != 0)
    {
        ALint playing = AL_STOPPED;
        alGetSourcei(state.source, AL_SOURCE_STATE, &playing);
        if (playing == AL_PLAYING)
        {
            return;
        }
    }

    SetVolume(voice, volume);
    // The frequency the design asked of the buffer: rate times the recorded
    // rate, truncated; 0 asks for the recorded rate; a frequency outside what
    // a buffer accepts is refused and the voice keeps the one it had.
    const double wanted = static_cast<double>(rate) * sampleRate;
    if (wanted >= 0.0 && wanted < 4294967296.0)
    {
        const uint32_t frequency = static_cast<uint32_t>(wanted);
        if (frequency == 0)
        {
            state.frequency = sampleRate;
        }
        else if (frequency >= MinFrequency && frequency <= MaxFrequency)
        {
            state.frequency = frequency;
        }
    }

    if (state.source == 0)
    {
        ClearALError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (!ALSucceeded() || source == 0)
        {
            // Nothing plays; the next update finds the voice silent.
            return;
        }
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        state.source = source;
    }
    ApplyVoice(state);
    alSourcei(state.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Every start begins at the beginning of the sound.
    alSourceRewind(state.source);
    alSourcePlay(state.source);
}

bool PCSound::IsPlaying(int voice)
{
    if (!IsVoice(voice))
    {
        return false;
    }
    const Voice& state = voices[static_cast<size_t>(voice)];
    if (state.source != 0)
    {
        ALint playing = AL_STOPPED;
        alGetSourcei(state.source, AL_SOURCE_STATE, &playing);
        if (playing == AL_PLAYING)
        {
            return true;
        }
    }
    Stop(voice);
    return false;
}

void PCSound::Stop(int voice)
{
    if (!IsVoice(voice))
    {
        return;
    }
    Voice& state = voices[static_cast<size_t>(voice)];
    if (state.source != 0)
    {
        alSourceStop(state.source);
        alDeleteSources(1, &state.source);
        state.source = 0;
    }
    FreeVoice(voice);
}

void PCSound::SetVolume(int voice, float volume)
{
    if (!IsVoice(voice))
    {
        return;
    }
    // In single precision, as the design computed it: 0.9 gives -1000, where
    // the exact product (8999.9998) would truncate to -1001.
    const float scaled = volume * -10000.0f;
    const int64_t level = -10000 - static_cast<int64_t>(FloatToIntTruncate(scaled));
    // A buffer refuses a level outside silence to full and keeps its own.
    if (level < SilentVolume || level > 0)
    {
        return;
    }
    Voice& state = voices[static_cast<size_t>(voice)];
    state.volume = static_cast<int32_t>(level);
    if (state.source != 0)
    {
        alSourcef(state.source, AL_GAIN, GainFromVolume(state.volume));
    }
}

} // namespace velmar
