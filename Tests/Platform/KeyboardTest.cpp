// The key state rules: pressed only in the frame a key goes down, the
// auto-repeat timing, the modifiers and Caps Lock, and the DirectInput-named
// keyboard reading the pump's record with the foreground rule.
#include "Platform/DIKeyboard.h"
#include "Platform/InputDeviceState.h"
#include "Platform/Keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace velmar
{
namespace
{

constexpr int KeyA = 0x1E;
constexpr int KeyEscape = 0x01;
constexpr int CapsLock = 0x3A;

// A keyboard whose device is the test: each Update applies the keys held.
class HeldKeysKeyboard : public Keyboard
{
public:
    // There is no device to bind, so the argument is ignored and only the key state is cleared.
    void Acquire(bool) override { Reset(); }
    void Update(float dt) override
    {
        // The frame has to be opened before the new state is applied, since a press is found by
        // comparing it with the frame before.
        BeginFrame();
        // The array starts zeroed, so a key missing from held counts as released. 0x80 is the bit
        // DirectInput sets for a key that is down. Codes index the array directly and must be
        // below KeyCount.
        uint8_t state[KeyCount] = {};
        for (int code : held)
        {
            state[code] = 0x80;
        }
        ApplyState(state, dt);
    }

    // The list stays in force over later updates until the test changes it, which is how a key is
    // held across frames.
    std::vector<int> held;
};

TEST(Keyboard, KeyHeldAcrossFramesIsPressedInTheFirstOnly)
{
    HeldKeysKeyboard keyboard;
    keyboard.held = {KeyA};
    keyboard.Update(0.016f);
    EXPECT_TRUE(keyboard.IsKeyDown(KeyA));
    EXPECT_TRUE(keyboard.WasKeyPressed(KeyA));
    keyboard.Update(0.016f);
    EXPECT_TRUE(keyboard.IsKeyDown(KeyA));
    EXPECT_FALSE(keyboard.WasKeyPressed(KeyA));
    // In the second frame the key is also down in the record of the frame before, and that is what
    // keeps it from counting as a new press.
    EXPECT_EQ(keyboard.previous[KeyA], 1);
    keyboard.held.clear();
    keyboard.Update(0.016f);
    EXPECT_FALSE(keyboard.IsKeyDown(KeyA));
    EXPECT_FALSE(keyboard.WasKeyPressed(KeyA));
}

TEST(Keyboard, RepeatFiresAfterTheDelayThenEveryIntervalShorterThanAFrame)
{
    HeldKeysKeyboard keyboard;
    keyboard.SetRepeat(true);
    keyboard.SetRepeatDelay(0.25f);
    keyboard.SetRepeatInterval(0.03f);
    keyboard.Update(0.0625f); // frame 0: the key is up, its timer set to the delay

    keyboard.held = {KeyA};
    std::vector<int> pressedFrames;
    for (int frame = 1; frame <= 7; ++frame)
    {
        keyboard.Update(0.0625f);
        if (keyboard.WasKeyPressed(KeyA))
        {
            pressedFrames.push_back(frame);
        }
    }
    // Frame 1 is the press itself. Frames 1 to 4 add up to 4 * 0.0625 = 0.25, the delay, so the
    // first repeat comes in frame 4. The interval of 0.03 is shorter than a frame, so each later
    // frame fires, but only once. These frame times are exact in binary, so rounding cannot move
    // the result.
    EXPECT_EQ(pressedFrames, (std::vector<int>{1, 4, 5, 6, 7}));
}

TEST(Keyboard, RepeatOffLeavesTheTimersAlone)
{
    HeldKeysKeyboard keyboard;
    // The timer is set by hand to a value that a single update of one second would use up. It has
    // to stay as it is, and the held key must not fire in the second update.
    keyboard.repeatTimers[KeyA] = 0.125f;
    keyboard.held = {KeyA};
    keyboard.Update(1.0f);
    keyboard.Update(1.0f);
    EXPECT_FLOAT_EQ(keyboard.repeatTimers[KeyA], 0.125f);
    EXPECT_FALSE(keyboard.WasKeyPressed(KeyA));
}

TEST(Keyboard, KeyHeldThroughAResetFiresAtOnceWithRepeatOn)
{
    HeldKeysKeyboard keyboard;
    keyboard.SetRepeat(true);
    keyboard.held = {KeyA};
    keyboard.Update(0.01f);
    keyboard.Update(0.01f);
    EXPECT_FALSE(keyboard.WasKeyPressed(KeyA));
    // The reset forgets that the key was down, so the next update sees a new press. No frame with
    // the key up came between to load the delay, and the timer ends at the shorter interval.
    keyboard.Reset();
    keyboard.Update(0.01f);
    EXPECT_TRUE(keyboard.WasKeyPressed(KeyA));
    EXPECT_FLOAT_EQ(keyboard.repeatTimers[KeyA], keyboard.repeatInterval);
}

TEST(Keyboard, CapsLockHeldWithRepeatTogglesOnce)
{
    HeldKeysKeyboard keyboard;
    keyboard.SetRepeat(true);
    keyboard.SetRepeatDelay(0.25f);
    keyboard.SetRepeatInterval(0.03f);
    keyboard.Update(0.1f);
    keyboard.held = {CapsLock};
    int presses = 0;
    // Twenty frames of 0.1 make two seconds, far beyond the delay of 0.25, so an ordinary key
    // would have repeated many times. Caps Lock must not, or its state would flip with each
    // repeat.
    for (int frame = 0; frame < 20; ++frame)
    {
        keyboard.Update(0.1f);
        presses += keyboard.WasKeyPressed(CapsLock) ? 1 : 0;
        EXPECT_TRUE(keyboard.capsLock) << "frame " << frame;
    }
    EXPECT_EQ(presses, 1);
    // A frame with the key up is needed before the second press counts, and that press switches
    // the lock off again.
    keyboard.held.clear();
    keyboard.Update(0.1f);
    keyboard.held = {CapsLock};
    keyboard.Update(0.1f);
    EXPECT_FALSE(keyboard.capsLock);
}

// One key is held at a time, and all nine flags are compared, so a key that sets a flag of the
// wrong side is caught too.
struct ModifierCase
{
    int code;
    bool shift, leftShift, rightShift, control, leftControl, rightControl, alt, leftAlt, rightAlt;
};

void PrintTo(const ModifierCase& c, std::ostream* out)
{
    *out << "key " << c.code;
}

class KeyboardModifiers : public testing::TestWithParam<ModifierCase>
{
};

TEST_P(KeyboardModifiers, FollowTheKeysHeldNow)
{
    const ModifierCase& c = GetParam();
    HeldKeysKeyboard keyboard;
    keyboard.held = {c.code};
    keyboard.Update(0.016f);
    EXPECT_EQ(keyboard.shift, c.shift);
    EXPECT_EQ(keyboard.leftShift, c.leftShift);
    EXPECT_EQ(keyboard.rightShift, c.rightShift);
    EXPECT_EQ(keyboard.control, c.control);
    EXPECT_EQ(keyboard.leftControl, c.leftControl);
    EXPECT_EQ(keyboard.rightControl, c.rightControl);
    EXPECT_EQ(keyboard.alt, c.alt);
    EXPECT_EQ(keyboard.leftAlt, c.leftAlt);
    EXPECT_EQ(keyboard.rightAlt, c.rightAlt);
    keyboard.held.clear();
    keyboard.Update(0.016f);
    // The modifiers follow the present state and do not latch: one update without the key clears
    // them.
    EXPECT_FALSE(keyboard.shift || keyboard.control || keyboard.alt);
}

// Each key sets the flag of its side and the common one. The right Control and Alt codes are the
// left ones plus 0x80, as 0x1D and 0x9D, while the two Shift keys have codes of their own. The
// last case shows that a letter sets nothing.
INSTANTIATE_TEST_SUITE_P(Keyboard, KeyboardModifiers,
                         testing::Values(ModifierCase{0x2A, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                         ModifierCase{0x36, 1, 0, 1, 0, 0, 0, 0, 0, 0},
                                         ModifierCase{0x1D, 0, 0, 0, 1, 1, 0, 0, 0, 0},
                                         ModifierCase{0x9D, 0, 0, 0, 1, 0, 1, 0, 0, 0},
                                         ModifierCase{0x38, 0, 0, 0, 0, 0, 0, 1, 1, 0},
                                         ModifierCase{0xB8, 0, 0, 0, 0, 0, 0, 1, 0, 1},
                                         ModifierCase{KeyA, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

TEST(Keyboard, CodesOutsideTheTableReadUp)
{
    HeldKeysKeyboard keyboard;
    // -1 and 256 lie just outside the range 0 to 255 on either side, so a limit that is off by one
    // shows here.
    EXPECT_FALSE(keyboard.IsKeyDown(-1));
    EXPECT_FALSE(keyboard.IsKeyDown(256));
    EXPECT_FALSE(keyboard.WasKeyPressed(1000));
}

// The DirectInput-named keyboard on the pump's record.
class DIKeyboardTest : public testing::Test
{
protected:
    // The device state is one object shared by all tests in the process. It is cleared before and
    // after each, or a key left down would reach the next test, and focus is given because events
    // without it are dropped.
    void SetUp() override
    {
        state.Clear();
        state.SetFocus(true);
    }
    void TearDown() override { state.Clear(); }

    InputDeviceState& state = InputDeviceState::Get();
    int window = 0; // the keyboard only needs a window to bind to
};

TEST_F(DIKeyboardTest, TapShorterThanAFrameIsPressedOnce)
{
    DIKeyboard keyboard(&window);
    ASSERT_TRUE(keyboard.HasDevice());
    state.KeyEvent(KeyEscape, true);
    // Both events come before the update, so the key is already up when it is read. The record has
    // to remember that it went down, or a quick tap would be lost.
    state.KeyEvent(KeyEscape, false);
    keyboard.Update(0.016f);
    EXPECT_TRUE(keyboard.WasKeyPressed(KeyEscape));
    keyboard.Update(0.016f);
    EXPECT_FALSE(keyboard.IsKeyDown(KeyEscape));
    EXPECT_FALSE(keyboard.WasKeyPressed(KeyEscape));
}

TEST_F(DIKeyboardTest, FocusLossReadsAllUpAndReacquiresOncePerFrame)
{
    DIKeyboard keyboard(&window);
    state.KeyEvent(KeyA, true);
    state.KeyEvent(0x2A, true);
    keyboard.Update(0.016f);
    ASSERT_TRUE(keyboard.IsKeyDown(KeyA));
    ASSERT_TRUE(keyboard.shift);

    state.SetFocus(false);
    keyboard.Update(0.016f);
    EXPECT_FALSE(keyboard.IsKeyDown(KeyA));
    EXPECT_FALSE(keyboard.WasKeyPressed(KeyA));
    EXPECT_FALSE(keyboard.shift);
    // Without focus each frame tries once and goes on.
    for (int frame = 0; frame < 3; ++frame)
    {
        keyboard.Update(0.016f);
        EXPECT_FALSE(keyboard.IsKeyDown(KeyA));
    }

    state.SetFocus(true);
    // The key event has to follow the return of focus, since events that arrive without it are not
    // recorded.
    state.KeyEvent(KeyA, true);
    keyboard.Update(0.016f); // the read fails (acquired before the loss); it acquires again
    EXPECT_FALSE(keyboard.IsKeyDown(KeyA));
    keyboard.Update(0.016f);
    EXPECT_TRUE(keyboard.IsKeyDown(KeyA));
    // The failed read left the key up in the frame before, so the first good read counts it as a
    // new press.
    EXPECT_TRUE(keyboard.WasKeyPressed(KeyA));
}

TEST_F(DIKeyboardTest, EventsWithoutFocusAreNotSeen)
{
    DIKeyboard keyboard(&window);
    state.SetFocus(false);
    state.KeyEvent(KeyA, true);
    state.SetFocus(true);
    // Acquiring again makes the next read succeed. Without it the key would read as up only
    // because the read failed, and the test would prove nothing about the dropped event.
    keyboard.Acquire(true);
    keyboard.Update(0.016f);
    EXPECT_FALSE(keyboard.IsKeyDown(KeyA));
}

TEST_F(DIKeyboardTest, WithoutAWindowTheKeyboardHasNoDeviceAndReadsUp)
{
    DIKeyboard keyboard(nullptr);
    EXPECT_FALSE(keyboard.HasDevice());
    state.KeyEvent(KeyA, true);
    // Updating and acquiring are both allowed without a device, so callers need not ask HasDevice
    // first. The key stays up although the shared state has it down.
    keyboard.Update(0.016f);
    keyboard.Acquire(true);
    keyboard.Update(0.016f);
    EXPECT_FALSE(keyboard.IsKeyDown(KeyA));
}

} // namespace
} // namespace velmar
