// SwfContainer: loading and tearing down a movie. See SwfContainer.h.
#include "Platform/SwfContainer.h"

#include "Foundation/LogFile.h"

#include <cmath>
#include <fstream>
#include <vector>

using velmar::LogLine;

namespace
{

// Enough of any movie to decode its header, compressed or not.
constexpr size_t HeaderReadSize = 64 * 1024;

} // namespace

// What the engine asks of the Flash control, and the timeline it keeps.
struct SwfContainer::Control
{
    // Control stands in memory for the movie player: PutMovie reads the header, Play notes the
    // time, and the current frame is worked out from the clock whenever it is asked for. Nothing
    // advances it between calls.
    bool attached = false;
    bool loop = true;
    bool playing = false;
    std::string windowMode = "window";
    bool headerRead = false;
    SwfHeader header;
    // Set by Play and read only while playing is true.
    std::chrono::steady_clock::time_point start;
    // The answer of GetCurrentFrame while the movie is stopped or has no frames.
    int stoppedFrame = 0;

    // Reads the movie's header; false only when the path is empty. A movie
    // that cannot be read simply has no frames, as with the real control.
    bool PutMovie(const std::string& path)
    {
        if (path.empty())
        {
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            LogLine("Error: SwfContainer::LoadSWF(), couldn't open the movie %s\r\n", path.c_str());
            return true;
        }
        std::vector<uint8_t> bytes(HeaderReadSize);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A movie shorter than the buffer ends the read early; cutting to the bytes received keeps
        // the zero filling out of the header decoder.
        bytes.resize(static_cast<size_t>(in.gcount()));
        const SwfHeader::Status status = SwfHeader::Read(bytes.data(), bytes.size(), header);
        if (status != SwfHeader::Status::Ok)
        {
            LogLine("Error: SwfContainer::LoadSWF(), the file %s is %s\r\n", path.c_str(),
                    SwfHeader::GetStatusText(status));
            // Drops whatever a failed decode left behind. headerRead stays false, so the frame
            // count is 0 and LoadSWF fails on that instead.
            header = SwfHeader{};
            return true;
        }
        headerRead = true;
        return true;
    }

    int GetTotalFrames() const { return headerRead ? header.frameCount : 0; }

    void Play()
    {
        playing = true;
        start = std::chrono::steady_clock::now();
    }

    int GetCurrentFrame() const
    {
        const int total = GetTotalFrames();
        if (!playing || total == 0)
        {
            return stoppedFrame;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Whole frames since Play: 2.5 seconds at 12 frames a second give frame 30, counted from
        // 0.
        const double frame = std::floor(seconds * static_cast<double>(header.frameRate));
        // From the last frame on, the movie wraps or holds. With 100 frames and an elapsed frame
        // of 250, looping gives 50 and not looping gives 99.
        if (!(frame < static_cast<double>(total - 1)))
        {
            return loop ? static_cast<int>(std::fmod(frame, static_cast<double>(total))) : total - 1;
        }
        return frame < 0.0 ? 0 : static_cast<int>(frame);
    }

    void StopPlay()
    {
        // The frame must be taken before playing is cleared, as GetCurrentFrame would then return
        // the old stoppedFrame.
        stoppedFrame = GetCurrentFrame();
        playing = false;
    }
};

SwfContainer::SwfContainer(void* parentWindow, void* instance) : parent(parentWindow), parentInstance(instance)
{
}

SwfContainer::~SwfContainer()
{
    if (control != nullptr)
    {
        LogLine("Releasing Flash ActiveX \r\n");
        control->StopPlay();
        control.reset();
    }
    hostWindow.reset();
    LogLine("Unregistering Flash Window Class \r\n");
    if (hostClassRegistered)
    {
        hostClassRegistered = false;
    }
    else
    {
        // Reached when LoadSWF was never called, since its first call sets the flag even if it
        // fails further on.
        LogLine("Warning - UnregisterClass Failed \r\n");
    }
    parent = nullptr;
    parentInstance = nullptr;
    width = height = x = y = 0;
    moviePath.clear();
}

bool SwfContainer::LoadSWF(const char* absolutePath, int newWidth, int newHeight, int newX, int newY)
{
    width = newWidth;
    height = newHeight;
    x = newX;
    y = newY;
    moviePath = absolutePath != nullptr ? absolutePath : "";

    // A container takes one LoadSWF: the flag is cleared only by the destructor, so a second call
    // is refused, also after a failed first one. The size, position and path above are overwritten
    // even then.
    if (hostClassRegistered)
    {
        LogLine("SwfContainer::LoadSWF() - RegisterClass failed\r\n");
        return false;
    }
    hostClassRegistered = true;

    // The child area over the main window; hidden until the control is in it.
    if (parent == nullptr || parentInstance == nullptr)
    {
        // control is still null on this path, so the getters below answer with an empty string,
        // false, 0 or null.
        LogLine("SwfContainer::LoadSWF() - CreateWindowEx failed\r\n");
        return false;
    }
    hostWindow = std::make_unique<HostWindow>();

    control = std::make_unique<Control>();
    hostWindow->visible = true;
    control->windowMode = "transparent";
    control->attached = true;
    // Fails only for an empty path, which a null absolutePath has become above.
    if (!control->PutMovie(moviePath))
    {
        LogLine("SwfContainer::LoadSWF() - put_Movie failed\r\n");
        return false;
    }
    // Control starts out looping; turned off here, the movie stays on its last frame once its time
    // has run out.
    control->loop = false;
    // Missing and undecodable files also end here, because PutMovie returns true for them. The
    // control is kept but never started.
    if (control->GetTotalFrames() == 0)
    {
        LogLine("SwfContainer::LoadSWF() - Total frames are zero\r\n");
        return false;
    }
    control->Play();
    return true;
}

std::string SwfContainer::GetWindowMode() const
{
    return control != nullptr ? control->windowMode : std::string();
}

bool SwfContainer::IsLooping() const
{
    return control != nullptr && control->loop;
}

bool SwfContainer::IsPlayingMovie() const
{
    return control != nullptr && control->playing;
}

int SwfContainer::GetTotalFrames() const
{
    return control != nullptr ? control->GetTotalFrames() : 0;
}

int SwfContainer::GetCurrentFrame() const
{
    return control != nullptr ? control->GetCurrentFrame() : 0;
}

const SwfHeader* SwfContainer::GetHeader() const
{
    // Points into the control, so it must not be used after the container is destroyed.
    return control != nullptr && control->headerRead ? &control->header : nullptr;
}
