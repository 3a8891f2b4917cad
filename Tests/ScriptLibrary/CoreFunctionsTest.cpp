// The core natives, row by row: results and in-place writes by tables of
// cases run through a real processor. The halts and the processor-control
// rows are in CoreControlFunctionsTest.cpp.
#include "ScriptLibraryFixture.h"

#include "Foundation/MathUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::FloatArray;
using test::IntArray;
using test::NativeArgument;
using test::Of;
using test::ScriptLibraryFixture;
using test::TextArray;
using test::ZelScriptAssembler;
using testing::HasSubstr;
namespace arg = test;

constexpr float Frame = 0.016666668f;

// ---- results --------------------------------------------------------------------

struct ResultCase
{
    const char* native;
    std::vector<NativeArgument> arguments;
    VariableType kind; // the kind the caller receives
    // The text alone cannot tell an int 0 from a string holding the same digit, so the kind is
    // checked as well. Between numbers it does differ: an int prints as 1, a float as 1.000000.
    const char* text;  // and its ToString
};

// GoogleTest finds this operator by argument-dependent lookup when it prints a parameter, so it
// has to stay in the namespace of ResultCase. Without it a failing row would be shown as raw bytes
// instead of as a call with its expected text.
std::ostream& operator<<(std::ostream& out, const ResultCase& c)
{
    out << c.native << "(";
    for (size_t i = 0; i < c.arguments.size(); ++i)
    {
        out << (i > 0 ? ", " : "") << c.arguments[i];
    }
    return out << ") -> " << c.text;
}

class CoreResults : public ScriptLibraryFixture, public testing::WithParamInterface<ResultCase>
{
};

// Each row runs as a test of its own with a fresh fixture, so no row sees the variables of
// another. A row is judged here by the return value alone; changes to the arguments are checked by
// CoreWrites.
TEST_P(CoreResults, GiveTheCallerTheRowsResult)
{
    const ResultCase& c = GetParam();
    ZelScriptProcessor& processor = CallNative(c.native, Build(c.arguments));
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    EXPECT_EQ(processor.GetReturnValue().GetKind(), c.kind);
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(processor.GetReturnValue().ToString().GetText(), c.text);
}

constexpr VariableType I = VariableType::Int;
constexpr VariableType F = VariableType::Float;
constexpr VariableType S = VariableType::String;

