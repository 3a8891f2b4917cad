// An interaction in the real player binary: a world whose player stands by
// a sign that carries a two-page interaction. Space (the action key) opens
// the first page, a click on its button (xdotool) runs a script function
// and goes to the second page, and Escape closes that page, which ends the
// interaction and returns the player to Idle. The world's script logs each
// step it sees through the published variables.
//
// The test needs an X display (make test runs the suite under Xvfb) and
// xdotool; without a display it is skipped.
#include "Engine/PlayerProcess.h"
#include "Engine/WalkingGround.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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
}
EntityDefinition "Sign"
{
    InteractionDistance 100
}
)";

const char* const SceneGraph = R"(
SceneGraph "talk"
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
    InteractionEntity "Sign"
    {
        Definition "Sign"
        Translation 0 0 150
        Interaction "talk"
    }
}
)";

// The button fills the window's top left; the close box sits below it.
const char* const Layout = R"(
Layout "Talk"
{
    ButtonEntity2D "Go"
    {
        Translation 0 0
        Size 160 120
    }
    DialogBoxEntity2D "Close"
    {
        Translation 0 160
        Size 40 40
    }
}
)";

const char* const Talk = R"(
Interaction "talk"
{
    Page "First" "Talk"
    {
        Button "Go" ""
        {
            Function "OnSecond"
            GotoPage "go" "Second"
        }
    }
    Page "Second" "Talk"
    {
        CloseButton "Close" ""
    }
}
)";

// Escape is the interaction's while it is open; afterwards it must not end
// the program before the test has read the log.
const char* const Script = R"(
function OnSecond()
{
    Print( "The second page opens" )
}

function Main()
{
    SetEscapeKeyQuit( 0 )
    Print( "The player stands by the sign" )
    while interaction = 0
    {
        Wait()
    }
    Print( "The first page is open" )
    while playerInInteractionState = 1
    {
        Wait()
    }
    Print( "The player is back in Idle" )
    while 1
    {
        Wait()
    }
}
)";

// Sends the xdotool command now and then (other tests' windows may take the
// focus) until the line is logged.
bool SendUntil(const std::string& window, const std::string& action, const char* line)
{
    for (int attempt = 0; attempt < 20 && !Logged(line); ++attempt)
    {
        test::SendToWindow(window, action);
        for (int wait = 0; wait < 10 && !Logged(line); ++wait)
        {
            std::this_thread::sleep_for(100ms);
        }
    }
    return Logged(line);
}

TEST(PlayerTalk, SpaceOpensTheSignsPagesAClickTurnsThePageAndEscapeEndsIt)
{
    if (!test::HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    test::FileTestFolder folder;
    PackWriter pack;
    ASSERT_TRUE(test::AddWalkingGround(pack));
    pack.Add("config.cfg", test::WindowConfig("talk", 320, 240), FileTime);
    pack.Add("Worlds/talk.txt",
             "Definition \"talk\"\nZelScript \"talk\"\nMainFunction \"Main\"\nLayout \"talk\"\nInteraction \"talk\"\n"
             "SceneGraph \"talk\"\n",
             FileTime);
    pack.Add("Definitions/talk.txt", Definitions, FileTime);
    pack.Add("SceneGraphs/talk.txt", SceneGraph, FileTime);
    pack.Add("Layouts/talk.txt", Layout, FileTime);
    pack.Add("Interactions/talk.txt", Talk, FileTime);
    pack.Add("ZelScripts/talk.zelscript", Script, FileTime);
    std::string error;
    ASSERT_TRUE(pack.Write("PakFiles/talk.pak", error)) << error;

    test::Player player;
    ASSERT_TRUE(player.Started());
    const std::string window = player.WaitForWindow();
    ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");
    ASSERT_TRUE(test::WaitForLogged("The player stands by the sign\r\n")) << ReadTextFile("Run.log");
    EXPECT_FALSE(Logged("The first page is open\r\n")) << "nothing opens before the key";

    ASSERT_TRUE(SendUntil(window, "key --clearmodifiers space", "The first page is open\r\n")) << ReadTextFile("Run.log");
    EXPECT_FALSE(Logged("The second page opens\r\n")) << "Space does not turn a page without a Next button";
    ASSERT_TRUE(SendUntil(window, "mousemove --window " + window + " 80 60 click 1", "The second page opens\r\n"))
        << ReadTextFile("Run.log");
    ASSERT_TRUE(SendUntil(window, "key --clearmodifiers Escape", "The player is back in Idle\r\n"))
        << ReadTextFile("Run.log");
    // (The default font is not packed; its error is the only one.)
    EXPECT_EQ(ReadTextFile("Run.log").find("halted"), std::string::npos) << ReadTextFile("Run.log");
    EXPECT_EQ(ReadTextFile("Run.log").find("Interaction::"), std::string::npos) << ReadTextFile("Run.log");
}

} // namespace
} // namespace velmar
