// PCSoundStream: a streamed AL source. See PCSoundStream.h.
//
// A small ring of AL buffers: Queue refills the ones the source has played
// and queues them again. Eight buffers of 2048 frames hold about a third of
// a second at 48 kHz, enough to ride over a slow frame of the main loop
// without holding the sound far ahead of the picture.
#include "Platform/PCSoundStream.h"

#include "Platform/PCSoundSystem.h"
#include "Platform/SoundSystem.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <vector>

namespace velmar
{

namespace
{

constexpr size_t BufferCount = 8;
constexpr size_t FramesPerBuffer = 2048;

} // namespace

struct PCSoundStream::Source
{
    ALuint source = 0;
    std::array<ALuint, BufferCount> buffers{};
    std::vector<ALuint> free;
    int sampleRate = 0;
    bool playing = false;
};

bool PCSoundStream::IsDeviceOpen()
{
    const auto* system = dynamic_cast<const PCSoundSystem*>(SoundSystem::GetInstance());
    return system != nullptr && system->IsInitialised() && alcGetCurrentContext() != nullptr;
}

PCSoundStream::PCSoundStream(int sampleRate)
{
    if (sampleRate <= 0 || !IsDeviceOpen())
    {
        return;
    }
    auto made = std::make_unique<Source>();
    made->sampleRate = sampleRate;
    alGetError();
    alGenSources(1, &made->source);
    if (alGetError() != AL_NO_ERROR)
    {
        return;
    }
    alGenBuffers(static_cast<ALsizei>(BufferCount), made->buffers.data());
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteSources(1, &made->source);
        return;
    }
    // The sound sits on the listener, like every other sound of the player.
    alSourcei(made->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(made->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    made->free.assign(made->buffers.begin(), made->buffers.end());
    source = std::move(made);
}

PCSoundStream::~PCSoundStream()
{
    if (source == nullptr)
    {
        return;
    }
    alSourceStop(source->source);
    alSourcei(source->source, AL_BUFFER, 0);
    alDeleteSources(1, &source->source);
    alDeleteBuffers(static_cast<ALsizei>(BufferCount), source->buffers.data());
}

bool PCSoundStream::IsOpen() const
{
    return source != nullptr;
}

size_t PCSoundStream::Queue(const int16_t* samples, size_t frameCount)
{
    if (source == nullptr || samples == nullptr)
    {
        return 0;
    }
    ALint processed = 0;
    alGetSourcei(source->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source->source, 1, &buffer);
        source->free.push_back(buffer);
    }
    size_t taken = 0;
    while (taken < frameCount && !source->free.empty())
    {
        const size_t frames = std::min(FramesPerBuffer, frameCount - taken);
        const ALuint buffer = source->free.back();
        source->free.pop_back();
        alBufferData(buffer, AL_FORMAT_STEREO16, samples + taken * 2,
                     static_cast<ALsizei>(frames * 2 * sizeof(int16_t)), source->sampleRate);
        alSourceQueueBuffers(source->source, 1, &buffer);
        taken += frames;
    }
    const SoundSystem* system = SoundSystem::GetInstance();
    alSourcef(source->source, AL_GAIN, system != nullptr ? system->GetMasterVolume() : 1.0f);
    if (source->playing)
    {
        // A source that ran dry stops by itself; new sound starts it again.
        ALint state = AL_STOPPED;
        ALint queued = 0;
        alGetSourcei(source->source, AL_SOURCE_STATE, &state);
        alGetSourcei(source->source, AL_BUFFERS_QUEUED, &queued);
        if (state != AL_PLAYING && queued > 0)
        {
            alSourcePlay(source->source);
        }
    }
    return taken;
}

void PCSoundStream::Play()
{
    if (source == nullptr)
    {
        return;
    }
    source->playing = true;
    ALint queued = 0;
    alGetSourcei(source->source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0)
    {
        alSourcePlay(source->source);
    }
}

void PCSoundStream::Pause()
{
    if (source == nullptr)
    {
        return;
    }
    source->playing = false;
    alSourcePause(source->source);
}

void PCSoundStream::Stop()
{
    if (source == nullptr)
    {
        return;
    }
    source->playing = false;
    alSourceStop(source->source);
    // Stopping marks every queued buffer as played, so all of them can be
    // taken back at once.
    alSourcei(source->source, AL_BUFFER, 0);
    source->free.assign(source->buffers.begin(), source->buffers.end());
}

bool PCSoundStream::IsPlaying() const
{
    if (source == nullptr)
    {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

} // namespace velmar