// An argument that is not an array counts as one without elements, hence size 0 and sum 0.
// Searches include the start index: ArrayFindLast from 2 in {3, 5, 5} answers 2, and
// ArrayFindFirst from 2.9 cuts the start to 2 and finds the 5 there, where rounding to 3 would
// give -1. The searched value is not cut to the array's kind, so 5.5 misses in an int array while
// 5.0 matches 5. ArrayFindLast walks downwards: from 1 in {a, b, a} it passes b and answers 0.
INSTANTIATE_TEST_SUITE_P(
    Arrays, CoreResults,
    testing::Values(
        ResultCase{"ArraySize", {IntArray({"3", "5", "5"})}, I, "3"},
        ResultCase{"ArraySize", {arg::Int(7)}, I, "0"},
        ResultCase{"ArraySum", {FloatArray({"1", "2", "3.5"})}, F, "6.500000"},
        ResultCase{"ArraySum", {IntArray({"1", "-4"})}, F, "-3.000000"},
        ResultCase{"ArraySum", {arg::Float("2.5")}, F, "0.000000"},
        // The running sum is a float: 16777216 + 1 is lost, in order.
        ResultCase{"ArraySum", {FloatArray({"16777216", "1", "1"})}, F, "16777216.000000"},
        ResultCase{"ArrayAverage", {FloatArray({"1", "2", "4.5"})}, F, "2.500000"},
        // Found indexes come back as floats.
        ResultCase{"ArrayFindFirst", {IntArray({"3", "5", "5"}), arg::Int(5), arg::Int(0)}, F, "1.000000"},
        ResultCase{"ArrayFindLast", {IntArray({"3", "5", "5"}), arg::Int(5), arg::Int(2)}, F, "2.000000"},
        ResultCase{"ArrayFindFirst", {IntArray({"3", "5", "5"}), arg::Float("5.5"), arg::Int(0)}, F, "-1.000000"},
        ResultCase{"ArrayFindFirst", {IntArray({"3", "5", "5"}), arg::Float("5.0"), arg::Int(0)}, F, "1.000000"},
        ResultCase{"ArrayFindFirst", {FloatArray({"0.2", "0.1"}), arg::Float("0.1"), arg::Int(0)}, F, "1.000000"},
        ResultCase{"ArrayFindFirst", {IntArray({"3", "5", "5"}), arg::Int(5), arg::Float("2.9")}, F, "2.000000"},
        // Starts at the limits find nothing; starts past them search what is left.
        ResultCase{"ArrayFindFirst", {IntArray({"3", "5", "5"}), arg::Int(5), arg::Int(3)}, F, "-1.000000"},
        ResultCase{"ArrayFindLast", {IntArray({"5", "3"}), arg::Int(5), arg::Int(-1)}, F, "-1.000000"},
        ResultCase{"ArrayFindFirst", {IntArray({"5", "3"}), arg::Int(5), arg::Int(-4)}, F, "0.000000"},
        ResultCase{"ArrayFindFirst", {IntArray({"5", "3"}), arg::Int(5), arg::Int(99)}, F, "-1.000000"},
        ResultCase{"ArrayFindLast", {IntArray({"3", "5"}), arg::Int(5), arg::Int(99)}, F, "1.000000"},
        ResultCase{"ArrayFindLast", {IntArray({"3", "5"}), arg::Int(5), arg::Int(-7)}, F, "-1.000000"},
        // Text arrays match byte for byte.
        ResultCase{"ArrayFindFirst", {TextArray({"a", "b", "a"}), arg::Text("a"), arg::Int(1)}, F, "2.000000"},
        ResultCase{"ArrayFindLast", {TextArray({"a", "b", "a"}), arg::Text("a"), arg::Int(1)}, F, "0.000000"},
        ResultCase{"ArrayFindFirst", {TextArray({"a", "b"}), arg::Text("B"), arg::Int(0)}, F, "-1.000000"},
        // RandomArray writes no result: the caller sees the fresh int 0.
        ResultCase{"RandomArray", {IntArray({"0", "0"}), arg::Int(1), arg::Int(2)}, I, "0"}));

