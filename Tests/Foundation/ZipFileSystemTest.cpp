// Tests of zip extraction on real archives written with libzip: files land
// next to the archive, are listed once and deleted at the end; the manifest
// beside the archive keeps the player from touching files it did not write
// and lets it clean up after a crashed run; hostile entries and links on
// disk never lead a write out of the archive's folder.
#include "Foundation/ZipFileSystem.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/PackFileSystem.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <zip.h>

namespace velmar
{
namespace
{

using test::FileIsThere;
using test::ReadTextFile;
using test::WriteTextFile;

// An aggregate, so tests can write entries as brace lists and leave off the last member for an
// ordinary file.
struct ZipEntry
{
    // Goes into the archive byte for byte, backslashes included. A name ending in '/' becomes a
    // folder entry, and its content is then ignored.
    std::string name;
    // The file's bytes, or the link's target when symbolicLink is set.
    std::string content;
    bool symbolicLink = false;
};

// Writes a real archive; libzip copies the buffers before zip_close returns.
// Entries are stored uncompressed, so a test can find and damage their bytes.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    // libzip creates the archive file but not the folders above it, so these have to exist before
    // zip_close writes.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A fatal assertion in a helper leaves only the helper. The calling test is marked as failed
    // but runs on with whatever is on disk.
    ASSERT_NE(archive, nullptr);
    for (const ZipEntry& entry : entries)
    {
        zip_int64_t index = -1;
        if (!entry.name.empty() && entry.name.back() == '/')
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
        else
        {
            // The last argument 0 leaves ownership of the buffer with the caller. The source
            // points into the entry's own string, so the entries must live until zip_close; a
            // temporary list in the call does, as it lasts to the end of the full expression.
            zip_source_t* source =
                zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            ASSERT_NE(source, nullptr);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
            // A successful zip_file_add takes over the source. Only after a failure does it still
            // belong to the caller, so freeing it in the other branch would free it twice.
            if (index < 0)
                zip_source_free(source);
            else
                zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
        // The Unix file mode sits in the upper 16 bits of the external attributes: S_IFLNK | 0777
        // is 0xA1FF, stored as 0xA1FF0000. Without it the entry would be a plain file whose text
        // happens to be a path.
        if (entry.symbolicLink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // Nothing reaches the disk until the close, so errors in writing show up here and not at the
    // calls that added the entries.
    ASSERT_EQ(zip_close(archive), 0);
}

// libzip deletes an archive that it would write empty; this is the bare
// end-of-central-directory record that such an archive consists of.
void WriteEmptyZip(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Only the four signature bytes are given. The other 18 are zero-initialised, which makes the
    // entry counts, the directory's size and offset and the comment length all zero.
    const char record[22] = {'P', 'K', 5, 6};
    // The stream is a temporary, flushed and closed at the end of this statement, so the file is
    // complete when the function returns.
    std::ofstream(path, std::ios::binary).write(record, sizeof(record));
}

bool IsLink(const std::string& path)
{
    // symlink_status looks at the link itself. Plain status would follow it and describe the
    // target, and the answer would be false for every link.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}

// Members are destroyed in reverse order, so zips goes first, while the log and the test folder it
// still needs for its last deletions are alive. Keep zips as the last member.
class ZipFileSystemTest : public ::testing::Test
{
protected:
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    // Held by pointer so that a test can destroy it half way with reset() and then look at what is
    // left on disk and in the log.
    std::unique_ptr<ZipFileSystem> zips = std::make_unique<ZipFileSystem>();

    std::string Log() const { return ReadTextFile("Run.log"); }
    // A plain substring search. Expected texts that end in \r\n therefore also pin down the end of
    // the logged line.
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }

    // Copies the paths into standard strings, in the order the extractor lists them, so that a
    // whole list can be compared at once and printed on failure.
    std::vector<std::string> Extracted() const
    {
        std::vector<std::string> paths;
        for (const String& path : zips->GetExtractedFiles())
            paths.push_back(path.GetText());
        return paths;
    }
};

TEST_F(ZipFileSystemTest, UnpacksNextToTheArchiveWithSubfoldersAndLogsEachStep)
{
    // Three things at once: an extension in capitals, an entry for a folder, and a name that mixes
    // both separators.
    WriteZip("PakFiles/Data.ZIP", {{"world.pak", "pack bytes"},
                                   {"Sounds/", ""},
                                   {"Sounds\\Deep/bell.wav", "ding"}});
    ASSERT_TRUE(zips->ExtractHere("PakFiles/Data.ZIP"));
    EXPECT_EQ(ReadTextFile("PakFiles/world.pak"), "pack bytes");
    // No entry names the folder Deep, so it has to be created on the way to the file, with the
    // backslash read as a separator.
    EXPECT_EQ(ReadTextFile("PakFiles/Sounds/Deep/bell.wav"), "ding");
    // The folder entry "Sounds/" appears neither here nor in the manifest; both hold files only.
    EXPECT_EQ(Extracted(),
              (std::vector<std::string>{"PakFiles/world.pak", "PakFiles/Sounds/Deep/bell.wav"}));
    // The manifest's name is the archive's full name plus ".extracted". Its lines are relative to
    // the archive's folder, use forward slashes and end in a bare \n.
    EXPECT_EQ(ReadTextFile("PakFiles/Data.ZIP.extracted"), "world.pak\nSounds/Deep/bell.wav\n");
    // Searched for as one string, so the three lines must follow each other directly; a warning
    // logged between them would fail the test.
    EXPECT_NE(Log().find("ZipFileSystem: Opening File PakFiles/Data.ZIP\r\n"
                         "ZipFileSystem: File Opened PakFiles/Data.ZIP\r\n"
                         "ZipFileSystem: File Extracted successfullyPakFiles/Data.ZIP\r\n"),
              std::string::npos);
}

TEST_F(ZipFileSystemTest, ArchiveWithoutZipExtensionIsRefused)
{
    // The content is a real zip archive, so the refusal can rest only on the extension.
    WriteZip("PakFiles/data.rar", {{"a.txt", "a"}});
    EXPECT_FALSE(zips->ExtractHere("PakFiles/data.rar"));
    EXPECT_TRUE(Logged("Error: ZipFileSystem::ExtractHere(), Wrong file PakFiles/data.rar\r\n"));
    EXPECT_FALSE(FileIsThere("PakFiles/a.txt"));
}

TEST_F(ZipFileSystemTest, UnreadableArchiveFailsToOpen)
{
    // The extension is right here, so this gets past the name check and fails at opening.
    WriteTextFile("PakFiles/broken.zip", "this is not a zip archive at all");
    EXPECT_FALSE(zips->ExtractHere("PakFiles/broken.zip"));
    EXPECT_TRUE(Logged("Error: ZipFileSystem::ExtractHere(), Could not open zip file PakFiles/broken.zip\r\n"));
    EXPECT_FALSE(zips->ExtractHere("PakFiles/missing.zip"));
    EXPECT_FALSE(FileIsThere("PakFiles/broken.zip.extracted"));
}

TEST_F(ZipFileSystemTest, FileThatWasThereBeforeIsNeitherOverwrittenNorDeleted)
{
    WriteZip("PakFiles/data.zip", {{"a.txt", "from the archive"}, {"b.txt", "b"}});
    // No manifest names this file, so nothing marks it as the player's own.
    WriteTextFile("PakFiles/a.txt", "the user's own file");

    ASSERT_TRUE(zips->ExtractHere("PakFiles/data.zip"));
    EXPECT_TRUE(Logged("Warning: ZipFileSystem::ExtractHere(), skipped entry a.txt in PakFiles/data.zip: "
                       "PakFiles/a.txt is not a file the player extracted\r\n"));
    // That message belongs to files the extractor removes as its own earlier copies, so it must
    // not appear for a.txt.
    EXPECT_FALSE(Logged("Removing Duplicate File"));
    EXPECT_EQ(ReadTextFile("PakFiles/a.txt"), "the user's own file");
    EXPECT_EQ(ReadTextFile("PakFiles/b.txt"), "b");
    EXPECT_EQ(Extracted(), std::vector<std::string>{"PakFiles/b.txt"});
    // Leaving a.txt out matters beyond this run: a line for it would let a later extraction delete
    // the user's file.
    EXPECT_EQ(ReadTextFile("PakFiles/data.zip.extracted"), "b.txt\n");

    // Destroying the object deletes the files it listed and then has no use for the manifest,
    // which goes too.
    zips.reset();
    EXPECT_EQ(ReadTextFile("PakFiles/a.txt"), "the user's own file");
    EXPECT_FALSE(FileIsThere("PakFiles/b.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/data.zip.extracted"));
}

TEST_F(ZipFileSystemTest, UnpackingTheSameArchiveAgainReplacesItsOwnCopiesAndListsThemOnce)
{
    WriteZip("PakFiles/data.zip", {{"a.txt", "fresh"}});
    ASSERT_TRUE(zips->ExtractHere("PakFiles/data.zip"));
    // Cuts "fresh" down to "f". If the second extraction left the existing file alone, the content
    // check below would see the single letter.
    std::filesystem::resize_file("PakFiles/a.txt", 1);
    ASSERT_TRUE(zips->ExtractHere("PakFiles/data.zip"));
    EXPECT_TRUE(Logged("ZipFileSystem: Removing Duplicate File PakFiles/a.txt\r\n"));
    EXPECT_EQ(ReadTextFile("PakFiles/a.txt"), "fresh");
    EXPECT_EQ(Extracted(), std::vector<std::string>{"PakFiles/a.txt"});
    EXPECT_EQ(ReadTextFile("PakFiles/data.zip.extracted"), "a.txt\n");
}

// A run that died before its exit: its manifest and the files it lists are
// still there. Lines that no archive could have written are not obeyed.
TEST_F(ZipFileSystemTest, ManifestLeftByACrashedRunIsCleanedUpOnTheNextExtraction)
{
    WriteZip("PakFiles/data.zip", {{"a.txt", "fresh"}, {"new.txt", "new"}});
    // Six lines, each a case: a \r\n ending is accepted, old.pak is no longer in the archive, a
    // backslash works as a separator, the blank line is passed over, the parent path is refused
    // with a warning, and the manifest of another archive is left alone.
    WriteTextFile("PakFiles/data.zip.extracted",
                  "a.txt\r\nold.pak\nSub\\stale.txt\n\n../outside.txt\nother.zip.extracted\n");
    WriteTextFile("PakFiles/a.txt", "half written by the crashed run");
    WriteTextFile("PakFiles/old.pak", "from an older version of the archive");
    WriteTextFile("PakFiles/Sub/stale.txt", "stale");
    WriteTextFile("outside.txt", "kept");
    WriteTextFile("PakFiles/other.zip.extracted", "kept\n");

    // This object has extracted nothing yet, so its right to remove the three files comes from the
    // manifest alone.
    ASSERT_TRUE(zips->ExtractHere("PakFiles/data.zip"));
    for (const char* path : {"PakFiles/a.txt", "PakFiles/old.pak", "PakFiles/Sub/stale.txt"})
        EXPECT_TRUE(Logged(std::string("ZipFileSystem: Removing Duplicate File ") + path + "\r\n")) << path;
    EXPECT_TRUE(Logged("Warning: ZipFileSystem::CleanExtractedFiles(), ignored unsafe path ../outside.txt in "
                       "PakFiles/data.zip.extracted\r\n"));
    EXPECT_EQ(ReadTextFile("PakFiles/a.txt"), "fresh");
    // Not in the archive any more, so after the clean-up nothing writes it again; a.txt, in
    // contrast, is removed and then replaced.
    EXPECT_FALSE(FileIsThere("PakFiles/old.pak"));
    EXPECT_FALSE(FileIsThere("PakFiles/Sub/stale.txt"));
    EXPECT_EQ(ReadTextFile("outside.txt"), "kept");
    EXPECT_EQ(ReadTextFile("PakFiles/other.zip.extracted"), "kept\n");
    // The list is written anew from this extraction, so the stale and refused lines do not survive
    // into the next run.
    EXPECT_EQ(ReadTextFile("PakFiles/data.zip.extracted"), "a.txt\nnew.txt\n");

    zips.reset();
    EXPECT_FALSE(FileIsThere("PakFiles/a.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/new.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/data.zip.extracted"));
    EXPECT_TRUE(FileIsThere("PakFiles/data.zip"));
}

TEST_F(ZipFileSystemTest, SameEntryInTwoArchivesIsListedAndDeletedOnce)
{
    WriteZip("PakFiles/one.zip", {{"shared.txt", "one"}});
    WriteZip("PakFiles/two.zip", {{"shared.txt", "two"}, {"own.txt", "own"}});
    ASSERT_TRUE(zips->ExtractHere("PakFiles/one.zip"));
    // two.zip has no manifest yet, so its right to replace shared.txt cannot come from there; the
    // file counts as the player's because this object already extracted it from one.zip.
    ASSERT_TRUE(zips->ExtractHere("PakFiles/two.zip"));
    EXPECT_EQ(ReadTextFile("PakFiles/shared.txt"), "two");
    // The shared file keeps the place it got from the first archive, and the second adds only
    // own.txt.
    EXPECT_EQ(Extracted(), (std::vector<std::string>{"PakFiles/shared.txt", "PakFiles/own.txt"}));
    zips.reset();
    EXPECT_FALSE(FileIsThere("PakFiles/shared.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/own.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/one.zip.extracted"));
    EXPECT_FALSE(FileIsThere("PakFiles/two.zip.extracted"));
    // Taken once, because the position found by the first search is used to start the second;
    // first + 1 skips the hit already found.
    std::string text = Log();
    const std::string deleting = "ZipFileSystem: Deleting File PakFiles/shared.txt\r\n";
    size_t first = text.find(deleting);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(deleting, first + 1), std::string::npos);
    // Deleting the file a second time would find it gone and log an error from Release, so its
    // absence backs up the count above.
    EXPECT_FALSE(Logged("Error: ZipFileSystem::Release()"));
    EXPECT_TRUE(FileIsThere("PakFiles/one.zip"));
}

TEST_F(ZipFileSystemTest, ArchiveWithoutEntriesSucceedsWithNothingListed)
{
    WriteEmptyZip("PakFiles/empty.zip");
    EXPECT_TRUE(zips->ExtractHere("PakFiles/empty.zip"));
    EXPECT_TRUE(zips->GetExtractedFiles().empty());

    String first;
    // The two forms differ on an archive without entries: the first succeeds, while this one has
    // no path to hand back and so returns false.
    EXPECT_FALSE(zips->ExtractHere("PakFiles/empty.zip", first));
    EXPECT_TRUE(Logged("Error: ZipFileSystem::ExtractHere(), Could not find file entries in PakFiles/empty.zip\r\n"));
    zips.reset();
    EXPECT_FALSE(FileIsThere("PakFiles/empty.zip.extracted"));
}

TEST_F(ZipFileSystemTest, SecondFormGivesThePathOfTheFirstEntryThatMayBeExtracted)
{
    // The refused entry stands first on purpose: the path handed back has to be that of intro.avi,
    // not simply of entry 0.
    WriteZip("PakFiles/Video/clips.zip", {{"../intro.avi", "evil"}, {"intro.avi", "frames"}, {"outro.avi", "more"}});
    String first;
    ASSERT_TRUE(zips->ExtractHere("PakFiles\\Video\\clips.zip", first));
    // The archive was named with backslashes but the result uses forward slashes. The log lines
    // below keep the caller's spelling.
    EXPECT_EQ(std::string(first.GetText()), "PakFiles/Video/intro.avi");
    EXPECT_TRUE(Logged("ZipFileSystem: File intro.avi found in Zip File PakFiles\\Video\\clips.zip\r\n"));
    EXPECT_TRUE(Logged("ZipFileSystem: Removed Duplicate Files\r\n"));
    EXPECT_EQ(ReadTextFile("PakFiles/Video/intro.avi"), "frames");
}

TEST_F(ZipFileSystemTest, ReleaseDeletesEverythingAndReportsFilesAlreadyGone)
{
    WriteZip("PakFiles/data.zip", {{"a.txt", "a"}, {"b.txt", "b"}});
    ASSERT_TRUE(zips->ExtractHere("PakFiles/data.zip"));
    std::filesystem::remove("PakFiles/b.txt");
    // On a case-sensitive file system this is a different file from b.txt. A deletion that ignored
    // case when looking for b.txt would remove it.
    WriteTextFile("PakFiles/B.txt", "another file, in other letters");
    // A listed file that is already gone is logged as an error but neither stops the release nor
    // turns its result to false.
    EXPECT_TRUE(zips->Release());
    EXPECT_FALSE(FileIsThere("PakFiles/a.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/data.zip.extracted"));
    EXPECT_TRUE(Logged("Error: ZipFileSystem::Release(), File not found PakFiles/b.txt\r\n"));
    EXPECT_EQ(ReadTextFile("PakFiles/B.txt"), "another file, in other letters");
}

TEST_F(ZipFileSystemTest, DamagedEntryFailsTheExtractionAndRemovesWhatItWrote)
{
    const std::string marker = "DAMAGE-ME-DAMAGE-ME";
    WriteZip("PakFiles/data.zip", {{"first.txt", "fine"}, {"second.txt", marker}});
    std::string bytes = ReadTextFile("PakFiles/data.zip");
    // Found in the raw bytes because the entry is stored uncompressed; the marker is the entry's
    // content, so the change hits data and not a header.
    size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'X'; // the stored checksum no longer matches
    // The length stays the same, so the offsets in the archive still hold. It opens normally and
    // fails only when the second entry is read.
    std::ofstream("PakFiles/data.zip", std::ios::binary | std::ios::trunc) << bytes;

    EXPECT_FALSE(zips->ExtractHere("PakFiles/data.zip"));
    EXPECT_TRUE(Logged("Error: ZipFileSystem::ExtractHere(), Could not extract zip file PakFiles/data.zip\r\n"));
    // This entry is intact and comes before the damaged one, yet it goes as well: an extraction
    // that fails leaves neither files, nor manifest, nor list entries behind.
    EXPECT_FALSE(FileIsThere("PakFiles/first.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/second.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/data.zip.extracted"));
    EXPECT_TRUE(zips->GetExtractedFiles().empty());
}

// GoogleTest finds this through the argument's namespace when it prints a test parameter, so it
// has to stay in the namespace of ZipEntry. Otherwise the parameter would show as raw bytes.
void PrintTo(const ZipEntry& entry, std::ostream* out)
{
    *out << entry.name << (entry.symbolicLink ? " (symbolic link)" : "");
}

// Each archive holds one hostile entry between two good ones. "@" stands for
// the test folder's absolute path, which is only known at run time.
class UnsafeZipTest : public ZipFileSystemTest, public ::testing::WithParamInterface<ZipEntry>
{
};

TEST_P(UnsafeZipTest, HostileEntryIsSkippedWithAWarningAndTheRestIsExtracted)
{
    ZipEntry unsafe = GetParam();
    // "@/outside.txt" becomes the folder's path followed by "/outside.txt", an absolute name for
    // the very file written below.
    if (unsafe.name[0] == '@')
        unsafe.name = folder.Path().string() + unsafe.name.substr(1);
    WriteZip("PakFiles/evil.zip", {{"good.txt", "good"}, unsafe, {"after.txt", "after"}});
    // Several cases aim at this file, so a write through one of them would show as changed
    // content.
    WriteTextFile("outside.txt", "kept");

    ASSERT_TRUE(zips->ExtractHere("PakFiles/evil.zip"));
    // The warning quotes the entry's name as the archive spells it, with backslashes unconverted.
    EXPECT_TRUE(Logged("Warning: ZipFileSystem::ExtractHere(), skipped unsafe entry " + unsafe.name +
                       " in PakFiles/evil.zip\r\n"))
        << Log();
    EXPECT_EQ(ReadTextFile("PakFiles/good.txt"), "good");
    EXPECT_EQ(ReadTextFile("PakFiles/after.txt"), "after");
    EXPECT_EQ(ReadTextFile("outside.txt"), "kept");
    // Matters for the last case, where the entry's name is harmless and only its being a link gets
    // it refused.
    EXPECT_FALSE(FileIsThere("PakFiles/link"));
    EXPECT_EQ(Extracted(), (std::vector<std::string>{"PakFiles/good.txt", "PakFiles/after.txt"}));
    EXPECT_EQ(ReadTextFile("PakFiles/evil.zip.extracted"), "good.txt\nafter.txt\n");
}

// From PakFiles, "a/../../outside.txt" goes into a, back to PakFiles and then up to outside.txt.
// "sub/.." never leaves the folder and is refused all the same. The lambda names the cases Case0
// to Case8, since test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, UnsafeZipTest,
    ::testing::Values(ZipEntry{"../outside.txt", "evil"}, ZipEntry{"a/../../outside.txt", "evil"},
                      ZipEntry{"..\\outside.txt", "evil"}, ZipEntry{"a\\..\\..\\outside.txt", "evil"},
                      ZipEntry{"@/outside.txt", "evil"}, ZipEntry{"\\outside.txt", "evil"},
                      ZipEntry{"C:outside.txt", "evil"}, ZipEntry{"sub/..", "evil"},
                      ZipEntry{"link", "../outside.txt", true}),
    [](const ::testing::TestParamInfo<ZipEntry>& param) { return "Case" + std::to_string(param.index); });

// Links planted on disk next to the archive, pointing out of its folder and
// within it, and a manifest that names files through them.
TEST_F(ZipFileSystemTest, SymbolicLinksOnDiskAreNeverFollowed)
{
    WriteTextFile("Outside/victim.txt", "kept");
    WriteTextFile("PakFiles/Deep/inner.txt", "kept");
    // A relative target is read from the folder that holds the link, so "../Outside" leads from
    // PakFiles to the Outside folder beside it, and "Deep" below to PakFiles/Deep.
    std::filesystem::create_directory_symlink("../Outside", "PakFiles/away");
    std::filesystem::create_directory_symlink("Deep", "PakFiles/inside");
    std::filesystem::create_symlink("../Outside/victim.txt", "PakFiles/leaf.txt");
    // Claims all three files as the player's own. Obeying it would delete victim.txt and inner.txt
    // through the folder links.
    WriteTextFile("PakFiles/links.zip.extracted", "away/victim.txt\ninside/inner.txt\nleaf.txt\n");
    WriteZip("PakFiles/links.zip", {{"away/victim.txt", "evil"},
                                    {"away/new.txt", "evil"},
                                    {"inside/inner.txt", "evil"},
                                    {"inside/new/", ""},
                                    {"leaf.txt", "evil"},
                                    {"ok.txt", "ok"}});

    ASSERT_TRUE(zips->ExtractHere("PakFiles/links.zip"));
    // The entries under inside/ would land within the archive's folder, but a link among the
    // parent folders is enough to refuse them, for folder entries as well.
    for (const char* name : {"away/victim.txt", "away/new.txt", "inside/inner.txt", "inside/new/"})
        EXPECT_TRUE(Logged(std::string("Warning: ZipFileSystem::ExtractHere(), skipped unsafe entry ") + name +
                           " in PakFiles/links.zip\r\n"))
            << name;
    // Here the parent folder is real and the link is the last part of the path, so the entry is
    // treated like a foreign file, even though the manifest lists it.
    EXPECT_TRUE(Logged("Warning: ZipFileSystem::ExtractHere(), skipped entry leaf.txt in PakFiles/links.zip: "
                       "PakFiles/leaf.txt is not a file the player extracted\r\n"));
    EXPECT_EQ(ReadTextFile("Outside/victim.txt"), "kept");
    EXPECT_FALSE(FileIsThere("Outside/new.txt"));
    EXPECT_EQ(ReadTextFile("PakFiles/Deep/inner.txt"), "kept");
    EXPECT_FALSE(FileIsThere("PakFiles/Deep/new"));
    EXPECT_TRUE(IsLink("PakFiles/leaf.txt"));
    EXPECT_EQ(ReadTextFile("PakFiles/ok.txt"), "ok");
    EXPECT_EQ(Extracted(), std::vector<std::string>{"PakFiles/ok.txt"});

    // The deletion at the end must not go through the links either, so the same files are checked
    // again.
    zips.reset();
    EXPECT_EQ(ReadTextFile("Outside/victim.txt"), "kept");
    EXPECT_EQ(ReadTextFile("PakFiles/Deep/inner.txt"), "kept");
    EXPECT_TRUE(IsLink("PakFiles/leaf.txt"));
    EXPECT_FALSE(FileIsThere("PakFiles/links.zip.extracted"));
}

// An entry there would replace the archive being read, or plant a list of
// files for a later extraction to delete.
TEST_F(ZipFileSystemTest, EntriesNamingAnArchiveOrAManifestAreSkipped)
{
    // The names cover the archive itself, its manifest, another archive's manifest in mixed case,
    // and a ".saving" file in a subfolder.
    WriteZip("PakFiles/data.zip", {{"data.zip", "evil"},
                                   {"data.zip.extracted", "victim.txt\n"},
                                   {"other.ZIP.extracted", "victim.txt\n"},
                                   {"Sub/more.zip.extracted.saving", "victim.txt\n"},
                                   {"ok.txt", "ok"}});
    WriteTextFile("PakFiles/victim.txt", "kept");
    // Read before the extraction, so that the archive can be compared byte for byte afterwards.
    std::string archive = ReadTextFile("PakFiles/data.zip");

    ASSERT_TRUE(zips->ExtractHere("PakFiles/data.zip"));
    EXPECT_EQ(ReadTextFile("PakFiles/data.zip"), archive);
    // The manifest is the extractor's own list, not the "victim.txt" line the entry of that name
    // carried.
    EXPECT_EQ(ReadTextFile("PakFiles/data.zip.extracted"), "ok.txt\n");
    EXPECT_FALSE(FileIsThere("PakFiles/other.ZIP.extracted"));
    EXPECT_FALSE(FileIsThere("PakFiles/Sub/more.zip.extracted.saving"));
    EXPECT_EQ(Extracted(), std::vector<std::string>{"PakFiles/ok.txt"});
    EXPECT_EQ(ReadTextFile("PakFiles/victim.txt"), "kept");
}

TEST(ZipEntryNameTest, DotsInsideNamesAreNotParentFolders)
{
    // Only a part that is exactly ".." counts as a parent folder: "a..b.txt" and "..." merely
    // contain dots, and "." is allowed.
    for (const char* name : {"a..b.txt", "..hidden", "sub/...", "./a.txt", "sub/.x/y"})
        EXPECT_TRUE(ZipFileSystem::IsSafeEntryName(name)) << name;
    // Besides parent folders under either separator, this covers the empty name, a rooted path, a
    // drive letter and a control character.
    for (const char* name : {"", "..", "a/../b", "a\\..\\b", "/a", "C:/a", "a\tb"})
        EXPECT_FALSE(ZipFileSystem::IsSafeEntryName(name)) << name;
}

// The pack scan end to end: a zip in "PakFiles" holding a pack.
class ZipPackScanTest : public ::testing::Test
{
protected:
    // No ZipFileSystem member here: it comes and goes with the PackFileSystem each test creates.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};

