// Tests of save games on real files in a temporary folder: the exact file
// text, round trips of every kind of value (strings a player could type to
// break the file included), the reader's kinds and errors, the confinement
// of names, a write that fails half-way, packs, and listing.
#include "Foundation/SaveGame.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/PackFileSystem.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/SaveGameContainer.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace velmar
{
namespace
{

using test::FileIsThere;
using test::ReadTextFile;
using test::WriteTextFile;

// Saves, loads and lists save games through the real container and file manager, then checks the
// files on disk, the variables in memory and the text of the log. Each test works in a temporary
// folder, so relative paths such as SaveGames/Slot.txt and Run.log stay inside it. A typical round
// trip saves one SaveGame, copies its file to the name of a second one and loads that, so the
// compared values can only have come from the file. The save code is never handed the file
// manager, log or registry, so they must be alive as fixture members.
class SaveGameTest : public ::testing::Test
{
protected:
    // Declaration order matters: the folder is built before anything that writes files and goes
    // after it, while saves is destroyed first, with the registry, log and file manager still
    // alive.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    SaveGameContainer saves;

    // The name is not judged at this point: even "" or "../outside" gives an object, and it is
    // Save and Load that refuse it. The tests never delete the result.
    SaveGame* Make(const char* name)
    {
        SaveGame* save = saves.Create(name, "");
        EXPECT_NE(save, nullptr) << name;
        return save;
    }

    // Rereads the whole log and looks for a substring, so a line logged earlier in the same test
    // matches too. Including the \r\n in the argument pins the end of the message.
    bool Logged(const std::string& line) { return ReadTextFile("Run.log").find(line) != std::string::npos; }
};

TEST_F(SaveGameTest, WritesOneLinePerVariableInByteOrderOfTheNames)
{
    SaveGame* save = Make("Slot1");
    save->CreateString("who")->SetText(VariableType::String, "Ann");
    save->CreateInt("score")->SetInt(VariableType::Int, 3);
    save->CreateFloat("speed")->SetFloat(VariableType::Float, 1.5f);
    // No value is set, so the file shows the 0 that a new int starts with. Created last, Zebra is
    // still written first, because upper-case letters have lower byte values than lower-case ones.
    save->CreateInt("Zebra");
    ASSERT_TRUE(save->Save());
    // A line is the name, two tabs, the value and CR LF. Floats get six decimals and strings keep
    // their quotes.
    EXPECT_EQ(ReadTextFile("SaveGames/Slot1.txt"),
              "Zebra\t\t0\r\nscore\t\t3\r\nspeed\t\t1.500000\r\nwho\t\t\"Ann\"\r\n");

    SaveGame* empty = Make("Empty");
    ASSERT_TRUE(empty->Save());
    // A save game without variables still writes a line end. The script parser rejects a file of
    // zero bytes, and this file has to load again as an empty save game.
    EXPECT_EQ(ReadTextFile("SaveGames/Empty.txt"), "\r\n");
    SaveGame* back = Make("Empty2");
    // copy_file reports an error when the target exists, so the second name must be one that has
    // not been saved yet. Make alone writes no file.
    std::filesystem::copy_file("SaveGames/Empty.txt", "SaveGames/Empty2.txt");
    EXPECT_TRUE(back->Load());
    EXPECT_EQ(back->GetVariables().GetCount(), 0u);
}

TEST_F(SaveGameTest, ValuesOfEveryKindReadBackUnchanged)
{
    const int ints[] = {0, 3, -7, INT_MIN, INT_MAX};
    // Each of these is exact in binary and survives six decimals, for example 0.25 as 0.250000. A
    // value such as 0.0000001 would be written as zero, so it could not serve here.
    const float floats[] = {1.5f, -0.5f, 2.0f, 0.25f, 123456.75f, -1e6f};
    // These texts use the characters that mean something in the file: quotes, line ends, tabs,
    // braces, comment marks and backslashes. The one with evil would close its string and define a
    // variable of its own if written raw, and 100%s %d would go wrong if used as a format. No
    // backslash here stands before n, r or t, because that case does not read back unchanged.
    const char* const texts[] = {
        "Ann",
        "",
        "say \"hi\"",
        "two\nlines",
        "cr\rlf\r\n",
        "tab\there",
        "\"",
        "ends with a quote\"",
        "x\"\r\nevil\t\t1\r\n",
        "{",
        "} // not a comment",
        "caf\xE9 \xC6gir",
        "bytes \x81\x9F and \x01",
        "100%s %d",
        "back\\slash and C:\\Games\\x",
        "a \\\" b",
        "C:\\",
        "\\",
    };
    SaveGame* save = Make("Everything");
    std::vector<std::string> names;
    // The prefixes i, f and s keep the three groups apart, since a save game holds one variable
    // per name.
    for (size_t i = 0; i < std::size(ints); ++i)
        save->CreateInt(("i" + std::to_string(i)).c_str())->SetInt(VariableType::Int, ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i)
        save->CreateFloat(("f" + std::to_string(i)).c_str())->SetFloat(VariableType::Float, floats[i]);
    for (size_t i = 0; i < std::size(texts); ++i)
        save->CreateString(("s" + std::to_string(i)).c_str())->SetText(VariableType::String, texts[i]);
    ASSERT_TRUE(save->Save());

    SaveGame* back = Make("Copy");
    std::filesystem::copy_file("SaveGames/Everything.txt", "SaveGames/Copy.txt");
    ASSERT_TRUE(back->Load()) << ReadTextFile("Run.log");
    // 5 ints, 6 floats and 18 texts make 29. A text that broke out of its quotes would raise the
    // count or make the load fail.
    EXPECT_EQ(back->GetVariables().GetCount(), std::size(ints) + std::size(floats) + std::size(texts))
        << "no text added a variable of its own";
    EXPECT_EQ(back->GetVariable("evil"), nullptr);
    for (size_t i = 0; i < std::size(ints); ++i)
    {
        const Variable* v = back->GetVariable(("i" + std::to_string(i)).c_str());
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->GetKind(), VariableType::Int) << i;
        EXPECT_EQ(v->GetNumber(), ints[i]) << i;
    }
    for (size_t i = 0; i < std::size(floats); ++i)
    {
        const Variable* v = back->GetVariable(("f" + std::to_string(i)).c_str());
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->GetKind(), VariableType::Float) << i;
        // Compares within a few units in the last place, while the ints and texts must match
        // exactly.
        EXPECT_FLOAT_EQ(v->GetFloat(), floats[i]) << i;
    }
    for (size_t i = 0; i < std::size(texts); ++i)
    {
        const Variable* v = back->GetVariable(("s" + std::to_string(i)).c_str());
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->GetKind(), VariableType::String) << i;
        EXPECT_EQ(std::string(v->GetText()), texts[i]) << i;
        EXPECT_FALSE(v->IsConstant());
    }
}