// StringToNumber skips leading blanks and takes the longest decimal prefix: "  2.5e1xyz" gives 25,
// and "1e+x" falls back to 1 because its exponent has no digits. ICompareString gives the
// difference of the first unequal bytes after folding case: "ab" against "A" is 'b' minus the
// terminator, 98. Folding covers ASCII letters only, so 0xC9 against 0xE9 is 201 - 233 = -32.
// CompareString orders 0xE9 above 'a', as unsigned bytes, while GetStringCharacter returns the
// same byte signed, 233 - 256 = -23.
INSTANTIATE_TEST_SUITE_P(
    Strings, CoreResults,
    testing::Values(
        ResultCase{"StringToNumber", {arg::Text("  2.5e1xyz")}, F, "25.000000"},
        ResultCase{"StringToNumber", {arg::Text("-3")}, F, "-3.000000"},
        ResultCase{"StringToNumber", {arg::Text("+.5")}, F, "0.500000"},
        ResultCase{"StringToNumber", {arg::Text("7.")}, F, "7.000000"},
        ResultCase{"StringToNumber", {arg::Text("1e")}, F, "1.000000"},
        ResultCase{"StringToNumber", {arg::Text("1e+x")}, F, "1.000000"},
        ResultCase{"StringToNumber", {arg::Text("abc")}, F, "0.000000"},
        ResultCase{"StringToNumber", {arg::Text(".")}, F, "0.000000"},
        ResultCase{"StringToNumber", {arg::Text("")}, F, "0.000000"},
        // Decimal numbers only: no hexadecimal, infinity or NaN words.
        ResultCase{"StringToNumber", {arg::Text("0x10")}, F, "0.000000"},
        ResultCase{"StringToNumber", {arg::Text("inf")}, F, "0.000000"},
        ResultCase{"StringToNumber", {arg::Text("nan")}, F, "0.000000"},
        ResultCase{"StringToNumber", {arg::Text("1e999")}, F, "inf"},
        ResultCase{"StringToNumber", {arg::Text("-1e999")}, F, "-inf"},
        ResultCase{"StringToNumber", {arg::Int(12)}, F, "12.000000"},
        ResultCase{"NumberToString", {arg::Int(3)}, S, "3"},
        ResultCase{"NumberToString", {arg::Float("3.0")}, S, "3.000000"},
        ResultCase{"NumberToString", {Of(VariableType::Uint, "5")}, S, "5.000000"},
        ResultCase{"NumberToString", {arg::Text("4")}, S, "0.000000"},
        ResultCase{"CompareString", {arg::Text("a"), arg::Text("b")}, I, "-1"},
        ResultCase{"CompareString", {arg::Text("b"), arg::Text("a")}, I, "1"},
        ResultCase{"CompareString", {arg::Text("abc"), arg::Text("abc")}, I, "0"},
        ResultCase{"CompareString", {arg::Text("ab"), arg::Text("a")}, I, "1"},
        ResultCase{"CompareString", {arg::Text("\xE9"), arg::Text("a")}, I, "1"},
        ResultCase{"CompareString", {arg::Text("B"), arg::Text("a")}, I, "-1"},
        ResultCase{"ICompareString", {arg::Text("ABC"), arg::Text("abc")}, I, "0"},
        ResultCase{"ICompareString", {arg::Text("a"), arg::Text("c")}, I, "-2"},
        ResultCase{"ICompareString", {arg::Text("B"), arg::Text("a")}, I, "1"},
        ResultCase{"ICompareString", {arg::Text("ab"), arg::Text("A")}, I, "98"},
        ResultCase{"ICompareString", {arg::Text("\xC9"), arg::Text("\xE9")}, I, "-32"},
        ResultCase{"StringLength", {arg::Text("hello")}, I, "5"},
        ResultCase{"StringLength", {arg::Text("")}, I, "0"},
        // A number argument is read by its ToString text, an undefined one as "".
        ResultCase{"StringLength", {arg::Int(-2147483647 - 1)}, I, "11"},
        ResultCase{"StringLength", {arg::Float("-0.5")}, I, "9"},
        ResultCase{"StringLength", {Of(VariableType::Bool, "1")}, I, "1"},
        ResultCase{"StringLength", {Of(VariableType::Undefined, "")}, I, "0"},
        ResultCase{"CompareString", {arg::Int(10), arg::Text("10")}, I, "0"},
        ResultCase{"CompareString", {arg::Float("1"), arg::Text("1.000000")}, I, "0"},
        ResultCase{"CompareString", {Of(VariableType::Undefined, ""), arg::Text("")}, I, "0"},
        ResultCase{"ICompareString", {Of(VariableType::Uint, "7"), arg::Text("7")}, I, "0"},
        ResultCase{"GetStringCharacter", {arg::Int(123), arg::Int(1)}, I, "50"},
        ResultCase{"GetSubstring", {arg::Float("2.5"), arg::Int(1), arg::Int(-1)}, S, ".500000"},
        ResultCase{"GetStringCharacter", {arg::Text("\xE9"), arg::Int(0)}, I, "-23"},
        ResultCase{"GetStringCharacter", {arg::Text("hello"), arg::Int(1)}, I, "101"},
        ResultCase{"GetStringCharacter", {arg::Text("hello"), arg::Int(5)}, I, "0"},
        ResultCase{"GetSubstring", {arg::Text("hello"), arg::Int(1), arg::Int(3)}, S, "ell"},
        ResultCase{"GetSubstring", {arg::Text("hello"), arg::Int(3), arg::Int(10)}, S, "lo"},
        ResultCase{"GetSubstring", {arg::Text("hello"), arg::Int(2), arg::Int(-1)}, S, "llo"},
        ResultCase{"GetSubstring", {arg::Text("hello"), arg::Int(5), arg::Int(2)}, S, ""},
        ResultCase{"GetSubstring", {arg::Text("hello"), arg::Int(0), arg::Int(0)}, S, ""}));

