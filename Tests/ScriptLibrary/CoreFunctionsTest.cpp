// The core natives, row by row: results and in-place writes by tables of
// cases run through a real processor, the halts of arguments outside their
// limits, and the processor-control rows (stop, waits, CallFunction) in
// compiled code updated frame by frame.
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
    const char* text;  // and its ToString
};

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

TEST_P(CoreResults, GiveTheCallerTheRowsResult)
{
    const ResultCase& c = GetParam();
    ZelScriptProcessor& processor = CallNative(c.native, Build(c.arguments));
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    EXPECT_EQ(processor.GetReturnValue().GetKind(), c.kind);
    EXPECT_STREQ(processor.GetReturnValue().ToString().GetText(), c.text);
}

constexpr VariableType I = VariableType::Int;
constexpr VariableType F = VariableType::Float;
constexpr VariableType S = VariableType::String;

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
        EXPECT_FALSE(CallNative("AppendString", {&self, &self}).IsHalted()) << NewLog();
    }
    std::string expected = "0123456789";
    expected += expected;
    expected += expected;
    expected += expected;
    EXPECT_EQ(self.ToString().GetText(), expected);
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
    EXPECT_TRUE(boundText.IsBound());

    // A bound int keeps its kind: the text is read back as a number.
    int32_t intField = 12;
    Variable& boundInt = values.emplace_back();
    boundInt.Bind(&intField);
    CallNative("AppendString", {&boundInt, &Build(arg::Int(3))});
    EXPECT_EQ(boundInt.GetKind(), VariableType::Int);
    EXPECT_EQ(intField, 123);
}

TEST_F(ScriptLibraryFixture, AWriteIntoAConstantChangesNothing)
{
    Variable& pi = *globals.Get("PI");
    CallNative("AppendString", {&pi, &Build(arg::Text("x"))});
    CallNative("Clamp", {&pi, &Build(arg::Int(0)), &Build(arg::Int(1))});
    EXPECT_EQ(pi.GetKind(), VariableType::Float);
    EXPECT_EQ(pi.GetFloat(), 3.1415927f);
}

TEST_F(ScriptLibraryFixture, RandomArrayFillsAPermutationOfItsRange)
{
    SeedRandom(1234);
    Variable& whole = Build(IntArray({"0", "0", "0", "0", "0"}));
    CallNative("RandomArray", {&whole, &Build(arg::Int(1)), &Build(arg::Int(5))});
    std::vector<std::string> texts = Texts(whole);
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
    constexpr int Count = 40000;
    std::vector<int> expected(Count);
    for (int k = 0; k < Count; ++k)
    {
        expected[static_cast<size_t>(k)] = -20000 + k;
    }
    SeedRandom(77);
    for (int k = 1; k < Count; ++k)
    {
        uint64_t r = static_cast<uint64_t>(Random15());
        uint64_t largest = 0x7FFF;
        while (largest < static_cast<uint64_t>(k + 1))
        {
            r = (r << 15) | static_cast<uint64_t>(Random15());
            largest = (largest << 15) | 0x7FFF;
        }
        std::swap(expected[static_cast<size_t>(k)], expected[static_cast<size_t>(r % static_cast<uint64_t>(k + 1))]);
    }
    const int after = Random15();

    SeedRandom(77);
    Variable& array = Build(FloatArray({"0", "0", "0"}));
    CallNative("RandomArray", {&array, &Build(arg::Int(-20000)), &Build(arg::Int(19999))});
    EXPECT_EQ(Texts(array), (std::vector<std::string>{std::to_string(expected[0]) + ".000000",
                                                       std::to_string(expected[1]) + ".000000",
                                                       std::to_string(expected[2]) + ".000000"}));
    EXPECT_EQ(Random15(), after);
}

// ---- arguments outside their limits halt, naming the native ----------------------

struct HaltCase
{
    const char* native;
    std::vector<NativeArgument> arguments;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const HaltCase& c)
{
    return out << c.native << ": " << c.message;
}

class CoreHalts : public ScriptLibraryFixture, public testing::WithParamInterface<HaltCase>
{
};

