// The sample world as the build packs it, played by the real player binary:
// keys typed with xdotool walk the player into the turning crate, the menu
// saves his place, visits the side room and comes back, and loads the
// place again; a second run loads the save the first one wrote. The window
// is read back for the HUD's bag button and the 3D view, and the run log
// must hold no error and no warning.
//
// The pack is made afresh from the build's staging copy of the sample
// content with only the title changed, so that this test finds its own
// window among those of tests running beside it.
//
// The test needs an X display (make test runs the suite under Xvfb) and
// xdotool; without a display it is skipped.
#include "Engine/PlayerProcess.h"
#include "Foundation/FileTestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace velmar
{
namespace
{

using namespace std::chrono_literals;
using test::Blue;
using test::Green;
using test::ReadTextFile;
using test::Red;
using test::ToolPath;
using test::WindowPicture;
using test::WindowTitle;
using test::WriteTextFile;

bool Logged(const std::string& line)
{
    return ReadTextFile("Run.log").find(line + "\r\n") != std::string::npos;
}

// Waits up to 30 seconds for the line; the frames go on meanwhile.
bool WaitForLine(const std::string& line)
{
    for (int wait = 0; wait < 300 && !Logged(line); ++wait)
    {
        std::this_thread::sleep_for(100ms);
    }
    return Logged(line);
}

// Types the keys into the window until the line is logged: another test's
// window may take the focus, so a key that went astray is typed again.
bool TypeUntil(const std::string& window, const std::string& keys, const std::string& line)
{
    for (int attempt = 0; attempt < 10 && !Logged(line); ++attempt)
    {
        const std::string command =
            "xdotool windowfocus --sync " + window + " key --delay 150 " + keys + " 2>/dev/null";
        static_cast<void>(std::system(command.c_str()));
        for (int wait = 0; wait < 20 && !Logged(line); ++wait)
        {
            std::this_thread::sleep_for(100ms);
        }
    }
    return Logged(line);
}

// The saved value of one variable of "SaveGames/demo.txt" (name, tabs,
// value a line); -1e9 when it is not there.
float SavedFloat(const std::string& name)
{
    std::istringstream lines(ReadTextFile("SaveGames/demo.txt"));
    std::string key;
    float value = 0.0f;
    while (lines >> key >> value)
    {
        if (key == name)
        {
            return value;
        }
    }
    return -1e9f;
}

// Pixels within the rectangle near the colour, each channel within 40.
int CountNear(const WindowPicture& picture, int x0, int y0, int x1, int y1, int r, int g, int b)
{
    int count = 0;
    for (int y = y0; y < y1 && y < picture.height; ++y)
    {
        for (int x = x0; x < x1 && x < picture.width; ++x)
        {
            const uint32_t pixel = picture.At(x, y);
            if (std::abs(Red(pixel) - r) < 40 && std::abs(Green(pixel) - g) < 40 && std::abs(Blue(pixel) - b) < 40)
            {
                ++count;
            }
        }
    }
    return count;
}

std::string LinesWith(const std::string& text, const std::string& word)
{
    std::istringstream lines(text);
    std::string line;
    std::string found;
    while (std::getline(lines, line))
    {
        if (line.find(word) != std::string::npos)
        {
            found += line + "\n";
        }
    }
    return found;
}

void ExpectACleanLog()
{
    const std::string log = ReadTextFile("Run.log");
    EXPECT_EQ(LinesWith(log, "Error"), "");
    EXPECT_EQ(LinesWith(log, "Warning"), "");
}

TEST(SampleWorld, WalksSavesVisitsTheSideRoomAndLoadsAcrossTwoRuns)
{
    if (!test::HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    test::FileTestFolder folder;
    std::filesystem::copy(QUILLON_DEMO_STAGE, "Demo", std::filesystem::copy_options::recursive);
    std::ofstream("Demo/config.cfg", std::ios::app) << "\nplayerTitle \"" << WindowTitle() << "\"\n";
    std::filesystem::create_directories("PakFiles");
    const std::string pack = "'" + ToolPath("quillon-pak") + "' create PakFiles/demo.pak Demo >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

    {
        test::Player player;
        ASSERT_TRUE(player.Started());
        const std::string window = player.WaitForWindow();
        ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");
        ASSERT_TRUE(WaitForLine("The demo world is ready")) << ReadTextFile("Run.log");

        // The bag button's light frame at the bottom left (SceneGraphs/hud.txt),
        // the sky above the horizon and the ground below the player, once
        // the first frames are drawn.
        const WindowPicture start = test::WaitForPicture(player, 800, 600, [](const WindowPicture& picture) {
            return CountNear(picture, 14, 542, 114, 586, 230, 200, 120) > 150;
        });
        ASSERT_EQ(start.width, 800);
        ASSERT_EQ(start.height, 600);
        EXPECT_GT(CountNear(start, 14, 542, 114, 586, 230, 200, 120), 150);
        const uint32_t sky = start.At(400, 60);
        EXPECT_GT(Blue(sky), Red(sky) + 40);
        const uint32_t ground = start.At(400, 590);
        EXPECT_GT(Green(ground), Red(ground));
        EXPECT_GT(Green(ground), Blue(ground));

        // Forward (Up, the default key) for five seconds: far enough to
        // pass z = 700 on open ground, but the turning crate at z = 480
        // stops the player in front of it.
        for (int press = 0; press < 10; ++press)
        {
            const std::string command = "xdotool windowfocus --sync " + window + " keydown Up 2>/dev/null";
            static_cast<void>(std::system(command.c_str()));
            std::this_thread::sleep_for(500ms);
        }
        static_cast<void>(std::system("xdotool keyup Up 2>/dev/null"));
        ASSERT_TRUE(TypeUntil(window, "m 1", "The game is saved")) << ReadTextFile("Run.log");
        const float walked = SavedFloat("z");
        EXPECT_GT(walked, 250.0f) << ReadTextFile("SaveGames/demo.txt");
        EXPECT_LT(walked, 440.0f) << ReadTextFile("SaveGames/demo.txt");

        ASSERT_TRUE(TypeUntil(window, "m 3", "The side room is open")) << ReadTextFile("Run.log");
        ASSERT_TRUE(TypeUntil(window, "Return", "Back from the side room")) << ReadTextFile("Run.log");
        ASSERT_TRUE(TypeUntil(window, "m 2", "The game is loaded")) << ReadTextFile("Run.log");
        ExpectACleanLog();
    }

    // A second run finds the first one's save.
    test::Player again;
    ASSERT_TRUE(again.Started());
    const std::string window = again.WaitForWindow();
    ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");
    ASSERT_TRUE(WaitForLine("The demo world is ready")) << ReadTextFile("Run.log");
    EXPECT_FALSE(Logged("The game is loaded"));
    ASSERT_TRUE(TypeUntil(window, "m 2", "The game is loaded")) << ReadTextFile("Run.log");
    ExpectACleanLog();
}

} // namespace
} // namespace velmar