// A table row would need a text for NaN, which differs between C runtime libraries. The plain int
// counts as an array without elements, so the average divides a sum of 0 by a count of 0.
TEST_F(ScriptLibraryFixture, ArrayAverageOfAnEmptyArrayIsNotANumber)
{
    const Variable& result = Result("ArrayAverage", {&Build(arg::Int(3))});
    EXPECT_EQ(result.GetKind(), VariableType::Float);
    EXPECT_TRUE(std::isnan(result.GetFloat()));
}

// ---- writes into the arguments ------------------------------------------------------

struct WriteCase
{
    const char* native;
    std::vector<NativeArgument> arguments;
    VariableType kind;              // the first argument's kind afterwards
    // One entry per element for an array, a single entry for a plain value. The number of entries
    // is compared too, so a row also pins that the native leaves the array's length alone.
    std::vector<std::string> texts; // and its value(s)
};

std::ostream& operator<<(std::ostream& out, const WriteCase& c)
{
    out << c.native << "(";
    for (size_t i = 0; i < c.arguments.size(); ++i)
    {
        out << (i > 0 ? ", " : "") << c.arguments[i];
    }
    return out << ")";
}

class CoreWrites : public ScriptLibraryFixture, public testing::WithParamInterface<WriteCase>
{
};

TEST_P(CoreWrites, ChangeTheCallersVariable)
{
    const WriteCase& c = GetParam();
    std::vector<Variable*> arguments = Build(c.arguments);
    ZelScriptProcessor& processor = CallNative(c.native, arguments);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    const Variable& first = *arguments[0];
    EXPECT_EQ(first.GetKind(), c.kind);
    if (first.IsArrayHead())
    {
        EXPECT_EQ(Texts(first), c.texts);
    }
    else
    {
        EXPECT_EQ(std::vector<std::string>{first.ToString().GetText()}, c.texts);
    }
}

// Writes convert to the array's own kind and cut fractions toward zero: copying {1.9, -2.9, 3}
// into two ints gives 1 and -2 and stops at the shorter length. RemoveArrayElement moves the later
// elements down and clears the last, so removing index 0 of {1, 2, 3} leaves {2, 3, 0} with the
// size unchanged. A plain variable in place of the array stays as it was, and so do a bool array
// given to RemoveArrayElement and an int target whose source is a uint array. Text such as x%sy is
// stored literally, not used as a format.
INSTANTIATE_TEST_SUITE_P(
    Arrays, CoreWrites,
    testing::Values(
        WriteCase{"ZeroArray", {IntArray({"1", "2"})}, I, {"0", "0"}},
        WriteCase{"ZeroArray", {FloatArray({"1.5", "2"})}, F, {"0.000000", "0.000000"}},
        WriteCase{"ZeroArray", {TextArray({"a", "b"})}, S, {"", ""}},
        WriteCase{"ZeroArray", {arg::Int(7)}, I, {"7"}},
        WriteCase{"SetArray", {IntArray({"1", "2", "3"}), arg::Float("2.9")}, I, {"2", "2", "2"}},
        WriteCase{"SetArray", {FloatArray({"1", "2"}), arg::Int(3)}, F, {"3.000000", "3.000000"}},
        WriteCase{"SetArray", {TextArray({"a", "b"}), arg::Int(4)}, S, {"4", "4"}},
        WriteCase{"SetArray", {TextArray({"a"}), arg::Text("x%sy")}, S, {"x%sy"}},
        WriteCase{"SetArray", {arg::Float("1.5"), arg::Int(9)}, F, {"1.500000"}},
        WriteCase{"CopyArray", {IntArray({"0", "0"}), FloatArray({"1.9", "-2.9", "3"})}, I, {"1", "-2"}},
        WriteCase{"CopyArray", {FloatArray({"0", "0", "0"}), IntArray({"4", "5"})}, F, {"4.000000", "5.000000", "0.000000"}},
        WriteCase{"CopyArray", {TextArray({"", ""}), TextArray({"p", "q"})}, S, {"p", "q"}},
        WriteCase{"CopyArray", {TextArray({"", ""}), IntArray({"7", "8"})}, S, {"7", "8"}},
        WriteCase{"CopyArray", {IntArray({"1", "1"}), {VariableType::Uint, {"5", "6"}, true}}, I, {"1", "1"}},
        WriteCase{"RemoveArrayElement", {IntArray({"1", "2", "3"}), arg::Int(0)}, I, {"2", "3", "0"}},
        WriteCase{"RemoveArrayElement", {IntArray({"1", "2", "3"}), arg::Int(2)}, I, {"1", "2", "0"}},
        WriteCase{"RemoveArrayElement", {FloatArray({"0.5", "1.5"}), arg::Int(0)}, F, {"1.500000", "0.000000"}},
        WriteCase{"RemoveArrayElement", {TextArray({"a", "b", "c"}), arg::Int(1)}, S, {"a", "c", ""}},
        WriteCase{"RemoveArrayElement", {{VariableType::Bool, {"1", "1"}, true}, arg::Int(0)}, VariableType::Bool, {"1", "1"}}));

