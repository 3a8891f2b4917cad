// The settings file: every key with its initial value, a value it takes and
// a value of the wrong kind that it ignores, and the statement rules
// (letter case of keys, token counts, blocks, later statements win).
#include "Foundation/Engine/EngineSettings.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/KeyNames.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ScriptParser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

namespace velmar
{
namespace
{

// The setting's value as text: key codes by their key name, bools and ints
// in decimal, floats with %g, texts as they are.
std::string ValueOf(const ConfigKey& key)
{
    // Both snprintf cases share this buffer; an int needs at most 11 characters and %g prints six
    // significant digits, so 64 bytes cannot overflow.
    char text[64];
    switch (key.kind)
    {
    case ConfigKind::KeyCode:
    {
        // A code without a name gives null, and a std::string must not be built from null, so "?"
        // stands in and shows up in the failed comparison.
        const char* name = GetKeyName(*key.intValue);
        return name != nullptr ? name : "?";
    }
    case ConfigKind::Bool:
        return *key.boolValue ? "1" : "0";
    // A Flag is kept as an int, unlike a Bool, so it shares this case and prints its stored number
    // as it is: a flag holding 2 would read "2" here, not "1".
    case ConfigKind::Flag:
    case ConfigKind::Int:
        std::snprintf(text, sizeof(text), "%d", *key.intValue);
        return text;
    case ConfigKind::Float:
        // Six significant digits hide the rounding of a float, so the nearest float to 0.005 still
        // prints as "0.005", and whole values print without decimals, as "100".
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(*key.floatValue));
        return text;
    case ConfigKind::Text:
        return key.textValue->GetText();
    }
    return "?";
}

// Compares with exact letter case, unlike the settings file, so a KeyCases row must spell its key
// as the table does. Returns null when no key matches.
const ConfigKey* FindKey(const char* name)
{
    for (const ConfigKey& key : GetConfigKeys())
    {
        if (std::string(key.name) == name)
        {
            return &key;
        }
    }
    return nullptr;
}

// Reads a settings file written into a fresh folder.
class SettingsFile : public testing::Test
{
protected:
    // The settings are globals shared by the whole test process, so they are reset on both sides
    // of a test: before, to start from known values, and after, to leave none changed for other
    // suites.
    void SetUp() override { ResetEngineSettings(); }
    void TearDown() override { ResetEngineSettings(); }

    // Runs the whole path from text to settings. Nothing is reset first, so a second call would
    // add to the first. A failed ASSERT leaves only this function; the calling test goes on.
    void Apply(const std::string& text)
    {
        test::WriteTextFile("config.cfg", text);
        ScriptParser parser;
        ASSERT_TRUE(parser.Load("config.cfg")) << parser.GetErrorText().GetText();
        // The parser dies when this function returns and the tests read the settings later, so a
        // text setting must not point into the parsed statements.
        ApplyConfigStatements(parser.GetRoot());
    }

    // An unknown name gives a text no row expects, so a misspelt key fails its comparison instead
    // of dereferencing null.
    std::string Value(const char* name)
    {
        const ConfigKey* key = FindKey(name);
        return key != nullptr ? ValueOf(*key) : "no such key";
    }

