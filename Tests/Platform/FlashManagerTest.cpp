// Flash movies through our own host: the start, refusal, failure and stop
// paths with their log lines, the path policy, and what the host answers
// for a movie that plays.
#include "Platform/FlashManager.h"
#include "Platform/SwfContainer.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace velmar
{
namespace
{

// A plain movie of 640 by 480 pixels: 16-bit RECT fields, then rate and count.
std::string MovieBytes(uint8_t rate, uint16_t frames, char signature = 'F')
{
    // Five bits giving the field width 16, then 0, 640, 0 and 480 pixels in twips.
    std::string body;
    // These two hold an unfinished byte: bits enter pending at the low end, highest bit of a value
    // first, and eight of them become one byte of the body. Bit fields in a SWF header run across
    // byte borders, so whole bytes cannot be appended directly.
    uint32_t pending = 0;
    int pendingBits = 0;
    auto push = [&](uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
        {
            pending = (pending << 1) | ((value >> i) & 1u);
            if (++pendingBits == 8)
            {
                body.push_back(static_cast<char>(pending & 0xFF));
                pending = 0;
                pendingBits = 0;
            }
        }
    };
    // The rectangle takes 5 + 4 * 16 = 69 bits, which is eight full bytes and five bits over. The
    // largest field, 640 * 20 = 12800, stays below 32768, so a reader taking the fields as signed
    // 16-bit numbers sees it as positive.
    push(16, 5);
    for (uint32_t field : {0u, 640u * 20u, 0u, 480u * 20u})
    {
        push(field, 16);
    }
    // The last five bits are moved up by three so that they fill the top of the ninth byte. The
    // fields after the rectangle start on a byte border.
    if (pendingBits > 0)
    {
        body.push_back(static_cast<char>((pending << (8 - pendingBits)) & 0xFF));
    }
    // The frame rate is 8.8 fixed point, low byte first, so the zero fraction comes before the
    // whole number of frames per second.
    body.push_back(0);
    body.push_back(static_cast<char>(rate));
    body.push_back(static_cast<char>(frames & 0xFF));
    body.push_back(static_cast<char>(frames >> 8));
    // Only the first letter depends on the signature. The body is written uncompressed whatever
    // letter is asked for, so a caller wanting a compressed movie has to pack the body itself.
    std::string movie = {signature, 'W', 'S', 9};
    // The length counts the eight header bytes too: a body of 9 + 2 + 2 = 13 bytes gives 21,
    // stored low byte first.
    const uint32_t length = static_cast<uint32_t>(8 + body.size());
    for (int i = 0; i < 4; ++i)
    {
        movie.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    }
    return movie + body;
}

// Members are built from top to bottom and destroyed in reverse. The log therefore exists before
// flash and outlives it, and logStart has to stay below log because its initializer reads Run.log.
class FlashManagerTest : public testing::Test
{
protected:
    std::string Log() const { return test::ReadTextFile("Run.log"); }
    // The log only grows during a test, so logStart never lies past its end. When nothing was
    // added the position equals the size and substr gives an empty string.
    std::string LogSinceStart() const { return Log().substr(logStart); }
    void MarkLog() { logStart = Log().size(); }
    std::string Folder() const { return std::filesystem::current_path().string(); }

    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    FlashManager flash;
    // Only the addresses of these two integers are used, as non-null handles. Their values play no
    // part.
    int window = 0;
    int instance = 0;
    size_t logStart = Log().size();
};

TEST_F(FlashManagerTest, MoviePlaysTransparentWithoutLoopingInItsRectangle)
{
    // The file is written with capitals and a forward slash but asked for in lower case with a
    // backslash. The log line expected below carries the spelling on disk, which shows that the
    // name was resolved and not merely passed on.
    test::WriteTextFile("Movies/Intro.swf", MovieBytes(12, 48));
    EXPECT_FALSE(flash.IsPlaying());
    ASSERT_TRUE(flash.PlayFlashFile("movies\\intro.swf", &window, &instance, 10, 20, 320, 240));
    EXPECT_TRUE(flash.IsPlaying());
    EXPECT_EQ(LogSinceStart(), "FlashManager::PlayFlashFile() \r\nLoading File " + Folder() +
                                   "/Movies/Intro.swf\r\n");

    // The rectangle of 320 by 240 is where the movie is shown, while the header's 640 is the
    // movie's own width, turned back from 12800 twips. The two must not be mixed up.
    const SwfContainer* movie = flash.GetMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetX(), 10);
    EXPECT_EQ(movie->GetY(), 20);
    EXPECT_EQ(movie->GetWidth(), 320);
    EXPECT_EQ(movie->GetHeight(), 240);
    EXPECT_TRUE(movie->IsHostWindowVisible());
    EXPECT_EQ(movie->GetWindowMode(), "transparent");
    EXPECT_FALSE(movie->IsLooping());
    EXPECT_TRUE(movie->IsPlayingMovie());
    EXPECT_EQ(movie->GetTotalFrames(), 48);
    ASSERT_NE(movie->GetHeader(), nullptr);
    EXPECT_EQ(movie->GetHeader()->GetWidth(), 640);
    EXPECT_TRUE(SwfContainer::IsHostClassRegistered());

    // Moving the mark here leaves the start lines out, so the stop lines can be compared exactly.
    MarkLog();
    EXPECT_TRUE(flash.Stop());
    EXPECT_FALSE(flash.IsPlaying());
    EXPECT_FALSE(SwfContainer::IsHostClassRegistered());
    EXPECT_EQ(LogSinceStart(), "Releasing Flash ActiveX \r\nUnregistering Flash Window Class \r\n");
}

TEST_F(FlashManagerTest, SecondStartIsRefusedAndTheFirstMovieKeepsPlaying)
{
    test::WriteTextFile("a.swf", MovieBytes(12, 10));
    test::WriteTextFile("b.swf", MovieBytes(12, 20));
    ASSERT_TRUE(flash.PlayFlashFile("a.swf", &window, &instance, 0, 0, 100, 100));
    MarkLog();
    EXPECT_FALSE(flash.PlayFlashFile("b.swf", &window, &instance, 0, 0, 100, 100));
    // The line announcing the call comes before the check for a running movie, so a refused start
    // logs two lines and no "Loading File".
    EXPECT_EQ(LogSinceStart(), "FlashManager::PlayFlashFile() \r\nFlashManager::PlayFlashFile() Flash already running \r\n");
    ASSERT_TRUE(flash.IsPlaying());
    // The first movie has 10 frames and the second 20, so the count tells which of them is loaded.
    EXPECT_EQ(flash.GetMovie()->GetTotalFrames(), 10);
}

TEST_F(FlashManagerTest, MissingHandlesAreRefused)
{
    test::WriteTextFile("a.swf", MovieBytes(12, 10));
    EXPECT_FALSE(flash.PlayFlashFile("a.swf", nullptr, &instance, 0, 0, 100, 100));
    EXPECT_FALSE(flash.PlayFlashFile("a.swf", &window, nullptr, 0, 0, 100, 100));
    // No window manager: the main window has no handles.
    EXPECT_FALSE(flash.PlayFlashFileInMainWindow("a.swf", 0, 0, 100, 100));
    EXPECT_FALSE(flash.IsPlaying());
    const std::string line = "FlashManager::PlayFlashFile() \r\nError - Instance or Window Handle is NULL \r\n";
    // A missing window and a missing instance share one message, and the check comes before any
    // loading. Three refused calls therefore leave the same pair of lines three times.
    EXPECT_EQ(LogSinceStart(), line + line + line);
}

TEST_F(FlashManagerTest, FileThatIsNotAMovieHasNoFramesAndLeavesNothingBehind)
{
    test::WriteTextFile("notes.swf", "plain text, not a movie");
    EXPECT_FALSE(flash.PlayFlashFile("notes.swf", &window, &instance, 0, 0, 100, 100));
    EXPECT_FALSE(flash.IsPlaying());
    EXPECT_FALSE(SwfContainer::IsHostClassRegistered());
    const std::string path = Folder() + "/notes.swf";
    // The order matters here: the reader reports the bad file, the missing header then counts as
    // zero frames, and the host is torn down last. A failed start has to undo the registration
    // just as Stop does.
    EXPECT_EQ(LogSinceStart(), "FlashManager::PlayFlashFile() \r\nLoading File " + path +
                                   "\r\nError: SwfContainer::LoadSWF(), the file " + path +
                                   " is not a Flash movie\r\n"
                                   "SwfContainer::LoadSWF() - Total frames are zero\r\n"
                                   "Releasing Flash ActiveX \r\nUnregistering Flash Window Class \r\n");
}

TEST_F(FlashManagerTest, MovieOfZeroFramesAndMissingMovieFailToStart)
{
    test::WriteTextFile("empty.swf", MovieBytes(12, 0));
    EXPECT_FALSE(flash.PlayFlashFile("empty.swf", &window, &instance, 0, 0, 100, 100));
    EXPECT_FALSE(flash.PlayFlashFile("absent.swf", &window, &instance, 0, 0, 100, 100));
    EXPECT_FALSE(flash.IsPlaying());
    // The mark is not moved between the two starts, so this text holds the lines of both.
    const std::string text = LogSinceStart();
    EXPECT_NE(text.find("Error: SwfContainer::LoadSWF(), couldn't open the movie " + Folder() + "/absent.swf\r\n"),
              std::string::npos);
    // Searching again from at + 1 steps past the match just counted. Two matches are expected, one
    // for the movie of zero frames and one for the file that could not be opened.
    size_t zeroLines = 0;
    for (size_t at = text.find("Total frames are zero"); at != std::string::npos;
         at = text.find("Total frames are zero", at + 1))
    {
        ++zeroLines;
    }
    EXPECT_EQ(zeroLines, 2u);
}

TEST_F(FlashManagerTest, LzmaMovieIsRefusedWithAnError)
{
    // Only the signature says LZMA, as the body is still plain. The refusal must therefore come
    // from the first letter and not from a failed unpacking.
    test::WriteTextFile("packed.swf", MovieBytes(12, 10, 'Z'));
    EXPECT_FALSE(flash.PlayFlashFile("packed.swf", &window, &instance, 0, 0, 100, 100));
    EXPECT_NE(LogSinceStart().find("Error: SwfContainer::LoadSWF(), the file " + Folder() +
                                   "/packed.swf is an LZMA-compressed movie, which this player cannot read\r\n"),
              std::string::npos);
    EXPECT_FALSE(flash.IsPlaying());
}

TEST_F(FlashManagerTest, ZlibCompressedMoviePlays)
{
    const std::string plain = MovieBytes(25, 7);
    // In a "CWS" movie the first eight bytes stay plain and everything after them is one zlib
    // stream.
    std::string body = plain.substr(8);
    // compressBound gives the worst case for the buffer. compress then overwrites packedSize with
    // the size really used, which is why the string is cut to it below.
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size())),
              Z_OK);
    // The five bytes taken over are the version and the length. The length stays that of the
    // unpacked movie, as the format wants.
    test::WriteTextFile("packed.swf", "CWS" + plain.substr(3, 5) + packed.substr(0, packedSize));
    ASSERT_TRUE(flash.PlayFlashFile("packed.swf", &window, &instance, 0, 0, 100, 100));
    EXPECT_EQ(flash.GetMovie()->GetTotalFrames(), 7);
}