TEST_F(SaveGameTest, ABackslashBeforeNRTReadsBackAsTheEscapeAndStaysInItsValue)
{
    // The reader has no escape for a backslash, so these cannot read back
    // unchanged; they must not reach the lines after them.
    SaveGame* save = Make("Slot");
    // The text holds a backslash followed by n, r and t. On reading, each pair becomes one control
    // character, so "dir\new" comes back as dir, a line feed and ew.
    save->CreateString("a")->SetText(VariableType::String, "dir\\new\\road\\tea");
    save->CreateInt("b")->SetInt(VariableType::Int, 5);
    ASSERT_TRUE(save->Save());
    SaveGame* back = Make("Back");
    std::filesystem::copy_file("SaveGames/Slot.txt", "SaveGames/Back.txt");
    ASSERT_TRUE(back->Load());
    EXPECT_STREQ(back->GetVariable("a")->GetText(), "dir\new\road\tea");
    // b is written after a, so its 5 shows that the changed text did not spill into the next line.
    EXPECT_EQ(back->GetVariable("b")->GetNumber(), 5);
}

TEST_F(SaveGameTest, AValueTakesItsKindFromItsText)
{
    // Written by hand to mix separators and line ends: two tabs or one blank, LF or CR LF.
    WriteTextFile("SaveGames/Kinds.txt", "two\t\t2.0\n"
                                         "whole 2\n"
                                         "half -0.5\r\n"
                                         "cut 7.9\n"
                                         "word hello\n"
                                         "text \"x y\"\n"
                                         "// a comment line\n"
                                         "big 99999999999\n");
    SaveGame* save = Make("Kinds");
    ASSERT_TRUE(save->Load());
    struct Expected
    {
        const char* name;
        VariableType kind;
        double value;
        // Null in the number rows, which is also what selects the comparison in the loop below.
        // value is a double so that one field can serve both Int and Float.
        const char* text;
    };
    // A '.' makes a Float even for a whole value such as 2.0, and digits alone make an Int. The
    // bare word hello gives a String with empty text, since only quoted text is kept. 99999999999
    // stays an Int and is held at INT_MAX.
    const Expected cases[] = {
        {"two", VariableType::Float, 2.0, nullptr},  {"whole", VariableType::Int, 2, nullptr},
        {"half", VariableType::Float, -0.5, nullptr}, {"cut", VariableType::Float, 7.9, nullptr},
        {"word", VariableType::String, 0, ""},        {"text", VariableType::String, 0, "x y"},
        {"big", VariableType::Int, INT_MAX, nullptr},
    };
    // Seven variables from eight lines: the comment line defines nothing.
    EXPECT_EQ(save->GetVariables().GetCount(), std::size(cases));
    for (const Expected& c : cases)
    {
        const Variable* v = save->GetVariable(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->GetKind(), c.kind) << c.name;
        if (c.text != nullptr)
            EXPECT_STREQ(v->GetText(), c.text) << c.name;
        else if (c.kind == VariableType::Float)
            EXPECT_FLOAT_EQ(v->GetFloat(), static_cast<float>(c.value)) << c.name;
        else
            EXPECT_EQ(v->GetNumber(), static_cast<int32_t>(c.value)) << c.name;
    }
    EXPECT_TRUE(Logged("Loading Save Game file SaveGames/Kinds.txt\r\n"));
}

