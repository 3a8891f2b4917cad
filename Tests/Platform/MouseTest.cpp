// Mouse smoothing over the newest frames, the cursor scaling to the back
// buffer (a minimised window keeps the last position), and the mouse
// reading the pump's record.
#include "Platform/DIMouse.h"
#include "Platform/InputDeviceState.h"
#include "Platform/InputManager.h"
#include "Platform/Mouse.h"

#include "Foundation/ConsoleVariable.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/VariableContainer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velmar
{
namespace
{

// A mouse whose device is the test: Update smooths the movement it is given.
class MovedMouse : public Mouse
{
public:
    void Update(float dt) override
    {
        movement[0] = moveX;
        movement[1] = moveY;
        movement[2] = wheel;
        SmoothDeltas(dt);
    }
    void Acquire(bool) override { Reset(); }

    float moveX = 0.0f;
    float moveY = 0.0f;
    float wheel = 0.0f;
};

class MouseSmoothing : public testing::Test
{
protected:
    void TearDown() override { Mouse::SetSmoothTime(0.01f); }
};

TEST_F(MouseSmoothing, DefaultTimeAtSixtyFramesTakesTheNewestFrameOnly)
{
    EXPECT_FLOAT_EQ(Mouse::GetSmoothTime(), 0.01f);
    MovedMouse mouse;
    mouse.moveX = 10.0f;
    mouse.Update(1.0f / 60.0f);
    mouse.moveX = 4.0f;
    mouse.wheel = 120.0f;
    mouse.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(mouse.movement[0], 4.0f);
    EXPECT_FLOAT_EQ(mouse.movement[2], 120.0f);
    EXPECT_EQ(mouse.historyIndex, 2);
}

TEST_F(MouseSmoothing, ShortFramesAreAveragedUntilTheirTimeReachesTheSmoothTime)
{
    Mouse::SetSmoothTime(0.01f);
    MovedMouse mouse;
    // Frames of 4 ms: the newest three add up to 12 ms, the first to reach 10.
    const float moves[] = {100.0f, 3.0f, 6.0f, 9.0f};
    for (float move : moves)
    {
        mouse.moveY = move;
        mouse.Update(0.004f);
    }
    EXPECT_FLOAT_EQ(mouse.movement[1], 6.0f);
}

TEST_F(MouseSmoothing, HalfASecondOfMillisecondFramesIsTheMeanOfAllSamples)
{
    Mouse::SetSmoothTime(0.5f);
    MovedMouse mouse;
    float sum = 0.0f;
    for (int frame = 0; frame < 300; ++frame)
    {
        mouse.moveX = static_cast<float>(frame);
        mouse.Update(0.001f);
        if (frame >= 300 - Mouse::HistorySize)
        {
            sum += static_cast<float>(frame);
        }
    }
    EXPECT_FLOAT_EQ(mouse.movement[0], sum / Mouse::HistorySize);
    EXPECT_EQ(mouse.historyIndex, 300 % Mouse::HistorySize);
}

TEST_F(MouseSmoothing, ResetFillsTheHistoryWithStillSixtiethSecondFrames)
{
    Mouse::SetSmoothTime(0.05f);
    MovedMouse mouse;
    mouse.moveX = 7.0f;
    mouse.Update(0.5f);
    mouse.Reset();
    EXPECT_EQ(mouse.historyIndex, 0);
    EXPECT_FLOAT_EQ(mouse.frameTimeHistory[127], 1.0f / 60.0f);
    // 10 ms now and three still frames of 1/60 s before it reach 50 ms.
    mouse.moveX = 8.0f;
    mouse.Update(0.01f);
    EXPECT_FLOAT_EQ(mouse.movement[0], 2.0f);
}

TEST_F(MouseSmoothing, ConsoleVariableIsBoundToTheSmoothTimeAndClampsChanges)
{
    ResourceManager registry;
    VariableContainer globals;
    InputManager::RegisterVariables();
    auto* variable = dynamic_cast<ConsoleVariable*>(globals.Get(String("mouseSmoothTime")));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->GetDescription(), "Mouse movement smooth time");
    EXPECT_FLOAT_EQ(variable->GetFloat(), 0.01f);
    variable->SetFloat(VariableType::Float, 0.2f);
    EXPECT_FLOAT_EQ(Mouse::GetSmoothTime(), 0.2f);
    variable->SetFloat(VariableType::Float, 2.0f);
    EXPECT_FLOAT_EQ(Mouse::GetSmoothTime(), 0.5f);
    variable->SetFloat(VariableType::Float, -1.0f);
    EXPECT_FLOAT_EQ(Mouse::GetSmoothTime(), 0.0f);
    // A value written straight to the setting (as the settings file does) is
    // not clamped.
    Mouse::SetSmoothTime(3.0f);
    EXPECT_FLOAT_EQ(variable->GetFloat(), 3.0f);
}

struct ScaleCase
{
    int32_t clientX, clientY;
    int clientWidth, clientHeight;
    int backBufferWidth, backBufferHeight;
    bool scaled;
    int32_t x, y;
};

void PrintTo(const ScaleCase& c, std::ostream* out)
{
    *out << "client " << c.clientX << "," << c.clientY << " of " << c.clientWidth << "x" << c.clientHeight << " to " << c.backBufferWidth << "x" << c.backBufferHeight;
}

class CursorScaling : public testing::TestWithParam<ScaleCase>
{
};

TEST_P(CursorScaling, MapsClientPixelsToBackBufferPixels)
{
    const ScaleCase& c = GetParam();
    int32_t x = -7;
    int32_t y = -7;
    EXPECT_EQ(DIMouse::ScaleToBackBuffer(c.clientX, c.clientY, c.clientWidth, c.clientHeight, c.backBufferWidth,
                                         c.backBufferHeight, x, y),
              c.scaled);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    DIMouse, CursorScaling,
    testing::Values(
        // A 1024-pixel back buffer shown in a 512-pixel client area.
        ScaleCase{100, 100, 512, 384, 1024, 768, true, 200, 200},
        ScaleCase{511, 383, 512, 384, 1024, 768, true, 1022, 766},
        // Truncated toward zero.
        ScaleCase{1, 1, 3, 3, 2, 2, true, 0, 0}, ScaleCase{-1, -1, 3, 3, 2, 2, true, 0, 0},
        // No back-buffer size yet: client pixels.
        ScaleCase{40, 30, 640, 480, 0, 0, true, 40, 30},
        // A minimised window (no client area) leaves the position alone.
        ScaleCase{100, 100, 0, 0, 1024, 768, false, -7, -7}, ScaleCase{100, 100, 512, 0, 1024, 768, false, -7, -7}));

TEST(DIMouse, WithoutAClientAreaTheCursorKeepsItsLastPosition)
{
    DIMouse mouse(nullptr); // no window: no client area to scale by
    mouse.UpdateCursorPosition(300, 200);
    EXPECT_EQ(mouse.GetCursorX(), 0);
    EXPECT_EQ(mouse.GetCursorY(), 0);
}

class DIMouseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        state.Clear();
        state.SetFocus(true);
    }
    void TearDown() override { state.Clear(); }

    InputDeviceState& state = InputDeviceState::Get();
};