TEST_F(FlashManagerTest, PathsOutsideThePlayersFolderAreRefused)
{
    std::filesystem::create_directory("inside");
    // The path through this link looks as if it stays inside the folder, and only following the
    // link shows that it leads to /tmp. A check of the text alone would let it through.
    std::filesystem::create_symlink("/tmp", "inside/out");
    for (const char* path : {"../intro.swf", "/tmp/intro.swf", "inside/out/intro.swf", "C:\\intro.swf", ""})
    {
        // Each path needs its own mark, since the whole log text of one call is compared.
        MarkLog();
        EXPECT_FALSE(flash.PlayFlashFile(path, &window, &instance, 0, 0, 100, 100)) << path;
        EXPECT_EQ(LogSinceStart(), std::string("FlashManager::PlayFlashFile() \r\nError: FlashManager::PlayFlashFile(), "
                                               "the movie ") +
                                       path + " is not inside the player's folder\r\n")
            << path;
    }
    EXPECT_FALSE(flash.IsPlaying());
}

TEST_F(FlashManagerTest, StopWithoutAMovieLogsNothing)
{
    // Stop succeeds with nothing to stop, and the release lines appear only when there was a
    // movie.
    EXPECT_TRUE(flash.Stop());
    EXPECT_EQ(LogSinceStart(), "");
}

