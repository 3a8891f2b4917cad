// SwfContainer: the host of one Flash movie over the main window.
//
// No Flash player exists here, so the host is our own: it keeps the movie's
// rectangle (a child area of the main window, in client pixels), a "control"
// that reads the movie's header (SwfHeader) and keeps its timeline clock, and
// the host-class registration, and it answers the operations the engine asks
// of a Flash control in the same order and with the same log lines: load into
// the child rectangle, transparent window mode, play without looping, total
// frames, stop, tear-down. It shows nothing of the movie itself.
//
// LoadSWF takes an absolute path. A file that cannot be read, is not a movie,
// or is LZMA-compressed (refused: there is no LZMA decoder) has no frames, so
// the load fails with "Total frames are zero" after a line saying why. A
// failed load keeps what it built until the destructor, which is the
// tear-down and removes it all; the owner (FlashManager) destroys a container
// whose load failed.
//
// Like the control it stands for, the host lives outside the engine's
// namespace.
#pragma once

#include "Platform/SwfHeader.h"

#include <chrono>
#include <memory>
#include <string>

class SwfContainer
{
public:
    static constexpr const char* HostClassName = "FlashWnd_Xtra";

    // parentWindow and instance: the main window's handles the movie is laid over.
    SwfContainer(void* parentWindow, void* instance);
    ~SwfContainer();

    SwfContainer(const SwfContainer&) = delete;
    SwfContainer& operator=(const SwfContainer&) = delete;

    bool LoadSWF(const char* absolutePath, int width, int height, int x, int y);

    bool HasHostWindow() const { return hostWindow != nullptr; }
    bool IsHostWindowVisible() const { return hostWindow != nullptr && hostWindow->visible; }
    bool HasControl() const { return control != nullptr; }
    int GetX() const { return x; }
    int GetY() const { return y; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    const std::string& GetMoviePath() const { return moviePath; }

    // The control's answers; empty, false or 0 without a control.
    std::string GetWindowMode() const;
    bool IsLooping() const;
    bool IsPlayingMovie() const;
    int GetTotalFrames() const;
    // The frame the timeline has reached: it runs at the movie's frame rate
    // from the load and, not looping, stays on the last frame.
    int GetCurrentFrame() const;
    const SwfHeader* GetHeader() const;

    // Whether the host class is registered now: each load registers it and
    // each tear-down unregisters it.
    static bool IsHostClassRegistered() { return hostClassRegistered; }

private:
    struct HostWindow
    {
        bool visible = false;
    };
    struct Control;

    void* parent = nullptr;
    void* parentInstance = nullptr;
    std::unique_ptr<HostWindow> hostWindow;
    std::unique_ptr<Control> control;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    std::string moviePath;

    static inline bool hostClassRegistered = false;
};