// Target and value become text by different rules: a float target 1.5 starts as 1.500000, so
// appending int 2 gives 1.5000002, whereas a bool value is appended as 1.000000 although its
// ToString text is one character long. AppendString takes a text value literally, percent signs
// included. AppendStringFormatted converts the value to what the format asks for: 2.7 under %d is
// cut to 2, 5 under %.1f becomes 5.0, and 42 under %s becomes its digits. A doubled percent sign
// takes no value, so "%x %% %%" still has one conversion.
INSTANTIATE_TEST_SUITE_P(
    Strings, CoreWrites,
    testing::Values(
        WriteCase{"AppendString", {arg::Text("a"), arg::Int(5)}, S, {"a5"}},
        WriteCase{"AppendString", {arg::Text("a"), arg::Float("0.5")}, S, {"a0.500000"}},
        WriteCase{"AppendString", {arg::Text("a"), arg::Text("%s%n")}, S, {"a%s%n"}},
        WriteCase{"AppendString", {arg::Int(7), arg::Text("x")}, S, {"7x"}},
        WriteCase{"AppendString", {arg::Text("a"), Of(VariableType::Bool, "1")}, S, {"a1.000000"}},
        // An int value "%d", any other number (and an undefined value) "%f" of its float.
        WriteCase{"AppendString", {arg::Text("a"), arg::Int(-2147483647 - 1)}, S, {"a-2147483648"}},
        WriteCase{"AppendString", {arg::Text("a"), Of(VariableType::Uint, "5")}, S, {"a5.000000"}},
        WriteCase{"AppendString", {arg::Text("a"), Of(VariableType::Undefined, "")}, S, {"a0.000000"}},
        // A target of another kind starts from its ToString text and becomes a string.
        WriteCase{"AppendString", {arg::Float("1.5"), arg::Int(2)}, S, {"1.5000002"}},
        WriteCase{"AppendString", {Of(VariableType::Undefined, ""), arg::Text("x")}, S, {"x"}},
        WriteCase{"AppendString", {arg::Text("0123456789abcd"), arg::Text("efgh")}, S, {"0123456789abcdefgh"}},
        WriteCase{"AppendStringFormatted", {arg::Int(7), arg::Int(5), arg::Text("%d")}, S, {"75"}},
        WriteCase{"AppendStringFormatted", {arg::Text("x="), arg::Int(5), arg::Text("%03d")}, S, {"x=005"}},
        WriteCase{"AppendStringFormatted", {arg::Text(""), arg::Float("0.5"), arg::Text("%.2f!")}, S, {"0.50!"}},
        WriteCase{"AppendStringFormatted", {arg::Text(""), arg::Text("ab"), arg::Text("[%-4s]")}, S, {"[ab  ]"}},
        WriteCase{"AppendStringFormatted", {arg::Text(""), arg::Int(1), arg::Text("100%%")}, S, {"100%"}},
        WriteCase{"AppendStringFormatted", {arg::Text(""), arg::Int(255), arg::Text("%x %% %%")}, S, {"ff % %"}},
        WriteCase{"AppendStringFormatted", {arg::Text(""), arg::Float("2.5"), arg::Text("%lf")}, S, {"2.500000"}},
        // The value is handed over as the conversion asks.
        WriteCase{"AppendStringFormatted", {arg::Text(""), arg::Int(5), arg::Text("%.1f")}, S, {"5.0"}},
        WriteCase{"AppendStringFormatted", {arg::Text(""), arg::Float("2.7"), arg::Text("%d")}, S, {"2"}},
        WriteCase{"AppendStringFormatted", {arg::Text(""), arg::Int(42), arg::Text("<%s>")}, S, {"<42>"}},
        WriteCase{"AppendStringFormatted", {arg::Text("n"), arg::Int(0), arg::Text("")}, S, {"n"}}));

