// The save-game rows on real parts: a packed world whose script creates,
// fills, writes, releases, loads again and lists save games in the test's
// own "SaveGames/" folder, with the file on disk checked byte for byte;
// names from scripts that would leave the folder refused with the disk
// unchanged; a write that fails reported as a failure; and the abuse of
// handles and arrays crashing nothing.
#include "PackedWorldFixture.h"

#include "Foundation/SaveGame.h"
#include "Foundation/SaveGameContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using testing::HasSubstr;

// Runs a compiled script from a packed world and checks three results against each other: the
// lines it logs, the files it leaves and the save games still in the container. Main walks through
// the whole cycle in one run, and its output is compared line by line, so a changed statement
// needs a matching change in the expected list. The other functions are started one at a time by
// the later tests: two of them halt on a bad handle, and the last fills a plain string from a file
// list.
const char* const SaveScript = R"(
function Main()
{
	integer g
	integer h
	integer n
	float x
	string s
	string names[4]
	string two[2]

	g := CreateSaveGame( "Scratch")
	AddSaveGameInteger(g, "a")
	SetSaveGameInteger(g, "a", 3)
	h := CreateSaveGame( "Scratch")
	n := h - g
	ShowInt( "CreateSaveGame of a live name, handle less the first:", n)
	n := GetSaveGameInteger(g, "a")
	ShowInt( "emptied, a:", n)
	SetSaveGameString(g, "nothing", "x")
	ReleaseSaveGame(g)

	g := CreateSaveGame( "Player1/Slot1")
	AddSaveGameInteger(g, "score")
	AddSaveGameFloat(g, "ratio")
	AddSaveGameFloat(g, "whole")
	AddSaveGameString(g, "title")
	AddSaveGameString(g, "digits")
	AddSaveGameInteger(g, "truncated")
	AddSaveGameInteger(g, "score")
	SetSaveGameInteger(g, "score", 5)
	SetSaveGameFloat(g, "ratio", 2.5)
	SetSaveGameFloat(g, "whole", 2)
	SetSaveGameString(g, "title", "Fin de partie")
	SetSaveGameInteger(g, "digits", 42)
	SetSaveGameFloat(g, "truncated", -7.9)
	WriteSaveGame(g)
	ReleaseSaveGame(g)

	h := LoadSaveGame( "Player1/Slot1")
	n := GetSaveGameInteger(h, "score")
	ShowInt( "loaded score:", n)
	x := GetSaveGameFloat(h, "ratio")
	ShowNumber( "loaded ratio:", x)
	x := GetSaveGameFloat(h, "whole")
	ShowNumber( "loaded whole:", x)
	s := GetSaveGameString(h, "title")
	ShowText( "loaded title:", s)
	s := GetSaveGameString(h, "digits")
	ShowText( "loaded digits:", s)
	n := GetSaveGameInteger(h, "truncated")
	ShowInt( "loaded truncated:", n)
	s := GetSaveGameString(h, "absent")
	ShowText( "an absent string:", s)
	x := GetSaveGameFloat(h, "absent")
	ShowNumber( "an absent float:", x)
	g := LoadSaveGame( "Player1/Slot1")
	n := g - h
	ShowInt( "LoadSaveGame of a live name, handle less the first:", n)

	n := LoadSaveGame( "Missing")
	ShowInt( "LoadSaveGame Missing:", n)
	n := CreateSaveGame( "../Escape")
	ShowInt( "CreateSaveGame ../Escape:", n)
	n := CreateSaveGame( "/tmp/Escape")
	ShowInt( "CreateSaveGame /tmp/Escape:", n)
	n := CreateSaveGame( "C:Escape")
	ShowInt( "CreateSaveGame C:Escape:", n)
	n := LoadSaveGame( "Player1/../../Escape")
	ShowInt( "LoadSaveGame Player1/../../Escape:", n)

	g := CreateSaveGame( "Player1/Slot2")
	ReleaseSaveGame(g)
	g := CreateSaveGame( "Player1/Slot3")
	ReleaseSaveGame(g)
	names[3] := "untouched"
	n := GetSaveGameFileList( "Player1", names, 10)
	ShowInt( "GetSaveGameFileList Player1, 10:", n)
	s := names[0]
	ShowText( "0:", s)
	s := names[2]
	ShowText( "2:", s)
	s := names[3]
	ShowText( "3:", s)
	n := GetSaveGameFileList( "Player1", names, 0)
	ShowInt( "with a maximum of 0:", n)
	n := GetSaveGameFileList( "Player1", two, 10)
	ShowInt( "into an array of 2:", n)
	n := GetSaveGameFileList( "..", names, 10)
	ShowInt( "GetSaveGameFileList ..:", n)
	ReleaseSaveGame(h)
}