TEST_F(FlashManagerTest, StartingAndStoppingRepeatsRegisteringAndUnregisteringTheHostClass)
{
    test::WriteTextFile("a.swf", MovieBytes(12, 10));
    for (int round = 0; round < 3; ++round)
    {
        // A start is refused while a movie runs, so the second and third rounds also show that
        // Stop really ended the one before.
        ASSERT_TRUE(flash.PlayFlashFile("a.swf", &window, &instance, 0, 0, 100, 100)) << round;
        EXPECT_TRUE(SwfContainer::IsHostClassRegistered());
        flash.Stop();
        EXPECT_FALSE(SwfContainer::IsHostClassRegistered());
    }
    EXPECT_EQ(LogSinceStart().find("Warning"), std::string::npos);
}

TEST_F(FlashManagerTest, MovieAtItsLastFrameStillCountsAsPlaying)
{
    // Two frames at 255 frames a second: over in under 10 ms.
    test::WriteTextFile("short.swf", MovieBytes(255, 2));
    ASSERT_TRUE(flash.PlayFlashFile("short.swf", &window, &instance, 0, 0, 100, 100));
    // At 255 frames a second 50 ms cover about 12 frames, far more than the two there are. Frames
    // count from zero, so 1 is the last: the movie holds there and goes on counting as playing
    // until it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    flash.Update();
    EXPECT_EQ(flash.GetMovie()->GetCurrentFrame(), 1);
    EXPECT_TRUE(flash.IsPlaying());
}