    // Declared before the file manager, so it is made first and destroyed last: the manager lives
    // only while the folder does.
    test::FileTestFolder folder;
    PCFileManager files;
};

// One row drives each of the parameterised tests below. The values are texts in the form ValueOf
// prints, so a float must be written as %g gives it.
struct KeyCase
{
    // Also the name of the test instance, so it must be unique and hold only characters googletest
    // accepts there.
    const char* key;
    const char* initial;
    const char* value;     // a value of the right kind, as written in the file
    const char* expected;  // what the setting holds then
    const char* wrongKind; // a value the key ignores
};

// Every key of the file, in table order.
const KeyCase KeyCases[] = {
    {"keyPause", "F2", "F5", "F5", "f5"},
    {"keyAdvance", "F3", "F6", "F6", "F12"},
    {"keyReloadWorld", "F4", "F7", "F7", "F11"},
    {"keyFreeCameraForward", "W", "I", "I", "i"},
    {"keyFreeCameraBackward", "S", "K", "K", "k"},
    {"keyFreeCameraStrafeLeft", "A", "J", "J", "j"},
    {"keyFreeCameraStrafeRight", "D", "L", "L", "l"},
    {"keyFreeCameraUp", "R", "PAGEUP", "PAGEUP", "PageUp"},
    {"keyFreeCameraDown", "F", "PAGEDOWN", "PAGEDOWN", "PGDN"},
    {"keyPlayerForward", "UP", "W", "W", "w"},
    {"keyPlayerBackward", "DOWN", "S", "S", "down"},
    {"keyPlayerLeft", "LEFT", "A", "A", "FORWARDSLASH"},
    {"keyPlayerRight", "RIGHT", "D", "D", "right"},
    {"keyPlayerStrafeLeft", "Z", "Q", "Q", "q"},
    {"keyPlayerStrafeRight", "X", "E", "E", "e"},
    {"keyPlayerRun", "LSHIFT", "RSHIFT", "RSHIFT", "SHIFT"},
    {"fullscreen", "0", "1", "1", "\"1\""},
    {"windowWidth", "1024", "800.9", "800", "\"800\""},
    {"windowHeight", "768", "600", "600", "tall"},
    {"displayWidth", "1024", "1280", "1280", "\"1280\""},
    {"displayHeight", "768", "-5", "-5", "\"720\""},
    {"vsyncLock", "0", "2", "1", "yes"},
    {"showEntityNames", "0", "1", "1", "\"1\""},
    {"showFPS", "0", "0.5", "1", "on"},
    {"zelscriptDebug", "0", "5", "1", "\"1\""},
    {"ingameMenu", "1", "0", "0", "off"},
    {"mouseSmoothTime", "0.01", "0.75", "0.75", "\"0.1\""},
    {"freeCameraMoveSpeed", "100", "0", "0", "fast"},
    {"freeCameraTurnSpeed", "0.005", "0.25", "0.25", "\"0.01\""},
    {"invertMouse", "0", "1", "1", "\"1\""},
    {"world", "", "\"demo\"", "demo", "demo"},
    {"playerTitle", "Quillon Player", "\"My Player\"", "My Player", "MyPlayer"},
    {"bigIcon", "", "\"Icons/big.ico\"", "Icons/big.ico", "12"},
    {"smallIcon", "", "\"Icons/small.ico\"", "Icons/small.ico", "small"},
};

// Takes the parameter through WithParamInterface because SettingsFile already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class EverySettingsKey : public SettingsFile, public testing::WithParamInterface<KeyCase>
{
};

TEST_P(EverySettingsKey, StartsAtItsInitialValue)
{
    EXPECT_EQ(Value(GetParam().key), GetParam().initial);
}

// The rows also fix the conversions: windowWidth 800.9 is cut to 800, while showFPS 0.5 becomes 1,
// so a switch tests for non-zero and does not truncate first.
TEST_P(EverySettingsKey, TakesAValueOfItsKind)
{
    Apply(std::string(GetParam().key) + " " + GetParam().value + "\n");
    EXPECT_EQ(Value(GetParam().key), GetParam().expected);
}

// Expects the initial value, so a refused value must leave the setting untouched. The rows show
// that key names are case-sensitive (F5 is taken, f5 is not), that numbers may not be quoted and
// that texts must be.
TEST_P(EverySettingsKey, IgnoresAValueOfTheWrongKind)
{
    Apply(std::string(GetParam().key) + " " + GetParam().wrongKind + "\n");
    EXPECT_EQ(Value(GetParam().key), GetParam().initial);
}

TEST_P(EverySettingsKey, IsFoundWhateverTheLetterCaseOfTheKey)
{
    std::string upper = GetParam().key;
    for (char& c : upper)
    {
        // The cast to unsigned char is needed because toupper is undefined for negative values.
        // Only the key is raised; the value keeps its case, which matters for key names.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    Apply(upper + " " + GetParam().value + "\n");
    EXPECT_EQ(Value(GetParam().key), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, EverySettingsKey, testing::ValuesIn(KeyCases),
                         [](const testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.key); });

TEST_F(SettingsFile, CoversEveryKeyOfTheTableExactlyOnce)
{
    std::set<std::string> tested;
    for (const KeyCase& row : KeyCases)
    {
        tested.insert(row.key);
    }
    // Comparing the two sets finds a key without a row as well as a row without a key.
    std::set<std::string> keys;
    for (const ConfigKey& key : GetConfigKeys())
    {
        keys.insert(key.name);
    }
    EXPECT_EQ(tested, keys);
    // A set drops duplicates, so a row entered twice would pass the comparison above; the sizes
    // then differ by one.
    EXPECT_EQ(GetConfigKeys().size(), std::size(KeyCases));
}

TEST_F(SettingsFile, IgnoresStatementsOfOtherTokenCountsAndInsideBlocks)
{
    // Only a key with exactly one value counts: the first line has three tokens, the second has
    // one, and the comment makes the third line longer than two. The world line has the right
    // shape but sits in a block. The last three lines name no key of the table and must be passed
    // over.
    Apply("windowWidth 640 480\n"
          "windowHeight\n"
          "fullscreen 1 // a comment is a token too\n"
          "Group\n"
          "{\n"
          "    world \"inner\"\n"
          "}\n"
          "BindKey F5 \"Quit\"\n"
          "framerateMin 30\n"
          "framerateMax 60\n");
    EXPECT_EQ(Value("windowWidth"), "1024");
    EXPECT_EQ(Value("windowHeight"), "768");
    EXPECT_EQ(Value("fullscreen"), "0");
    EXPECT_EQ(Value("world"), "");
}

TEST_F(SettingsFile, LetsALaterStatementWinAndKeepsValuesOutsideTheConsoleRanges)
{
    // The speed of -1 and the smoothing time of 3 are stored unclamped; limits apply when a
    // console variable is set, not when the file is read.
    Apply("world \"first\"\n"
          "world \"second\"\n"
          "mouseSmoothTime 3\n"
          "freeCameraTurnSpeed -1\n");
    EXPECT_EQ(Value("world"), "second");
    EXPECT_EQ(Value("mouseSmoothTime"), "3");
    EXPECT_EQ(Value("freeCameraTurnSpeed"), "-1");
}

TEST_F(SettingsFile, TakesAnEmptyQuotedTextAndKeyNamesOfAnyTokenKind)
{
    // The empty title differs from the initial "Quillon Player", so reading back "" proves that it
    // was stored and not ignored.
    Apply("playerTitle \"\"\n"
          "keyPause 1\n"
          "keyAdvance \"F9\"\n");
    EXPECT_EQ(Value("playerTitle"), "");
    // The number 1 names the key "1" of the table (code 0x02); a quoted
    // name is looked up by its text.
    EXPECT_EQ(SettingKeyPause, 0x02);
    EXPECT_EQ(Value("keyAdvance"), "F9");
}

TEST_F(SettingsFile, ResetPutsEverySettingBackToItsInitialValue)
{
    Apply("keyPause F9\nfullscreen 1\nwindowWidth 1\nmouseSmoothTime 0.2\nplayerTitle \"x\"\n");
    ResetEngineSettings();
    // Checks every row, not just the five settings changed above, so a reset that disturbs another
    // setting fails too.
    for (const KeyCase& row : KeyCases)
    {
        EXPECT_EQ(Value(row.key), row.initial) << row.key;
    }
}

} // namespace
} // namespace velmar
