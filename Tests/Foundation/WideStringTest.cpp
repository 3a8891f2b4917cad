// Tests of WideString, WideStringList and the wide text helpers: the
// conversions and their rejections (which must not leak), exact growth,
// joining, and the delimited-name tools.
#include "Foundation/WideString.h"

#include "Foundation/WideStringList.h"
#include "Foundation/WideText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// Takes the length from the string instead of searching for a terminator, so a wrong Length or a
// stray zero unit shows up in the comparison.
std::u16string Units(const WideString& s)
{
    return std::u16string(s.GetText(), static_cast<size_t>(s.Length()));
}

// Runs a conversion that must be rejected and returns the thrown value; -1
// when nothing or something else was thrown.
template <typename F>
int ThrownInt(F&& convert)
{
    try
    {
        convert();
    }
    catch (int value)
    {
        // Only an exact int lands here, because handlers apply no numeric conversions. Zero is a
        // real thrown value, which is why the other outcomes are negative.
        return value;
    }
    catch (...)
    {
        // A throw of some other type gets its own value, so it cannot pass for a rejection (0) or
        // for normal completion (-1).
        return -2;
    }
    return -1;
}

// ------------------------------------------------------------ widening

TEST(WideString, WidensLatinOneBytesToTheSameValues)
{
    // The bytes from 0x80 up must be widened as unsigned values. Where char is signed, 0xE9 would
    // otherwise be extended to 0xFFE9.
    const WideString s("caf\xE9 \xA0\xFF~");
    EXPECT_EQ(Units(s), (std::u16string{u'c', u'a', u'f', 0x00E9, u' ', 0x00A0, 0x00FF, u'~'}));
    EXPECT_EQ(s.Length(), 8);
    // End points at the terminator, not past it, so it can be read and its distance from Begin
    // equals Length.
    EXPECT_EQ(*s.End(), 0);
    EXPECT_EQ(s.End() - s.Begin(), 8);
}

TEST(WideString, RejectsEveryC1ByteWithTheIntZero)
{
    for (int byte = 0x80; byte <= 0x9F; ++byte)
    {
        // A text long enough that its buffer is on the heap when the byte is met.
        std::string text(40, 'x');
        // The bad byte comes last, after 40 units have been accepted. A constructor that throws
        // leaves the caller no object to destroy, so the buffer has to be released before the
        // exception gets out.
        text.push_back(static_cast<char>(byte));
        EXPECT_EQ(ThrownInt([&] { WideString s(text.c_str()); }), 0) << std::hex << byte;
    }
    // 0x7F and 0xA0 are the direct neighbours of the rejected range and must both be accepted.
    EXPECT_EQ(ThrownInt([] { WideString s("x\x7F\xA0"); }), -1);
}

TEST(WideString, RejectedAssignLeavesTheStringUnchanged)
{
    WideString s("before");
    // The bad byte sits in the middle, after valid ones, so the old text survives only if it is
    // not overwritten before the whole input has been accepted.
    EXPECT_EQ(ThrownInt([&] { s.Assign("Don\x92t"); }), 0);
    EXPECT_EQ(Units(s), u"before");
    s.Assign(u"after");
    EXPECT_EQ(Units(s), u"after");
    s.Assign("again");
    EXPECT_EQ(Units(s), u"again");
}

TEST(WideString, LatinToWideWritesTheTerminatorAndReturnsPastIt)
{
    char16_t buffer[8] = {};
    const char16_t* after = LatinToWide("ab\xE9", buffer);
    // Three units plus the terminator make four, so the returned pointer is one beyond the
    // terminator, unlike End.
    EXPECT_EQ(after, buffer + 4);
    EXPECT_EQ(std::u16string(buffer), (std::u16string{u'a', u'b', 0x00E9}));
    EXPECT_EQ(ThrownInt([&] { LatinToWide("\x92", buffer); }), 0);
}

TEST(WideString, NarrowingReplacesUnitsOutsideLatinOne)
{
    const char16_t text[] = {u'a', 0x00E9, 0x20AC, 0x0092, 0x00A0, 0x0100, 0x007F, 0};
    char buffer[16] = {};
    // The destination comes first here, whereas LatinToWide takes it last. 0x0092 is replaced
    // although it would fit in a byte, matching the range that widening rejects. Cutting 0x0100
    // down to a byte would give 0 and end the text early.
    const char* after = WideToLatin(buffer, text, '?');
    EXPECT_EQ(after, buffer + 8);
    EXPECT_EQ(std::string(buffer), "a\xE9??\xA0?\x7F");
}

