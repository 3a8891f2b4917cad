// Tests of the run log: one run per file, lines written once and as
// formatted, nothing at all while the log is off.
#include "Foundation/LogFile.h"

#include "Foundation/PCFileManager.h"
#include "Foundation/FileTestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velmar
{
namespace
{

using test::FileIsThere;
using test::ReadTextFile;
using test::WriteTextFile;

// Runs the log against real files in a fresh temporary folder that is also the current one, so the
// relative name Run.log can't meet another test's log. Tests read the file back while the log is
// still open or after its scope has closed, and capture standard error where the echoed lines
// matter. The log is reachable through a global pointer only while it lives, so the braces around
// a local log decide when logging is on.
class LogFileTest : public ::testing::Test
{
protected:
    // Declared first, so the folder is current before the file manager is made and is removed only
    // after the file manager is gone.
    test::FileTestFolder folder;
    PCFileManager files;
};

TEST_F(LogFileTest, CreationLineStartsTheLogAndReplacesThePreviousRun)
{
    WriteTextFile("Run.log", "a line of the previous run\r\n");
    {
        LogFile log("Run.log");
        log.Print("Engine::Initialise\r\n");
        // The file is complete after every line, before the log goes away.
        std::string text = ReadTextFile("Run.log");
        EXPECT_THAT(text, ::testing::MatchesRegex("LogFile created @ [A-Z][a-z][a-z] [ 0-9][0-9] "
                                                  "[0-9]+, [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\r\n"
                                                  "Engine::Initialise\r\n"));
    }
    EXPECT_EQ(ReadTextFile("Run.log").find("previous run"), std::string::npos);
}

TEST_F(LogFileTest, PercentSignsInArgumentsAreWrittenLiterally)
{
    LogFile log("Run.log");
    // Only the format's own %s may be expanded. Were the finished text used as a format again, the
    // %n in it would write to memory.
    log.Print("Error: Couldn't open the file %s\r\n", "100%s %d%n.txt");
    std::string text = ReadTextFile("Run.log");
    EXPECT_NE(text.find("Error: Couldn't open the file 100%s %d%n.txt\r\n"), std::string::npos);
}

TEST_F(LogFileTest, LongMessageIsCutAtTheEndOfItsBuffer)
{
    LogFile log("Run.log");
    std::string before = ReadTextFile("Run.log");
    log.Print("%s", std::string(10000, 'x').c_str());
    // Skipping what was there before leaves only the new text, without the creation line.
    std::string line = ReadTextFile("Run.log").substr(before.size());
    // One place in the buffer goes to the terminating zero, hence the - 1.
    EXPECT_EQ(line, std::string(LogFile::LineBufferSize - 1, 'x'));
}

TEST_F(LogFileTest, LinesGoToStandardErrorWhileTheLogIsOn)
{
    LogFile log("Run.log");
    ::testing::internal::CaptureStderr();
    log.Print("Warning: %d frames late\r\n", 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: 3 frames late\r\n");
}

TEST_F(LogFileTest, DisabledLogCreatesDeletesAndPrintsNothing)
{
    WriteTextFile("Run.log", "kept\r\n");
    ::testing::internal::CaptureStderr();
    {
        // A null name turns the log off; the file of an earlier run must then survive.
        LogFile log(nullptr);
        EXPECT_FALSE(log.IsEnabled());
        EXPECT_TRUE(log.GetFileName().IsEmpty());
        log.Print("Engine::Initialise\r\n");
        LogLine("through the global pointer\r\n");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadTextFile("Run.log"), "kept\r\n");
}

TEST_F(LogFileTest, DebugTracesWriteNothing)
{
    LogFile log("Run.log");
    std::string before = ReadTextFile("Run.log");
    LogDebug("ScriptParser: token %d\r\n", 7);
    files.LogPrint("FileManager::Load( %s ) %d bytes\r\n", "a.txt", 3);
    EXPECT_EQ(ReadTextFile("Run.log"), before);
}

TEST_F(LogFileTest, GlobalPointerLivesExactlyAsLongAsTheLog)
{
    EXPECT_EQ(LogFile::GetInstance(), nullptr);
    {
        LogFile log("Run.log");
        EXPECT_EQ(LogFile::GetInstance(), &log);
    }
    EXPECT_EQ(LogFile::GetInstance(), nullptr);
    LogLine("no log: dropped without a crash\r\n");
    EXPECT_TRUE(FileIsThere("Run.log"));
}

} // namespace
} // namespace velmar
