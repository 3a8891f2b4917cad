// Tests of String: growth, self-referencing edits, searches, cutting and
// ordering, and the path helpers.
#include "Foundation/String.h"

#include <gtest/gtest.h>

#include <ostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmar
{
namespace
{

// Exercises String through its public calls and compares the bytes it ends up holding with literal
// expectations. The table-driven groups share one path: a case struct carries the input and the
// expected result, a PrintTo overload names the case in gtest's output, a TEST_P body runs the
// call, and an INSTANTIATE block supplies the rows. The remaining tests build small strings by
// hand, mainly for edits whose source lies inside the string being edited. Tests share no state,
// so rows and tests can be added or reordered freely.
std::string Text(const String& s)
{
    // The length comes from Length() and not from the terminator, so a String whose stored length
    // disagrees with its text fails the comparison.
    return std::string(s.GetText(), s.Length());
}

// ---------------------------------------------------------------- growth

struct GrowthCase
{
    // Picks the branch in the test body. A name that matches no branch leaves the string fresh, so
    // the row would check a default String.
    const char* operation;
    // The source text's length for assign and append, but the argument itself for reserve and
    // resize.
    uint32_t bytes;
    // Counts the terminator too: a capacity of 16 holds at most 15 bytes of text.
    uint32_t expectedCapacity;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// the struct. Without it gtest would print the raw bytes of the case.
void PrintTo(const GrowthCase& c, std::ostream* os)
{
    *os << c.operation << " " << c.bytes;
}

class StringGrowth : public testing::TestWithParam<GrowthCase>
{
};

// Runs one growth call on a new String and checks the capacity it lands on, then the two rules
// that hold after each of the four operations: a terminator at index Length(), and room for it.
TEST_P(StringGrowth, FreshStringReachesTheDocumentedCapacity)
{
    const GrowthCase& c = GetParam();
    // Filled with a byte that is not NUL, so c_str() has exactly c.bytes characters before its
    // terminator.
    const std::string source(c.bytes, 'x');
    // A new object per row matters because capacity is kept once gained; a reused string would
    // report the largest earlier row.
    String s;
    const std::string op = c.operation;
    if (op == "assign")
    {
        s.Assign(source.c_str());
    }
    else if (op == "append")
    {
        s.Append(source.c_str());
    }
    else if (op == "reserve")
    {
        s.Reserve(c.bytes);
    }
    else if (op == "resize")
    {
        s.Resize(c.bytes);
    }
    EXPECT_EQ(s.Capacity(), c.expectedCapacity) << op << " " << c.bytes;
    EXPECT_EQ(s.GetText()[s.Length()], 0);
    // Strictly less, since the terminator needs one byte of the capacity.
    EXPECT_LT(s.Length(), s.Capacity());
}

// Traces the two growth rules. Assigning 15 bytes needs 15 + 1 = 16, which a fresh string already
// has, and 16 bytes need 17, so it doubles to 32. Assigning 31 needs exactly 32, yet lands on 64,
// because assign and append grow past length plus one. Reserve and resize stop at it: 31 gives 32,
// and reserving 32 needs 33 and gives 64.
INSTANTIATE_TEST_SUITE_P(AssignAppendGrowPastLengthPlusOneReserveStopsAtIt, StringGrowth,
                         testing::Values(GrowthCase{"assign", 0, 16},
                                         GrowthCase{"assign", 15, 16},
                                         GrowthCase{"assign", 16, 32},
                                         GrowthCase{"assign", 30, 32},
                                         GrowthCase{"assign", 31, 64},
                                         GrowthCase{"append", 31, 64},
                                         GrowthCase{"append", 15, 16},
                                         GrowthCase{"reserve", 15, 16},
                                         GrowthCase{"reserve", 31, 32},
                                         GrowthCase{"reserve", 32, 64},
                                         GrowthCase{"resize", 31, 32}));

// A shorter assignment, a cut by Resize and a small Reserve each keep the storage gained earlier,
// so a string reused in a loop does not have to grow again to a size it once had.
TEST(String, CapacityNeverShrinks)
{
    String s(std::string(100, 'x').c_str());
    const uint32_t grown = s.Capacity();
    s = "short";
    s.Resize(2);
    s.Reserve(1);
    EXPECT_EQ(s.Capacity(), grown);
    // "short" cut to 2 bytes is "sh". Reserve(1) asks for less than the text needs and must not
    // cut it further.
    EXPECT_EQ(Text(s), "sh");
}

// ------------------------------------------------- assignment and append

TEST(String, AssignWithCountZeroCopiesTheWholeText)
{
    String s;
    // A count of 0 means "no limit", not "nothing". A caller whose computed count can reach 0 gets
    // the whole text and has to treat that case itself.
    s.Assign("abcdef", 0);
    EXPECT_EQ(Text(s), "abcdef");
    s.Assign("abcdef", 3);
    EXPECT_EQ(Text(s), "abc");
    // A count past the terminator stops at it instead of reading beyond.
    s.Assign("ab", 10);
    EXPECT_EQ(Text(s), "ab");
}

// The source pointer lies in the string's own buffer, so an assignment that released or cleared
// the buffer before reading the source would lose the text.
TEST(String, AssigningItsOwnTextLeavesItUnchanged)
{
    String s("a name longer than the inline buffer");
    // Takes the C string form of assignment; the assignment from a reference further down takes
    // the String form. Both have to cope with themselves as source.
    s = s.GetText();
    EXPECT_EQ(Text(s), "a name longer than the inline buffer");
    const String& same = s;
    s = same;
    EXPECT_EQ(Text(s), "a name longer than the inline buffer");
}

// Source and destination overlap here: bytes 10 to 19 have to end up at 0 to 9, followed by a new
// terminator.
TEST(String, AssigningATailOfItsOwnTextKeepsTheBytes)
{
    String s("0123456789abcdefghij");
    s = s.GetText() + 10;
    EXPECT_EQ(Text(s), "abcdefghij");
}

// Appending may move the text to a larger buffer while the source pointer still points into the
// old one, so the old bytes have to stay readable until they are copied.
TEST(String, AppendingAStringToItselfDoublesItsText)
{
    // The starts cover different storage: 2 bytes doubled to 4 still fit a capacity of 16, 15
    // doubled to 30 must grow out of it, and the last one is already past it.
    for (const char* start : {"ab", "0123456789abcde", "a text that already lives on the heap"})
    {
        String s(start);
        s.Append(s.GetText());
        EXPECT_EQ(Text(s), std::string(start) + start);
    }
    String tail("0123456789ABCDEF");
    // The source is the last 6 bytes, which end right where the append begins. The first byte
    // written replaces the terminator that ends the source, so its length has to be known before
    // copying starts.
    tail.Append(tail.GetText() + 10);
    EXPECT_EQ(Text(tail), "0123456789ABCDEFABCDEF");
}

TEST(String, AppendFormsRespectCountsAndIgnoreNul)
{
    String s("ab");
    s.Append("cdef", 2);
    s.Append('g');
    // Appending NUL adds nothing. Were it stored, Length() would count a byte at which readers of
    // the C string stop.
    s.Append('\0');
    // The count is an upper bound: an empty text has nothing to give, so 5 adds no bytes.
    s.Append("", 5);
    EXPECT_EQ(Text(s), "abcdg");
    EXPECT_EQ(s.Length(), 5u);
}

// One copy is made by the constructor and one by assignment, and both are then changed. Long texts
// are used because a shared buffer would show up there as a change in the source or the other
// copy.
TEST(String, CopiesAreIndependent)
{
    String a("a long enough text to need the heap");
    String b(a);
    b.Append("!");
    String c;
    c = a;
    // Drops the two bytes "a " from the front, which shifts the rest of this copy's text left.
    c.Erase(0, 2);
    EXPECT_EQ(Text(a), "a long enough text to need the heap");
    EXPECT_EQ(Text(b), "a long enough text to need the heap!");
    EXPECT_EQ(Text(c), "long enough text to need the heap");
}

// String promises more than the standard library does for its own moved-from strings: the source
// is empty, has a readable terminator and can be filled again. The loop checks this for a short
// text and for a long one, which are stored differently.
TEST(String, MovingLeavesTheSourceAValidEmptyString)
{
    for (const char* text : {"short", "a text long enough to live on the heap"})
    {
        String source(text);
        String moved(std::move(source));
        EXPECT_EQ(Text(moved), text);
        EXPECT_TRUE(source.IsEmpty());
        EXPECT_STREQ(source.GetText(), "");
        // 31 bytes exceed a capacity of 16, so the source must obtain storage again. If it still
        // pointed at the buffer it gave away, this write would damage the moved text, which is
        // compared once more below.
        source.Append("reused after the move, and long");
        EXPECT_EQ(Text(source), "reused after the move, and long");

        String target("a previous heap text that must be released");
        // Move assignment onto a string that already holds a long text, in contrast to the move
        // constructor above, which starts from nothing.
        target = std::move(moved);
        EXPECT_EQ(Text(target), text);
        EXPECT_TRUE(moved.IsEmpty());
        moved = "fine";
        EXPECT_EQ(Text(moved), "fine");
    }
}

// ------------------------------------------------------------ editing

TEST(String, InsertMovesTheTailRight)
{
    String s("held");
    // Splits the text at offset 2: "he" + "llo wor" + "ld".
    s.Insert(2, "llo wor");
    EXPECT_EQ(Text(s), "hello world");
    // A position equal to Length() is valid and appends; position 0 puts the text in front.
    s.Insert(s.Length(), "!");
    s.Insert(0, ">");
    EXPECT_EQ(Text(s), ">hello world!");
    // The string is inserted into itself. Opening the gap moves the bytes from offset 3 on, which
    // are part of the source, so the old text must be kept aside: ">he" + all 13 old bytes + the
    // remaining 10.
    s.Insert(3, s.GetText());
    EXPECT_EQ(Text(s), ">he>hello world!llo world!");
}

struct EraseCase
{
    const char* text;
    uint32_t position;
    // How many bytes to remove, held to what is left after position.
    uint32_t count;
    const char* expected;
};

void PrintTo(const EraseCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\" " << c.position << " " << c.count;
}

class StringErase : public testing::TestWithParam<EraseCase>
{
};

// One Erase call per row, followed by a comparison of the whole remaining text, so a byte lost on
// either side of the gap is noticed.
TEST_P(StringErase, RemovesBytesOrCutsAtThePosition)
{
    const EraseCase& c = GetParam();
    String s(c.text);
    s.Erase(c.position, c.count);
    EXPECT_EQ(Text(s), c.expected) << c.text << " " << c.position << " " << c.count;
}

// From offset 2 of 6 bytes, a count of 4 reaches the end exactly and 100 passes it; both cut the
// text to "ab". A position at or past the end changes nothing. A count of 0 removes nothing,
// unlike Assign, where 0 stands for the whole text.
INSTANTIATE_TEST_SUITE_P(Cases, StringErase,
                         testing::Values(EraseCase{"abcdef", 1, 2, "adef"},
                                         EraseCase{"abcdef", 2, 4, "ab"},      // reaches the end
                                         EraseCase{"abcdef", 2, 100, "ab"},    // passes it
                                         EraseCase{"abcdef", 0, 0, "abcdef"},
                                         EraseCase{"abcdef", 6, 1, "abcdef"},  // at the end
                                         EraseCase{"abcdef", 9, 1, "abcdef"})); // beyond it

// Growing fills the new bytes with spaces, not NULs, so the text reads the same by length and as a
// C string. The terminator is checked separately after growing and after cutting, as Text() does
// not look at it.
TEST(String, ResizePadsWithBlanksAndCuts)
{
    String s("ab");
    s.Resize(5);
    EXPECT_EQ(Text(s), "ab   ");
    EXPECT_EQ(s.GetText()[5], 0);
    s.Resize(1);
    EXPECT_EQ(Text(s), "a");
    EXPECT_EQ(s.GetText()[1], 0);
}

// One text is short and the other long, so an exchange has to work between a string that fits its
// inline buffer and one that does not.
TEST(String, SwapExchangesTexts)
{
    String a("short");
    String b("a much longer text on the heap");
    a.Swap(b);
    EXPECT_EQ(Text(a), "a much longer text on the heap");
    EXPECT_EQ(Text(b), "short");
}

// ------------------------------------------------------------ searches

struct FindCase
{
    const char* text;
    const char* search;
    // Offset of the first byte at which a match may begin.
    int start;
    // How many bytes of search to use; -1 uses all of them.
    int count;
    // Offset of the match from the start of the text, not from start, or -1 when there is none.
    int expected;
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\" \"" << c.search << "\" " << c.start << " " << c.count;
}

class StringFind : public testing::TestWithParam<FindCase>
{
};

// The String is a temporary, which is enough because Find returns an offset and not a pointer into
// the text.
TEST_P(StringFind, ReturnsTheFirstMatchAtOrAfterStart)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(String(c.text).Find(c.search, c.start, c.count), c.expected)
        << c.text << " / " << c.search << " from " << c.start << " n " << c.count;
}

// "an" occurs in "banana" at 1 and 3, so a start of 2 finds 3 and a start of 4 finds nothing. With
// a count of 2, "nax" is searched as "na" and found at 2. An empty search gives -1, where
// std::string::find would return the start; a start beyond the text gives -1 as well.
INSTANTIATE_TEST_SUITE_P(Cases, StringFind,
                         testing::Values(FindCase{"banana", "an", 0, -1, 1},
                                         FindCase{"banana", "an", 2, -1, 3},
                                         FindCase{"banana", "an", 4, -1, -1},
                                         FindCase{"banana", "nax", 0, 2, 2}, // first n bytes only
                                         FindCase{"banana", "", 0, -1, -1},
                                         FindCase{"banana", "a", 0, 0, -1},  // n 0: empty search
                                         FindCase{"banana", "bananas", 0, -1, -1},
                                         FindCase{"banana", "a", 100, -1, -1},
                                         FindCase{"", "a", 0, -1, -1}));

struct FindLastCase
{
    const char* text;
    const char* search;
    // The last byte a match may cover, counted inclusively; -1 stands for the end of the text.
    int position;
    int expected;
};

void PrintTo(const FindLastCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\" \"" << c.search << "\" " << c.position;
}

class StringFindLast : public testing::TestWithParam<FindLastCase>
{
};

// The whole match has to lie within the position, not just its first byte. With position 4, "na"
// at 4 would cover bytes 4 and 5, so the answer is the one at 2. std::string::rfind limits the
// start alone and would return 4 here.
TEST_P(StringFindLast, ReturnsTheLastMatchWhollyWithinThePosition)
{
    const FindLastCase& c = GetParam();
    EXPECT_EQ(String(c.text).FindLast(c.search, c.position), c.expected)
        << c.text << " / " << c.search << " up to " << c.position;
}

INSTANTIATE_TEST_SUITE_P(Cases, StringFindLast,
                         testing::Values(FindLastCase{"banana", "a", -1, 5},
                                         FindLastCase{"banana", "a", 4, 3},
                                         FindLastCase{"banana", "na", 4, 2}, // 4..5 is not within
                                         FindLastCase{"banana", "na", 5, 4},
                                         FindLastCase{"banana", "b", 0, 0},
                                         FindLastCase{"banana", "x", -1, -1},
                                         FindLastCase{"banana", "", -1, -1},
                                         FindLastCase{"banana", "a", 99, 5}, // held to the end
                                         FindLastCase{"", "a", -1, -1}));

struct FindLastNotOfCase
{
    const char* text;
    const char* set;
    // The greatest start offset tried, not a bound on the result; -1 tries the whole text.
    int limit;
    int expected;
};

void PrintTo(const FindLastNotOfCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\" \"" << c.set << "\" " << c.limit;
}

class StringFindLastNotOf : public testing::TestWithParam<FindLastNotOfCase>
{
};

// Think of a scan from each start 0 to limit that stops at the first byte outside the set; the
// result is the greatest offset found. It can lie past the limit: in "ab cd" with limit 2, the
// scan from 2 skips the blank and gives 3, while limit 1 gives 1.
TEST_P(StringFindLastNotOf, ReturnsTheGreatestFirstNonMemberFromAnyStartUpToTheLimit)
{
    const FindLastNotOfCase& c = GetParam();
    EXPECT_EQ(String(c.text).FindLastNotOf(c.set, c.limit), c.expected)
        << "'" << c.text << "' set '" << c.set << "' limit " << c.limit;
}

// With limit -1 the result plus one is the length without trailing set members: 3 + 1 keeps
// "name", and an all-blank text gives -1 + 1 = 0. An empty set excludes no byte, so the last
// offset is returned.
INSTANTIATE_TEST_SUITE_P(Cases, StringFindLastNotOf,
                         testing::Values(FindLastNotOfCase{"name  \t", " \t", -1, 3},
                                         FindLastNotOfCase{"a b  ", " ", -1, 2},
                                         FindLastNotOfCase{"ab cd", " ", 2, 3}, // first from 2 on
                                         FindLastNotOfCase{"ab cd", " ", 1, 1},
                                         FindLastNotOfCase{"    ", " ", -1, -1},
                                         FindLastNotOfCase{"abc", "", -1, 2}, // empty set
                                         FindLastNotOfCase{"", " ", -1, -1}));

// ------------------------------------------------------------ cutting

struct SubstringCase
{
    const char* text;
    uint32_t start;
    // Both -1 and 0 mean "up to the end", and larger counts are held to the end. Asking for zero
    // bytes therefore does not produce an empty string.
    int count;
    const char* expected;
};

void PrintTo(const SubstringCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\" " << c.start << " " << c.count;
}

class StringSubstring : public testing::TestWithParam<SubstringCase>
{
};

TEST_P(StringSubstring, CutsFromStart)
{
    const SubstringCase& c = GetParam();
    EXPECT_EQ(Text(String(c.text).Substring(c.start, c.count)), c.expected)
        << c.text << " " << c.start << " " << c.count;
}

// A start at the end or past it gives an empty string whatever the count, so the reading of 0 as
// "all" matters just for starts inside the text.
INSTANTIATE_TEST_SUITE_P(Cases, StringSubstring,
                         testing::Values(SubstringCase{"abcdef", 1, 2, "bc"},
                                         SubstringCase{"abcdef", 2, -1, "cdef"},
                                         SubstringCase{"abcdef", 2, 100, "cdef"},
                                         SubstringCase{"abcdef", 2, 0, "cdef"}, // 0 reads as all
                                         SubstringCase{"abcdef", 6, 3, ""},
                                         SubstringCase{"abcdef", 6, 0, ""},
                                         SubstringCase{"abcdef", 10, 2, ""}));

struct PathCase
{
    const char* path;
    const char* stripped;
    // Empty when the path has no forward slash, even if it is a bare file name.
    const char* fileName;
    // Keeps its trailing slash, so folder plus file name gives the path back whenever there is a
    // slash.
    const char* folder;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << "\"" << c.path << "\"";
}

class StringPaths : public testing::TestWithParam<PathCase>
{
};

// The free StripExtension and the member of the same name are run on the same path, so the two
// cannot drift apart unnoticed.
TEST_P(StringPaths, StripExtensionFileNameAndFolder)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(Text(StripExtension(c.path)), c.stripped) << c.path;
    EXPECT_EQ(Text(String(c.path).StripExtension()), c.stripped) << c.path;
    EXPECT_EQ(Text(FileNameOf(c.path)), c.fileName) << c.path;
    EXPECT_EQ(Text(FolderOf(c.path)), c.folder) << c.path;
}

// The cut is at the first dot after the last separator: "a/b.c.d" becomes "a/b". Dots in folders
// are ignored, and a dot that begins the path is kept. A backslash counts as a separator for
// StripExtension, which is why "dir.x\name" stays whole, but not for FileNameOf and FolderOf,
// which return empty texts for it.
INSTANTIATE_TEST_SUITE_P(Cases, StringPaths,
                         testing::Values(PathCase{"Models/tree.model", "Models/tree", "tree.model", "Models/"},
                                         PathCase{"a/b.c.d", "a/b", "b.c.d", "a/"},
                                         PathCase{"dir.old/name", "dir.old/name", "name", "dir.old/"},
                                         PathCase{".model", ".model", "", ""},
                                         PathCase{"a\\b.c", "a\\b", "", ""},
                                         PathCase{"dir.x\\name", "dir.x\\name", "", ""},
                                         PathCase{"a/b/c", "a/b/c", "c", "a/b/"},
                                         PathCase{"plain", "plain", "", ""},
                                         PathCase{"", "", "", ""}));

// ------------------------------------------------------ comparison, order

TEST(String, EqualityIsBytewise)
{
    const String s("Name");
    EXPECT_TRUE(s == "Name");
    EXPECT_TRUE(s != "name");
    EXPECT_TRUE(s == String("Name"));
    // A trailing blank makes the texts differ; comparison does no trimming.
    EXPECT_FALSE(s == "Name ");
}

struct NoCaseCase
{
    const char* a;
    const char* b;
    // Expected sign of the result; the size of a nonzero result is left open.
    int sign;
};

void PrintTo(const NoCaseCase& c, std::ostream* os)
{
    *os << "\"" << c.a << "\" \"" << c.b << "\"";
}

class StringCompareNoCase : public testing::TestWithParam<NoCaseCase>
{
};

TEST_P(StringCompareNoCase, FoldsAsciiLettersOnly)
{
    const NoCaseCase& c = GetParam();
    const int result = String(c.a).CompareNoCase(c.b);
    // Reduces the result to -1, 0 or 1: a result of 32 gives 1 - 0 = 1, and -5 gives 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
}

// 0xC9 and 0xE9 are the two cases of one letter in Latin-1, yet they stay different because
// folding covers ASCII alone. "z" (0x7A) sorts before 0xE9 only if bytes compare as unsigned; as a
// signed char 0xE9 is negative and would come first.
INSTANTIATE_TEST_SUITE_P(Cases, StringCompareNoCase,
                         testing::Values(NoCaseCase{"Config.CFG", "config.cfg", 0},
                                         NoCaseCase{"abc", "ABD", -1},
                                         NoCaseCase{"abcd", "ABC", 1},
                                         NoCaseCase{"", "", 0},
                                         NoCaseCase{"\xC9", "\xE9", -1}, // not ASCII: no folding
                                         NoCaseCase{"z", "\xE9", -1}));

// A prefix sorts before the longer text, and equal texts are not less than each other, as the
// strict weak ordering of std::map requires.
TEST(String, OrdersByUnsignedBytes)
{
    EXPECT_TRUE(StringLess(String("a"), String("b")));
    EXPECT_TRUE(StringLess(String("ab"), String("abc")));
    EXPECT_FALSE(StringLess(String("abc"), String("abc")));
    EXPECT_TRUE(StringLess(String("az"), String("a\xE9")));
    EXPECT_FALSE(StringLess(String("a\xE9"), String("az")));

    // Keys go in against their sorted order, so the sequence read back can come just from
    // StringLessFn. Upper case sorts first because 'B' is 0x42 and 'a' is 0x61.
    std::map<String, int, StringLessFn> names;
    names["a\xE9"] = 2;
    names["az"] = 1;
    names["B"] = 0;
    std::vector<std::string> order;
    for (const auto& [key, value] : names)
    {
        order.push_back(Text(key));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"B", "az", "a\xE9"}));
}

