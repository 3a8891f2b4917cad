// PCSoundStream: one streamed voice on the sound system's OpenAL device,
// fed 16-bit stereo sound a piece at a time (a video's sound).
//
// It needs the sound system's device: made while none is open, it is not
// open (IsOpen false) and every call does nothing. It must be deleted
// before the sound system, which deletes the device.
//
// Queue copies as much of the given sound as its buffers hold and returns
// how many frames it took; the rest waits with the caller. Play starts or
// resumes it (and restarts it when it ran dry while playing), Pause keeps
// what is queued, Stop drops it. Its gain is the sound system's master
// volume. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmar
{

class PCSoundStream
{
public:
    explicit PCSoundStream(int sampleRate);
    ~PCSoundStream();

    PCSoundStream(const PCSoundStream&) = delete;
    PCSoundStream& operator=(const PCSoundStream&) = delete;

    bool IsOpen() const;
    // True when a sound system with an open device exists to play through.
    static bool IsDeviceOpen();

    // samples: frameCount interleaved left, right pairs.
    size_t Queue(const int16_t* samples, size_t frameCount);
    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const;

private:
    struct Source;
    std::unique_ptr<Source> source;
};

} // namespace velmar
