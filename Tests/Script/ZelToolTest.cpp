// The quillon-zel runner, run as built on script files in a temporary
// folder: the log on standard output, the exit code for each way a run can
// end, the options, and includes found from the current folder.
#include "Foundation/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace velmar
{
namespace
{

using test::ReadTextFile;
using test::WriteTextFile;

// Holds what one run of the tool left behind. The status stays -1 unless the shell that popen
// started exited normally, so a run that never started or was ended by a signal cannot pass for
// one of the exit codes 0 to 255 the tests compare with.
struct ToolRun
{
    int status = -1;
    std::string out;
    std::string err;
};

class ZelToolTest : public ::testing::Test
{
protected:
    // Hands the arguments to a shell as one string, so spaces separate them and the empty string
    // means no arguments at all. Script names and stderr.txt are relative, which ties each run to
    // the current folder.
    static ToolRun Run(const std::string& arguments)
    {
        // Tools and tests share one output folder; without the variable the
        // test binary's own folder serves.
        const char* bin = std::getenv("QUILLON_BIN");
        // The fallback reads the link Linux keeps to the running program: a test binary at
        // /out/bin/tests gives /out/bin, and the tool is then started as /out/bin/quillon-zel.
        const std::string tools =
            bin != nullptr ? std::string(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        // popen captures standard output alone. The error stream goes to a file, which keeps the
        // two apart for tests that expect one of them to be empty.
        const std::string command = tools + "/quillon-zel " + arguments + " 2>stderr.txt";
        ToolRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
        {
            return run;
        }
        char chunk[256];
        // A count of zero, at the end of the stream, ends the loop. The chunk has no terminating
        // null, so the append must be given the count.
        while (size_t n = std::fread(chunk, 1, sizeof(chunk), pipe))
        {
            run.out.append(chunk, n);
        }
        // pclose waits for the end of the run and returns a wait status, not the exit code, hence
        // the macros. stderr.txt is read only after this, when it is complete.
        const int raw = pclose(pipe);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.err = ReadTextFile("stderr.txt");
        return run;
    }

    test::FileTestFolder folder;
};

TEST_F(ZelToolTest, RunsMainAndWritesTheLogToStandardOutput)
{
    WriteTextFile("hello.zelscript", "function Main()\n{\ninteger i\nfor i from 1 to 3\n{\nPrint( i )\n}\n"
                                     "Print( \"done\" )\n}\n");
    const ToolRun run = Run("hello.zelscript");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // Searching backwards from position 0 can match only at the very start. The time that follows
    // this prefix differs from run to run and is left unchecked.
    EXPECT_EQ(run.out.rfind("LogFile created @ ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("<--------------------------------------------->\r\n"
                           "Loading zelscript files\r\n"
                           "Loading and compiling: hello.zelscript\r\n"
                           "Linking the zelscript files\r\n"),
              std::string::npos)
        << run.out;
    // The loop includes both its bounds, so 1, 2 and 3 come before done. Comparing the end of the
    // output also shows that nothing is logged after the script's last line.
    const std::string tail = "WasLoaded, compiled and linked zelscript files\r\n"
                             "<--------------------------------------------->\r\n"
                             "1\r\n2\r\n3\r\ndone\r\n";
    // With shorter output the unsigned subtraction below would wrap and substr would throw, so the
    // test stops here first.
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(run.err, "");
    // Nothing but the script and the captured error stream is in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        ++entries;
    }
    EXPECT_EQ(entries, 2);
}

TEST_F(ZelToolTest, FunctionAndFrameOptionsBoundARunThatNeverEnds)
{
    // Each Wait gives up the rest of the frame, so three frames print 1, 2 and 3, and the fourth
    // pass never comes.
    WriteTextFile("loop.zelscript", "integer ticks\nfunction Spin()\n{\nwhile 1\n{\nticks := ticks + 1\n"
                                    "Print( ticks )\nWait()\n}\n}\n");
    const ToolRun run = Run("--function Spin --frames 3 loop.zelscript");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("1\r\n2\r\n3\r\n"), std::string::npos) << run.out;
    // A line of its own: the log's first line ends in the time of day.
    EXPECT_EQ(run.out.find("\n4\r\n"), std::string::npos) << run.out;
    // Reaching the frame limit is reported on the error stream but still counts as success, with
    // exit code 0.
    EXPECT_EQ(run.err, "quillon-zel: Spin still running after 3 frames\n");
}

TEST_F(ZelToolTest, CompileLinkAndScriptErrorsExitWithOne)
{
    struct Case
    {
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {"function Main()\n{\nx\n}\n",
         "Error: World::LoadZelScripts(), couldn't load and compile the zelscript, "
         "Incomplete variable assignment or function call on line 2\r\n"},
        {"function Main()\n{\nMissing()\n}\n",
         "Error: World::LoadZelScripts(), couldn't link the zelscripts, "
         "Unresolved function Missing in function Main on line 2\r\n"},
        {"function Main()\n{\ninteger a[2]\ninteger i := 2\ninteger x := a[i]\n}\n",
         "Error: ZelScriptProcessor quillon-zel halted in function Main, Index 2 is outside an array of 2 "
         "elements\r\n"},
        {"function Other()\n{\n}\n", "Error: quillon-zel, there is no function Main to run\r\n"},
    };
    for (const Case& c : cases)
    {
        WriteTextFile("broken.zelscript", c.source);
        const ToolRun run = Run("broken.zelscript");
        EXPECT_EQ(run.status, 1) << c.source;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    }
}

TEST_F(ZelToolTest, FilesCompileInOrderAndIncludesAreFoundFromTheCurrentFolder)
{
    // Main uses limit, which a later file declares, and Twice, which comes from the include. 20 +
    // 1 is 21, and doubled that gives the 42 expected below.
    WriteTextFile("main.zelscript", "include \"Lib\"\nfunction Main()\n{\nlimit := limit + 1\n"
                                    "integer x := Twice(limit)\nPrint( x )\n}\n");
    WriteTextFile("data.zelscript", "integer limit := 20\n");
    WriteTextFile("ZelScripts/Lib.zelscript", "function Twice(integer v) integer\n{\nreturn v * 2\n}\n");
    const ToolRun run = Run("main.zelscript data.zelscript");
    EXPECT_EQ(run.status, 0) << run.out;
    // The included file is compiled after both files of the command line, although the first of
    // them asks for it.
    EXPECT_NE(run.out.find("Loading and compiling: main.zelscript\r\n"
                           "Loading and compiling: data.zelscript\r\n"
                           "Loading and compiling: ZelScripts/Lib.zelscript\r\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\r\n42\r\n"), std::string::npos) << run.out;
}

TEST_F(ZelToolTest, BadCommandLinesExitWithOneAndTheUsage)
{
    const char* usage = "usage: quillon-zel [--function NAME] [--frames N] FILE...\n";
    // In turn: no file, an option without its value (twice), and an unknown option. Each must be
    // refused before a log is started, so standard output stays empty.
    for (const char* arguments : {"", "--frames", "--function", "--verbose a.zelscript"})
    {
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_EQ(run.err, usage) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
    const ToolRun run = Run("--frames ten a.zelscript");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--frames takes a whole number of frames, not ten"), std::string::npos) << run.err;
}

} // namespace
} // namespace velmar
