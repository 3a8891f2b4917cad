// The player character in the real player binary: a world whose scene graph
// holds a floor to stand on and a Player, driven by the configured forward
// key typed into the window with xdotool. The world's script watches the
// published position and logs when the player has walked forward.
//
// The test needs an X display (make test runs the suite under Xvfb) and
// xdotool; without a display it is skipped.
#include "Engine/PlayerProcess.h"
#include "Engine/WalkingGround.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace velmar
{
namespace
{

using namespace std::chrono_literals;
using test::FileTime;
using test::Logged;
using test::ReadTextFile;

const char* const Definitions = R"(
EntityDefinition "Hero"
{
    Geometry "hero"
    WalkSpeed 120 120
}
)";

const char* const SceneGraph = R"(
SceneGraph "walk"
{
    RenderableEntity "Floor"
    {
        Geometry "floor"
        Static
    }
    Player "Player"
    {
        Definition "Hero"
        Translation 0 0 100
    }
}
)";

// It waits for the player to stand, then for it to pass z = 150 (it starts
// at 100, looking along +z); each line is logged once.
const char* const Script = R"(
function Main()
{
    Print( "The player stands at the start" )
    while playerTranslation[2] < 150.0
    {
        Wait()
    }
    Print( "The player walked forward" )
    while 1
    {
        Wait()
    }
}
)";

TEST(PlayerWalk, TheForwardKeyWalksThePlayerAcrossTheFloor)
{
    if (!test::HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    test::FileTestFolder folder;
    PackWriter pack;
    ASSERT_TRUE(test::AddWalkingGround(pack));
    pack.Add("config.cfg", test::WindowConfig("walk", 320, 240), FileTime);
    pack.Add("Worlds/walk.txt",
             "Definition \"walk\"\nZelScript \"walk\"\nMainFunction \"Main\"\nSceneGraph \"walk\"\n", FileTime);
    pack.Add("Definitions/walk.txt", Definitions, FileTime);
    pack.Add("SceneGraphs/walk.txt", SceneGraph, FileTime);
    pack.Add("ZelScripts/walk.zelscript", Script, FileTime);
    std::string error;
    ASSERT_TRUE(pack.Write("PakFiles/walk.pak", error)) << error;

    test::Player player;
    ASSERT_TRUE(player.Started());
    const std::string window = player.WaitForWindow();
    ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");
    ASSERT_TRUE(test::WaitForLogged("The player stands at the start\r\n")) << ReadTextFile("Run.log");
    EXPECT_FALSE(Logged("The player walked forward\r\n")) << "it stood still until the key went down";

    // The forward key (Up, by the default settings) is held down; other
    // tests' windows may take the focus, so it is pressed again now and then.
    for (int attempt = 0; attempt < 30 && !Logged("The player walked forward\r\n"); ++attempt)
    {
        test::SendToWindow(window, "keydown Up");
        std::this_thread::sleep_for(500ms);
    }
    static_cast<void>(std::system("xdotool keyup Up 2>/dev/null"));
    EXPECT_TRUE(Logged("The player walked forward\r\n")) << ReadTextFile("Run.log");
    EXPECT_EQ(ReadTextFile("Run.log").find("Warning: Actor"), std::string::npos) << ReadTextFile("Run.log");
}

} // namespace
} // namespace velmar
