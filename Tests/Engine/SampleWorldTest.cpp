// The sample world as the build packs it, played by the real player binary:
// keys typed with xdotool walk the player into the turning crate, the menu
// saves his place, visits the side room and comes back, and loads the
// place again. Then he walks to the gem, takes it through its page, finds
// it in his bag, walks on to where the guide comes home and talks to him
// over both pages of his talk, saves there and quits with Escape; a second
// run loads the save the first one wrote. The window is read back for the
// HUD, the pages, the bag and the 3D view, and the run log must hold no
// error and no warning.
//
// The walks are steered by the player's own saves: each save tells where
// he stands and which way he looks, so a key held too long on a loaded
// machine is made up for by the next one. The guide walks his round on his
// own; the player waits for him facing the end of it, where he either
// rests already or comes and stops to talk.
//
// The pack is made afresh from the build's staging copy of the sample
// content with only the title changed, so that this test finds its own
// window among those of tests running beside it.
//
// The test needs an X display (make test runs the suite under Xvfb) and
// xdotool; without a display it is skipped.
#include "Engine/PlayerProcess.h"
#include "Foundation/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace velmar
{
namespace
{

using namespace std::chrono_literals;
using test::Blue;
using test::Green;
using test::ReadTextFile;
using test::Red;
using test::ToolPath;
using test::WindowPicture;
using test::WindowTitle;
using test::WriteTextFile;

int TimesLogged(const std::string& line)
{
    const std::string log = ReadTextFile("Run.log");
    const std::string whole = line + "\r\n";
    int count = 0;
    for (size_t at = log.find(whole); at != std::string::npos; at = log.find(whole, at + whole.size()))
    {
        ++count;
    }
    return count;
}

// Sends the xdotool action (keys, a click) to the window until the line is
// logged once more: another window may take the focus, so an action that
// went astray is sent again.
bool SendUntil(const std::string& window, const std::string& action, const std::string& line)
{
    const int before = TimesLogged(line);
    for (int attempt = 0; attempt < 10 && TimesLogged(line) == before; ++attempt)
    {
        test::SendToWindow(window, action);
        for (int wait = 0; wait < 20 && TimesLogged(line) == before; ++wait)
        {
            std::this_thread::sleep_for(100ms);
        }
    }
    return TimesLogged(line) > before;
}

bool TypeUntil(const std::string& window, const std::string& keys, const std::string& line)
{
    return SendUntil(window, "key --delay 150 " + keys, line);
}

// The saved value of one variable of "SaveGames/demo.txt" (name, tabs,
// value a line); -1e9 when it is not there.
float SavedFloat(const std::string& name)
{
    std::istringstream lines(ReadTextFile("SaveGames/demo.txt"));
    std::string key;
    float value = 0.0f;
    while (lines >> key >> value)
    {
        if (key == name)
        {
            return value;
        }
    }
    return -1e9f;
}

struct Pose
{
    float x = 0.0f;
    float z = 0.0f;
    float heading = 0.0f; // degrees; 0 looks along +z, 90 along +x
};

// Where the player stands, as the menu's save writes it.
bool SavedPose(const std::string& window, Pose& pose)
{
    if (!TypeUntil(window, "m 1", "The game is saved"))
    {
        return false;
    }
    pose = {SavedFloat("x"), SavedFloat("z"), SavedFloat("heading")};
    return true;
}

void Hold(const std::string& window, const char* key, int milliseconds)
{
    test::SendToWindow(window, std::string("keydown ") + key + " sleep " + std::to_string(milliseconds / 1000.0) +
                                   " keyup " + key);
}

float AngleBetween(float from, float to)
{
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f)
    {
        d -= 360.0f;
    }
    if (d < -180.0f)
    {
        d += 360.0f;
    }
    return d;
}

// Right turns toward larger headings, at up to the definition's 150 degrees
// a second; each turn is held a little short and measured again.
bool TurnTo(const std::string& window, float heading, float tolerance, Pose& pose)
{
    for (int step = 0; step < 15; ++step)
    {
        if (!SavedPose(window, pose))
        {
            return false;
        }
        const float off = AngleBetween(pose.heading, heading);
        if (std::fabs(off) < tolerance)
        {
            return true;
        }
        Hold(window, off > 0.0f ? "Right" : "Left", std::clamp(static_cast<int>(std::fabs(off) * 4.0f), 40, 1200));
    }
    return false;
}

// Walks at up to the definition's 140 units a second, turning first to
// face the point, until he stands within the tolerance of it.
bool WalkTo(const std::string& window, float x, float z, float tolerance)
{
    Pose pose;
    for (int step = 0; step < 15; ++step)
    {
        if (!SavedPose(window, pose))
        {
            return false;
        }
        const float dx = x - pose.x;
        const float dz = z - pose.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (distance < tolerance)
        {
            return true;
        }
        const float heading = std::atan2(dx, dz) * 57.29578f;
        if (std::fabs(AngleBetween(pose.heading, heading)) > 6.0f && !TurnTo(window, heading, 4.0f, pose))
        {
            return false;
        }
        Hold(window, "Up", std::clamp(static_cast<int>(distance * 5.0f), 120, 3000));
    }
    return false;
}

// Pixels within the rectangle near the colour, each channel within 40.
int CountNear(const WindowPicture& picture, int x0, int y0, int x1, int y1, int r, int g, int b)
{
    return test::CountWhere(picture, x0, y0, x1, y1, [r, g, b](uint32_t pixel) {
        return std::abs(Red(pixel) - r) < 40 && std::abs(Green(pixel) - g) < 40 && std::abs(Blue(pixel) - b) < 40;
    });
}

// The HUDButton frame's light edge, which the bag and action buttons, the
// talk pages' panel, option and close boxes all draw.
int Frame(const WindowPicture& picture, int x0, int y0, int x1, int y1)
{
    return CountNear(picture, x0, y0, x1, y1, 230, 200, 120);
}

bool BagButtonShows(const WindowPicture& picture)
{
    return Frame(picture, 14, 542, 114, 586) > 150;
}

bool ActionButtonShows(const WindowPicture& picture)
{
    return Frame(picture, 686, 542, 786, 586) > 150;
}

// Layouts/demo.txt: the option box at 120 470 (320 x 36), the close box at
// 640 470 (44 x 36), the line of text above them.
bool OptionShows(const WindowPicture& picture)
{
    return Frame(picture, 118, 468, 442, 508) > 600;
}

bool CloseBoxShows(const WindowPicture& picture)
{
    return Frame(picture, 638, 468, 686, 508) > 120;
}

int TextPixels(const WindowPicture& picture, int x0, int y0, int x1, int y1)
{
    return CountNear(picture, x0, y0, x1, y1, 235, 235, 235);
}

// The sky above the horizon and the ground below the player: the 3D view
// is drawn behind whatever the HUD shows. The sky is most of a row across
// the top, not one pixel of it: a pillar or the fountain's sparks may
// stand in front of any one, as they do behind the guide.
void Expect3DView(const WindowPicture& picture)
{
    int sky = 0;
    for (int x = 0; x < 800; x += 8)
    {
        const uint32_t pixel = picture.At(x, 60);
        sky += Blue(pixel) > Red(pixel) + 40 ? 1 : 0;
    }
    EXPECT_GT(sky, 75) << "of 100 pixels across the top";
    const uint32_t ground = picture.At(400, 590);
    EXPECT_GT(Green(ground), Red(ground));
    EXPECT_GT(Green(ground), Blue(ground));
}

// The sample's 800 x 600 window once ready says it shows what the test
// waits for; the last picture within the limit either way.
template <class Ready>
WindowPicture WaitUntilShown(const std::string& window, Ready ready, std::chrono::seconds limit = 30s)
{
    return test::WaitForShown(window, 800, 600, ready, limit);
}

// Sends the xdotool action (a key or a click) until the window shows what
// ready waits for, in case one went astray.
template <class Ready>
bool SendUntilShown(const std::string& window, const std::string& action, Ready ready)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        test::SendToWindow(window, action);
        const WindowPicture picture = WaitUntilShown(window, ready, 3s);
        if (picture.width == 800 && picture.height == 600 && ready(picture))
        {
            return true;
        }
    }
    return false;
}