// One malformed file, the exact log text it must cause, and how many of its variables are kept.
// The count leaves out "held", which the test creates before loading.
struct BadFile
{
    const char* text;
    const char* error;
    size_t keptVariables;
};

// Found by gtest through the argument's namespace and used to print the parameter in place of its
// raw bytes.
void PrintTo(const BadFile& c, std::ostream* out)
{
    // The message without its "Error: SaveGame::Load(), " and line end.
    const std::string error = c.error;
    // Skips the two characters of the first ", ", which follows "Load()". For an illegal command
    // the printed part runs from "illegal" up to the CR.
    const size_t start = error.find(", ") + 2;
    *out << error.substr(start, error.find('\r') - start);
}

class SaveGameLoadErrorTest : public SaveGameTest, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(SaveGameLoadErrorTest, StopsAtTheBadLineKeepingWhatWasReadBefore)
{
    const BadFile& c = GetParam();
    WriteTextFile("SaveGames/Bad.txt", c.text);
    SaveGame* save = Make("Bad");
    // Created before the load, so it shows that a failed load does not clear what was there. It
    // also makes the row that defines held a duplicate.
    save->CreateInt("held");
    EXPECT_FALSE(save->Load());
    EXPECT_TRUE(Logged(c.error)) << ReadTextFile("Run.log");
    // In the first row a is kept, novalue stops the load and b is never reached, so held and a
    // make 2.
    EXPECT_EQ(save->GetVariables().GetCount(), c.keptVariables + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SaveGameLoadErrorTest,
    ::testing::Values(
        BadFile{"a\t\t1\r\nnovalue\r\nb\t\t2\r\n",
                "Error: SaveGame::Load(), illegal variable definition in file SaveGames/Bad.txt, line 2\r\n", 1},
        BadFile{"a 1 2\r\n", "Error: SaveGame::Load(), illegal variable definition in file SaveGames/Bad.txt, line 1\r\n",
                0},
        BadFile{"a 1\r\n\r\n5 3\r\n",
                "Error: SaveGame::Load(), illegal command in file SaveGames/Bad.txt, line 3\r\n", 1},
        BadFile{"\"text\" 3\r\n", "Error: SaveGame::Load(), illegal command in file SaveGames/Bad.txt, line 1\r\n", 0},
        BadFile{"a 1\r\na 2\r\n",
                "Error: SaveGame::Load(), The variable a is already defined in file SaveGames/Bad.txt, line 2\r\n", 1},
        BadFile{"held 1\r\n",
                "Error: SaveGame::Load(), The variable held is already defined in file SaveGames/Bad.txt, line 1\r\n",
                0},
        // The quote inside the name makes it a word that would not read
        // back as itself once saved.
        BadFile{"a 1\r\nwe\"ird-1 \"\r\n",
                "Error: SaveGame::Load(), illegal variable name we\"ird in file SaveGames/Bad.txt, line 2\r\n", 1},
        BadFile{"a 1\r\n{\r\n",
                "Error: SaveGame::Load(), couldn't load SaveGames/Bad.txt\r\n"
                "Error: Script file SaveGames/Bad.txt, missing closing brace, line 1\r\n",
                0}));

TEST_F(SaveGameTest, AMissingFileLogsBothErrors)
{
    SaveGame* save = Make("Nowhere");
    EXPECT_FALSE(save->Load());
    // Searched as one string, so the two messages must follow each other directly, the general one
    // before the parser's.
    EXPECT_TRUE(Logged("Error: SaveGame::Load(), couldn't load SaveGames/Nowhere.txt\r\n"
                       "Error: Couldn't load the script file SaveGames/Nowhere.txt\r\n"));
}

TEST_F(SaveGameTest, NamesThatWouldLeaveTheSaveGamesFolderAreRefused)
{
    // The folder must exist, or a path that goes through SaveGames/.. could fail for lack of the
    // folder rather than because of its name.
    std::filesystem::create_directories("SaveGames");
    // Covers parent steps with either slash, one hidden behind a folder, an absolute path, a drive
    // prefix, control characters, and names that leave no file name at the end.
    const char* const refused[] = {"",          "../outside", "a/../../outside", "..\\outside", "/tmp/outside",
                                   "C:outside", "line\nbreak", "tab\tname",      "slot/"};
    for (const char* name : refused)
    {
        SaveGame* save = Make(name);
        save->CreateInt("x");
        EXPECT_FALSE(save->Save()) << name;
        EXPECT_FALSE(save->Load()) << name;
        EXPECT_TRUE(Logged(std::string("Error: SaveGame::Save(), illegal save game name ") + name + "\r\n")) << name;
        EXPECT_TRUE(Logged(std::string("Error: SaveGame::Load(), illegal save game name ") + name + "\r\n")) << name;
    }
    // A false result alone would not show that nothing was written outside.
    EXPECT_FALSE(FileIsThere("outside.txt"));
    EXPECT_FALSE(FileIsThere("/tmp/outside.txt"));

    // Any other byte is allowed, and missing folders are made.
    for (const char* name : {"Player 1/Slot 1", "Caf\xE9/\xC6gir", "a\\b\\c", "-x!&'"})
    {
        SaveGame* save = Make(name);
        save->CreateInt("x")->SetInt(VariableType::Int, 1);
        EXPECT_TRUE(save->Save()) << name;
    }
    EXPECT_EQ(ReadTextFile("SaveGames/Player 1/Slot 1.txt"), "x\t\t1\r\n");
    EXPECT_TRUE(FileIsThere("SaveGames/Caf\xE9/\xC6gir.txt"));
    // Backslashes in a name act as folder separators, so a\b\c becomes a file c.txt two folders
    // down.
    EXPECT_TRUE(FileIsThere("SaveGames/a/b/c.txt"));
    EXPECT_TRUE(FileIsThere("SaveGames/-x!&'.txt"));
}

TEST_F(SaveGameTest, VariableNamesThatCannotReadBackAreRefused)
{
    SaveGame* save = Make("Slot");
    // None of these reads back as one word: a-b splits at the operator, 1st is an invalid number,
    // //x is a comment, a leading brace belongs to the block syntax and -1 is a number.
    for (const char* name : {"two words", "a-b", "x=1", "1st", "//x", "{x", "}x", "a\"b", "", "-1"})
    {
        EXPECT_EQ(save->CreateInt(name), nullptr) << name;
        EXPECT_EQ(save->CreateFloat(name), nullptr) << name;
        EXPECT_EQ(save->CreateString(name), nullptr) << name;
    }
    // A refused name must leave nothing behind, not even an entry without a value.
    EXPECT_EQ(save->GetVariables().GetCount(), 0u);
    EXPECT_TRUE(Logged("Error: SaveGame::CreateInt(), illegal variable name two words in save game Slot\r\n"));

    for (const char* name : {"_ok", "$x", "caf\xE9", "x1", "A.b"})
        EXPECT_NE(save->CreateString(name), nullptr) << name;
    Variable* kept = save->GetVariable("x1");
    kept->SetText(VariableType::String, "keep");
    // The name is held by a String, and asking for it as an Int must neither replace the variable
    // nor reset its text.
    EXPECT_EQ(save->CreateInt("x1"), nullptr) << "a held name makes no second variable";
    EXPECT_STREQ(save->GetVariable("x1")->GetText(), "keep");
    ASSERT_TRUE(save->Save());

    SaveGame* back = Make("Back");
    std::filesystem::copy_file("SaveGames/Slot.txt", "SaveGames/Back.txt");
    EXPECT_TRUE(back->Load()) << ReadTextFile("SaveGames/Slot.txt");
    // The five accepted names. The refused second x1 adds nothing.
    EXPECT_EQ(back->GetVariables().GetCount(), 5u);
}

TEST_F(SaveGameTest, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    SaveGame* save = Make("Slot");
    save->CreateInt("level")->SetInt(VariableType::Int, 1);
    ASSERT_TRUE(save->Save());
    const std::string old = ReadTextFile("SaveGames/Slot.txt");

    // A line takes 23 or 24 bytes, for example line0, two tabs, the quoted text and CR LF, so the
    // file comes to about 2400 bytes, far past the limit set below.
    for (int i = 0; i < 100; ++i)
        save->CreateString(("line" + std::to_string(i)).c_str())->SetText(VariableType::String, "a long value");
    // The disk fills up: writes past 512 bytes fail with EFBIG.
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    // Only the soft limit is lowered, because a process may raise that again up to the hard limit.
    limited.rlim_cur = 512;
    // Crossing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is stored and not asserted here, so the limit and the handler are restored
    // whatever it is. The limit holds for every file the process writes, so nothing but Save runs
    // under it.
    const bool saved = save->Save();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    // The old file can only survive if the new text goes to a temporary file first and replaces
    // the old one after it is complete.
    EXPECT_EQ(ReadTextFile("SaveGames/Slot.txt"), old);
    EXPECT_FALSE(FileIsThere("SaveGames/Slot.txt.saving")) << "the half-written temporary is gone";
    EXPECT_TRUE(save->Save()) << "with room again the write succeeds";
    EXPECT_NE(ReadTextFile("SaveGames/Slot.txt"), old);
}

TEST_F(SaveGameTest, ASaveGameOnlyInAPackIsNotFound)
{
    // The pack defines a and the loose file written later defines b, so the variable that turns up
    // tells which file was read.
    PackWriter writer;
    writer.Add("SaveGames/Packed.txt", "a\t\t1\r\n", 0x0200000000000000ull);
    std::string error;
    ASSERT_TRUE(writer.Write("PakFiles/saves.pak", error)) << error;
    PackFileSystem packs;
    ASSERT_TRUE(packs.Initialise());
    files.SetPackOnly(true);
    // Without this check the failed load below could just mean that the pack was not mounted.
    ASSERT_TRUE(files.FileExists("SaveGames/Packed.txt")) << "the pack holds it";

    SaveGame* save = Make("Packed");
    EXPECT_FALSE(save->Load());
    // The load failed, so this covers the early way out, where restoring the setting is easiest to
    // lose.
    EXPECT_TRUE(files.IsPackEnabled()) << "packs are switched back on";

    WriteTextFile("SaveGames/Packed.txt", "b\t\t2\r\n");
    ASSERT_TRUE(save->Load());
    EXPECT_EQ(save->GetVariable("a"), nullptr);
    EXPECT_EQ(save->GetVariable("b")->GetNumber(), 2) << "the loose file, even where a pack holds one";
}

TEST_F(SaveGameTest, ListingGivesTheTextFilesOfAFolderWithoutTheirExtension)
{
    // The upper-case extension must be recognised and removed. The .doc file, the deeper folder
    // and the files above Player1 must not show up in its list.
    WriteTextFile("SaveGames/Player1/Slot1.TXT", "a 1\r\n");
    WriteTextFile("SaveGames/Player1/notes.doc", "x");
    WriteTextFile("SaveGames/Player1/Deeper/Slot9.txt", "a 1\r\n");
    WriteTextFile("SaveGames/Top.txt", "a 1\r\n");
    WriteTextFile("Outside.txt", "a 1\r\n");

    // Copies the names out, because the next ListSaveGames call replaces the container's list.
    const auto list = [this](const char* name) {
        saves.ListSaveGames(name);
        std::vector<std::string> out;
        for (const String& entry : saves.GetSaveGameNames())
            out.emplace_back(entry.GetText());
        return out;
    };
    EXPECT_EQ(list("Player1"), std::vector<std::string>{"Slot1"});
    EXPECT_EQ(list("player1"), std::vector<std::string>{"Slot1"}) << "folders match in any case";
    // An empty name stands for the SaveGames folder itself.
    EXPECT_EQ(list(""), std::vector<std::string>{"Top"});
    EXPECT_EQ(list("Player1/Deeper"), std::vector<std::string>{"Slot9"});
    EXPECT_TRUE(list("Nobody").empty());
    // Outside.txt lies directly above SaveGames and would be listed if this step up were followed.
    // The next call reaches the same folder by way of Player1.
    EXPECT_TRUE(list("..").empty());
    EXPECT_TRUE(list("Player1/../..").empty());
    EXPECT_TRUE(Logged("Error: SaveGameContainer::ListSaveGames(), illegal folder ..\r\n"));
}

TEST_F(SaveGameTest, SaveGamesBelongToNoWorldAndCarryTheirKind)
{
    SaveGame* save = Make("Slot");
    EXPECT_EQ(save->GetResourceType(), ResourceType::SaveGame);
    EXPECT_EQ(save->GetGroup(), nullptr);
    // The container has already registered the save game, so its handle resolves under the
    // SaveGame kind without any step by the caller.
    EXPECT_EQ(registry.Get<SaveGame>(save->GetHandle(), ResourceType::SaveGame), save);
    EXPECT_EQ(SaveGameContainer::GetInstance(), &saves);
    save->CreateInt("a");
    save->Clear();
    EXPECT_EQ(save->GetVariables().GetCount(), 0u);
}

} // namespace
} // namespace velmar
