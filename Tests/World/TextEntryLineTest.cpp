// The text entry line fed from a keyboard state the test presses keys on:
// the case that Shift and Caps Lock give, which key of a frame is typed,
// the cursor keys, Backspace and Delete, the maximum length (0 included),
// Enter and Escape, the key table against the engine's key names, and the
// world's frame step that runs the line and copies its text.
#include "World/TextEntryLine.h"

#include "Foundation/KeyNames.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

constexpr int KeyEscape = 0x01;
constexpr int Key1 = 0x02;
constexpr int Key3 = 0x04;
constexpr int KeyBackspace = 0x0E;
constexpr int KeyA = 0x1E;
constexpr int KeyB = 0x30;
constexpr int KeyC = 0x2E;
constexpr int KeyX = 0x2D;
constexpr int KeyZ = 0x2C;
constexpr int KeyReturn = 0x1C;
constexpr int KeySpace = 0x39;
constexpr int KeyPad7 = 0x47;
constexpr int KeyLeft = 0xCB;
constexpr int KeyRight = 0xCD;
constexpr int KeyDelete = 0xD3;

// A keyboard whose frame is whatever the test presses.
class PressedKeys : public Keyboard
{
public:
    void Acquire(bool) override {}
    void Update(float) override {}

    // One frame in which exactly these keys went down.
    void Press(const std::vector<int>& keys)
    {
        for (uint8_t& key : pressed)
        {
            key = 0;
        }
        for (int key : keys)
        {
            pressed[key] = 1;
        }
    }
};

std::string Text(const TextEntryLine& line)
{
    return line.GetText();
}

class TextEntryLineTest : public testing::Test
{
protected:
    // Frames of one key each.
    void Type(std::initializer_list<int> keys)
    {
        for (int key : keys)
        {
            keyboard.Press({key});
            line.Update(keyboard);
        }
    }

    PressedKeys keyboard;
    TextEntryLine line{64, nullptr};
};

struct CaseRow
{
    const char* name;
    std::vector<int> keys;
    bool shift;
    bool capsLock;
    const char* typed;
};

void PrintTo(const CaseRow& row, std::ostream* out)
{
    *out << row.name;
}

class TextEntryCase : public TextEntryLineTest, public testing::WithParamInterface<CaseRow>
{
};

TEST_P(TextEntryCase, TypesTheFirstTableKeyOfTheFrame)
{
    keyboard.shift = GetParam().shift;
    keyboard.capsLock = GetParam().capsLock;
    keyboard.Press(GetParam().keys);
    EXPECT_FALSE(line.Update(keyboard));
    EXPECT_EQ(Text(line), GetParam().typed);
}

const CaseRow CaseRows[] = {
    {"Lower", {KeyA}, false, false, "a"},
    {"Shift", {KeyA}, true, false, "A"},
    {"CapsLock", {KeyA}, false, true, "A"},
    {"ShiftWithCapsLock", {KeyA}, true, true, "a"},
    {"ShiftedDigitStaysADigit", {Key1}, true, false, "1"},
    {"KeypadDigit", {KeyPad7}, false, false, "7"},
    {"Space", {KeySpace}, true, false, " "},
    {"OfTwoLettersTheEarlierInTheTable", {KeyZ, KeyB}, false, false, "b"},
    {"DigitsComeBeforeLetters", {KeyA, Key3}, false, false, "3"},
    {"NotATypingKey", {0x0C}, false, false, ""},
};

INSTANTIATE_TEST_SUITE_P(TextEntryLine, TextEntryCase, testing::ValuesIn(CaseRows),
                         [](const testing::TestParamInfo<CaseRow>& row) { return std::string(row.param.name); });

TEST_F(TextEntryLineTest, TheCursorKeysMoveTheInsertionPointAndEndTheFramesEditing)
{
    Type({KeyA, KeyB, KeyC, KeyLeft, KeyLeft});
    EXPECT_EQ(line.GetCursor(), 1u);
    Type({KeyX});
    EXPECT_EQ(Text(line), "axbc");
    EXPECT_EQ(line.GetCursor(), 2u);

    // A cursor key with a letter: the letter is not typed, and the key is
    // consumed, so later readers of the frame do not see it.
    keyboard.Press({KeyLeft, KeyZ});
    EXPECT_FALSE(line.Update(keyboard));
    EXPECT_EQ(Text(line), "axbc");
    EXPECT_FALSE(keyboard.WasKeyPressed(KeyLeft));
    EXPECT_TRUE(keyboard.WasKeyPressed(KeyZ));

    Type({KeyLeft, KeyLeft});
    EXPECT_EQ(line.GetCursor(), 0u) << "Left stops at the start";
    Type({KeyRight, KeyRight, KeyRight, KeyRight, KeyRight});
    EXPECT_EQ(line.GetCursor(), 4u) << "Right stops at the end";
    keyboard.Press({KeyRight, KeyZ});
    line.Update(keyboard);
    EXPECT_EQ(Text(line), "axbc") << "Right at the end still ends the frame's editing";
}

