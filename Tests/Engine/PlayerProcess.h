// PlayerProcess: the real player binary run as a child process, and its
// window read back from the X display: what the end-to-end tests share.
//
//     Player player;                        // starts bin/quillon-player here
//     const std::string window = player.WaitForWindow();
//     const WindowPicture picture = CaptureWindow(window);
//     // or, once it shows what the test waits for:
//     const WindowPicture shown = WaitForPicture(player, 640, 480, [](const WindowPicture& p) { ... });
#pragma once

// Before Xlib, whose macros (None, Bool...) would break GoogleTest's names.
#include <gtest/gtest.h>

#include "Foundation/CommandOutput.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmar::test
{

using namespace std::chrono_literals;

inline constexpr uint64_t FileTime = 0x01D9000000000000ull;
// Tests run in parallel on one display: each process's windows get their own
// title, so a test finds its own player's window.
inline std::string WindowTitle()
{
    return "Quillon End To End " + std::to_string(getpid());
}

inline std::string ToolPath(const char* tool)
{
    const char* bin = std::getenv("QUILLON_BIN");
    return std::string(bin != nullptr ? bin : "bin") + "/" + tool;
}

inline std::string PlayerPath()
{
    return ToolPath("quillon-player");
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "config.cfg" of a run that starts the world in a window of the size
// with this process's title; settings: more lines after those.
inline std::string WindowConfig(const std::string& world, int width, int height, const std::string& settings = "")
{
    return "world \"" + world + "\"\nplayerTitle \"" + WindowTitle() + "\"\nwindowWidth " + std::to_string(width) +
           "\nwindowHeight " + std::to_string(height) + "\n" + settings;
}

// The default font as the build makes it for the sample pack ("Courier
// New_8", made by the font tool from face in folder), added to pack; false
// when the tool fails.
inline bool AddDefaultFont(PackWriter& pack, const char* face, const std::string& folder)
{
    const std::string command = "'" + ToolPath("quillon-font") + "' '" + face + "' 11 'Courier New_8' " + folder;
    if (std::system(command.c_str()) != 0)
    {
        return false;
    }
    for (const char* file : {"Fonts/Courier New_8.font", "Fonts/Courier New_8.dds"})
    {
        pack.Add(file, ReadBytes(folder + "/" + file), FileTime);
    }
    return true;
}

// Whether the player's "Run.log" holds the text yet.
inline bool Logged(const char* text)
{
    return ReadTextFile("Run.log").find(text) != std::string::npos;
}

// Waits up to 30 seconds for the player to log the text; whether it did.
inline bool WaitForLogged(const char* text)
{
    for (int wait = 0; wait < 300 && !Logged(text); ++wait)
    {
        std::this_thread::sleep_for(100ms);
    }
    return Logged(text);
}

// The pixels of an X window as 0xRRGGBB words, row by row; empty when the
// window cannot be read.
struct WindowPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

inline WindowPicture CaptureWindow(const std::string& windowId)
{
    WindowPicture picture;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return picture;
    }
    const auto window = static_cast<Window>(std::strtoul(windowId.c_str(), nullptr, 10));
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0)
    {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr)
        {
            picture.width = attributes.width;
            picture.height = attributes.height;
            picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
            for (int y = 0; y < picture.height; ++y)
            {
                for (int x = 0; x < picture.width; ++x)
                {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    const auto channel = [pixel](unsigned long mask) {
                        unsigned long value = pixel & mask;
                        while (mask != 0 && (mask & 1) == 0)
                        {
                            mask >>= 1;
                            value >>= 1;
                        }
                        return static_cast<uint32_t>(value & 0xFF);
                    };
                    picture.pixels.push_back((channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
                                             channel(image->blue_mask));
                }
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return picture;
}

// The channels of a picture's 0xRRGGBB pixel.
inline int Red(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
inline int Green(uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
inline int Blue(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// Pixels of the picture within the rectangle (as far as the picture
// reaches) whose 0xRRGGBB value passes the test.
template <class Test>
int CountWhere(const WindowPicture& picture, int x0, int y0, int x1, int y1, Test test)
{
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y)
    {
        for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x)
        {
            count += test(picture.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Pixels of the picture within the rectangle that are clearly red.
inline int CountRed(const WindowPicture& picture, int x0, int y0, int x1, int y1)
{
    return CountWhere(picture, x0, y0, x1, y1,
                      [](uint32_t pixel) { return Red(pixel) > 180 && Green(pixel) < 80 && Blue(pixel) < 80; });
}

inline bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != 0;
}

// Focuses the X window and sends it the xdotool action (keys, a click, a
// pointer move); whether xdotool succeeded. Other tests' windows on the
// same display may take the focus, so callers that wait for an effect send
// the action again now and then.
inline bool SendToWindow(const std::string& window, const std::string& action)
{
    const std::string command = "xdotool windowfocus --sync " + window + " " + action + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// One run of the player in the current folder.
class Player
{
public:
    // environment: NAME=VALUE settings for this run only.
    explicit Player(const std::vector<std::string>& arguments = {},
                    const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        std::vector<std::string> words = {PlayerPath()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
        {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);

        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        for (const auto& [name, value] : environment)
        {
            setenv(name.c_str(), value.c_str(), 1);
        }
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        {
            pid = -1;
        }
        for (const auto& entry : environment)
        {
            unsetenv(entry.first.c_str());
        }
    }

    ~Player()
    {
        if (pid > 0 && !finished)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool Started() const { return pid > 0; }

    // The exit code, or -1 when the player has not ended in time (or ended
    // by a signal, which the sanitizers' reports also show as an exit code).
    int WaitForExit(std::chrono::seconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
            {
                finished = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    void Signal(int signal) { kill(pid, signal); }

    // The X window id of the player's window, once it is mapped with its
    // title; empty when none appears in time or the player ended.
    std::string WaitForWindow(std::chrono::seconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            std::string id = CommandOutput("xdotool search --onlyvisible --name '^" + WindowTitle() +
                                     "$' 2>/dev/null | head -n 1");
            if (!id.empty())
            {
                return id;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                finished = true;
                return std::string();
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::string();
    }

private:
    pid_t pid = -1;
    bool finished = false;
};

// The window's picture once it is width x height and ready says it shows
// what the test waits for, or the last picture taken when that never
// happens within the limit.
template <class Ready>
WindowPicture WaitForShown(const std::string& window, int width, int height, Ready ready,
                           std::chrono::seconds limit = 30s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    WindowPicture picture = CaptureWindow(window);
    while (!(picture.width == width && picture.height == height && ready(picture)) &&
           std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(100ms);
        picture = CaptureWindow(window);
    }
    return picture;
}

// WaitForShown on the player's window once it appears (an empty picture,
// with a failure, without a window).
template <class Ready>
WindowPicture WaitForPicture(Player& player, int width, int height, Ready ready)
{
    const std::string window = player.WaitForWindow();
    if (window.empty())
    {
        ADD_FAILURE() << "no window; see Run.log";
        return WindowPicture();
    }
    return WaitForShown(window, width, height, ready);
}

} // namespace velmar::test