TEST_F(DIMouseTest, ButtonsMovementAndWheelComeFromThePumpsRecord)
{
    int window = 0; // bound to, but not the window manager's: no client area
    DIMouse mouse(&window);
    ASSERT_TRUE(mouse.HasDevice());
    mouse.Acquire(true);
    state.ButtonEvent(0, true);
    state.ButtonEvent(2, true);
    state.ButtonEvent(2, false); // a click shorter than a frame
    state.WheelEvent(-2);
    state.MotionEvent(10, 10, 5, -3);
    state.MotionEvent(12, 8, 2, -2);
    mouse.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(mouse.movement[0], 7.0f);
    EXPECT_FLOAT_EQ(mouse.movement[1], -5.0f);
    EXPECT_TRUE(mouse.IsButtonDown(0));
    EXPECT_TRUE(mouse.WasButtonPressed(0));
    EXPECT_TRUE(mouse.WasButtonPressed(2));
    EXPECT_FALSE(mouse.IsButtonDown(1));
    EXPECT_FLOAT_EQ(mouse.movement[2], -240.0f);

    mouse.Update(1.0f / 60.0f);
    EXPECT_TRUE(mouse.IsButtonDown(0));
    EXPECT_FALSE(mouse.WasButtonPressed(0));
    EXPECT_FALSE(mouse.IsButtonDown(2));
    EXPECT_FLOAT_EQ(mouse.movement[2], 0.0f);
}

} // namespace
} // namespace velmar