TEST_F(TextEntryLineTest, BackspaceErasesBeforeTheCursorAndDeleteAtIt)
{
    Type({KeyA, KeyB, KeyC, KeyLeft, KeyBackspace});
    EXPECT_EQ(Text(line), "ac");
    EXPECT_EQ(line.GetCursor(), 1u);
    Type({KeyDelete});
    EXPECT_EQ(Text(line), "a");
    Type({KeyDelete});
    EXPECT_EQ(Text(line), "a") << "nothing at the end to delete";

    // Backspace wins over Delete in one frame; neither is consumed.
    Type({KeyB, KeyLeft});
    keyboard.Press({KeyBackspace, KeyDelete});
    line.Update(keyboard);
    EXPECT_EQ(Text(line), "b");
    EXPECT_TRUE(keyboard.WasKeyPressed(KeyBackspace));
    Type({KeyBackspace});
    EXPECT_EQ(Text(line), "b") << "Backspace at the start erases nothing";

    // A letter and Backspace in one frame: typed, then erased.
    Type({KeyRight});
    keyboard.Press({KeyC, KeyBackspace});
    line.Update(keyboard);
    EXPECT_EQ(Text(line), "b");
}

TEST_F(TextEntryLineTest, TheTextStaysOneShortOfTheMaximum)
{
    for (int i = 0; i < 70; ++i)
    {
        Type({KeyA});
    }
    EXPECT_EQ(line.Length(), 63u);

    // Shortening the limit empties the line; a limit of 0 or 1 holds
    // nothing (0 must not wrap round to "no limit").
    for (uint32_t limit : {0u, 1u})
    {
        line.SetMaximumLength(limit);
        EXPECT_EQ(line.Length(), 0u);
        EXPECT_EQ(line.GetCursor(), 0u);
        Type({KeyA, KeyB});
        EXPECT_EQ(Text(line), "") << limit;
    }
    line.SetMaximumLength(3);
    Type({KeyA, KeyB, KeyC});
    EXPECT_EQ(Text(line), "ab");
}

TEST_F(TextEntryLineTest, EnterAndEscapeEndTheEntryWithTheTextKept)
{
    Type({KeyA});
    keyboard.Press({KeyEscape, KeyB});
    EXPECT_TRUE(line.Update(keyboard));
    EXPECT_TRUE(line.IsCancelled());
    EXPECT_EQ(Text(line), "a");
    EXPECT_TRUE(keyboard.WasKeyPressed(KeyEscape)) << "left for the quit-on-Escape test";

    keyboard.Press({KeyReturn});
    EXPECT_TRUE(line.Update(keyboard));
    EXPECT_FALSE(line.IsCancelled());
    EXPECT_FALSE(keyboard.WasKeyPressed(KeyReturn)) << "consumed";
    EXPECT_EQ(Text(line), "a");
}

TEST(TextEntryLineKeys, EachEntryIsTheKeyThatItsCodeNames)
{
    for (const TextEntryLine::Key& key : TextEntryLine::Keys)
    {
        const char* name = GetKeyName(key.code);
        ASSERT_NE(name, nullptr) << int(key.code);
        std::string expected;
        if (key.normal == ' ')
        {
            expected = "SPACE";
        }
        else if (key.normal >= 'a')
        {
            expected = std::string(1, key.changed);
        }
        else
        {
            expected = std::string(1, key.normal);
        }
        const std::string actual = name;
        EXPECT_TRUE(actual == expected || actual == "NUMPAD" + expected) << actual << " for " << key.normal;
    }
}

// An input manager around a keyboard the test presses keys on.
class TestInput : public InputManager
{
public:
    TestInput() { keyboard = std::make_unique<PressedKeys>(); }
    void Acquire(bool) override {}
    bool Initialise() override { return true; }
    PressedKeys& Keys() { return static_cast<PressedKeys&>(*keyboard); }
};

TEST(WorldTextEntry, RunsOnlyWhileActiveAndCopiesItsText)
{
    TestInput input;
    World world("w");
    EXPECT_EQ(world.GetTextEntry().GetMaximumLength(), 64u);
    EXPECT_TRUE(world.IsTextEntryComplete());

    input.Keys().Press({KeyA});
    world.Update();
    EXPECT_STREQ(world.GetTextEntryText().GetText(), "") << "inactive";

    world.SetTextEntryActive(true);
    world.Update();
    EXPECT_STREQ(world.GetTextEntryText().GetText(), "a");
    EXPECT_FALSE(world.IsTextEntryComplete());
    input.Keys().Press({KeyReturn});
    world.Update();
    EXPECT_TRUE(world.IsTextEntryComplete());

    world.SetTextEntryLimit(8);
    EXPECT_EQ(world.GetTextEntry().GetMaximumLength(), 8u);
    EXPECT_EQ(world.GetTextEntry().Length(), 0u);
}

} // namespace
} // namespace velmar
