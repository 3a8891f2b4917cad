// Tests of the pack system on real packs built with the pack writer: which
// copy of a file is used, mount order, malformed packs, caching, and the
// quillon-pak tool itself.
#include "Foundation/PackFileSystem.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace velmar
{
namespace
{

using test::ReadTextFile;
using test::WriteTextFile;

// A file time far in the future: newer than any loose file.
constexpr uint64_t Future = 0x0200000000000000ull;
// A file time before any loose file of this run.
constexpr uint64_t Past = 1;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // An ofstream creates the file but not its folders, so the parent is made first. This is what
    // lets a test write straight to PakFiles/Sub/World.PAK.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes in place, lowest byte first: 0xFFFFFFF0 at 20 becomes F0 FF FF FF in bytes
// 20 to 23. The vector never grows, and at() throws if the field would run past its end.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

// A failed build is recorded with EXPECT because ASSERT cannot return from a function that yields
// a value. The test then carries on with whatever bytes were produced, so look at this failure
// before later ones.
std::vector<uint8_t> BuildPack(const PackWriter& writer)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(writer.Build(bytes, error)) << error;
    return bytes;
}

// Members are constructed in the order declared and destroyed in reverse, so folder comes before
// and outlives everything that uses files. The pack system is held by pointer so that a test can
// destroy it while the file manager is still alive.
class PackFileSystemTest : public ::testing::Test
{
protected:
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    std::unique_ptr<PackFileSystem> packs = std::make_unique<PackFileSystem>();

    // Initialise fails when PakFiles is missing, so every test starts with the folder present but
    // empty.
    void SetUp() override { std::filesystem::create_directories("PakFiles"); }

    void WritePack(const std::string& path, const PackWriter& writer)
    {
        WriteBytes(path, BuildPack(writer));
    }

    // Goes through the file manager, not the pack system, so the result shows which copy the
    // manager chose. An empty string stands for a failed load as well as for an empty file. The
    // buffer belongs to the caller and is freed here on both paths.
    std::string LoadText(const char* path)
    {
        uint8_t* data = nullptr;
        uint32_t size = files.Load(path, true, &data);
        std::unique_ptr<uint8_t[]> owner(data);
        return size == 0 ? std::string() : std::string(reinterpret_cast<char*>(data), size);
    }

    // Searches for a substring of the log while the LogFile is still open. A trailing \r\n in the
    // argument pins the end of a line, but nothing pins its start.
    bool Logged(const std::string& line) { return ReadTextFile("Run.log").find(line) != std::string::npos; }
};

TEST_F(PackFileSystemTest, MissingPakFilesFolderFailsInitialisation)
{
    // remove() deletes only an empty directory, which holds here because nothing has been written
    // since SetUp.
    std::filesystem::remove("PakFiles");
    EXPECT_FALSE(packs->Initialise());
    EXPECT_TRUE(Logged("Initialising PackFile system\r\n"));
}

TEST_F(PackFileSystemTest, EmptyPakFilesFolderSucceedsWithNothingMounted)
{
    // No packs is a success, unlike a missing folder, and the line with the pack count is then
    // left out of the log.
    EXPECT_TRUE(packs->Initialise());
    EXPECT_EQ(packs->GetHeaderCount(), 0u);
    EXPECT_FALSE(Logged(".pak files found"));
}

TEST_F(PackFileSystemTest, MountsPacksOfSubfoldersAndLogsTheHeaderLoad)
{
    PackWriter writer;
    writer.Add("Textures/Stone.png", "stone", Future);
    // The upper-case extension and the subfolder are both deliberate: the search must ignore the
    // case of .pak and descend into folders. The readme beside it must not be counted.
    WritePack("PakFiles/Sub/World.PAK", writer);
    WriteTextFile("PakFiles/readme.txt", "not a pack");

    ASSERT_TRUE(packs->Initialise());
    ASSERT_EQ(packs->GetHeaderCount(), 1u);
    EXPECT_EQ(std::string(packs->GetHeader(0).GetPath().GetText()), "PakFiles/Sub/World.PAK");
    // 28 bytes of pack header, 24 fixed bytes for the single record, then its name field: the 18
    // characters of Textures/Stone.png plus a terminating zero, 71 in all.
    EXPECT_EQ(packs->GetHeader(0).GetTableEnd(), 28u + 24u + 19u);
    std::string text = ReadTextFile("Run.log");
    // Matched as one string, so these lines must follow each other with nothing between them,
    // including the repeated File Opened. Length 22 is the number of characters in the pack's
    // path, not the size of the file.
    EXPECT_NE(text.find("PackFile system, 1 .pak files found\r\n"
                        "PackFileSystem::Header::Load() Loading Header of File PakFiles/Sub/World.PAK, "
                        "Length 22\r\n"
                        "PackFileSystem::Header::Load() Opening File\r\n"
                        "PackFileSystem::Header::Load() File Opened\r\n"
                        "PackFileSystem::Header::Load() File Opened\r\n"
                        "PackFileSystem::Header::Load() Header Matched\r\n"
                        "PackFileSystem::Header::Load() Header Loaded!\r\n"),
              std::string::npos)
        << text;
}

TEST_F(PackFileSystemTest, LookupLowerCasesThePathButKeepsBackslashes)
{
    PackWriter writer;
    writer.Add("Textures/Stone.png", "stone", Future);
    writer.Add("Models/Tree.model", "tree", Future);
    WritePack("PakFiles/content.pak", writer);
    ASSERT_TRUE(packs->Initialise());

    const PackFileSystem::Header* header = nullptr;
    // The request and the stored name differ in case in both directions; both are compared in
    // lower case, and the entry keeps the lowered name.
    const PackFileSystem::Entry* entry = packs->FindFile("TEXTURES/stone.PNG", &header);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(header, &packs->GetHeader(0));
    EXPECT_EQ(std::string(entry->name.GetText()), "textures/stone.png");
    EXPECT_EQ(entry->size, 5u);
    EXPECT_EQ(entry->time, Future);
    // Only case is folded. A backslash is not turned into a slash, so this spelling finds nothing.
    EXPECT_EQ(packs->FindFile("Textures\\Stone.png", &header), nullptr);

    uint8_t* data = nullptr;
    ASSERT_EQ(packs->Load("models/TREE.model", true, &data), 4u);
    std::unique_ptr<uint8_t[]> owner(data);
    EXPECT_EQ(std::memcmp(data, "tree", 4), 0);

    // data still points at the buffer that owner will free, so only the return value and the log
    // are checked after this failed load.
    EXPECT_EQ(packs->Load("models/bush.model", true, &data), 0u);
    EXPECT_TRUE(Logged("Error: Couldn't find the file models/bush.model\r\n"));
}

TEST_F(PackFileSystemTest, FirstPackMountedAndFirstRecordOfANameWin)
{
    PackWriter first;
    first.Add("shared.txt", "from a", Future);
    first.Add("twice.txt", "first record", Future);
    // Differs from the record before it only in case, so both fold to the same name and the
    // earlier one must be found.
    first.Add("TWICE.txt", "second record", Future);
    WritePack("PakFiles/a.pak", first);
    PackWriter second;
    // The same name as in a.pak once folded. a.pak is mounted first, so its copy hides this one,
    // while only-b.txt shows that the search still goes on to later packs.
    second.Add("Shared.txt", "from b", Future);
    second.Add("only-b.txt", "b alone", Future);
    WritePack("PakFiles/b.pak", second);

    ASSERT_TRUE(packs->Initialise());
    files.SetPackOnly(true);
    EXPECT_EQ(LoadText("shared.txt"), "from a");
    EXPECT_EQ(LoadText("twice.txt"), "first record");
    EXPECT_EQ(LoadText("only-b.txt"), "b alone");
}

// Which copy of a file the file manager uses, for each state of the flags.
struct CopyCase
{
    // Also becomes the suffix of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool packOnly;
    bool packEnabled;
    bool inPack;
    // Used only when inPack is set. Zero is a special case: the entry exists but reports size 0,
    // and its content is not loaded.
    uint64_t packTime;
    bool loose;
    bool exists;
    // What GetFileSize reports, which can disagree with what Load returns: a loose file in
    // pack-only mode reports 0 and yet loads.
    uint32_t size;
    const char* loaded;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures; without it the
// struct would be dumped as raw bytes.
void PrintTo(const CopyCase& c, std::ostream* out)
{
    *out << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class WhichCopyTest : public PackFileSystemTest, public ::testing::WithParamInterface<CopyCase>
{
};

TEST_P(WhichCopyTest, FollowsTheFlagsAndTheTimes)
{
    const CopyCase& c = GetParam();
    PackWriter writer;
    // Keeps the pack valid when the case leaves the demo file out, because a pack with no files is
    // rejected as an error.
    writer.Add("other.txt", "other", Future);
    if (c.inPack)
        writer.Add("Worlds/Demo.txt", "pack copy", c.packTime);
    WritePack("PakFiles/demo.pak", writer);
    if (c.loose)
        WriteTextFile("Worlds/demo.txt", "loose");

    ASSERT_TRUE(packs->Initialise());
    // Set after mounting, so the three queries below run with exactly the flags of the case.
    files.SetPackOnly(c.packOnly);
    files.SetPackEnabled(c.packEnabled);
    // The disk and the pack both hold the folder as Worlds, so this lower-case request also checks
    // that case is ignored for loose files as well as packed ones.
    EXPECT_EQ(files.FileExists("worlds/demo.txt"), c.exists);
    EXPECT_EQ(files.GetFileSize("worlds/demo.txt"), c.size);
    EXPECT_EQ(LoadText("worlds/demo.txt"), c.loaded);
}

// Size 9 is the length of "pack copy" and 5 that of "loose", so size and text together tell which
// copy answered. With both copies present and packs not exclusive, time Past gives 5 and Future
// gives 9; with no loose file even a Past entry is used.
INSTANTIATE_TEST_SUITE_P(
    Flags, WhichCopyTest,
    ::testing::Values(
        // Pack-only: existence from the packs alone, yet Load still reads loose files.
        CopyCase{"PackOnlyLooseFileNoPackHolds", true, true, false, 0, true, false, 0, "loose"},
        CopyCase{"PackOnlyPackEntry", true, true, true, Past, true, true, 9, "pack copy"},
        CopyCase{"PackOnlyTimeZeroEntry", true, true, true, 0, true, true, 0, "loose"},
        CopyCase{"PackOnlyTimeZeroEntryNoLoose", true, true, true, 0, false, true, 0, ""},
        // Before mounting is finished: the newer copy wins, strictly.
        CopyCase{"BothNewerPack", false, true, true, Future, true, true, 9, "pack copy"},
        CopyCase{"BothOlderPack", false, true, true, Past, true, true, 5, "loose"},
        CopyCase{"BothPackOnly", false, true, true, Past, false, true, 9, "pack copy"},
        CopyCase{"BothLooseOnly", false, true, false, 0, true, true, 5, "loose"},
        CopyCase{"BothNeither", false, true, false, 0, false, false, 0, ""},
        // Packs switched off: the disk alone.
        CopyCase{"DisabledLoose", true, false, true, Future, true, true, 5, "loose"},
        CopyCase{"DisabledPackOnly", true, false, true, Future, false, false, 0, ""}),
    [](const ::testing::TestParamInfo<CopyCase>& param) { return std::string(param.param.name); });

// A pack that fails to load stays mounted with no files, after an error line.
struct MalformedCase
{
    const char* name;
    // Edits the bytes of a well-formed two-file pack before they are written, and may also shorten
    // them.
    std::function<void(std::vector<uint8_t>&)> damage;
    // Given without its line ending; the test appends \r\n, so that "record 2" cannot match a line
    // about record 20.
    const char* message;
};

void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << c.name;
}

class MalformedPackTest : public PackFileSystemTest,
                          public ::testing::WithParamInterface<MalformedCase>
{
};

TEST_P(MalformedPackTest, StaysMountedWithNoFiles)
{
    const MalformedCase& c = GetParam();
    PackWriter writer;
    writer.Add("first.txt", "one", Future);
    writer.Add("second.txt", "two", Future);
    std::vector<uint8_t> bytes = BuildPack(writer);
    // A case breaks one field and leaves the rest valid, so the message shows which check fired.
    // Setting the count at 16 to 3 leaves the table ending after two records, so record 2 is
    // reported; raising second.txt's size from 3 to 4 reaches past the end of the file.
    c.damage(bytes);
    WriteBytes("PakFiles/bad.pak", bytes);
    // Mounted after the damaged pack, to show that one bad pack does not stop the rest from
    // loading.
    PackWriter good;
    good.Add("good.txt", "good", Future);
    WritePack("PakFiles/good.pak", good);

    ASSERT_TRUE(packs->Initialise());
    ASSERT_EQ(packs->GetHeaderCount(), 2u);
    EXPECT_EQ(std::string(packs->GetHeader(0).GetPath().GetText()), "PakFiles/bad.pak");
    // Zero even when only record 1 is damaged: the good record 0 before it is dropped too, so a
    // pack is never half loaded.
    EXPECT_EQ(packs->GetHeader(0).GetFileCount(), 0u);
    EXPECT_EQ(packs->FindFile("first.txt", nullptr), nullptr);
    EXPECT_NE(packs->FindFile("good.txt", nullptr), nullptr);
    EXPECT_TRUE(Logged(std::string(c.message) + "\r\n")) << ReadTextFile("Run.log");
}

// first.txt's record starts at 28, second.txt's at 28 + 24 + 10 = 62; the
// table ends at 62 + 24 + 11 = 97.
INSTANTIATE_TEST_SUITE_P(
    Damage, MalformedPackTest,
    ::testing::Values(
        MalformedCase{"WrongMagic", [](std::vector<uint8_t>& b) { b[6] = '2'; },
                      "Error: The PackFile PakFiles/bad.pak has an incorrect file version"},
        MalformedCase{"MagicNotTerminated", [](std::vector<uint8_t>& b) { b[7] = 'x'; },
                      "Error: The PackFile PakFiles/bad.pak has an incorrect file version"},
        MalformedCase{"NoFiles", [](std::vector<uint8_t>& b) { PutU32(b, 16, 0); },
                      "Error: The PackFile PakFiles/bad.pak contains no files"},
        MalformedCase{"ShorterThanItsHeader", [](std::vector<uint8_t>& b) { b.resize(20); },
                      "Error: Couldn't read the PackFile PakFiles/bad.pak header"},
        MalformedCase{"TableEndAtTheHeader", [](std::vector<uint8_t>& b) { PutU32(b, 20, 28); },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file table"},
        MalformedCase{"TableEndPastTheFile", [](std::vector<uint8_t>& b) { PutU32(b, 20, 0xFFFFFFF0u); },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file table"},
        MalformedCase{"MoreRecordsThanTheTableHolds", [](std::vector<uint8_t>& b) { PutU32(b, 16, 3); },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file record 2"},
        MalformedCase{"HugeRecordCount", [](std::vector<uint8_t>& b) { PutU32(b, 16, 0xFFFFFFFFu); },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file record 2"},
        MalformedCase{"NameRunsPastTheTable", [](std::vector<uint8_t>& b) { PutU32(b, 62, 0x7FFFFFFFu); },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file record 1"},
        MalformedCase{"EmptyNameField", [](std::vector<uint8_t>& b) { PutU32(b, 28, 0); },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file record 0"},
        MalformedCase{"NameNotTerminated", [](std::vector<uint8_t>& b) { b[62 + 24 + 10] = 'x'; },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file record 1"},
        MalformedCase{"SizePastTheFile", [](std::vector<uint8_t>& b) { PutU32(b, 62 + 4, 4); },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file record 1"},
        MalformedCase{"OffsetWrapsAround", [](std::vector<uint8_t>& b) { PutU32(b, 28 + 16, 0xFFFFFFFFu); },
                      "Error: The PackFile PakFiles/bad.pak has a malformed file record 0"}),
    [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

TEST_F(PackFileSystemTest, ZeroSizeEntryReadsNothingAndNotTheWholePack)
{
    PackWriter writer;
    writer.Add("empty.txt", "", Future);
    // Gives the pack real content, so that a zero length taken to mean "read everything" would
    // return bytes and be noticed.
    writer.Add("full.txt", "full", Future);
    WritePack("PakFiles/a.pak", writer);
    ASSERT_TRUE(packs->Initialise());
    uint8_t* data = nullptr;
    EXPECT_EQ(packs->Load("empty.txt", true, &data), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(Logged("Error: The file empty.txt has zero length\r\n"));
}

TEST_F(PackFileSystemTest, CachePackFileNeedsTheListedSpellingAndServesFromMemory)
{
    PackWriter writer;
    writer.Add("Sounds/Bell.wav", "ding", Future);
    WritePack("PakFiles/Demo.pak", writer);
    ASSERT_TRUE(packs->Initialise());
    files.SetPackOnly(true);

    // Unlike the names of packed files, a pack's own path is compared exactly: neither another
    // case nor a backslash matches the path it was mounted under.
    EXPECT_FALSE(packs->CachePackFile("pakfiles/demo.pak"));
    EXPECT_FALSE(packs->CachePackFile("PakFiles\\Demo.pak"));
    EXPECT_FALSE(packs->GetHeader(0).IsCached());

    EXPECT_TRUE(packs->CachePackFile("PakFiles/Demo.pak"));
    EXPECT_TRUE(Logged("Cached PackFile PakFiles/Demo.pak\r\n"));
    EXPECT_TRUE(files.IsPackEnabled());
    // A second request is refused with a warning, and the image already in memory stays in use.
    EXPECT_FALSE(packs->CachePackFile("PakFiles/Demo.pak"));
    EXPECT_TRUE(Logged("Warning: the PackFile PakFiles/Demo.pak has already been cached\r\n"));

    // With the file gone from disk, the load below can succeed only from the cached bytes.
    std::filesystem::remove("PakFiles/Demo.pak");
    EXPECT_EQ(LoadText("sounds/bell.wav"), "ding");
}

TEST_F(PackFileSystemTest, CachedImageShorterThanTheMountedTableIsNotOverread)
{
    PackWriter writer;
    writer.Add("a.txt", "aaaa", Future);
    writer.Add("b.txt", "bbbbbbbb", Future);
    WritePack("PakFiles/demo.pak", writer);
    ASSERT_TRUE(packs->Initialise());

    // The pack shrinks on disk after mounting: b.txt's bytes are gone.
    std::filesystem::resize_file("PakFiles/demo.pak", std::filesystem::file_size("PakFiles/demo.pak") - 4);
    ASSERT_TRUE(packs->CachePackFile("PakFiles/demo.pak"));
    uint8_t* data = nullptr;
    // Four of b.txt's eight bytes remain, but the table read at mounting still says eight. The
    // range runs past the cached image, so the load yields nothing instead of a partial file.
    EXPECT_EQ(packs->Load("b.txt", true, &data), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(Logged("Error: Couldn't read the file PakFiles/demo.pak\r\n"));
    // a.txt lies wholly inside the shortened image, so it is still served. The buffer is the
    // caller's to delete.
    ASSERT_EQ(packs->Load("a.txt", true, &data), 4u);
    delete[] data;
}

TEST_F(PackFileSystemTest, ReadFromPackThatVanishedLogsAndYieldsZero)
{
    PackWriter writer;
    writer.Add("a.txt", "aaaa", Future);
    WritePack("PakFiles/demo.pak", writer);
    ASSERT_TRUE(packs->Initialise());
    std::filesystem::remove("PakFiles/demo.pak");
    uint8_t* data = nullptr;
    // The entry is still found, because the table was read at mounting; it is opening the pack for
    // the content that fails. The log names the packed file, not the pack.
    EXPECT_EQ(packs->Load("a.txt", true, &data), 0u);
    EXPECT_TRUE(Logged("Error: Couldn't open the file a.txt\r\n"));
}

TEST_F(PackFileSystemTest, GlobalPointerLivesExactlyAsLongAsThePackSystem)
{
    EXPECT_EQ(PackFileSystem::GetInstance(), packs.get());
    packs.reset();
    EXPECT_EQ(PackFileSystem::GetInstance(), nullptr);
    // The file manager must cope with no pack system at all and simply fall back to the disk,
    // where this file does not exist.
    EXPECT_FALSE(files.FileExists("anything.txt"));
}

// The real tool, as the build runs it for the demo content.
class PackToolTest : public ::testing::Test
{
protected:
    test::FileTestFolder folder;

    static std::string Tool()
    {
        // getenv gives null when the variable is unset, and a std::string must not be built from
        // null, so the folder falls back to bin.
        const char* bin = std::getenv("QUILLON_BIN");
        return std::string(bin != nullptr ? bin : "bin") + "/quillon-pak";
    }

    // Runs the tool; its standard output, and its exit code through status.
    static std::string Run(const std::string& arguments, int& status)
    {
        std::string output;
        // The command goes through a shell, which drops the error stream so that only standard
        // output is compared.
        FILE* pipe = popen((Tool() + " " + arguments + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr)
        {
            status = -1;
            return output;
        }
        char chunk[256];
        // Reads until fread returns 0, so the output is fully drained before pclose waits for the
        // tool to end.
        while (size_t n = std::fread(chunk, 1, sizeof(chunk), pipe))
            output.append(chunk, n);
        int raw = pclose(pipe);
        // pclose returns a wait status, not the exit code. A tool ended by a signal has no exit
        // code and is reported as -1.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return output;
    }
};

TEST_F(PackToolTest, CreatesAPackTheEngineMountsAndListsIt)
{
    WriteTextFile("Demo/config.cfg", "world \"demo\"\n");
    WriteTextFile("Demo/Worlds/Demo.txt", "hello");
    WriteTextFile("Demo/empty.txt", "");
    int status = -1;
    Run("create PakFiles/demo.pak Demo/", status);
    ASSERT_EQ(status, 0);
    // Names are relative to the packed folder and come in byte order, where the capital W sorts
    // before c. The 13 counts the quotes and the newline of config.cfg.
    EXPECT_EQ(Run("list PakFiles/demo.pak", status), "Worlds/Demo.txt 5\nconfig.cfg 13\nempty.txt 0\n");
    EXPECT_EQ(status, 0);

    PCFileManager files;
    PackFileSystem packs;
    ASSERT_TRUE(packs.Initialise());
    // The sources lie under Demo/, so the paths asked for below exist only inside the pack.
    files.SetPackOnly(true);
    EXPECT_TRUE(files.FileExists("Worlds/demo.txt"));
    // An entry with time zero would report size 0 in this mode, so 13 also proves that the tool
    // stored a time.
    EXPECT_EQ(files.GetFileSize("config.cfg"), 13u) << "packed files carry a real time";
    uint8_t* data = nullptr;
    ASSERT_EQ(files.Load("worlds/DEMO.txt", true, &data), 5u);
    std::unique_ptr<uint8_t[]> owner(data);
    EXPECT_EQ(std::memcmp(data, "hello", 5), 0);
}

TEST_F(PackToolTest, ReportsErrorsWithANonZeroExitCode)
{
    int status = 0;
    Run("create out.pak NoSuchFolder", status);
    EXPECT_NE(status, 0);
    Run("list NoSuch.pak", status);
    EXPECT_NE(status, 0);
    // At 42 characters this is longer than the 28-byte header, so the tool has to reject it for
    // its content, not for being short.
    WriteTextFile("bad.pak", "PAK1.02 and more bytes than a header holds");
    Run("list bad.pak", status);
    EXPECT_NE(status, 0);
    Run("frobnicate", status);
    EXPECT_NE(status, 0);
}

} // namespace
} // namespace velmar
