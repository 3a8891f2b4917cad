// Video: one video file played into a device texture, with its sound.
//
// Construction opens the file, finds its video stream (and its first sound
// stream, when the sound system is running), and makes the texture the
// frames are drawn into; a failing step throws DirectShowTextureException
// with that step's code (see DirectShowTextureException.h) and leaves
// nothing behind. The path is used as it is given: the caller (the video
// manager) has made it a full path and checked that the file exists.
//
// A video is created stopped. Its play state is one of
//     0 playing   one decoding thread of its own turns frames into RGB24
//                 at the stream's pace, and the sound plays;
//     1 paused    the thread has ended, the position and the sound queued
//                 are kept;
//     2 stopped   as paused, and rewound to the start.
// SetState to the current state does nothing.
//
// Threads: everything here runs on the main thread except the decoding
// thread, which only writes the newest frame into memory. Update (once a
// frame, from the video manager) copies that frame into the texture, since
// the device belongs to the main thread, feeds the sound, and reports the
// end of the stream; the manager then stops and rewinds the video, so a
// finished video rests stopped at its start. Pausing, stopping and the
// destructor end and join the thread before anything it uses changes.
//
// The texture is the renderer's (CTextureRenderer.h): it follows device
// loss, and after a reset it shows the last frame again.
#pragma once

#include "Foundation/String.h"
#include "Graphics/Device/GraphicsDeviceInterface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace directshow_hack
{
class CTextureRenderer;
}

namespace velmar
{

class PCSoundStream;
class VideoDecoder;

class Video
{
public:
    enum State : int32_t
    {
        Playing = 0,
        Paused = 1,
        Stopped = 2,
    };

    // Throws DirectShowTextureException (see the head of this file).
    Video(GraphicsDeviceInterface* device, const String& path);
    ~Video();

    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // Throws DirectShowTextureException Run, Pause or Stop when the step
    // fails; the state is then unchanged.
    void SetState(State state);
    State GetState() const { return state; }
    bool IsStopped() const { return state == Stopped; }

    // The newest decoded frame into the texture and the decoded sound to
    // the sound system; true when the stream has played to its end.
    bool Update();
    // The end of the stream: stopped and rewound, without throwing.
    void Finish();

    // The seconds of the stream played so far.
    double GetPosition() const;

    DeviceTexture GetTexture() const;
    int GetVideoWidth() const;
    int GetVideoHeight() const;
    int GetTextureWidth() const;
    int GetTextureHeight() const;
    bool HasSound() const { return sound != nullptr; }

private:
    std::unique_ptr<VideoDecoder> decoder;
    std::unique_ptr<directshow_hack::CTextureRenderer> renderer;
    std::unique_ptr<PCSoundStream> sound;
    // The last frame taken from the decoder, kept to be drawn again after a
    // device reset.
    std::vector<uint8_t> frame;
    bool hasFrame = false;
    std::vector<int16_t> samples;
    State state = Stopped;
};

} // namespace velmar