// Space opens the page of what the player is near and faces: the HUD
// makes way, the option shows. The pointer leaves the page's place first,
// or an option under it (where the last one was clicked) would open
// highlighted. The opened page's picture, or an empty one.
WindowPicture OpenPage(const std::string& window)
{
    const auto open = [](const WindowPicture& picture) {
        return OptionShows(picture) && !BagButtonShows(picture);
    };
    if (!SendUntilShown(window, "mousemove --window " + window + " 400 120 key space", open))
    {
        return {};
    }
    return test::CaptureWindow(window);
}

// Clicks the page's one option until its script function logs the line.
bool PickTheOption(const std::string& window, const std::string& line)
{
    return SendUntil(window, "mousemove --window " + window + " 280 488 click 1", line);
}

std::string LinesWith(const std::string& text, const std::string& word)
{
    std::istringstream lines(text);
    std::string line;
    std::string found;
    while (std::getline(lines, line))
    {
        if (line.find(word) != std::string::npos)
        {
            found += line + "\n";
        }
    }
    return found;
}

void ExpectACleanLog()
{
    const std::string log = ReadTextFile("Run.log");
    EXPECT_EQ(LinesWith(log, "Error"), "");
    EXPECT_EQ(LinesWith(log, "Warning"), "");
}

TEST(SampleWorld, WalksVisitsTheSideRoomTakesTheGemTalksToTheGuideSavesAndLoadsAcrossTwoRuns)
{
    if (!test::HasDisplay())
    {
        GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
    }
    test::FileTestFolder folder;
    std::filesystem::copy(QUILLON_DEMO_STAGE, "Demo", std::filesystem::copy_options::recursive);
    std::ofstream("Demo/config.cfg", std::ios::app) << "\nplayerTitle \"" << WindowTitle() << "\"\n";
    std::filesystem::create_directories("PakFiles");
    const std::string pack = "'" + ToolPath("quillon-pak") + "' create PakFiles/demo.pak Demo >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

    Pose waiting;
    {
        test::Player player;
        ASSERT_TRUE(player.Started());
        const std::string window = player.WaitForWindow();
        ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");
        ASSERT_TRUE(test::WaitForLogged("The demo world is ready\r\n")) << ReadTextFile("Run.log");

        // The bag button's light frame at the bottom left (SceneGraphs/hud.txt),
        // the sky above the horizon and the ground below the player, once
        // the first frames are drawn.
        const WindowPicture start = test::WaitForPicture(player, 800, 600, [](const WindowPicture& picture) {
            return CountNear(picture, 14, 542, 114, 586, 230, 200, 120) > 150;
        });
        ASSERT_EQ(start.width, 800);
        ASSERT_EQ(start.height, 600);
        EXPECT_GT(CountNear(start, 14, 542, 114, 586, 230, 200, 120), 150);
        const uint32_t sky = start.At(400, 60);
        EXPECT_GT(Blue(sky), Red(sky) + 40);
        const uint32_t ground = start.At(400, 590);
        EXPECT_GT(Green(ground), Red(ground));
        EXPECT_GT(Green(ground), Blue(ground));

        // Forward (Up, the default key) for five seconds: far enough to
        // pass z = 700 on open ground, but the turning crate at z = 480
        // stops the player in front of it.
        for (int press = 0; press < 10; ++press)
        {
            test::SendToWindow(window, "keydown Up");
            std::this_thread::sleep_for(500ms);
        }
        static_cast<void>(std::system("xdotool keyup Up 2>/dev/null"));
        ASSERT_TRUE(TypeUntil(window, "m 1", "The game is saved")) << ReadTextFile("Run.log");
        const float walked = SavedFloat("z");
        EXPECT_GT(walked, 250.0f) << ReadTextFile("SaveGames/demo.txt");
        EXPECT_LT(walked, 440.0f) << ReadTextFile("SaveGames/demo.txt");

        ASSERT_TRUE(TypeUntil(window, "m 3", "The side room is open")) << ReadTextFile("Run.log");
        ASSERT_TRUE(TypeUntil(window, "Return", "Back from the side room")) << ReadTextFile("Run.log");
        ASSERT_TRUE(TypeUntil(window, "m 2", "The game is loaded")) << ReadTextFile("Run.log");

        // Back the way he came, clear of the crates, then right to the gem
        // (within its definition's 60 units).
        ASSERT_TRUE(WalkTo(window, 0.0f, 220.0f, 30.0f)) << ReadTextFile("SaveGames/demo.txt");
        ASSERT_TRUE(WalkTo(window, 150.0f, 250.0f, 15.0f)) << ReadTextFile("SaveGames/demo.txt");
        const WindowPicture offered = WaitUntilShown(window, ActionButtonShows);
        EXPECT_TRUE(ActionButtonShows(offered)) << "the gem is in reach";

        // Space opens its page: the HUD makes way, the line and the option
        // show; clicking the option takes the gem and ends the page.
        const WindowPicture gemPage = OpenPage(window);
        ASSERT_EQ(gemPage.width, 800) << ReadTextFile("Run.log");
        EXPECT_GT(TextPixels(gemPage, 120, 434, 440, 452), 40) << "A green gem glints in the grass.";
        EXPECT_GT(TextPixels(gemPage, 130, 480, 440, 496), 20) << "Take the gem";
        EXPECT_FALSE(CloseBoxShows(gemPage));
        Expect3DView(gemPage);
        ASSERT_TRUE(PickTheOption(window, "The gem is taken")) << ReadTextFile("Run.log");
        const WindowPicture taken = WaitUntilShown(window, [](const WindowPicture& picture) {
            return BagButtonShows(picture) && !OptionShows(picture);
        });
        EXPECT_TRUE(BagButtonShows(taken) && !OptionShows(taken)) << "the page closes and the HUD comes back";
        Expect3DView(taken);

        // Tab opens the bag on the gem: its thumbnail (Sprite2D "GemThumbnail")
        // and the counter "1 / 1" under it (SceneGraphs/inventory.txt).
        const auto bagOpen = [](const WindowPicture& picture) {
            return CountNear(picture, 216, 194, 280, 258, 60, 220, 110) > 800;
        };
        ASSERT_TRUE(SendUntilShown(window, "key Tab", bagOpen)) << ReadTextFile("Run.log");
        const WindowPicture bag = test::CaptureWindow(window);
        EXPECT_GT(TextPixels(bag, 378, 370, 430, 388), 10) << "1 / 1";
        EXPECT_GT(TextPixels(bag, 296, 194, 586, 260), 40) << "the gem's description";
        Expect3DView(bag);
        // Escape closes the bag, not the player.
        ASSERT_TRUE(SendUntilShown(window, "key Escape", [&](const WindowPicture& picture) {
            return !bagOpen(picture) && BagButtonShows(picture);
        })) << ReadTextFile("Run.log");

        // On to the end of the guide's round (ZelScripts/demo.zelscript):
        // he comes down the lane east of the crates, looking back toward
        // the player's start, and stops as soon as a player who faces him
        // is within his 80 units. Unmet, he rests near the lane's end, but
        // how near depends on the frame time: from about (178, 358) to 40
        // units up the lane on a loaded machine. The player first stands
        // where a guide resting near the end is in reach (and not in the
        // way); if none offers himself, he goes nearer the end, in reach of
        // one resting farther up, and one still on his round comes to him
        // there within a round, which takes under 40 seconds.
        const auto waitForTheGuide = [&](float x, float z, std::chrono::seconds limit) {
            Pose meeting;
            if (!WalkTo(window, x, z, 10.0f) || !SavedPose(window, meeting))
            {
                return false;
            }
            const float up = std::atan2(185.0f - meeting.x, 375.0f - meeting.z) * 57.29578f;
            return TurnTo(window, up, 8.0f, meeting) &&
                   ActionButtonShows(WaitUntilShown(window, ActionButtonShows, limit));
        };
        ASSERT_TRUE(waitForTheGuide(165.0f, 312.0f, 8s) || waitForTheGuide(172.0f, 335.0f, 100s))
            << ReadTextFile("SaveGames/demo.txt");

        // Space opens the first page: his greeting and the one option, the
        // world still drawn behind; no close box yet.
        const WindowPicture hello = OpenPage(window);
        ASSERT_EQ(hello.width, 800) << ReadTextFile("Run.log");
        EXPECT_GT(TextPixels(hello, 120, 434, 680, 452), 80) << "The guide: Welcome, traveller. ...";
        EXPECT_GT(TextPixels(hello, 540, 434, 680, 452), 20) << "the greeting runs past x = 540";
        EXPECT_GT(TextPixels(hello, 130, 480, 440, 496), 30) << "Ask about the gem";
        EXPECT_FALSE(CloseBoxShows(hello));
        Expect3DView(hello);

        // The option runs his script function and turns to the second page,
        // which has the close box and no option.
        ASSERT_TRUE(PickTheOption(window, "The guide tells of the gem")) << ReadTextFile("Run.log");
        const auto told = [](const WindowPicture& picture) {
            return CloseBoxShows(picture) && !OptionShows(picture) && !BagButtonShows(picture);
        };
        const WindowPicture tell = WaitUntilShown(window, told);
        ASSERT_TRUE(told(tell)) << "the second page";
        EXPECT_GT(TextPixels(tell, 120, 434, 680, 452), 80) << "The guide: Look by the crates. ...";
        EXPECT_EQ(TextPixels(tell, 540, 434, 680, 452), 0) << "the shorter line replaced the greeting";
        EXPECT_GT(TextPixels(tell, 646, 480, 684, 496), 8) << "Bye";
        Expect3DView(tell);

        // The close box ends the talk and the HUD comes back.
        ASSERT_TRUE(SendUntilShown(window, "mousemove --window " + window + " 662 488 click 1",
                                   [](const WindowPicture& picture) {
                                       return BagButtonShows(picture) && !CloseBoxShows(picture);
                                   }))
            << ReadTextFile("Run.log");
        Expect3DView(test::CaptureWindow(window));

        // His place by the guide for the second run, then Escape quits.
        ASSERT_TRUE(SavedPose(window, waiting));
        ExpectACleanLog();
        test::SendToWindow(window, "key Escape");
        EXPECT_EQ(player.WaitForExit(), 0);
    }

    // A second run finds the first one's save.
    test::Player again;
    ASSERT_TRUE(again.Started());
    const std::string window = again.WaitForWindow();
    ASSERT_FALSE(window.empty()) << ReadTextFile("Run.log");
    ASSERT_TRUE(test::WaitForLogged("The demo world is ready\r\n")) << ReadTextFile("Run.log");
    EXPECT_FALSE(test::Logged("The game is loaded\r\n"));
    ASSERT_TRUE(TypeUntil(window, "m 2", "The game is loaded")) << ReadTextFile("Run.log");
    // He stands where the first run saved him, by the guide's resting place.
    Pose loaded;
    ASSERT_TRUE(SavedPose(window, loaded));
    EXPECT_NEAR(loaded.x, waiting.x, 1.0f);
    EXPECT_NEAR(loaded.z, waiting.z, 1.0f);
    ExpectACleanLog();
}

} // namespace
} // namespace velmar