// Covers a String on the left and on the right of +. A single char in front goes through the named
// CharPlusString. The last check makes sure that none of these changed the operand.
TEST(String, ConcatenationForms)
{
    const String a("ab");
    EXPECT_EQ(Text(a + "cd"), "abcd");
    EXPECT_EQ(Text(a + String("cd")), "abcd");
    EXPECT_EQ(Text(a + 'c'), "abc");
    EXPECT_EQ(Text("x" + a), "xab");
    EXPECT_EQ(Text(CharPlusString('x', a)), "xab");
    EXPECT_EQ(Text(a), "ab");
}

// The byte 0xC9 must come through unchanged, as must the slash, the dot and the blank.
TEST(String, ToLowerCaseFoldsAsciiOnly)
{
    EXPECT_EQ(Text(ToLowerCase("PakFiles/Data.PAK \xC9")), "pakfiles/data.pak \xC9");
    EXPECT_EQ(Text(ToLowerCase("")), "");
}

TEST(String, NarrowsWideTextWithQuestionMarks)
{
    // An array in braces gets no terminator by itself, so the final 0 is needed to end the text.
    const char16_t text[] = {u'c', 0x00E9, 0x20AC, 0x0085, 0x00A0, 0};
    const String s(text);
    // Code by code: 'c' stays, 0x00E9 and 0x00A0 become the bytes of the same value, 0x20AC does
    // not fit a byte and becomes '?', and so does 0x0085 although it would fit. The escape \? is
    // an ordinary question mark.
    EXPECT_EQ(Text(s), "c\xE9?\?\xA0");
    const String longer(u"a wide text long enough for the heap");
    EXPECT_EQ(Text(longer), "a wide text long enough for the heap");
}

} // namespace
} // namespace velmar