    bool Logged(const std::string& line) { return ReadTextFile("Run.log").find(line) != std::string::npos; }
};

TEST_F(ZipPackScanTest, PacksInsideZipsAreMountedAndDeletedAtShutdown)
{
    PackWriter writer;
    writer.Add("Worlds/Demo.txt", "zipped world", 0x0200000000000000ull);
    std::vector<uint8_t> pack;
    std::string error;
    ASSERT_TRUE(writer.Build(pack, error)) << error;
    // Built from a pair of iterators, so zero bytes inside the pack are kept; a C string would end
    // at the first one.
    WriteZip("PakFiles/Content.zip", {{"Packs/content.pak", std::string(pack.begin(), pack.end())}});

    {
        // The inner scope destroys packs, and with it the extractor, before the checks on what is
        // left on disk.
        PackFileSystem packs;
        ASSERT_NE(ZipFileSystem::GetInstance(), nullptr);
        ASSERT_TRUE(packs.Initialise());
        files.SetPackOnly(true);
        ASSERT_EQ(packs.GetHeaderCount(), 1u);
        EXPECT_EQ(std::string(packs.GetHeader(0).GetPath().GetText()), "PakFiles/Packs/content.pak");
        uint8_t* data = nullptr;
        // The name is asked for in lower case though the pack was given "Worlds/Demo.txt". The 12
        // is the length of "zipped world", without a terminating zero.
        ASSERT_EQ(files.Load("worlds/demo.txt", true, &data), 12u);
        // The loaded buffer now belongs to the caller, and this frees it with delete[].
        std::unique_ptr<uint8_t[]> owner(data);
        EXPECT_EQ(std::memcmp(data, "zipped world", 12), 0);
    }
    EXPECT_EQ(ZipFileSystem::GetInstance(), nullptr);
    EXPECT_FALSE(FileIsThere("PakFiles/Packs/content.pak"));
    EXPECT_FALSE(FileIsThere("PakFiles/Content.zip.extracted"));
    EXPECT_TRUE(FileIsThere("PakFiles/Content.zip"));
}

TEST_F(ZipPackScanTest, HostileEntryIsSkippedAndTheScanGoesOn)
{
    WriteZip("PakFiles/evil.zip", {{"../escape.pak", "x"}});
    PackFileSystem packs;
    // The archive's only entry is skipped, so nothing is extracted, and the scan still counts as a
    // success.
    EXPECT_TRUE(packs.Initialise());
    EXPECT_TRUE(Logged("Warning: ZipFileSystem::ExtractHere(), skipped unsafe entry ../escape.pak in PakFiles/evil.zip\r\n"));
    EXPECT_FALSE(FileIsThere("escape.pak"));
}

TEST_F(ZipPackScanTest, ZipThatCannotBeOpenedFailsTheScan)
{
    WriteTextFile("PakFiles/broken.zip", "not a zip");
    PackFileSystem packs;
    // A refused entry costs only that entry, but an archive that cannot be opened makes the whole
    // initialisation fail.
    EXPECT_FALSE(packs.Initialise());
    EXPECT_TRUE(Logged("Error: PackFileSystem::Initialise(), Could not load zip file PakFiles/broken.zip\r\n"));
}

} // namespace
} // namespace velmar
