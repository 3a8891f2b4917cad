// The real player binary run in a temporary folder with a real pack: its
// window shows every frame cleared to the running world's background
// colour, read back from the X server. Needs an X display (make test runs
// the suite under Xvfb); without one the tests are skipped.
#include "Foundation/CommandOutput.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Spawns the player as a separate process on a small pack written beforehand, then polls pixels of
// its window until they match an expected colour. A test calls WritePack, then Start, then
// WaitForColour; Title ties the first two together, because the pack sets the window title that
// Start searches for. The child's process id is kept in pid, through which TearDown stops the
// player even after a failed assertion. The waits poll against steady-clock deadlines, so a slow
// start only delays a test, while a player that stays stuck fails it.
extern char** environ;

namespace velmar
{
namespace
{

using namespace std::chrono_literals;
using test::CommandOutput;

constexpr uint64_t FileTime = 0x01D9000000000000ull;

// The process id keeps the title distinct from that of another test run on the same display, and
// it stays the same for the whole run, so the pack and the window search agree.
std::string Title()
{
    return "Quillon Frame " + std::to_string(getpid());
}

// The window's pixel at (x, y) as 0xRRGGBB, or -1 when it cannot be read.
long ReadPixel(unsigned long window, int x, int y)
{
    // Each read opens and closes its own connection, so nothing is carried from one poll to the
    // next.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return -1;
    }
    long result = -1;
    if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap))
    {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        // Shifts mask and value together until the mask's lowest set bit reaches bit 0. With mask
        // 0xFF0000 and pixel 0x406090, sixteen shifts leave 0x40. The test for a zero mask keeps
        // the loop from running forever.
        auto channel = [pixel](unsigned long mask) {
            unsigned long value = pixel & mask;
            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                value >>= 1;
            }
            return static_cast<long>(value & 0xFF);
        };
        result = (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return result;
}

class PlayerFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
        {
            // A skip in SetUp keeps the test body from running; TearDown still runs and finds pid
            // at -1.
            GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
        }
    }

    void TearDown() override
    {
        // The guard matters: kill with -1 would signal every process this user may signal.
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            int status = 0;
            const auto end = std::chrono::steady_clock::now() + 30s;
            // With WNOHANG waitpid returns 0 while the player is still running and its pid once it
            // has been reaped, which ends the loop.
            while (waitpid(pid, &status, WNOHANG) != pid)
            {
                if (std::chrono::steady_clock::now() > end)
                {
                    // SIGKILL cannot be caught or ignored, so the blocking wait after it comes to
                    // an end.
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(20ms);
            }
        }
    }

    void WritePack(const std::string& script)
    {
        PackWriter pack;
        // The configuration names the world, the world file names the script, and the script comes
        // from the test. The probes in WaitForColour depend on the 320 by 240 size set here.
        pack.Add("config.cfg",
                 "world \"demo\"\nplayerTitle \"" + Title() + "\"\nwindowWidth 320\nwindowHeight 240\n", FileTime);
        pack.Add("Worlds/demo.txt", std::string("ZelScript \"demo\"\nMainFunction \"Main\"\n"), FileTime);
        pack.Add("ZelScripts/demo.zelscript", script, FileTime);
        std::string error;
        ASSERT_TRUE(pack.Write("PakFiles/test.pak", error)) << error;
    }

    // Starts the player and waits for its window; 0 when none appears.
    unsigned long Start()
    {
        const char* bin = std::getenv("QUILLON_BIN");
        std::string path = std::string(bin != nullptr ? bin : "bin") + "/quillon-player";
        char* argv[] = {path.data(), nullptr};
        // Set before the spawn, since the child receives environ as it stands at that moment. The
        // dummy and null drivers let it run without sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        {
            // A failed spawn may leave pid undefined, so it goes back to the value that TearDown
            // ignores.
            pid = -1;
            return 0;
        }
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end)
        {
            // The anchors demand the whole title, and --onlyvisible passes over windows not yet
            // mapped. Empty output means no match yet, and the loop tries again.
            const std::string id =
                CommandOutput("xdotool search --onlyvisible --name '^" + Title() + "$' 2>/dev/null | head -n 1");
            if (!id.empty())
            {
                return std::strtoul(id.c_str(), nullptr, 10);
            }
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }

    // Waits until every probe shows the colour; true when they all do.
    static bool WaitForColour(unsigned long window, long colour, std::vector<long>& seen)
    {
        // Four points two pixels in from the corners of the 320 by 240 window, and one in its
        // lower half.
        const int probes[][2] = {{2, 2}, {317, 2}, {160, 200}, {2, 237}, {317, 237}};
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end)
        {
            seen.clear();
            bool all = true;
            for (const auto& probe : probes)
            {
                // Read before the comparison, so a mismatch does not cut the round short and seen
                // ends up with all five values for the failure message.
                seen.push_back(ReadPixel(window, probe[0], probe[1]));
                all = all && seen.back() == colour;
            }
            if (all)
            {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    static std::string Hex(const std::vector<long>& values)
    {
        std::string text;
        for (long value : values)
        {
            char buffer[16];
            std::snprintf(buffer, sizeof(buffer), "%06lx ", value);
            text += buffer;
        }
        return text;
    }

    // As a member, the folder outlives TearDown, so the player has been stopped before its folder
    // goes.
    test::FileTestFolder folder;
    pid_t pid = -1;
};

TEST_F(PlayerFrameTest, TheWindowShowsEachFrameClearedToTheWorldsBackgroundColour)
{
    // An empty Main compiles and draws nothing, which leaves the cleared background at every
    // probe.
    WritePack("function Main()\n{\n}\n");
    const unsigned long window = Start();
    ASSERT_NE(window, 0u) << test::ReadTextFile("Run.log");
    std::vector<long> seen;
    EXPECT_TRUE(WaitForColour(window, 0x406090, seen)) << Hex(seen) << test::ReadTextFile("Run.log");
}

TEST_F(PlayerFrameTest, AWorldWhoseScriptsFailShowsTheErrorBackground)
{
    // The parameter list is not closed, so the script cannot be parsed. The window is still
    // expected to appear, in the error colour.
    WritePack("function Main(\n{\n");
    const unsigned long window = Start();
    ASSERT_NE(window, 0u) << test::ReadTextFile("Run.log");
    std::vector<long> seen;
    EXPECT_TRUE(WaitForColour(window, 0xC0C0C0, seen)) << Hex(seen) << test::ReadTextFile("Run.log");
}

} // namespace
} // namespace velmar
