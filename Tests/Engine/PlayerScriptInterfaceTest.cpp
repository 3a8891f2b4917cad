// Scripts of a world driving the 2D interface and the save games, run by
// the real player binary: a 2D entity that the script creates, sizes,
// colours and moves is drawn where the script put it (read back from the
// window); a save game that one run of the player writes is read, counted
// on and written again by the next run, with the file on disk checked
// after each.
//
// The tests need an X display (make test runs the suite under Xvfb) and
// xdotool; without a display they are skipped.
#include "Engine/PlayerProcess.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace velmar
{
namespace
{

using test::CountRed;
using test::FileTime;
using test::ReadTextFile;
using test::WindowPicture;

constexpr int Width = 640;
constexpr int Height = 480;

const char* const PanelScript = R"(
function Main()
{
	integer e
	e := CreateEntity2D( "panel", "Entity2D")
	SetEntity2DSize(e, 100, 80)
	SetEntity2DColour(e, 1, 0, 0, 1)
	AddChildEntity2D(world2DEntityID, e)
	SetEntity2DTranslation(e, 200, 150)
	AddEntity2DTranslation(e, 40, 30)
}
)";

// The first run finds no save game and makes one; every run counts itself.
const char* const VisitScript = R"(
function Main()
{
	integer g
	integer n
	string line := "visit "
	g := LoadSaveGame( "Run/Visits")
	if g = 0
	{
		g := CreateSaveGame( "Run/Visits")
		AddSaveGameInteger(g, "visits")
	}
	n := GetSaveGameInteger(g, "visits")
	n := n + 1
	SetSaveGameInteger(g, "visits", n)
	WriteSaveGame(g)
	AppendString(line, n)
	Print(line)
}
)";

class PlayerScriptInterface : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::HasDisplay())
        {
            GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
        }
    }

    void WritePack(const char* script)
    {
        PackWriter pack;
        pack.Add("config.cfg", test::WindowConfig("w", Width, Height), FileTime);
        pack.Add("Worlds/w.txt", "ZelScript \"w\"\nMainFunction \"Main\"\n", FileTime);
        pack.Add("ZelScripts/w.zelscript", script, FileTime);
        std::string error;
        ASSERT_TRUE(pack.Write("PakFiles/w.pak", error)) << error;
    }

    // Runs the player until its log holds the line, then closes it.
    void RunUntilLogged(const std::string& line)
    {
        test::Player player;
        ASSERT_TRUE(player.Started());
        ASSERT_FALSE(player.WaitForWindow().empty()) << ReadTextFile("Run.log");
        test::WaitForLogged(line.c_str());
        player.Signal(SIGTERM);
        EXPECT_EQ(player.WaitForExit(), 0);
        EXPECT_NE(ReadTextFile("Run.log").find(line), std::string::npos) << ReadTextFile("Run.log");
    }

    test::FileTestFolder folder;
};

TEST_F(PlayerScriptInterface, AScriptedPanelIsDrawnWhereTheScriptPutsIt)
{
    WritePack(PanelScript);
    test::Player player;
    ASSERT_TRUE(player.Started());
    const std::string window = player.WaitForWindow();
    ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");
    // The panel spans (240, 180) to (340, 260).
    const WindowPicture picture = test::WaitForShown(window, Width, Height, [](const WindowPicture& shown) {
        return CountRed(shown, 245, 185, 335, 255) > 0;
    });
    player.Signal(SIGTERM);
    EXPECT_EQ(player.WaitForExit(), 0);
    ASSERT_EQ(picture.width, Width) << ReadTextFile("Run.log");
    EXPECT_EQ(CountRed(picture, 242, 182, 338, 258), 96 * 76) << "the panel's inside is red";
    EXPECT_EQ(CountRed(picture, 0, 0, Width, 178), 0) << "nothing above it";
    EXPECT_EQ(CountRed(picture, 0, 262, Width, Height), 0) << "nothing below it";
    EXPECT_EQ(CountRed(picture, 0, 0, 238, Height), 0) << "nothing left of it";
    EXPECT_EQ(CountRed(picture, 342, 0, Width, Height), 0) << "nothing right of it";
}

TEST_F(PlayerScriptInterface, ASaveGameWrittenByOneRunIsReadByTheNext)
{
    WritePack(VisitScript);
    RunUntilLogged("visit 1\r\n");
    EXPECT_EQ(ReadTextFile("SaveGames/Run/Visits.txt"), "visits\t\t1\r\n");
    RunUntilLogged("visit 2\r\n");
    EXPECT_EQ(ReadTextFile("SaveGames/Run/Visits.txt"), "visits\t\t2\r\n");
}

} // namespace
} // namespace velmar