TEST_P(CoreHalts, StopTheScriptWithTheMessage)
{
    const HaltCase& c = GetParam();
    std::vector<Variable*> arguments = Build(c.arguments);
    std::vector<std::string> before;
    for (Variable* argument : arguments)
    {
        before.push_back(argument->IsArrayHead() ? testing::PrintToString(Texts(*argument)) : argument->ToString().GetText());
    }
    ZelScriptProcessor& processor = CallNative(c.native, arguments);
    EXPECT_TRUE(processor.IsHalted());
    EXPECT_TRUE(system->GetError());
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor " + std::string(processor.GetName().GetText()) +
                            " halted in function " + c.native + ", " + c.message + "\r\nError:      " + c.native +
                            "()\r\n");
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string now = arguments[i]->IsArrayHead() ? testing::PrintToString(Texts(*arguments[i]))
                                                            : arguments[i]->ToString().GetText();
        EXPECT_EQ(now, before[i]) << "argument " << i << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CoreHalts,
    testing::Values(
        HaltCase{"RemoveArrayElement", {IntArray({"1", "2", "3"}), arg::Int(3)},
                 "RemoveArrayElement: index 3 is outside the array of 3 elements"},
        HaltCase{"RemoveArrayElement", {IntArray({"1", "2", "3"}), arg::Int(-1)},
                 "RemoveArrayElement: index -1 is outside the array of 3 elements"},
        HaltCase{"RemoveArrayElement", {arg::Int(4), arg::Int(0)},
                 "RemoveArrayElement: index 0 is outside the array of 0 elements"},
        HaltCase{"GetStringCharacter", {arg::Text("hello"), arg::Int(6)},
                 "GetStringCharacter: index 6 is outside the text of length 5"},
        HaltCase{"GetStringCharacter", {arg::Text("hello"), arg::Int(-1)},
                 "GetStringCharacter: index -1 is outside the text of length 5"},
        HaltCase{"GetSubstring", {arg::Text("hello"), arg::Int(6), arg::Int(1)},
                 "GetSubstring: start 6 is outside the text of length 5"},
        HaltCase{"GetSubstring", {arg::Text("hello"), arg::Int(-2), arg::Int(1)},
                 "GetSubstring: start -2 is outside the text of length 5"},
        HaltCase{"RandomArray", {IntArray({"0", "0", "0"}), arg::Int(1), arg::Int(2)},
                 "RandomArray: the 2 values from 1 to 2 cannot fill an array of 3 elements"},
        HaltCase{"RandomArray", {IntArray({"0"}), arg::Int(5), arg::Int(1)},
                 "RandomArray: the 0 values from 5 to 1 cannot fill an array of 1 elements"},
        HaltCase{"RandomArray", {IntArray({"0"}), arg::Int(-2147483647 - 1), arg::Int(2147483647)},
                 "RandomArray: the range from -2147483648 to 2147483647 holds more than 1048576 values"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%d %d")},
                 "AppendStringFormatted: the format \"%d %d\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%n")},
                 "AppendStringFormatted: the format \"%n\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%*d")},
                 "AppendStringFormatted: the format \"%*d\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%ld")},
                 "AppendStringFormatted: the format \"%ld\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%p")},
                 "AppendStringFormatted: the format \"%p\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%10000d")},
                 "AppendStringFormatted: the format \"%10000d\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("50%")},
                 "AppendStringFormatted: the format \"50%\" does not take one value"},
        HaltCase{"CallFunction", {arg::Text("NoSuchFunction")},
                 "CallFunction: there is no function named \"NoSuchFunction\""}));

// ---- logging --------------------------------------------------------------------------

struct PrintCase
{
    NativeArgument value;
    const char* logged;
};

std::ostream& operator<<(std::ostream& out, const PrintCase& c)
{
    return out << "Print(" << c.value << ")";
}

class CorePrint : public ScriptLibraryFixture, public testing::WithParamInterface<PrintCase>
{
};