function ReleaseTwice()
{
	integer g
	g := CreateSaveGame( "Twice")
	ReleaseSaveGame(g)
	ReleaseSaveGame(g)
}

function NotASaveGame()
{
	integer n
	n := CreateSprite2D( "notasave")
	n := GetSaveGameInteger(n, "a")
}

function FileListIntoAPlainValue()
{
	integer n
	string one
	n := GetSaveGameFileList( "Player1", one, 10)
	ShowText( "one:", one)
}
)";

// Gives each test a fresh world holding the script above, and a way to list what the run left on
// the disk.
class SaveGameWorld : public test::PackedWorldFixture
{
protected:
    void SetUp() override
    {
        // The pack has to exist before the parts start. The world file names the script and its
        // main function, and the Show functions go in front of the script because it calls them
        // without defining them.
        Pack({{"Worlds/w.txt", Bytes("ZelScript \"saves\"\nMainFunction \"Main\"\n")},
              {"ZelScripts/saves.zelscript", Bytes(std::string(test::ShowFunctions) + SaveScript)}});
        StartParts();
    }

    // Every file and folder below the test's folder, as relative paths.
    static std::set<std::string> Disk()
    {
        // A set makes the comparison independent of the order in which the directory is walked,
        // which the standard leaves open.
        std::set<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        {
            // Removes the leading "./" and uses forward slashes on every platform, so the expected
            // paths can be written one way.
            const std::string path = entry.path().lexically_relative(".").generic_string();
            // The log is left out because the run writes it whatever the save games do.
            if (path != "Run.log")
            {
                paths.insert(path);
            }
        }
        return paths;
    }
};

// Covers creating, writing, loading and listing in one run. Creating or loading a name that is
// still live gives the same handle without another reference, which is why one release for each is
// enough to leave the container empty at the end.
TEST_F(SaveGameWorld, TheScriptsSaveGamesReachTheDiskAndComeBack)
{
    // The expected lines are in the order of the script's statements, each warning or error just
    // before the value it led to. A value takes the kind its variable was added with: 42 set on a
    // string becomes "42", and -7.9 set on an integer is cut towards zero to -7, not rounded to
    // -8. Three files fit an array of four, so element 3 stays "untouched", while the array of two
    // limits the result to 2 despite a maximum of 10.
    EXPECT_EQ(RunWorld({"Warning: ", "Error: CreateSaveGame", "Error: LoadSaveGame", "Error: SaveGameContainer"}),
              (std::vector<std::string>{
                  "| CreateSaveGame of a live name, handle less the first: 0",
                  "Warning: GetSaveGameInteger(), save game Scratch holds no variable a",
                  "| emptied, a: 0",
                  "Warning: SetSaveGameString(), save game Scratch holds no variable nothing",
                  "| loaded score: 5",
                  "| loaded ratio: 2.5000",
                  "| loaded whole: 2.0000",
                  "| loaded title: Fin de partie",
                  "| loaded digits: 42",
                  "| loaded truncated: -7",
                  "Warning: GetSaveGameString(), save game Player1/Slot1 holds no variable absent",
                  "| an absent string: ",
                  "Warning: GetSaveGameFloat(), save game Player1/Slot1 holds no variable absent",
                  "| an absent float: 0.0000",
                  "| LoadSaveGame of a live name, handle less the first: 0",
                  "| LoadSaveGame Missing: 0",
                  "Error: CreateSaveGame(), illegal save game name ../Escape",
                  "| CreateSaveGame ../Escape: 0",
                  "Error: CreateSaveGame(), illegal save game name /tmp/Escape",
                  "| CreateSaveGame /tmp/Escape: 0",
                  "Error: CreateSaveGame(), illegal save game name C:Escape",
                  "| CreateSaveGame C:Escape: 0",
                  "Error: LoadSaveGame(), illegal save game name Player1/../../Escape",
                  "| LoadSaveGame Player1/../../Escape: 0",
                  "| GetSaveGameFileList Player1, 10: 3",
                  "| 0: Slot1",
                  "| 2: Slot3",
                  "| 3: untouched",
                  "| with a maximum of 0: 0",
                  "| into an array of 2: 2",
                  "Error: SaveGameContainer::ListSaveGames(), illegal folder ..",
                  "| GetSaveGameFileList ..: 0",
              }));

    // The file as written: the names in byte order, "%d", "%f" and quotes.
    EXPECT_EQ(test::ReadTextFile("SaveGames/Player1/Slot1.txt"),
              "digits\t\t\"42\"\r\nratio\t\t2.500000\r\nscore\t\t5\r\ntitle\t\t\"Fin de partie\"\r\n"
              "truncated\t\t-7\r\nwhole\t\t2.000000\r\n");
    // CreateSaveGame itself writes the file. The variable added to "Scratch" afterwards never
    // reaches the disk, because the script releases the save game without calling WriteSaveGame.
    EXPECT_EQ(test::ReadTextFile("SaveGames/Scratch.txt"), "\r\n") << "created empty and written";
    // Nothing but the save games the script named inside "SaveGames/".
    EXPECT_EQ(Disk(), (std::set<std::string>{"PakFiles", "PakFiles/world.pak", "SaveGames", "SaveGames/Player1",
                                             "SaveGames/Player1/Slot1.txt", "SaveGames/Player1/Slot2.txt",
                                             "SaveGames/Player1/Slot3.txt", "SaveGames/Scratch.txt"}));
    // Checked separately because an absolute path lies outside the folder that Disk walks.
    EXPECT_FALSE(std::filesystem::exists("/tmp/Escape.txt"));
    // Every handle was given back, and a failed load made nothing.
    EXPECT_EQ(saveGames->GetCount(), 0u);
}