// Unlike LatinToWide, this form puts a question mark where the other throws. It works byte by byte
// without decoding sequences, so the result has as many units as the input has bytes.
TEST(WideString, SafeLatinToWideSubstitutesQuestionMarksForUtf8AndWindows1252)
{
    // UTF-8 "é€": C3 A9 E2 82 AC. Only 0x82 is outside Latin-1's text range.
    EXPECT_EQ(Units(SafeLatinToWide("\xC3\xA9\xE2\x82\xAC")),
              (std::u16string{0x00C3, 0x00A9, 0x00E2, u'?', 0x00AC}));
    // Windows-1252 curly quotes and the euro sign.
    EXPECT_EQ(Units(SafeLatinToWide("\x93quoted\x94 \x80")), u"?quoted? ?");
    EXPECT_EQ(Units(SafeLatinToWide("plain \xE9")), (std::u16string{u'p', u'l', u'a', u'i', u'n', u' ', 0x00E9}));
    EXPECT_TRUE(SafeLatinToWide("").IsEmpty());
    EXPECT_TRUE(SafeLatinToWide(nullptr).IsEmpty());
}

TEST(WideString, Utf32CodePointsAboveTheBasicPlaneAreRejected)
{
    // 0xFFFF is the largest value that fits in one char16_t and is still accepted.
    const char32_t basic[] = {U'a', 0x20AC, 0xFFFF, 0};
    EXPECT_EQ(Units(WideString(basic)), (std::u16string{u'a', 0x20AC, 0xFFFF}));

    // 0x1F600 would need a surrogate pair. It follows eight valid code points, so the rejection
    // happens partway through the conversion.
    const char32_t beyond[] = {U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', 0x1F600, 0};
    EXPECT_EQ(ThrownInt([&] { WideString s(beyond); }), 0);
    char16_t buffer[16] = {};
    EXPECT_EQ(ThrownInt([&] { Utf32ToWide(buffer, beyond); }), 0);
    const char16_t* after = Utf32ToWide(buffer, basic);
    EXPECT_EQ(after, buffer + 4);
}

// ------------------------------------------------------- shape and growth

TEST(WideString, DefaultAndEmptyTextsAreEmpty)
{
    const WideString fresh;
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_EQ(fresh.Length(), 0);
    // Capacity counts bytes and includes the terminator: one unit of two bytes even for an empty
    // string.
    EXPECT_EQ(fresh.Capacity(), 2);
    EXPECT_EQ(fresh.Begin(), fresh.End());
    EXPECT_EQ(*fresh.End(), 0);

    EXPECT_TRUE(WideString("").IsEmpty());
    EXPECT_TRUE(WideString(u"").IsEmpty());
    const char32_t none[] = {0};
    EXPECT_TRUE(WideString(none).IsEmpty());
    EXPECT_FALSE(WideString("a").IsEmpty());
}

TEST(WideString, ReserveGrowsExactlyAndKeepsTheUnits)
{
    WideString s(u"abc");
    // The argument counts units including the terminator, so 10 gives 20 bytes and "abc" itself
    // needs 4.
    s.Reserve(10);
    EXPECT_EQ(s.Capacity(), 20);
    EXPECT_EQ(Units(s), u"abc");
    s.Reserve(11);
    EXPECT_EQ(s.Capacity(), 22); // one more unit, no doubling
    s.Reserve(4);
    EXPECT_EQ(s.Capacity(), 22); // never shrinks
    EXPECT_EQ(Units(s), u"abc");
}

TEST(WideString, AllocateGivesZeroUnitsEndingAtDataPlusN)
{
    WideString s(u"previous");
    // The last of the five units is the terminator, so Length is 4 even though all units are zero;
    // it comes from the end position, not from a search. Unlike Reserve, this drops the old text
    // and can lower the capacity, here to 10 bytes from the at least 18 that "previous" needs.
    s.Allocate(5);
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(s.Capacity(), 10);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(s.GetText()[i], 0);
    }
    s.Begin()[0] = u'x';
    EXPECT_EQ(s.GetText()[0], u'x');
    // Zero units must not turn into a length of -1.
    s.Allocate(0);
    EXPECT_EQ(s.Length(), 0);
}