TEST_P(CorePrint, LogsTheValueAloneAsPlainText)
{
    CallNative("Print", {&Build(GetParam().value)});
    EXPECT_EQ(NewLog(), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CorePrint,
                         testing::Values(PrintCase{arg::Int(-4), "-4\r\n"}, PrintCase{arg::Float("0.25"), "0.250000\r\n"},
                                         PrintCase{arg::Text("100%s %d%n"), "100%s %d%n\r\n"},
                                         PrintCase{Of(VariableType::Uint, "3"), ""},
                                         PrintCase{Of(VariableType::Bool, "1"), ""}));

TEST_F(ScriptLibraryFixture, OutputLogsTheDescriptionLineWithPercentSignsUnchanged)
{
    Variable& value = NewGlobal("greeting", VariableType::String);
    value.SetText(VariableType::String, "100%s %d");
    CallNative("Output", {&value});
    EXPECT_EQ(NewLog(), std::string(value.Describe().GetText()) + "\r\n");
    EXPECT_THAT(NewLog(), HasSubstr("greeting"));
    EXPECT_THAT(NewLog(), HasSubstr("\"100%s %d\""));
}

TEST_F(ScriptLibraryFixture, DebugBreakDoesNothing)
{
    ZelScriptProcessor& processor = CallNative("DebugBreak", {});
    EXPECT_FALSE(processor.IsHalted());
    EXPECT_EQ(NewLog(), "");
}

// ---- processor control, in compiled code --------------------------------------------

class CoreControl : public ScriptLibraryFixture
{
protected:
    // Main: [Push argument; Call native; Pop] ; done := 1 ; Return.
    ZelScriptFunction& CallThenMark(const char* native, Variable* argument)
    {
        ZelScriptFunction& main = CompiledFunction(("Main" + std::to_string(mainCount++)).c_str());
        ZelScriptAssembler code;
        if (argument != nullptr)
        {
            code.Emit(ZelScriptOpcodeId::Push, {test::Global(*argument)});
        }
        code.Call(Function(native));
        if (argument != nullptr)
        {
            code.Pop(1);
        }
        code.AssignInt(test::Global(done), 1).Return();
        code.Install(main);
        return main;
    }

    // Updates until done is set; the number of updates that took.
    int UpdatesUntilDone(ZelScriptProcessor& processor, float step = Frame, int limit = 100)
    {
        for (int update = 1; update <= limit; ++update)
        {
            processor.Update(nullptr, step);
            if (done.GetNumber() != 0)
            {
                return update;
            }
        }
        return -1;
    }

    Variable& done = NewGlobal("done", VariableType::Int);
    int mainCount = 0;
};

struct WaitCase
{
    const char* native;
    NativeArgument argument;
    float step;
    int updates; // until the code after the wait has run
};

std::ostream& operator<<(std::ostream& out, const WaitCase& c)
{
    out << c.native << "(";
    if (!c.argument.texts.empty())
    {
        out << c.argument;
    }
    return out << ") step " << c.step << " -> " << c.updates << " updates";
}

class CoreWaits : public CoreControl, public testing::WithParamInterface<WaitCase>
{
};

TEST_P(CoreWaits, ResumeAfterTheRowsFramesOrTime)
{
    const WaitCase& c = GetParam();
    Variable* argument = c.argument.texts.empty() ? nullptr : &BuildGlobal(c.argument);
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark(c.native, argument));
    EXPECT_EQ(UpdatesUntilDone(processor, c.step), c.updates);
    EXPECT_EQ(processor.GetFrameCounter(), c.updates);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
}

INSTANTIATE_TEST_SUITE_P(
    Waits, CoreWaits,
    testing::Values(WaitCase{"Wait", {VariableType::Int, {}, false}, Frame, 2},
                    WaitCase{"WaitFrames", arg::Int(3), Frame, 4}, WaitCase{"WaitFrames", arg::Int(1), Frame, 2},
                    WaitCase{"WaitFrames", arg::Int(0), Frame, 2}, WaitCase{"WaitFrames", arg::Int(-5), Frame, 2},
                    WaitCase{"WaitFrames", arg::Float("2.9"), Frame, 3},
                    // 0.25 is left after the first update, 0 after the second.
                    WaitCase{"WaitTime", arg::Float("0.5"), 0.25f, 3}, WaitCase{"WaitTime", arg::Float("0.6"), 0.25f, 4},
                    WaitCase{"WaitTime", arg::Float("-1"), 0.25f, 2}, WaitCase{"WaitTime", arg::Float("0"), 0.25f, 2},
                    WaitCase{"WaitTime", arg::Float("nan"), 0.25f, 2}, WaitCase{"WaitTime", arg::Int(1), 0.5f, 3}));

