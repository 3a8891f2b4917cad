// Tests of the POSIX file manager on real files in a temporary folder:
// Windows-style names, whole-file loads and saves, the write policy, folder
// listings and the error texts.
#include "Foundation/PCFileManager.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace velmar
{
namespace
{

using test::FileIsThere;
using test::ReadTextFile;
using test::WriteTextFile;

// Gives each test a fresh folder, file manager and log. The helpers load a file as text, search
// the log, and turn a folder listing into plain paths.
class PCFileManagerTest : public ::testing::Test
{
protected:
    // Declared first, so it is built before the log starts in Run.log and is destroyed after the
    // members that use it.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};

    // Load allocates the buffer when its second argument is true, and the caller must free it with
    // delete[]. A missing file and an empty one both come back as an empty string, so tests that
    // need to tell them apart call Load directly.
    std::string LoadText(const char* path)
    {
        uint8_t* data = nullptr;
        uint32_t size = files.Load(path, true, &data);
        std::unique_ptr<uint8_t[]> owner(data);
        return size == 0 ? std::string() : std::string(reinterpret_cast<char*>(data), size);
    }

    // Searches the whole log for the text, so an expected line has to match in full, including its
    // carriage return and line feed.
    bool Logged(const std::string& line) { return ReadTextFile("Run.log").find(line) != std::string::npos; }

    // Keeps the order in which ListFolder delivers its entries, because the tests compare that
    // order too. A failed listing is recorded with the folder's name and yields no paths.
    std::vector<std::string> List(const char* name, bool recursive)
    {
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(files.ListFolder(entries, name, recursive)) << name;
        std::vector<std::string> paths;
        for (const FolderEntry& entry : entries)
            paths.push_back(entry.path.GetText());
        return paths;
    }
};

TEST_F(PCFileManagerTest, LooseFilesAreFoundWhateverTheSeparatorsAndLetterCase)
{
    WriteTextFile("Textures/Stone/Wall.PNG", "wall");
    // The file exists under one spelling only; every other name has to be resolved folder by
    // folder as well as for the file itself.
    for (const char* name : {"Textures/Stone/Wall.PNG", "textures/stone/wall.png",
                             "TEXTURES\\Stone\\wall.Png", "Textures\\stone/WALL.png"})
    {
        EXPECT_TRUE(files.FileExists(name)) << name;
        EXPECT_EQ(files.GetFileSize(name), 4u) << name;
        EXPECT_EQ(LoadText(name), "wall") << name;
    }
    EXPECT_FALSE(files.FileExists("textures/stone/floor.png"));
    EXPECT_FALSE(files.FileExists("Textures")) << "a folder is not a file";
    EXPECT_EQ(files.GetFileSize("textures/stone/floor.png"), 0u);
}

TEST_F(PCFileManagerTest, CaseInsensitiveMatchPrefersTheExactSpelling)
{
    // Two folders that differ only in case, which a case-sensitive file system allows. The
    // contents show which of them was opened.
    WriteTextFile("Data/a.txt", "upper");
    WriteTextFile("data/a.txt", "lower");
    EXPECT_EQ(LoadText("data/a.txt"), "lower");
    EXPECT_EQ(LoadText("Data/a.txt"), "upper");
    // Neither folder is spelled this way, so the first match wins: "D" is byte 0x44 and sorts
    // before "d", 0x64.
    EXPECT_EQ(LoadText("DATA/A.TXT"), "upper") << "first match in byte order";
}

TEST_F(PCFileManagerTest, LoadOfZeroLengthFileYieldsNothingAndAllocatesNothing)
{
    WriteTextFile("empty.txt", "");
    // Starting from null makes it visible that a failed load hands back no buffer to free.
    uint8_t* data = nullptr;
    EXPECT_EQ(files.Load("empty.txt", true, &data), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(Logged("Error: The file empty.txt has zero length\r\n"));
}

TEST_F(PCFileManagerTest, LoadOfMissingFileLogsAndYieldsZero)
{
    uint8_t* data = nullptr;
    EXPECT_EQ(files.Load("Worlds/none.txt", true, &data), 0u);
    EXPECT_EQ(data, nullptr);
    // The message repeats the name as the caller gave it.
    EXPECT_TRUE(Logged("Error: Couldn't open the file Worlds/none.txt\r\n"));
}

TEST_F(PCFileManagerTest, LoadIntoCallersBufferUsesIt)
{
    WriteTextFile("a.bin", "12345");
    uint8_t buffer[5] = {};
    // Load takes the address of a pointer. With the allocation flag false it reads to where that
    // pointer points, so the caller must supply room for the whole file, here exactly 5 bytes.
    uint8_t* target = buffer;
    EXPECT_EQ(files.Load("a.bin", false, &target), 5u);
    EXPECT_EQ(target, buffer);
    EXPECT_EQ(std::memcmp(buffer, "12345", 5), 0);
}

TEST_F(PCFileManagerTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryBehind)
{
    WriteTextFile("SaveGames/slot.txt", "an older and longer save game\r\n");
    const char text[] = "score 3\r\n";
    // The new text has 9 bytes, without the terminator, and is shorter than the old one, so a
    // leftover tail would be noticed. The different spelling has to reach the existing file and
    // not create a second one.
    EXPECT_EQ(files.Save("savegames\\SLOT.txt", text, sizeof(text) - 1), sizeof(text) - 1);
    EXPECT_EQ(ReadTextFile("SaveGames/slot.txt"), text);
    // One entry in the folder means that neither a temporary file nor a second spelling of the
    // name was left there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("SaveGames"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(PCFileManagerTest, SaveIntoMissingFolderFailsWithItsMessage)
{
    EXPECT_EQ(files.Save("NoFolder/a.txt", "x", 1), 0u);
    EXPECT_TRUE(Logged("Error: Failed to open the file NoFolder/a.txt for writing\r\n"));
    // Saving does not create missing folders.
    EXPECT_FALSE(FileIsThere("NoFolder"));
}

TEST_F(PCFileManagerTest, WritesOutsideThePlayersFolderAreRefused)
{
    std::filesystem::create_directory("inside");
    // A folder link whose path looks local but leads out of the tree, so checking the text of a
    // path is not enough.
    std::filesystem::create_directory_symlink(std::filesystem::temp_directory_path(), "inside/link");
    // The process id keeps test runs that share the temporary folder from using the same name.
    std::string outsideName = "quillon-outside-" + std::to_string(getpid()) + ".txt";
    std::string outside = (std::filesystem::temp_directory_path() / outsideName).string();
    std::string viaLink = "inside/link/" + outsideName;
    std::string dangling = "inside/dangling";
    // The link's target does not exist yet. Writing through the link would create it, so a link
    // with a missing target has to be refused as well.
    std::filesystem::create_symlink(outside, dangling);

    // The refused forms: an absolute path, climbing out with either kind of separator, both links,
    // a drive prefix, a control character and the empty name.
    for (const std::string& path :
         {outside, std::string("../") + outsideName, "inside/../../" + outsideName,
          "inside\\..\\..\\" + outsideName, viaLink, dangling, std::string("C:evil.txt"),
          std::string("bad\x01name.txt"), std::string("")})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(PCFileManager::IsPathAllowed(path.c_str()));
        // Each call that can create or change a file has to apply the policy itself and report
        // failure in its own way: 0, false or an invalid handle.
        EXPECT_EQ(files.Save(path.c_str(), "x", 1), 0u);
        EXPECT_FALSE(files.AppendFormatted(path.c_str(), "%s", "x"));
        EXPECT_FALSE(files.CreateEmptyFile(path.c_str()));
        EXPECT_EQ(files.Open(path.c_str(), false), InvalidFileHandle);
        // Checked after every path, so a file created outside is tied to the path that caused it.
        EXPECT_FALSE(FileIsThere(outside));
    }
    // Now the target exists, so the two refusals below cannot be explained by a missing file.
    WriteTextFile(outside, "not ours");
    EXPECT_FALSE(files.Delete(viaLink.c_str()));
    EXPECT_FALSE(files.ClearReadOnly(viaLink.c_str()));
    EXPECT_TRUE(FileIsThere(outside));
    // This file lies outside the test folder, so the test removes it itself.
    std::filesystem::remove(outside);

    // Dots inside a name, as in x..y, are no parent step, and a leading ./ stays in the folder.
    // The paths need not exist to be allowed.
    for (const char* path : {"Run.log", "SaveGames/Player/slot.txt", "./a.txt", "inside/x..y"})
        EXPECT_TRUE(PCFileManager::IsPathAllowed(path)) << path;
}

TEST_F(PCFileManagerTest, AppendFormattedAppendsCreatesAndCutsLongText)
{
    EXPECT_TRUE(files.AppendFormatted("out.txt", "%s %d\r\n", "line", 1));
    // The argument contains percent signs of its own. It must land in the file as plain data and
    // not be formatted a second time.
    EXPECT_TRUE(files.AppendFormatted("OUT.TXT", "%s\r\n", "100% literal %s"));
    EXPECT_EQ(ReadTextFile("out.txt"), "line 1\r\n100% literal %s\r\n");

    EXPECT_TRUE(files.AppendFormatted("long.txt", "%s", std::string(5000, 'y').c_str()));
    // Of the 5000 characters 4095 are kept. The cut is silent: the call above still returns true,
    // so callers with longer text have to split it.
    EXPECT_EQ(ReadTextFile("long.txt"), std::string(4095, 'y'));
    EXPECT_FALSE(files.AppendFormatted("NoFolder/x.txt", "x"));
}

TEST_F(PCFileManagerTest, CreateEmptyFileEmptiesAnExistingFile)
{
    WriteTextFile("Scripts/notes.txt", "old text");
    // The other spelling empties the existing file in place of creating a new one beside it.
    EXPECT_TRUE(files.CreateEmptyFile("scripts/NOTES.txt"));
    EXPECT_EQ(ReadTextFile("Scripts/notes.txt"), "");
    EXPECT_TRUE(files.CreateEmptyFile("fresh.txt"));
    EXPECT_TRUE(FileIsThere("fresh.txt"));
    EXPECT_FALSE(files.CreateEmptyFile("NoFolder/fresh.txt"));
}

TEST_F(PCFileManagerTest, DeleteRemovesLooseFilesOnly)
{
    WriteTextFile("Gone.txt", "x");
    std::filesystem::create_directory("Folder");
    EXPECT_TRUE(files.Delete("gone.txt"));
    EXPECT_FALSE(FileIsThere("Gone.txt"));
    // Deleting is not idempotent in its result: the second attempt reports failure because the
    // file is gone.
    EXPECT_FALSE(files.Delete("gone.txt"));
    EXPECT_FALSE(files.Delete("Folder"));
}

TEST_F(PCFileManagerTest, OpenSeekAndReadFollowTheirLimits)
{
    WriteTextFile("data.bin", "0123456789");
    // The second argument selects reading when true and writing when false.
    FileHandle handle = files.Open("DATA.bin", true);
    ASSERT_NE(handle, InvalidFileHandle);
    EXPECT_EQ(files.GetOpenFileSize(handle), 10u);
    EXPECT_TRUE(files.Seek(handle, 4));
    uint8_t buffer[3];
    uint8_t* target = buffer;
    // After the seek to offset 4 the three bytes read are "456".
    EXPECT_EQ(files.Read(handle, 3, false, &target), 3u);
    EXPECT_EQ(std::memcmp(buffer, "456", 3), 0);
    // Offsets from 0x80000000 upwards do not fit a signed 32-bit integer and are refused.
    EXPECT_FALSE(files.Seek(handle, 0x80000000u));
    EXPECT_FALSE(files.Seek(handle, 0xFFFFFFFFu));

    // A short read releases what it allocated and reports nothing read.
    EXPECT_TRUE(files.Seek(handle, 8));
    uint8_t* allocated = nullptr;
    // Only the two bytes at offsets 8 and 9 remain of the five requested. The pointer is null
    // again afterwards, so the caller has nothing to free.
    EXPECT_EQ(files.Read(handle, 5, true, &allocated), 0u);
    EXPECT_EQ(allocated, nullptr);
    EXPECT_TRUE(Logged("Error: FileManager::Read(), couldn't read the file\r\n"));

    // Size 0 means the whole file.
    EXPECT_TRUE(files.Seek(handle, 0));
    EXPECT_EQ(files.Read(handle, 0, true, &allocated), 10u);
    std::unique_ptr<uint8_t[]> owner(allocated);
    EXPECT_EQ(std::memcmp(allocated, "0123456789", 10), 0);
    files.Close(handle);

    WriteTextFile("empty.bin", "");
    handle = files.Open("empty.bin", true);
    uint8_t* none = nullptr;
    // Size 0 asks for the whole file, and that is empty here, so it counts as an error with its
    // own log line.
    EXPECT_EQ(files.Read(handle, 0, true, &none), 0u);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(Logged("Error: FileManager::Read(), the file has zero length\r\n"));
    files.Close(handle);

    EXPECT_EQ(files.Open("missing.bin", true), InvalidFileHandle);
}

TEST_F(PCFileManagerTest, OpenForWritingCreatesOrTruncates)
{
    WriteTextFile("w.txt", "long old content");
    // Opening for writing already empties the file; nothing is written before the check below.
    FileHandle handle = files.Open("w.txt", false);
    ASSERT_NE(handle, InvalidFileHandle);
    files.Close(handle);
    EXPECT_EQ(ReadTextFile("w.txt"), "");
}

TEST_F(PCFileManagerTest, ListFolderSkipsEmptyFilesAndDotFoldersButKeepsDotFiles)
{
    WriteTextFile("PakFiles/b.pak", "b");
    WriteTextFile("PakFiles/A.pak", "a");
    WriteTextFile("PakFiles/empty.pak", "");
    WriteTextFile("PakFiles/.hidden.pak", "h");
    WriteTextFile("PakFiles/.svn/entries.pak", "s");
    WriteTextFile("PakFiles/Sub/c.pak", "c");
    WriteTextFile("PakFiles/Sub/Deeper/d.pak", "d");

    // A folder's own files come first in byte order ("." before "A" before "b"), followed by its
    // subfolders. The empty file and the contents of .svn are absent, while the dot file stays.
    std::vector<std::string> expected = {"PakFiles/.hidden.pak", "PakFiles/A.pak", "PakFiles/b.pak",
                                         "PakFiles/Sub/c.pak", "PakFiles/Sub/Deeper/d.pak"};
    EXPECT_EQ(List("PakFiles", true), expected);
    // A trailing separator must not produce a doubled slash in the paths.
    EXPECT_EQ(List("PakFiles/", true), expected);
    EXPECT_EQ(List("PakFiles", false),
              (std::vector<std::string>{"PakFiles/.hidden.pak", "PakFiles/A.pak", "PakFiles/b.pak"}));
    EXPECT_EQ(List("PakFiles\\Sub\\", false), std::vector<std::string>{"PakFiles/Sub/c.pak"});
    // Paths start with the folder name as the caller spelled it, although the folder on disk is
    // PakFiles/Sub. Only backslashes are turned into slashes.
    EXPECT_EQ(List("pakfiles/sub", false), std::vector<std::string>{"pakfiles/sub/c.pak"});

    std::vector<FolderEntry> entries;
    EXPECT_TRUE(files.ListFolder(entries, "PakFiles/Sub", false));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, 1u);
    // The time in a listing is the same value that a direct query gives, so the two can be
    // compared with each other.
    EXPECT_EQ(entries[0].time, PCFileManager::GetLooseFileTime("PakFiles/Sub/c.pak"));
    EXPECT_GT(entries[0].time, 116444736000000000ull) << "a file time after 1970";
}

TEST_F(PCFileManagerTest, ListFolderOfMissingFolderFailsAndKeepsTheList)
{
    // One existing entry shows that a failed listing does not clear what the caller already had.
    std::vector<FolderEntry> entries(1);
    EXPECT_FALSE(files.ListFolder(entries, "PakFiles", true));
    EXPECT_EQ(entries.size(), 1u);
}

TEST_F(PCFileManagerTest, ListFolderOfTheCurrentFolderUsesBareNames)
{
    WriteTextFile("x.txt", "x");
    std::vector<std::string> names = List("", false);
    // The folder may hold other files, such as the log, so the test only looks for its own. The
    // name must come without a leading "./".
    EXPECT_NE(std::find(names.begin(), names.end(), "x.txt"), names.end());
}

TEST_F(PCFileManagerTest, ClearReadOnlyAddsOwnerWriteAndKeepsOtherBits)
{
    WriteTextFile("ro.txt", "x");
    // Read-only for everyone. Adding owner write, 0200, to 0444 gives the 0644 expected below.
    chmod("ro.txt", 0444);
    EXPECT_TRUE(files.ClearReadOnly("RO.txt"));
    struct stat info;
    ASSERT_EQ(stat("ro.txt", &info), 0);
    // The mask removes the file type bits and leaves only the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_FALSE(files.ClearReadOnly("missing.txt"));
}

TEST_F(PCFileManagerTest, FullPathIsAbsoluteAndFolded)
{
    std::string here = std::filesystem::current_path().string();
    // The path is folded as text: neither a nor b exists in the folder.
    EXPECT_EQ(std::string(files.GetFullPath("a/b/../c.txt").GetText()), here + "/a/c.txt");
    EXPECT_EQ(std::string(files.GetFullPath("Videos\\intro.avi").GetText()), here + "/Videos/intro.avi");
    EXPECT_EQ(std::string(files.GetFullPath("/usr/./lib").GetText()), "/usr/lib");
    try
    {
        files.GetFullPath("");
        // Reached only when the call did not throw. A try block is used so that the code itself
        // can be compared in the handler.
        ADD_FAILURE() << "an empty path has no full path";
    }
    catch (FileManagerException::type code)
    {
        EXPECT_EQ(code, FileManagerException::UnknownError);
    }
}

TEST_F(PCFileManagerTest, FileIdIdentifiesTheFileAndMissingFilesThrowNotFound)
{
    WriteTextFile("one.txt", "1");
    WriteTextFile("two.txt", "2");
    // A hard link gives one file two names, so both must have the same id, whichever spelling is
    // used.
    ASSERT_EQ(link("one.txt", "same.txt"), 0);
    EXPECT_EQ(files.GetFileId("ONE.txt"), files.GetFileId("same.txt"));
    EXPECT_NE(files.GetFileId("one.txt"), files.GetFileId("two.txt"));
    try
    {
        files.GetFileId("missing.txt");
        ADD_FAILURE() << "a missing file has no id";
    }
    catch (FileManagerException::type code)
    {
        EXPECT_EQ(code, FileManagerException::FileNotFound);
    }
}

TEST_F(PCFileManagerTest, RequireFileThrowsNotFoundForMissingFiles)
{
    WriteTextFile("here.txt", "x");
    EXPECT_NO_THROW(files.RequireFile("here.txt"));
    EXPECT_THROW(files.RequireFile("gone.txt"), FileManagerException::type);
}

TEST(FileManagerExceptionTest, TextsFollowTheCodes)
{
    EXPECT_STREQ(FileManagerException::GetText(FileManagerException::FileNotFound), "File not found");
    EXPECT_STREQ(FileManagerException::GetText(FileManagerException::ReadError), "Read error");
    EXPECT_STREQ(FileManagerException::GetText(FileManagerException::FormatError), "Format error");
    EXPECT_STREQ(FileManagerException::GetText(FileManagerException::UnknownError), "Unknown error");
}

TEST(FileTimeTest, UnixTimesConvertToWindowsFileTimes)
{
    // 1970 lies 11644473600 seconds after 1601, and file times count steps of 100 nanoseconds, so
    // that number is multiplied by 10000000.
    EXPECT_EQ(PCFileManager::FileTimeFromUnix(0, 0), 116444736000000000ull);
    // One second adds 10000000 steps and 500 nanoseconds add 5.
    EXPECT_EQ(PCFileManager::FileTimeFromUnix(1, 500), 116444736010000005ull);
    // One second before 1601 would be negative. The result stops at 0 and does not wrap round to a
    // huge unsigned value.
    EXPECT_EQ(PCFileManager::FileTimeFromUnix(-11644473601LL, 0), 0u);
}

} // namespace
} // namespace velmar