TEST_F(ScriptLibraryFixture, AppendStringFormattedCutsItsTextAt2047Bytes)
{
    // The target starts with one character, which separates a limit on the appended piece from a
    // limit on the whole string: the result is 2048 bytes long, not 2047.
    Variable& target = Build(arg::Text(">"));
    CallNative("AppendStringFormatted", {&target, &Build(arg::Int(0)), &Build(arg::Text("%9999d"))});
    EXPECT_EQ(target.ToString().Length(), 1u + 2047u);
}

// A target that is also the value, a constant string, and bound fields: the
// text is stored as SetString stores it, appended in place only where that
// is the same thing.
TEST_F(ScriptLibraryFixture, AppendStringStoresIntoEveryTargetAsSetStringWould)
{
    // Onto itself, growing out of the inline buffer and then the heap one.
    Variable& self = Build(arg::Text("0123456789"));
    for (int round = 0; round < 3; ++round)
    {
        // Target and value are one Variable here, so growing the target also moves the text being
        // appended. The old text has to be read before its buffer is replaced, or the second half
        // would come from freed or overwritten memory. The rounds take the length from 10 to 20,
        // 40 and 80.
        EXPECT_FALSE(CallNative("AppendString", {&self, &self}).IsHalted()) << NewLog();
    }
    std::string expected = "0123456789";
    expected += expected;
    expected += expected;
    expected += expected;
    EXPECT_EQ(self.ToString().GetText(), expected);
    // An int used as its own value changes kind during the call: 12 is read as text for both
    // halves, and the variable ends as the string 1212.
    Variable& number = Build(arg::Int(12));
    CallNative("AppendString", {&number, &number});
    EXPECT_EQ(number.GetKind(), VariableType::String);
    EXPECT_STREQ(number.ToString().GetText(), "1212");

    Variable& constant = Build(arg::Text("kept"));
    constant.SetConstant(true);
    CallNative("AppendString", {&constant, &Build(arg::Int(1))});
    CallNative("AppendStringFormatted", {&constant, &Build(arg::Int(1)), &Build(arg::Text("%d"))});
    EXPECT_STREQ(constant.ToString().GetText(), "kept");

    String textField("ab");
    Variable& boundText = values.emplace_back();
    boundText.Bind(&textField);
    CallNative("AppendString", {&boundText, &Build(arg::Int(5))});
    EXPECT_STREQ(textField.GetText(), "ab5");
    // The write must go through the binding; swapping it for a private string would cut the
    // variable off from the field for later writes.
    EXPECT_TRUE(boundText.IsBound());

    // A bound int keeps its kind: the text is read back as a number.
    int32_t intField = 12;
    Variable& boundInt = values.emplace_back();
    boundInt.Bind(&intField);
    // The field's 12 becomes text, grows to 123 with the 3 appended, and is converted back into
    // the int. An unbound int turns into a string instead, as the 7x row of the table shows.
    CallNative("AppendString", {&boundInt, &Build(arg::Int(3))});
    EXPECT_EQ(boundInt.GetKind(), VariableType::Int);
    EXPECT_EQ(intField, 123);
}