TEST_F(FlashManagerTest, RedrawRequestIsKeptUntilCleared)
{
    EXPECT_FALSE(flash.GetRedrawRequest());
    flash.SetRedrawRequest(true);
    EXPECT_TRUE(flash.GetRedrawRequest());
    flash.SetRedrawRequest(false);
    EXPECT_FALSE(flash.GetRedrawRequest());
}

TEST(FlashManager, DestructionLogsTheReleaseAndTearsTheMovieDown)
{
    // The objects are local here instead of coming from the fixture, because the manager has to be
    // destroyed inside the test while the log still exists to be read.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log("Run.log");
    test::WriteTextFile("a.swf", MovieBytes(12, 10));
    const size_t start = test::ReadTextFile("Run.log").size();
    int window = 0;
    {
        FlashManager flash;
        EXPECT_EQ(FlashManager::GetInstance(), &flash);
        ASSERT_TRUE(flash.PlayFlashFile("a.swf", &window, &window, 0, 0, 10, 10));
    }
    // The instance pointer is set while a manager lives and must be null after it, or later
    // callers would reach a destroyed object.
    EXPECT_EQ(FlashManager::GetInstance(), nullptr);
    EXPECT_FALSE(SwfContainer::IsHostClassRegistered());
    const std::string text = test::ReadTextFile("Run.log").substr(start);
    // The text also holds the start lines, so the release is searched for as one unbroken run,
    // which fixes the order of its three lines.
    EXPECT_NE(text.find("FlashManager::Release \r\nReleasing Flash ActiveX \r\nUnregistering Flash Window Class \r\n"),
              std::string::npos);
}

} // namespace
} // namespace velmar
