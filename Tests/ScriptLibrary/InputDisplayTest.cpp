// A key and the pointer end to end on a real X server (run under xvfb-run):
// xdotool moves the pointer into the main window and types the space bar;
// the window's pump, the input manager and the input natives carry them to
// a script compiled from source, which prints where the cursor was when the
// key went down. Without a display the test is skipped.
#include "Foundation/CommandOutput.h"
#include "ScriptLibraryFixture.h"

#include "Foundation/FileTestFolder.h"
#include "Platform/PCInputManager.h"
#include "Platform/PCWindowManager.h"
#include "Platform/WindowManager.h"
#include "Script/ZelScriptWorldLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace velmar
{
namespace
{

using namespace std::chrono_literals;
using test::CommandOutput;
using test::ScriptLibraryFixture;

constexpr int Width = 640;
constexpr int Height = 480;

const char* const WaitForSpaceScript = R"(
function WaitForSpace()
{
	integer pressed := 0
	integer held
	float element
	Vector2 position
	string line := "space pressed, held"
	string number := " %d"
	while pressed = 0
	{
		pressed := WasKeyPressed(KEY_SPACE)
		held := IsKeyHeld(KEY_SPACE)
		GetMousePosition(position)
		Wait()
	}
	AppendStringFormatted(line, held, number)
	element := position[0]
	AppendStringFormatted(line, element, number)
	element := position[1]
	AppendStringFormatted(line, element, number)
	Print(line)
}
)";

class InputOnDisplay : public ScriptLibraryFixture
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
        {
            GTEST_SKIP() << "needs an X display: make test runs the suite under Xvfb";
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        WindowManager::ClearQuitReceived();
        title = "Quillon input natives " + std::to_string(getpid());
        windows = std::make_unique<PCWindowManager>(String(title.c_str()), WindowManager::GetProgramInstance(), false,
                                                    Width, Height);
        ASSERT_TRUE(windows->IsWindowCreated());
        input = std::make_unique<PCInputManager>();
        ASSERT_TRUE(input->Initialise());
    }

    void TearDown() override
    {
        input.reset();
        windows.reset();
        WindowManager::ClearQuitReceived();
    }

    std::string title;
    std::unique_ptr<PCWindowManager> windows;
    std::unique_ptr<PCInputManager> input;
};

TEST_F(InputOnDisplay, ASpaceBarTypedIntoTheWindowReachesTheScriptWithTheCursor)
{
    test::WriteTextFile("ZelScripts/Keys.zelscript", WaitForSpaceScript);
    std::vector<String> scriptFiles = {String("ZelScripts/Keys.zelscript")};
    ASSERT_TRUE(ZelScriptWorldLoader::Load(scriptFiles)) << NewLog();
    const size_t loaded = NewLog().size();

    const std::string window = CommandOutput("xdotool search --name '^" + title + "$' 2>/dev/null | head -n 1");
    ASSERT_FALSE(window.empty());
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&Function("WaitForSpace"));

    // Other windows on the display may take the focus meanwhile, so the
    // window is focused again before each try; each try runs frames (pump,
    // input, script) for a while.
    for (int attempt = 0; attempt < 10 && !processor.IsStopped(); ++attempt)
    {
        const std::string command = "xdotool windowfocus --sync " + window + " mousemove --window " + window +
                                    " 120 90 key --clearmodifiers space 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const auto end = std::chrono::steady_clock::now() + 1s;
        while (!processor.IsStopped() && std::chrono::steady_clock::now() < end)
        {
            ASSERT_FALSE(windows->PumpMessages());
            input->Update(1.0f / 60.0f);
            processor.Update(nullptr, 1.0f / 60.0f);
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_TRUE(processor.IsStopped());
    EXPECT_FALSE(processor.IsHalted());
    // The cursor in client pixels (the back buffer's size is not given
    // here); the key was down in the frame it was pressed.
    EXPECT_EQ(NewLog().substr(loaded), "space pressed, held 1 120 90\r\n");
}

} // namespace
} // namespace velmar
