// The main window on a real X server (run under xvfb-run): it exists with its
// title and client size, the quit message ends the pump, and keys and mouse
// events, pushed into SDL's queue or typed by xdotool, reach the input state
// through the pump and the DirectInput-named devices. Without a display the
// tests that need one are skipped.
#include "Platform/BuiltInIcons.h"
#include "Platform/FlashManager.h"
#include "Platform/PCInputManager.h"
#include "Platform/PCWindowManager.h"
#include "Platform/ScanCodeTable.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace velmar
{
namespace
{

// The geometry check spells this size out as "640x480", so the text there must change together
// with these constants.
constexpr int Width = 640;
constexpr int Height = 480;

// Returns what the command writes to standard output. The exit status is dropped, and a pipe that
// cannot be opened gives an empty string, so callers notice a failure only by not finding the text
// they search for.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return output;
    }
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        output += buffer;
    }
    pclose(pipe);
    return output;
}

// Each test gets its own window. The input and Flash managers stay null until a test creates them,
// because the moment of their creation relative to the first focus event matters.
class WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so it has to
        // cope with pointers that were never filled.
        if (std::getenv("DISPLAY") == nullptr)
        {
            GTEST_SKIP() << "needs an X display: run under xvfb-run";
        }
        // The drivers are chosen before the window manager is built, since SDL reads these
        // variables when it starts its subsystems.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The quit flag is static and outlives a window. Left set by an earlier test, it would
        // make the first pump here report a quit.
        WindowManager::ClearQuitReceived();
        // The process id keeps the title unique, so the xdotool search cannot match the window of
        // another test run on the same display.
        title = "Quillon window test " + std::to_string(getpid());
        windows = std::make_unique<PCWindowManager>(String(title.c_str()), WindowManager::GetProgramInstance(),
                                                    false, Width, Height);
        ASSERT_TRUE(windows->IsWindowCreated());
    }

    void TearDown() override
    {
        // The managers that work with the window go before the window itself.
        input.reset();
        flash.reset();
        windows.reset();
        WindowManager::ClearQuitReceived();
    }

    SDL_Window* Window() const { return static_cast<SDL_Window*>(windows->GetNativeWindow()); }

    unsigned long XWindow() const
    {
        SDL_SysWMinfo info;
        // SDL compares this version with its own before filling the structure, so it must be set
        // before the call. Zero is never a valid X window id and serves as the failure result.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(Window(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        {
            return 0;
        }
        return info.info.x11.window;
    }

    void PushWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(Window());
        event.window.event = static_cast<Uint8>(id);
        // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. A
        // failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Tests name keys by DirectInput code, which is translated to an SDL scancode here: 0x1E, the
    // A key, becomes SDL_SCANCODE_A. A pushed event does not change SDL's own keyboard array, so
    // the key state has to be built from the events.
    void PushKey(int directInputCode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(Window());
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeFromDirectInputCode(directInputCode));
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void PushQuit()
    {
        SDL_Event event{};
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Dispatches what the X server sends after creation (exposure, the
    // first focus), so that tests see only their own events afterwards.
    void Settle()
    {
        // X events arrive asynchronously, so an empty queue does not prove that no more will come.
        // Pumping for a fixed 300 ms gives late ones time to arrive.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < end)
        {
            ASSERT_FALSE(windows->PumpMessages());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The input manager must exist before the focus event is pumped, because that activation is
    // what acquires the devices. Tests that use Frame call this first or create the manager
    // themselves.
    void StartInput()
    {
        input = std::make_unique<PCInputManager>();
        ASSERT_TRUE(input->Initialise());
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        ASSERT_FALSE(windows->PumpMessages());
    }

    // One frame of the engine's services: the pump, then the input.
    void Frame()
    {
        // The pump runs first so that the events it dispatches count in the same Update; the other
        // order would show them a frame late.
        ASSERT_FALSE(windows->PumpMessages());
        input->Update(1.0f / 60.0f);
    }

    Keyboard& Keys() const { return *input->GetKeyboard(); }
    Mouse& Pointer() const { return *input->GetMouse(); }

    std::string title;
    std::unique_ptr<PCWindowManager> windows;
    std::unique_ptr<PCInputManager> input;
    std::unique_ptr<FlashManager> flash;
};

TEST_F(WindowTest, WindowExistsWithItsTitleAndClientSize)
{
    EXPECT_EQ(windows->GetTitle(), title.c_str());
    EXPECT_STREQ(SDL_GetWindowTitle(Window()), title.c_str());
    int width = 0;
    int height = 0;
    windows->GetClientSize(width, height);
    EXPECT_EQ(width, Width);
    EXPECT_EQ(height, Height);
    EXPECT_TRUE(windows->IsActive());
    EXPECT_NE(windows->GetInstanceHandle(), nullptr);

    // The X server knows the window by its title, at that size.
    const unsigned long id = XWindow();
    // xdotool prints window ids in decimal, as std::to_string does, so the two can be compared as
    // text. The ^ and $ in the search demand the whole title.
    ASSERT_NE(id, 0u);
    const std::string found = RunCommand("xdotool search --name '^" + title + "$'");
    EXPECT_NE(found.find(std::to_string(id)), std::string::npos) << found;
    const std::string geometry = RunCommand("xdotool getwindowgeometry " + std::to_string(id));
    EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;
}

TEST_F(WindowTest, PumpWithNothingWaitingReturnsAtOnce)
{
    // Events left over from the window's creation would otherwise be dispatched inside the timed
    // call.
    Settle();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(windows->PumpMessages());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST_F(WindowTest, QuitMessageEndsThePumpAndEveryLaterOne)
{
    PushQuit();
    EXPECT_TRUE(windows->PumpMessages());
    EXPECT_TRUE(WindowManager::IsQuitReceived());
    // Nothing is queued by now: the second true comes from the remembered quit, which lasts until
    // ClearQuitReceived.
    EXPECT_TRUE(windows->PumpMessages());
}

TEST_F(WindowTest, ClosingTheWindowIsTheQuitMessage)
{
    // Only the window event is pushed, without an SDL_QUIT behind it, so the pump has to turn the
    // close into a quit.
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(windows->PumpMessages());
    EXPECT_TRUE(WindowManager::IsQuitReceived());
}

TEST_F(WindowTest, SigtermBecomesTheQuitMessage)
{
    // raise returns after the signal handler has run. SDL's default handler notes the signal and
    // delivers it as SDL_QUIT; with no handler, SIGTERM would end the test process.
    std::raise(SIGTERM);
    EXPECT_TRUE(windows->PumpMessages());
}

TEST_F(WindowTest, QuitPostedWhileInactiveIsStillTaken)
{
    Settle();
    windows->SetActive(false);
    // An inactive pump waits for messages, so the quit is queued beforehand and must be taken
    // without blocking.
    PushQuit();
    EXPECT_TRUE(windows->PumpMessages());
}

TEST_F(WindowTest, InactivePumpWaitsUntilAMessageArrives)
{
    // The queue has to be empty before the window goes inactive, or a leftover event would wake
    // the pump early.
    Settle();
    windows->SetActive(false);
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    });
    const auto start = std::chrono::steady_clock::now();
    const bool quit = windows->PumpMessages();
    const auto waited = std::chrono::steady_clock::now() - start;
    // The thread is joined before anything is checked, since destroying a joinable std::thread
    // ends the process.
    later.join();
    EXPECT_TRUE(quit);
    // The bound lies below the thread's 200 ms sleep because the thread may start sleeping a
    // little before the clock is read.
    EXPECT_GE(waited, std::chrono::milliseconds(150));
}

TEST_F(WindowTest, FocusLossBeforeAnyGainNeitherDeactivatesNorBlocks)
{
    // The window starts out active. If this early loss deactivated it, the pump would go on to
    // wait for a message and the test would hang.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(windows->PumpMessages());
    EXPECT_TRUE(windows->IsActive());
}

TEST_F(WindowTest, FirstActivationAcquiresInputAndRequestsOneFlashRedraw)
{
    flash = std::make_unique<FlashManager>();
    input = std::make_unique<PCInputManager>();
    ASSERT_TRUE(input->Initialise());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The key follows the focus gain in the same queue, so it is dispatched after the activation
    // but before the first Update.
    PushKey(0x1E, true);
    ASSERT_FALSE(windows->PumpMessages());
    EXPECT_TRUE(flash->GetRedrawRequest());
    // Acquired by the activation: the very first frame reads the key.
    input->Update(1.0f / 60.0f);
    EXPECT_TRUE(Keys().WasKeyPressed(0x1E));

    flash->SetRedrawRequest(false);
    // The request was cleared just above, so a second activation that asked for a redraw would
    // show. Only the first one may do so.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Settle();
    EXPECT_FALSE(flash->GetRedrawRequest());
}

TEST_F(WindowTest, PushedKeysReachTheKeyStateThroughThePump)
{
    StartInput();
    PushKey(0x1E, true);
    Frame();
    EXPECT_TRUE(Keys().IsKeyDown(0x1E));
    EXPECT_TRUE(Keys().WasKeyPressed(0x1E));
    // With no new event the key stays down, but the press lasts for a single frame.
    Frame();
    EXPECT_TRUE(Keys().IsKeyDown(0x1E));
    EXPECT_FALSE(Keys().WasKeyPressed(0x1E));
    PushKey(0x1E, false);
    PushKey(0x57, true); // F11: not in the name table, still a key
    // Extended keys have bit 0x80 set: right Control is left Control's 0x1D plus 0x80. It must set
    // both the general control flag and the one for the right side.
    PushKey(0x9D, true); // right Control, an extended key
    Frame();
    EXPECT_FALSE(Keys().IsKeyDown(0x1E));
    EXPECT_TRUE(Keys().WasKeyPressed(0x57));
    EXPECT_TRUE(Keys().control);
    EXPECT_TRUE(Keys().rightControl);

    // Escape tapped between two frames still counts for one frame.
    PushKey(0x01, true);
    PushKey(0x01, false);
    Frame();
    EXPECT_TRUE(Keys().WasKeyPressed(0x01));
    Frame();
    EXPECT_FALSE(Keys().WasKeyPressed(0x01));
}

TEST_F(WindowTest, KeysReadUpWhileTheWindowLacksFocus)
{
    StartInput();
    PushKey(0x11, true);
    Frame();
    ASSERT_TRUE(Keys().IsKeyDown(0x11));
    // No key-up event is pushed for 0x11; the loss of focus alone must release it.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(Keys().IsKeyDown(0x11));
    // The window is inactive now, so this event also gives the pump something to wake on. It must
    // be taken from the queue without changing the key state.
    PushKey(0x12, true);
    Frame();
    EXPECT_FALSE(Keys().IsKeyDown(0x12));
}

TEST_F(WindowTest, PushedMouseEventsGiveBackBufferPositionMovementWheelAndButtons)
{
    StartInput();
    // The back buffer is twice the client size, so positions double: (100, 50) becomes (200, 100).
    // Movement is not scaled and stays (4, -2).
    input->SetBackBufferSize(Width * 2, Height * 2);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(Window());
    motion.motion.x = 100;
    motion.motion.y = 50;
    motion.motion.xrel = 4;
    motion.motion.yrel = -2;
    SDL_PushEvent(&motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = motion.motion.windowID;
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = motion.motion.windowID;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.state = SDL_PRESSED;
    SDL_PushEvent(&button);
    Frame();
    EXPECT_EQ(Pointer().position[0], 200);
    EXPECT_EQ(Pointer().position[1], 100);
    EXPECT_EQ(Pointer().position[2], 0);
    EXPECT_FLOAT_EQ(Pointer().movement[0], 4.0f);
    EXPECT_FLOAT_EQ(Pointer().movement[1], -2.0f);
    // One wheel notch counts as 120, the Windows wheel unit, in the third movement axis.
    EXPECT_FLOAT_EQ(Pointer().movement[2], 120.0f);
    // Buttons are numbered as in DirectInput, where 1 is the right button; SDL's own number for it
    // is 3.
    EXPECT_TRUE(Pointer().IsButtonDown(1));
    EXPECT_TRUE(Pointer().WasButtonPressed(1));
    EXPECT_FALSE(Pointer().IsButtonDown(0));
    // A frame without events clears the movement and the press, keeps the button down and moves
    // the last position into previousPosition.
    Frame();
    EXPECT_EQ(Pointer().previousPosition[0], 200);
    EXPECT_FLOAT_EQ(Pointer().movement[0], 0.0f);
    EXPECT_TRUE(Pointer().IsButtonDown(1));
    EXPECT_FALSE(Pointer().WasButtonPressed(1));
}

TEST_F(WindowTest, RealKeysAndPointerFromXdotoolReachTheInputState)
{
    input = std::make_unique<PCInputManager>();
    ASSERT_TRUE(input->Initialise());
    const std::string id = std::to_string(XWindow());
    // --sync waits until the window really has the focus; without it the key could go elsewhere.
    // The pointer moves before the key is sent, so its position is in place once Escape is seen.
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " mousemove --window " + id +
                           " 120 90 key Escape")
                              .c_str()),
              0);
    bool escapePressed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The real events arrive at an unknown time, so frames run until the press shows or five
    // seconds pass. Each frame must be checked, because WasKeyPressed holds for one frame only.
    while (!escapePressed && std::chrono::steady_clock::now() < end)
    {
        Frame();
        escapePressed = Keys().WasKeyPressed(0x01);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(escapePressed);
    EXPECT_EQ(Pointer().position[0], 120);
    EXPECT_EQ(Pointer().position[1], 90);
}

TEST_F(WindowTest, IconsAreTheBuiltInOnesUnlessAFileIsReadable)
{
    // Locals are destroyed in reverse order, so the log goes first and the temporary folder last.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log("Run.log");

    windows->SetIcons(String(), String());
    EXPECT_EQ(windows->GetBigIcon().rgba, GetBuiltInIcon(BigIconResource).rgba);
    EXPECT_EQ(windows->GetSmallIcon().rgba, GetBuiltInIcon(SmallIconResource).rgba);

    // Both sizes reach the window's icon list on the X server.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XSync(display, False);
    ASSERT_EQ(XGetWindowProperty(display, XWindow(), XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                 XA_CARDINAL, &type, &format, &items, &after, &data),
              Success);
    // Each icon in the list is its width, its height and one value per pixel: 2 + 1024 for the big
    // one and 2 + 256 for the small one, 1284 in all.
    EXPECT_EQ(items, 2u + 32u * 32u + 2u + 16u * 16u);
    if (data != nullptr)
    {
        // Xlib returns 32-bit property items as an array of long, whatever the size of a long, so
        // the data must not be read as uint32_t. The second icon starts at index 2 + 32 * 32 =
        // 1026.
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        EXPECT_EQ(values[0], 32u);
        EXPECT_EQ(values[2 + 32 * 32], 16u);
        XFree(data);
    }
    XCloseDisplay(display);

    // A broken big icon keeps the built-in one; a good small icon replaces it.
    test::WriteTextFile("big.ico", "broken");
    // This is an icon directory with one entry: 16 by 16, one plane, 32 bits per pixel. The list
    // of characters keeps the zero bytes, at which a string literal would end.
    std::string small = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    // The image is a 40-byte bitmap header, 1024 bytes of pixels and a 1-bit mask whose 2-byte
    // rows are padded to 4, giving 40 + 1024 + 64 = 1128.
    const uint32_t imageSize = 40 + 16 * 16 * 4 + 16 * 4;
    // The entry ends with the image's size and its offset in the file, 22, which is the 6-byte
    // directory header plus this 16-byte entry.
    for (uint32_t value : {imageSize, 22u})
    {
        for (int i = 0; i < 4; ++i)
        {
            small.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }
    std::string image(imageSize, '\0');
    image[0] = 40;
    image[4] = 16;
    // The height in an icon's bitmap header covers the pixels and the mask together, so a 16-row
    // icon says 32. The header fields are little-endian and small enough for their low byte alone.
    image[8] = 32;
    image[12] = 1;
    image[14] = 32;
    // With every pixel byte alike, the comparison below does not depend on row or channel order.
    // The mask after the pixels stays zero, which means opaque.
    for (size_t i = 40; i < 40 + 16 * 16 * 4; ++i)
    {
        image[i] = static_cast<char>(0xFF);
    }
    test::WriteTextFile("small.ico", small + image);
    windows->SetIcons(String("big.ico"), String("small.ico"));
    EXPECT_EQ(windows->GetBigIcon().rgba, GetBuiltInIcon(BigIconResource).rgba);
    ASSERT_EQ(windows->GetSmallIcon().width, 16);
    EXPECT_EQ(windows->GetSmallIcon().rgba, std::vector<uint8_t>(16 * 16 * 4, 0xFF));
    EXPECT_NE(test::ReadTextFile("Run.log").find("Error: IconFile::Load(), couldn't read the icon file big.ico"),
              std::string::npos);
}

// This uses no fixture, since WindowTest would skip without a display and build a window first.
TEST(PCWindowManager, WindowThatCannotBeCreatedIsLoggedAndReported)
{
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log("Run.log");
    // The variables stay unset for the rest of the process, and WindowTest skips when DISPLAY is
    // missing, so tests that need a window must run before this one.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        PCWindowManager windows(String("No display"), WindowManager::GetProgramInstance(), false, 640, 480);
        EXPECT_FALSE(windows.IsWindowCreated());
        EXPECT_EQ(windows.GetNativeWindow(), nullptr);
        EXPECT_FALSE(windows.PumpMessages());
        // Starting from -1 shows that GetClientSize writes zeros when there is no window, rather
        // than leaving its arguments alone.
        int width = -1;
        int height = -1;
        windows.GetClientSize(width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        windows.SetIcons(String(), String());
    }
    EXPECT_NE(test::ReadTextFile("Run.log").find("Error: PCWindowManager::PCWindowManager(), couldn't "),
              std::string::npos);
}

} // namespace
} // namespace velmar