TEST(WideString, CopiesAreDeep)
{
    WideString a(u"original");
    WideString b(a);
    WideString c;
    c = a;
    // Changing the source after both copies exist would show through in b or c if they shared its
    // buffer.
    a.Assign(u"changed");
    EXPECT_EQ(Units(b), u"original");
    EXPECT_EQ(Units(c), u"original");
    // Self-assignment must not release or clear the buffer before reading from it.
    c = c;
    EXPECT_EQ(Units(c), u"original");
    EXPECT_TRUE(b == c);
    EXPECT_TRUE(a != b);
}

TEST(WideString, BuildsFromARangeOfUnits)
{
    const std::u16string text = u"hello world";
    // The range is half open: offsets 6 to 10 are copied, and the end pointer is not read as part
    // of the text.
    const WideString s(text.data() + 6, text.data() + 11);
    EXPECT_EQ(Units(s), u"world");
    EXPECT_TRUE(WideString(text.data(), text.data()).IsEmpty());
}

// ------------------------------------------------------------ builder

TEST(WideStringList, TextFormsSkipEmptyInputRangeAndAppendAlwaysAdd)
{
    WideStringList list;
    EXPECT_TRUE(list.IsEmpty());
    list.PushBack("");
    list.PushBack(u"");
    list.PushBack(WideString());
    EXPECT_TRUE(list.IsEmpty());

    // The range form and Append count a piece even when it has no units, so Size reaches 2
    // although the joined text would be empty.
    const char16_t* empty = u"";
    list.PushBack(empty, empty);
    list.Append(WideString());
    EXPECT_EQ(list.Size(), 2u);

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(WideStringList, JoinsPiecesInOrder)
{
    WideStringList list;
    list.Reserve(6);
    list.PushBack("Caf\xE9");
    list.PushBack(U' ');
    list.PushBack(u"au");
    list.PushBack(WideString(u" "));
    const std::u16string tail = u"lait!!";
    // The end pointer cuts the piece after four units, so the two exclamation marks stay out.
    list.PushBack(tail.data(), tail.data() + 4);
    list.Append(WideString(u"."));
    const WideString joined(list);
    EXPECT_EQ(Units(joined), (std::u16string{u'C', u'a', u'f', 0x00E9, u' ', u'a', u'u', u' ',
                                             u'l', u'a', u'i', u't', u'.'}));
    // The join allocates exactly what it needs: 13 units plus the terminator make 28 bytes.
    EXPECT_EQ(joined.Capacity(), 2 * (joined.Length() + 1));

    EXPECT_TRUE(WideString(WideStringList()).IsEmpty());
}

TEST(WideStringList, RejectedPiecesThrowAndAddNothing)
{
    WideStringList list;
    list.PushBack("kept");
    // 0x10000 is the first code point that does not fit in one unit. The explicit char32_t selects
    // the code point overload.
    EXPECT_EQ(ThrownInt([&] { list.PushBack(char32_t{0x10000}); }), 0);
    // The bad byte ends the piece, so the list may only grow once the whole piece has been
    // converted.
    EXPECT_EQ(ThrownInt([&] { list.PushBack("a longer piece with a bad byte \x85"); }), 0);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(Units(WideString(list)), u"kept");
}

// ------------------------------------------------------------ helpers

TEST(WideText, UnitHelpers)
{
    EXPECT_EQ(WideTextLength(u"abc"), 3);
    EXPECT_EQ(WideTextLength(u""), 0);

    const char16_t* p = u"xy";
    // The order matters: peeking leaves p in place, while ReadWideChar returns the unit and moves
    // p on to 'y', from where the next unit is the terminator.
    EXPECT_EQ(PeekWideChar(p), u'x');
    EXPECT_EQ(ReadWideChar(p), u'x');
    EXPECT_EQ(PeekWideChar(p), u'y');
    EXPECT_EQ(PeekWideChar(NextWideChar(p)), 0);

    for (char16_t unit : {9, 10, 11, 12, 13, 32})
    {
        EXPECT_TRUE(IsWideSpace(unit)) << int(unit);
    }
    // These are the neighbours of the accepted values, plus the no-break space 0xA0. Zero must not
    // count as space, or a loop skipping spaces would run past the terminator.
    for (char16_t unit : {0, 8, 14, 31, 33, 0xA0})
    {
        EXPECT_FALSE(IsWideSpace(unit)) << int(unit);
    }
}

TEST(WideText, LongestAndClearOfAVector)
{
    std::vector<WideString> lines{WideString(u"ab"), WideString(u"abcd"), WideString()};
    // The last argument is a lower bound for the result: 4 beats 0, 9 beats 4, and an empty range
    // returns the bound itself.
    EXPECT_EQ(LongestWideString(lines.data(), lines.data() + lines.size(), 0), 4);
    EXPECT_EQ(LongestWideString(lines.data(), lines.data() + lines.size(), 9), 9);
    EXPECT_EQ(LongestWideString(lines.data(), lines.data(), 2), 2);
    ClearWideStringVector(lines);
    EXPECT_TRUE(lines.empty());
}

struct FindDelimitedCase
{
    const char16_t* text;
    std::vector<std::u16string> expected;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to describe a case
// in place of its default output.
void PrintTo(const FindDelimitedCase& c, std::ostream* os)
{
    *os << "case with " << c.expected.size() << " spans";
}

class WideTextFindDelimited : public testing::TestWithParam<FindDelimitedCase>
{
};

TEST_P(WideTextFindDelimited, CollectsClosedSpansWithoutNesting)
{
    const FindDelimitedCase& c = GetParam();
    std::vector<std::u16string> found;
    for (const WideString& span : FindDelimited(c.text, u'{', u'}'))
    {
        found.push_back(Units(span));
    }
    EXPECT_EQ(found, c.expected);
}

// The first opening mark starts a span and the next closing mark ends it, so a second opening mark
// is plain text: "{a{b}c}" yields "a{b". A closing mark outside a span is ignored, and the
// unclosed "{y" yields nothing.
INSTANTIATE_TEST_SUITE_P(Cases, WideTextFindDelimited,
                         testing::Values(FindDelimitedCase{u"a{x}b{}c{y", {u"x", u""}},
                                         FindDelimitedCase{u"{a{b}c}", {u"a{b"}},
                                         FindDelimitedCase{u"}x{name}", {u"name"}},
                                         FindDelimitedCase{u"none", {}},
                                         FindDelimitedCase{u"", {}}));

// Name and value are narrow text while the template and the result are wide, so the value is
// widened during the replacement.
struct ReplaceCase
{
    const char16_t* text;
    const char* name;
    const char* value;
    std::u16string expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name << " = " << c.value;
}

class WideTextReplaceDelimited : public testing::TestWithParam<ReplaceCase>
{
};

TEST_P(WideTextReplaceDelimited, ReplacesEveryDelimitedNameOnce)
{
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(Units(ReplaceDelimited(c.text, c.name, c.value, u'{', u'}')), c.expected)
        << c.name << " = " << c.value;
}

// The complete delimited name is searched for, so in "{{n}}" the inner "{n}" is replaced and the
// outer marks remain, whereas FindDelimited would pair the first opening mark with the first
// closing one. An empty value removes the name together with its marks.
INSTANTIATE_TEST_SUITE_P(Cases, WideTextReplaceDelimited,
                         testing::Values(ReplaceCase{u"{n}{n}", "n", "1", u"11"},
                                         ReplaceCase{u"Hi {player}, {other}!", "player", "Ann", u"Hi Ann, {other}!"},
                                         ReplaceCase{u"{n}", "n", "{n}", u"{n}"}, // not rescanned
                                         ReplaceCase{u"{{n}}", "n", "v", u"{v}"},
                                         ReplaceCase{u"{n", "n", "v", u"{n"},
                                         ReplaceCase{u"{n}", "n", "", u""},
                                         ReplaceCase{u"", "n", "v", u""},
                                         // A value from outside that is not Latin-1 is shown, not fatal.
                                         ReplaceCase{u"[{n}]", "n", "\xE2\x82\xAC", u"[\u00E2?\u00AC]"}));

} // namespace
} // namespace velmar