TEST_F(CoreControl, WaitTimeWaitsAtMostAMillionSeconds)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("WaitTime", &BuildGlobal(arg::Float("5e6"))));
    processor.Update(nullptr, Frame);
    EXPECT_EQ(processor.GetWaitSeconds(), 1000000.0f);
    EXPECT_TRUE(processor.IsYielded());
    EXPECT_EQ(UpdatesUntilDone(processor, 250000.0f), 4);
}

TEST_F(CoreControl, StopEndsTheScriptForGoodAndLogsIt)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("Stop", nullptr));
    EXPECT_EQ(UpdatesUntilDone(processor, Frame, 3), -1);
    EXPECT_TRUE(processor.IsStopped());
    EXPECT_FALSE(processor.IsHalted());
    EXPECT_EQ(NewLog(), "**** ZelScriptProcessor " + std::string(processor.GetName().GetText()) + " stopped ****\r\n");
}

TEST_F(CoreControl, CallFunctionRunsTheNamedFunctionInTheSameSliceThenGoesOn)
{
    Variable& entered = NewGlobal("entered", VariableType::Int);
    ZelScriptFunction& target = CompiledFunction("Target");
    ZelScriptAssembler targetCode;
    targetCode.AssignInt(test::Global(entered), 1).Return();
    targetCode.Install(target);

    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("CallFunction", &BuildGlobal(arg::Text("Target"))));
    EXPECT_EQ(UpdatesUntilDone(processor), 1);
    EXPECT_EQ(entered.GetNumber(), 1);
    EXPECT_EQ(processor.GetArgumentCount(), 0);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
}

// The entered function's argument base is the name argument itself.
TEST_F(CoreControl, CallFunctionOfANativeWithOneParameterHandsItTheName)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("CallFunction", &BuildGlobal(arg::Text("Print"))));
    EXPECT_EQ(UpdatesUntilDone(processor), 1);
    EXPECT_EQ(NewLog(), "Print\r\n");
}

TEST_F(CoreControl, CallFunctionOfAWaitYieldsTheCaller)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("CallFunction", &BuildGlobal(arg::Text("Wait"))));
    EXPECT_EQ(UpdatesUntilDone(processor), 2);
}

TEST_F(CoreControl, CallFunctionOfAFunctionWithMoreParametersThanArgumentsHalts)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("CallFunction", &BuildGlobal(arg::Text("Clamp"))));
    EXPECT_EQ(UpdatesUntilDone(processor, Frame, 2), -1);
    EXPECT_TRUE(processor.IsHalted());
    EXPECT_THAT(NewLog(), HasSubstr("Error: ZelScriptProcessor " + std::string(processor.GetName().GetText()) + " halted"));
}

// ---- local arrays: consecutive value-stack slots -----------------------------------

TEST_F(CoreControl, ArrayNativesReadAndWriteALocalArrayInItsSlots)
{
    Variable& sum = NewGlobal("sum", VariableType::Float);
    Variable& size = NewGlobal("size", VariableType::Int);
    ZelScriptFunction& main = CompiledFunction(
        "LocalArrays", {{VariableType::Float, 3}, {VariableType::Float, 0}, {VariableType::Float, 0}, {VariableType::Float, 0}});
    ZelScriptAssembler code;
    code.AssignFloat(test::Local(0), 1.5f).AssignFloat(test::Local(1), 2.0f).AssignFloat(test::Local(2), 4.0f);
    code.AssignFloat(test::Local(3), 99.0f); // the slot after the array is not part of it
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("ArraySum")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Assign, {test::Global(sum), test::Result()});
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("ArraySize")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Assign, {test::Global(size), test::Result()});
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("ZeroArray")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("ArraySum")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Add, {test::Global(sum), test::Global(sum), test::Result()});
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(3)}).Call(Function("ArraySize")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Add, {test::Global(size), test::Global(size), test::Result()});
    code.Emit(ZelScriptOpcodeId::Return);
    code.Install(main);

    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&main);
    processor.Update(nullptr, Frame);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    EXPECT_EQ(sum.GetFloat(), 7.5f);
    EXPECT_EQ(size.GetNumber(), 3);
    EXPECT_EQ(processor.GetStackSlot(3)->GetFloat(), 99.0f);
}

} // namespace
} // namespace velmar
