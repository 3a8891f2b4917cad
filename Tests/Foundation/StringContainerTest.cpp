// Tests of string banks: real UTF-16 files in "Strings/" of a temporary
// folder, loaded through the real file manager, with the run log checked for
// each error's exact text and line end.
#include "Foundation/StringContainer.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::ReadTextFile;
using test::WriteTextFile;

// UTF-16 little-endian bytes of text, by byte pairs.
std::string LittleEndian(const std::u16string& text)
{
    // Splitting by shift and mask puts the low byte first whatever the host's byte order. U+FEFF
    // becomes FF FE, and each unit adds two bytes.
    std::string bytes;
    for (char16_t unit : text)
    {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Copies by stated length, not up to a terminator, so a wrong length shows in the comparison.
std::u16string Wide(const WideString& text)
{
    return std::u16string(text.GetText(), static_cast<size_t>(text.Length()));
}

// Each test gets a fresh fixture. Members are built in the order declared and destroyed in
// reverse, so the folder exists before Run.log is opened and outlasts the log and the container.
// Keep folder first.
class StringContainerTest : public testing::Test
{
protected:
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    StringContainer strings;

    // A bank with the byte-order mark and the given text.
    void WriteBank(const char* bank, const std::u16string& text)
    {
        WriteRaw(bank, LittleEndian(u"\uFEFF" + text));
    }

    // Writes the bytes unchanged, so a test can leave out the mark or give a file an odd size,
    // which WriteBank can't do.
    void WriteRaw(const char* bank, const std::string& bytes)
    {
        WriteTextFile(std::string("Strings/") + bank + ".txt", bytes);
    }

    // Uses EXPECT_NE because the ASSERT macros can't be used in a function that returns a value. A
    // missing key yields a marker text, so the test goes on without dereferencing null.
    std::u16string TextOf(const char* key)
    {
        const StringResource* resource = strings.Get(key);
        EXPECT_NE(resource, nullptr) << key;
        return resource != nullptr ? Wide(resource->GetText()) : u"<missing>";
    }

    // Rereads the file on each call while the log is still open, so the checks need messages to
    // have reached the disk by then.
    std::string Log() { return ReadTextFile("Run.log"); }
};

TEST_F(StringContainerTest, ABankYieldsOneStringPerLineWithoutAFinalLineFeed)
{
    // Seven lines give five strings: the comment and the blank line give none. The equals sign and
    // the space between key and text are optional, and words after the closing quote are ignored.
    WriteBank("main", u"// greetings\r\n"
                      u"\r\n"
                      u"  \t \"hello\" \"Hello, world\"\r\n"
                      u"\"equals\" = \"key, equals sign and text\" trailing words\n"
                      u"\"wide\"\"\u65e5\u672c\u8a9e\"\r\n"
                      u"\"empty\" \"\"\n"
                      u"\"last\" \"no line feed\"");
    // The group is set before loading so that the strings belong to World1 and ReleaseGroup can
    // remove them below.
    strings.SetGroup("World1");
    ASSERT_TRUE(strings.Load("main")) << Log();
    EXPECT_EQ(strings.GetCount(), 5u);
    EXPECT_EQ(TextOf("hello"), u"Hello, world");
    EXPECT_EQ(TextOf("equals"), u"key, equals sign and text");
    EXPECT_EQ(TextOf("wide"), u"\u65e5\u672c\u8a9e");
    EXPECT_EQ(TextOf("empty"), u"");
    EXPECT_EQ(TextOf("last"), u"no line feed");

    const StringResource* hello = strings.Get("hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(std::string(hello->GetFilePath().GetText()), "Strings/main.txt");
    EXPECT_EQ(hello->GetResourceType(), ResourceType::StringResource);
    EXPECT_NE(hello->GetHandle(), 0);

    strings.ReleaseGroup("World1");
    EXPECT_EQ(strings.GetCount(), 0u) << "a world's banks go with the world";
}

TEST_F(StringContainerTest, CarriageReturnsAreDroppedWhereverTheyStand)
{
    // Without its carriage returns the file reads "a" "xy", then two line feeds, so just one
    // string results.
    WriteBank("cr", u"\"a\r\"\r \"x\ry\"\r\r\n\r\n\r");
    ASSERT_TRUE(strings.Load("cr")) << Log();
    EXPECT_EQ(TextOf("a"), u"xy");
    EXPECT_EQ(strings.GetCount(), 1u);
}

TEST_F(StringContainerTest, EscapesStandForLineFeedReturnTabAndQuote)
{
    // The doubled backslashes are C++ escaping: the file itself holds a backslash followed by n.
    // In the second line the escaped quotes stay in the text, the next bare quote ends it, and the
    // later quoted word is ignored.
    WriteBank("escapes", u"\"all\" \"a\\nb\\rc\\td\\\"e\"\n"
                         u"\"quoted\" \"say \\\"hi\\\"\" ignored \"text\"\n");
    ASSERT_TRUE(strings.Load("escapes")) << Log();
    EXPECT_EQ(TextOf("all"), u"a\nb\rc\td\"e");
    EXPECT_EQ(TextOf("quoted"), u"say \"hi\"");
}

TEST_F(StringContainerTest, AKeyIsNarrowedWithAQuestionMarkForWhatLatin1CannotHold)
{
    // U+00E9 fits in one byte and stays E9, while U+4E16 doesn't fit and becomes a question mark.
    // U+0085 would fit, but as a control character it is replaced too.
    WriteBank("keys", u"\"caf\u00e9\u4e16\" \"one\"\n"
                      u"\"ctl\u0085\" \"two\"\n");
    ASSERT_TRUE(strings.Load("keys")) << Log();
    EXPECT_EQ(TextOf("caf\xE9?"), u"one");
    EXPECT_EQ(TextOf("ctl?"), u"two");
    EXPECT_EQ(strings.Get("Caf\xE9?"), nullptr) << "keys are case-sensitive";
}

TEST_F(StringContainerTest, ABankOfOnlyTheByteOrderMarkLoadsNothing)
{
    // The file is just FF FE, which counts as a successful load of zero strings.
    WriteBank("blank", u"");
    EXPECT_TRUE(strings.Load("blank"));
    EXPECT_EQ(strings.GetCount(), 0u);
}

struct RejectedFile
{
    const char* label;
    // Held with its length, since the content may include zero bytes.
    std::string bytes;
    const char* message; // the exact logged text, line end included
};

TEST_F(StringContainerTest, BadFilesAreRejectedWithTheirMessage)
{
    // A single byte is reported as a failed load, not as a wrong format. The odd-sized case has 16
    // valid bytes plus one. The big-endian case passes its length of 8 because a plain literal
    // would end at the first zero, after two bytes.
    const RejectedFile cases[] = {
        {"one byte", std::string("\xFF", 1),
         "Error: StringContainer::Load(), couldn't load Strings/bad.txt\n"},
        {"odd size", LittleEndian(u"\uFEFF\"a\" \"b\"") + "x",
         "Error: StringContainer::Load(), string bank Strings/bad.txt is not in UTF-16 little-endian format\n"},
        {"big-endian mark", std::string("\xFE\xFF\x00\x22\x00\x61\x00\x22", 8),
         "Error: StringContainer::Load(), string bank Strings/bad.txt is not in UTF-16 little-endian format\n"},
        {"no mark", LittleEndian(u"\"a\" \"b\""),
         "Error: StringContainer::Load(), string bank Strings/bad.txt is not in UTF-16 little-endian format\n"},
    };
    for (const RejectedFile& c : cases)
    {
        WriteRaw("bad", c.bytes);
        EXPECT_FALSE(strings.Load("bad")) << c.label;
        const std::string text = Log();
        EXPECT_NE(text.find(c.message), std::string::npos) << c.label << "\n" << text;
        EXPECT_EQ(strings.GetCount(), 0u) << c.label;
    }
}

TEST_F(StringContainerTest, AMissingBankIsReported)
{
    EXPECT_FALSE(strings.Load("absent"));
    EXPECT_NE(Log().find("Error: StringContainer::Load(), couldn't load Strings/absent.txt\n"), std::string::npos);
}

struct RejectedLine
{
    const char* label;
    std::u16string line;
    const char* message; // the exact logged text, line end included
};

TEST_F(StringContainerTest, ABadLineEndsTheLoadAndKeepsTheStringsBeforeIt)
{
    // An escaped quote doesn't close the text, so that case runs to the line's end unclosed. A
    // backslash isn't itself an escapable character, so a pair of them is rejected like the
    // unknown q.
    const RejectedLine cases[] = {
        {"no opening quote", u"key \"text\"", "Error: StringContainer::Load(), unrecognised character sequence"},
        {"unclosed key", u"\"key text", "Error: StringContainer::Load(), missing end quote on key"},
        {"no text", u"\"key\" = text", "Error: StringContainer::Load(), missing string mapping"},
        {"unclosed text", u"\"key\" \"text", "Error: StringContainer::Load(), missing end quote on string mapping"},
        {"escaped closing quote", u"\"key\" \"text\\\"",
         "Error: StringContainer::Load(), missing end quote on string mapping"},
        {"backslash-backslash", u"\"key\" \"a\\\\b\"",
         "Error: StringContainer::Load(), unrecognised escape character in file Strings/lines.txt\r\n"},
        {"unknown escape", u"\"key\" \"a\\qb\"",
         "Error: StringContainer::Load(), unrecognised escape character in file Strings/lines.txt\r\n"},
    };
    for (const RejectedLine& c : cases)
    {
        // Without this, "before" from the previous pass would be a duplicate and stop the load at
        // the first line.
        strings.DeleteAll();
        WriteBank("lines", u"\"before\" \"kept\"\r\n" + c.line + u"\r\n\"after\" \"never read\"\r\n");
        EXPECT_FALSE(strings.Load("lines")) << c.label;
        EXPECT_EQ(TextOf("before"), u"kept") << c.label;
        EXPECT_EQ(strings.Get("after"), nullptr) << c.label;
        // The key may have been read in full, yet a line that fails leaves no entry.
        EXPECT_EQ(strings.Get("key"), nullptr) << c.label;

        // The messages without a line end run straight into whatever is
        // logged next, so the last message must be exactly the log's end.
        const std::string text = Log();
        const std::string message = c.message;
        // Guards the subtraction below, which would wrap around on a shorter log and make substr
        // throw.
        ASSERT_GE(text.size(), message.size()) << c.label;
        EXPECT_EQ(text.substr(text.size() - message.size()), message) << c.label;
    }
}

TEST_F(StringContainerTest, AKeyAlreadyLoadedFromAnotherBankStopsTheSecondBank)
{
    WriteBank("first", u"\"hello\" \"from the first bank\"\n");
    // "other" comes before the duplicate and "after" follows it, which shows that loading stops at
    // the clash and keeps what was already stored.
    WriteBank("second", u"\"other\" \"kept\"\n\"hello\" \"from the second bank\"\n\"after\" \"not loaded\"\n");
    ASSERT_TRUE(strings.Load("first"));
    EXPECT_FALSE(strings.Load("second"));
    EXPECT_EQ(TextOf("hello"), u"from the first bank");
    // The path confirms that the first bank's entry is still in place, not one replaced by the
    // second.
    EXPECT_EQ(std::string(strings.Get("hello")->GetFilePath().GetText()), "Strings/first.txt");
    EXPECT_EQ(TextOf("other"), u"kept");
    EXPECT_EQ(strings.Get("after"), nullptr);
    EXPECT_NE(Log().find("Error: StringContainer::Load(), duplicate String hello in file Strings/second.txt\r\n"),
              std::string::npos);
}

TEST_F(StringContainerTest, APercentSignInAKeyIsLoggedAsText)
{
    // Repeating the key within one bank forces the duplicate error, which puts the key in the log.
    // Used as a format string, %s and %n would consume arguments that don't exist, so the
    // characters must come out unchanged.
    WriteBank("percent", u"\"%s%n\" \"one\"\n\"%s%n\" \"two\"\n");
    EXPECT_FALSE(strings.Load("percent"));
    EXPECT_EQ(TextOf("%s%n"), u"one");
    EXPECT_NE(Log().find("duplicate String %s%n in file Strings/percent.txt\r\n"), std::string::npos);
}

} // namespace
} // namespace velmar
