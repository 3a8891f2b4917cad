// VideoDecoder: a video file read through FFmpeg on a thread of its own.
//
// Open reads the file's streams and opens the decoder of its best video
// stream and, when asked, of a sound stream that goes with it; it throws
// DirectShowTextureException for the step that fails (a file the demuxer
// cannot find: SourceNotFound; not a media file: AddSource; no streams to
// read: EnumeratePins; no decodable video stream: RenderPin). The file is
// opened as a local file only: no other protocol is reachable from a path.
//
// While started, the thread decodes a little ahead and turns each frame,
// when its time comes, into RGB24 (blue, green, red, rows of
// CTextureRenderer::SourcePitch bytes, the top row first, whatever the
// order the file stores them in); the stream's clock is the steady clock,
// from the position at which the thread started. The newest frame and the
// decoded sound (16-bit stereo at GetSampleRate, interleaved) wait in memory
// under a mutex until the main thread takes them. At the end of the stream,
// once the last frame's time is over, the thread ends and HasEnded reports it.
//
// Halt ends and joins the thread and keeps the position; Rewind (only while
// halted) goes back to the start and drops what waits; the destructor halts.
// Only the thread touches the demuxer and decoders while it runs, and only
// the main thread while it does not.
#pragma once

#include "Foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class VideoDecoder
{
public:
    VideoDecoder();
    ~VideoDecoder();

    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Throws DirectShowTextureException.
    void Open(const String& path, bool withSound);

    int GetWidth() const;
    int GetHeight() const;
    bool HasSound() const;
    int GetSampleRate() const;

    // False when the thread could not be started.
    bool Start();
    void Halt();
    bool IsRunning() const;
    // False when the stream could not be rewound.
    bool Rewind();
    bool HasEnded() const;
    double GetPosition() const;

    // Swaps the newest frame into frame, when one came since the last call.
    bool TakeFrame(std::vector<uint8_t>& frame);
    // Appends at most maximumFrames stereo frames of sound to samples;
    // the number appended.
    size_t TakeSound(std::vector<int16_t>& samples, size_t maximumFrames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace velmar
