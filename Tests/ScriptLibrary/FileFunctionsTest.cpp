// The file family: a script creates and appends its text files (long
// lines, "%" signs, an existing loose file emptied while packs answer
// existence), every path form that leads out of the player's folder or
// into "PakFiles" is refused with a warning and a halt and writes nothing,
// and LoadPackFile halts for a pack that is not mounted.
#include "NativeScriptFixture.h"

#include "Foundation/FileTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

namespace fs = std::filesystem;

class FileFunctions : public test::NativeScriptFixture
{
};

// Texts go in variables: a call's literal text without a blank is taken for
// a variable's name by the linker.
const char* const FileScript = R"(
function FileRows()
{
	string notes := "notes.txt"
	string long := "long.txt"
	string saved := "Saved/empty.txt"
	string text := "a line with %d and %s in it"
	string big := "x"
	string piece
	string second := "second"
	string done := "written"
	integer i
	integer first := 1
	integer last := 13
	CreateFile(notes)
	AppendFile(notes, text)
	AppendFile(notes, second)
	for i from first to last
	{
		piece := big
		AppendString(big, piece)
	}
	AppendFile(long, big)
	CreateFile(saved)
	Print(done)
}
)";

TEST_F(FileFunctions, AScriptWritesItsLinesWholeAndInOrder)
{
    fs::create_directories("Saved");
    test::WriteTextFile("Saved/empty.txt", "old contents");
    ASSERT_EQ(Load(FileScript), "");
    // While packs are mounted they alone answer existence: the loose file
    // is still emptied.
    files.SetPackOnly(true);
    EXPECT_EQ(Run("FileRows"), std::vector<std::string>{"written"});
    files.SetPackOnly(false);
    EXPECT_EQ(test::ReadTextFile("notes.txt"), "a line with %d and %s in it\r\nsecond\r\n");
    EXPECT_EQ(test::ReadTextFile("long.txt"), std::string(8192, 'x') + "\r\n");
    EXPECT_EQ(test::ReadTextFile("Saved/empty.txt"), "");
}

struct PathCase
{
    const char* what;
    std::string path;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c)
{
    return out << c.what;
}

// Every form is tried on both natives; nothing outside the folder, and
// nothing in "PakFiles", may appear or change.
TEST_F(FileFunctions, PathsOutOfTheFolderOrIntoThePacksAreRefusedAndWriteNothing)
{
    const fs::path outside = folder.Path().parent_path() / ("outside-" + folder.Path().filename().string());
    fs::create_directories(outside);
    test::WriteTextFile((outside / "victim.txt").string(), "keep");
    fs::create_directories("PakFiles");
    fs::create_directories("Inside");
    fs::create_directory_symlink(outside, "Inside/out");
    fs::create_directory_symlink(fs::absolute("PakFiles"), "packs");

    const std::vector<PathCase> cases = {
        {"an absolute path", (outside / "victim.txt").string()},
        {"a parent component", "../" + outside.filename().string() + "/victim.txt"},
        {"a Windows parent component", "..\\" + outside.filename().string() + "\\victim.txt"},
        {"a parent inside the path", "Inside/../../" + outside.filename().string() + "/new.txt"},
        {"a link out of the folder", "Inside/out/victim.txt"},
        {"a drive", "C:victim.txt"},
        {"a control byte", "bad\tname.txt"},
        {"the packs folder", "PakFiles/new.zip"},
        {"the packs folder in other letters", "pakfiles\\sub\\new.zip"},
        {"the packs folder behind a dot", "./PakFiles/new.zip"},
        {"a link to the packs folder", "packs/new.zip"},
        {"an empty name", ""},
    };
    for (const PathCase& c : cases)
    {
        String text;
        if (!c.path.empty())
        {
            text.Assign(c.path.data(), static_cast<uint32_t>(c.path.size()));
        }
        Variable& path = TextValue("");
        path.SetString(VariableType::String, text);
        ASSERT_EQ(path.ToString().Length(), c.path.size()) << c;
        const size_t before = NewLog().size();
        EXPECT_EQ(HaltOf("CreateFile", {&path}).rfind("The file ", 0), 0u) << c;
        EXPECT_NE(NewLog().find("Warning: CreateFile(), the path ", before), std::string::npos) << c;
        EXPECT_EQ(HaltOf("AppendFile", {&path, &TextValue("text")}).rfind("The file ", 0), 0u) << c;
        EXPECT_NE(NewLog().find("Warning: AppendFile(), the path ", before), std::string::npos) << c;
    }
    EXPECT_EQ(test::ReadTextFile((outside / "victim.txt").string()), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty("PakFiles"));
    EXPECT_FALSE(fs::exists("fine.txt"));
    fs::remove_all(outside);
}

TEST_F(FileFunctions, RefusalsNameThePathInTheHaltAndTheWarning)
{
    Variable& path = TextValue("../up.txt");
    EXPECT_EQ(HaltOf("AppendFile", {&path, &TextValue("x")}), "The file ../up.txt could not be appended");
    EXPECT_NE(NewLog().find("Warning: AppendFile(), the path ../up.txt is outside the files scripts may write\r\n"),
              std::string::npos);
    EXPECT_EQ(HaltOf("CreateFile", {&TextValue("PakFiles/a.zip")}), "The file PakFiles/a.zip could not be created");
}

TEST_F(FileFunctions, AFileThatCannotBeOpenedHaltsWithTheRowsMessage)
{
    fs::create_directories("Folder");
    EXPECT_EQ(HaltOf("AppendFile", {&TextValue("Folder"), &TextValue("x")}), "The file Folder could not be appended");
    EXPECT_EQ(HaltOf("CreateFile", {&TextValue("Missing/new.txt")}), "The file Missing/new.txt could not be created");
}

TEST_F(FileFunctions, LoadPackFileOfAPackThatIsNotMountedHalts)
{
    EXPECT_EQ(HaltOf("LoadPackFile", {&TextValue("PakFiles/none.pak")}),
              "The PackFile PakFiles/none.pak could not be loaded");
}

} // namespace
} // namespace velmar