TEST_F(ScriptLibraryFixture, AWriteIntoAConstantChangesNothing)
{
    Variable& pi = *globals.Get("PI");
    CallNative("AppendString", {&pi, &Build(arg::Text("x"))});
    // Both limits lie below the value of PI, so a Clamp that wrote its result would leave 1.
    CallNative("Clamp", {&pi, &Build(arg::Int(0)), &Build(arg::Int(1))});
    EXPECT_EQ(pi.GetKind(), VariableType::Float);
    EXPECT_EQ(pi.GetFloat(), 3.1415927f);
}

TEST_F(ScriptLibraryFixture, RandomArrayFillsAPermutationOfItsRange)
{
    // A fixed seed makes a failure repeatable; the checks below would hold for any seed.
    SeedRandom(1234);
    Variable& whole = Build(IntArray({"0", "0", "0", "0", "0"}));
    CallNative("RandomArray", {&whole, &Build(arg::Int(1)), &Build(arg::Int(5))});
    std::vector<std::string> texts = Texts(whole);
    // Sorting as text is enough because each value has one digit; a 10 among them would sort
    // before 2.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4", "5"}));

    Variable& part = Build(IntArray({"0", "0", "0", "0", "0"}));
    CallNative("RandomArray", {&part, &Build(arg::Int(1)), &Build(arg::Int(10))});
    std::set<int> seen;
    for (uint16_t i = 0; i < 5; ++i)
    {
        const int value = part.GetElement(i)->GetNumber();
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 10);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 5u);
}

// The shuffle swaps entry k with r mod (k + 1), r widened by 15 bits at a
// time while it cannot reach k: this replays it on the shared generator.
TEST_F(ScriptLibraryFixture, RandomArrayShufflesWithTheSharedGenerator)
{
    // Larger than 32768, the number of values one 15-bit draw can give, so the late steps need the
    // widened draw. A smaller count would leave the widening untested.
    constexpr int Count = 40000;
    std::vector<int> expected(Count);
    for (int k = 0; k < Count; ++k)
    {
        expected[static_cast<size_t>(k)] = -20000 + k;
    }
    SeedRandom(77);
    // Entry 0 could only swap with itself and takes no draw; starting at 0 would shift the whole
    // random sequence by one.
    for (int k = 1; k < Count; ++k)
    {
        uint64_t r = static_cast<uint64_t>(Random15());
        uint64_t largest = 0x7FFF;
        // Up to k = 32766 one draw is enough. At k = 32767 the divisor k + 1 is 32768 and exceeds
        // 32767, so a second draw follows and largest becomes 1073741823, which covers all
        // remaining steps.
        while (largest < static_cast<uint64_t>(k + 1))
        {
            r = (r << 15) | static_cast<uint64_t>(Random15());
            largest = (largest << 15) | 0x7FFF;
        }
        // The remainder can equal k itself, which leaves the entry in place; ruling that out would
        // produce a different shuffle.
        std::swap(expected[static_cast<size_t>(k)], expected[static_cast<size_t>(r % static_cast<uint64_t>(k + 1))]);
    }
    // The next draw marks how far the generator has moved: 39999 first draws and 7233 second ones,
    // 47232 in all.
    const int after = Random15();

    SeedRandom(77);
    // Three elements receive only the head of the shuffled range, but the native must still
    // shuffle all 40000 values, because late swaps can reach the first entries.
    Variable& array = Build(FloatArray({"0", "0", "0"}));
    CallNative("RandomArray", {&array, &Build(arg::Int(-20000)), &Build(arg::Int(19999))});
    EXPECT_EQ(Texts(array), (std::vector<std::string>{std::to_string(expected[0]) + ".000000",
                                                       std::to_string(expected[1]) + ".000000",
                                                       std::to_string(expected[2]) + ".000000"}));
    // Fails if the native took more or fewer draws than the replay, for example by stopping once
    // its three elements were filled.
    EXPECT_EQ(Random15(), after);
}

} // namespace
} // namespace velmar
