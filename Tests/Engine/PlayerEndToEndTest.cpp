// The real player binary, run in a temporary folder with real packs: the
// failed start-ups and their exit code, the run log from its first line to
// its last, the window with its title and client size, the ends of the
// program by SIGTERM and by Escape typed into the window, and the switch
// that turns the log off, and the error overlay that a world whose scripts
// fail to load shows, read back from the window.
//
// The window tests need an X display (make test runs the suite under Xvfb)
// and xdotool; without a display they are skipped.
#include "Engine/PlayerProcess.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace velmar
{
namespace
{

using namespace std::chrono_literals;
using test::CommandOutput;
using test::CountRed;
using test::CaptureWindow;
using test::FileIsThere;
using test::FileTime;
using test::HasDisplay;
using test::Player;
using test::PlayerPath;
using test::ReadTextFile;
using test::WindowPicture;
using test::WindowTitle;
using test::WriteTextFile;

class PlayerRun : public testing::Test
{
protected:
    // With a scene graph, the world reads it from "SceneGraphs/level.txt".
    void WritePack(const std::string& config, bool withConfig = true,
                   const std::string& script = "function Main()\n{\n}\n", bool withDefaultFont = false,
                   const std::string& sceneGraph = "")
    {
        PackWriter pack;
        if (withDefaultFont)
        {
            ASSERT_TRUE(test::AddDefaultFont(pack, QUILLON_DEFAULT_FONT_FACE, "font-build")) << "the font tool failed";
        }
        if (withConfig)
        {
            pack.Add("config.cfg", config, FileTime);
        }
        std::string worldFile = "ZelScript \"demo\"\nMainFunction \"Main\"\n";
        if (!sceneGraph.empty())
        {
            worldFile += "SceneGraph \"level\"\n";
            pack.Add("SceneGraphs/level.txt", sceneGraph, FileTime);
        }
        pack.Add("Worlds/demo.txt", worldFile, FileTime);
        pack.Add("ZelScripts/demo.zelscript", script, FileTime);
        std::string error;
        ASSERT_TRUE(pack.Write("PakFiles/test.pak", error)) << error;
    }

    void WriteNormalPack()
    {
        WritePack(test::WindowConfig("demo", 640, 480));
    }

    // Types Escape into the window until the player ends, which it must do
    // with exit code 0. The key goes through the X server to the focused
    // window, as a typed key does; the player reads it through its
    // keyboard. Other tests' windows on the same display may take the focus
    // meanwhile, and on a loaded machine a focus request can time out, so
    // the window is focused again before each try.
    static void ExpectEscapeEnds(Player& player, const std::string& window)
    {
        int code = -1;
        int refused = 0;
        for (int attempt = 0; attempt < 20 && code == -1; ++attempt)
        {
            if (!test::SendToWindow(window, "key --clearmodifiers Escape"))
            {
                ++refused;
            }
            code = player.WaitForExit(1s);
        }
        EXPECT_EQ(code, 0) << refused << " of the xdotool calls failed";
    }

    static std::string LastLine(const std::string& log)
    {
        if (log.size() < 2)
        {
            return log;
        }
        const size_t start = log.rfind("\r\n", log.size() - 3);
        return start == std::string::npos ? log : log.substr(start + 2);
    }

    test::FileTestFolder folder;
};

TEST_F(PlayerRun, WithoutPakFilesEndsWithExitCodeOneAndTheLoggedError)
{
    Player player;
    ASSERT_TRUE(player.Started());
    EXPECT_EQ(player.WaitForExit(), 1);
    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("Failed to initialise the PackFile system\r\n"), std::string::npos) << log;
    EXPECT_EQ(LastLine(log), "Engine shutdown\r\n");
}

TEST_F(PlayerRun, WithAPackWithoutConfigEndsWithExitCodeOneEvenWithALooseConfig)
{
    WritePack("", false);
    // A loose file does not count: settings must come from a pack.
    WriteTextFile("config.cfg", "world \"demo\"\n");
    Player player;
    ASSERT_TRUE(player.Started());
    EXPECT_EQ(player.WaitForExit(), 1);
    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("Couldn't find Config.cfg\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("LoadConfigFile"), std::string::npos) << log;
    EXPECT_EQ(LastLine(log), "Engine shutdown\r\n");
}

TEST_F(PlayerRun, EndsWithExitCodeOneWhenTheWindowCannotBeMade)
{
    WriteNormalPack();
    Player player({}, {{"SDL_VIDEODRIVER", "no-such-video-driver"}});
    ASSERT_TRUE(player.Started());
    EXPECT_EQ(player.WaitForExit(), 1);
    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("Error: Engine::Initialise(), couldn't create the main window\r\nEngine shutdown\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Creating world"), std::string::npos) << log;
}

TEST_F(PlayerRun, OpensItsWindowAndEndsOnSigtermWithTheRunLogComplete)
{
    if (!HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    WriteNormalPack();
    Player player;
    ASSERT_TRUE(player.Started());
    const std::string window = player.WaitForWindow();
    ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");

    const std::string geometry = CommandOutput("xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;

    player.Signal(SIGTERM);
    EXPECT_EQ(player.WaitForExit(), 0);

    const std::string log = ReadTextFile("Run.log");
    EXPECT_EQ(log.rfind("LogFile created @ ", 0), 0u) << log;
    const size_t firstEnd = log.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(log.compare(firstEnd + 2, 20, "Engine::Initialise\r\n"), 0) << log;
    EXPECT_NE(log.find("LoadConfigFile\r\nConfig file loaded\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Creating world demo\r\n"), std::string::npos) << log;
    EXPECT_EQ(LastLine(log), "Engine shutdown\r\n") << log;
}

TEST_F(PlayerRun, WritesNoRunLogWithTheNoLogFileSwitch)
{
    if (!HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    WriteNormalPack();
    Player player({"--no_log_file"});
    ASSERT_TRUE(player.Started());
    ASSERT_FALSE(player.WaitForWindow().empty());
    player.Signal(SIGTERM);
    EXPECT_EQ(player.WaitForExit(), 0);
    EXPECT_FALSE(FileIsThere("Run.log"));
}

TEST_F(PlayerRun, KeepsTheLogWhenTheSwitchIsNotTheWholeCommandLine)
{
    if (!HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    WriteNormalPack();
    Player player({"--no_log_file", "extra"});
    ASSERT_TRUE(player.Started());
    ASSERT_FALSE(player.WaitForWindow().empty());
    player.Signal(SIGTERM);
    EXPECT_EQ(player.WaitForExit(), 0);
    EXPECT_TRUE(FileIsThere("Run.log"));
}

TEST_F(PlayerRun, LogsTheCompileErrorOfAPackedScriptAndRunsOnInTheErrorState)
{
    WritePack("world \"demo\"\nplayerTitle \"" + WindowTitle() + "\"\n", true, "function Main(\n{\n");
    Player player;
    ASSERT_TRUE(player.Started());
    ASSERT_FALSE(player.WaitForWindow().empty()) << ReadTextFile("Run.log");
    // The world is made after the window; the signal waits until it is.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (ReadTextFile("Run.log").find("couldn't load and compile") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(20ms);
    }
    player.Signal(SIGTERM);
    EXPECT_EQ(player.WaitForExit(), 0);

    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("Loading and compiling: ZelScripts/demo.zelscript\r\n"
                       "Error: World::LoadZelScripts(), couldn't load and compile the zelscript, "),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("the MainFunction"), std::string::npos) << "the load stops at the compile error";
    EXPECT_EQ(LastLine(log), "Engine shutdown\r\n") << log;
}

TEST_F(PlayerRun, EndsWhenEscapeIsTypedIntoTheWindowInTheErrorState)
{
    if (!HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    // A broken scene-graph line puts the world in its error state.
    WritePack(test::WindowConfig("demo", 640, 480), true,
              "function Main()\n{\n}\n", false,
              "SceneGraph \"s\"\n{\n    Entity \"e\"\n    {\n        Scale 1\n    }\n}\n");
    Player player;
    ASSERT_TRUE(player.Started());
    const std::string window = player.WaitForWindow();
    ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");

    ExpectEscapeEnds(player, window);

    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("WasLoaded, compiled and linked zelscript files\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: World::LoadSceneGraph(), invalid Scale for entity e\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("World created\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("World demo full release\r\n"), std::string::npos) << log;
    EXPECT_EQ(LastLine(log), "Engine shutdown\r\n") << log;
}

TEST_F(PlayerRun, AWorldWhoseScriptsFailToLoadShowsTheErrorOverlayUntilEscape)
{
    if (!HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    WritePack(test::WindowConfig("demo", 640, 480), true,
              "function Main(\n{\n", true);
    Player player;
    ASSERT_TRUE(player.Started());
    const std::string window = player.WaitForWindow();
    ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");

    // "!! ERROR !!" in red at three times the default font's size, centred
    // 64 pixels from the top: about 230 x 42 pixels around (320, 85).
    int overlay = 0;
    int elsewhere = 0;
    uint32_t background = 0;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end)
    {
        const WindowPicture picture = CaptureWindow(window);
        if (picture.width == 640 && picture.height == 480)
        {
            overlay = CountRed(picture, 180, 56, 460, 116);
            elsewhere = CountRed(picture, 0, 130, 640, 480) + CountRed(picture, 0, 0, 170, 130) +
                        CountRed(picture, 470, 0, 640, 130);
            background = picture.At(20, 300);
            if (overlay > 300)
            {
                break;
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GT(overlay, 300) << ReadTextFile("Run.log");
    EXPECT_EQ(elsewhere, 0);
    // A world that failed to load clears to grey.
    EXPECT_EQ(background, 0xC0C0C0u);

    ExpectEscapeEnds(player, window);
    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("Created font Courier New_8\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: World::LoadZelScripts(), couldn't load and compile the zelscript, "),
              std::string::npos)
        << log;
    EXPECT_EQ(LastLine(log), "Engine shutdown\r\n") << log;
}

} // namespace
} // namespace velmar