// A failed write has to return 0 with an error in the log, leave no save game in the container and
// touch neither the obstacle nor its neighbour.
TEST_F(SaveGameWorld, AWriteThatFailsIsAFailureAndKeepsNothing)
{
    // A folder that already has the file's name makes opening it for writing fail. The call also
    // creates "SaveGames", which the next line needs.
    std::filesystem::create_directories("SaveGames/Locked.txt");
    test::WriteTextFile("SaveGames/Kept.txt", "kept\t\t1\r\n");
    // The first release frees the save game, so the second passes a handle that names nothing and
    // halts the script.
    const std::string written = RunHalting("ZelScripts/saves.zelscript", "ReleaseTwice");
    EXPECT_THAT(written, HasSubstr(", Invalid resource ID\r\n"));

    ZelScriptProcessor* processor = scripts->GetProcessors().Create("Locked", String());
    // Arguments are pushed by reference, so this variable has to outlive the call.
    Variable name;
    name.SetText(VariableType::String, "Locked");
    processor->PushArgument(name);
    // The native is called directly, with no script around it, so its return value can be read
    // from the processor afterwards.
    processor->Call(scripts->GetFunctions().Find("CreateSaveGame"));
    // The caller removes what it pushed: one argument, so one is popped.
    processor->PopArguments(1);
    EXPECT_EQ(processor->GetReturnValue().GetNumber(), 0);
    EXPECT_THAT(LogText(), HasSubstr("Error: CreateSaveGame(), couldn't write SaveGames/Locked.txt\r\n"));
    // If an entry stayed behind, a later call with this name would find a live save game that has
    // no file.
    EXPECT_EQ(saveGames->Get("Locked"), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory("SaveGames/Locked.txt"));
    EXPECT_EQ(test::ReadTextFile("SaveGames/Kept.txt"), "kept\t\t1\r\n");
}

// Neither a handle of another kind nor a plain value in place of an array may do damage: the first
// halts the script, the second is treated as room for one name.
TEST_F(SaveGameWorld, HandlesOfAnotherKindAndPlainArraysCrashNothing)
{
    // The handle belongs to a live sprite, so the check that fails is the one for the type and not
    // the one for the ID.
    EXPECT_THAT(RunHalting("ZelScripts/saves.zelscript", "NotASaveGame"),
                HasSubstr(", Resource is not of the correct type\r\n"));
    // Two files are needed, so that there is a second name which the plain string has no room for.
    test::WriteTextFile("SaveGames/Player1/Slot1.txt", "\r\n");
    test::WriteTextFile("SaveGames/Player1/Slot2.txt", "\r\n");
    // A plain string takes the first name and nothing past it.
    const size_t before = LogText().size();
    ZelScriptProcessor* processor = scripts->GetProcessors().Create("Plain", String());
    // A native does its work inside Call, but for a compiled function Call only enters it. The
    // Update that follows runs its statements.
    processor->Call(scripts->GetFunctions().Find("FileListIntoAPlainValue"));
    processor->Update(nullptr, 1.0f / 60.0f);
    // Only text logged since the size was taken is searched, so output from the halted run above
    // can't satisfy the check.
    EXPECT_THAT(LogText().substr(before), HasSubstr("| one: Slot1\r\n"));
}

} // namespace
} // namespace velmar
