// Tests of the instruction set: each instruction's value rules by a table,
// the raw words, branches, indexed operands, the encoding's word counts and
// the opcode table's handlers.
#include "ZelScriptTestFixture.h"

#include "Script/ZelScriptOpcodeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace velmar
{
namespace
{

using test::Argument;
using test::Global;
using test::Local;
using test::NoIndex;
using test::Result;
using test::ZelScriptAssembler;
using Op = ZelScriptOpcodeId;

// A value of a given kind, for the tables.
struct Value
{
    // Selects which of the two fields below counts: text for String, number for the four other
    // kinds the helpers build.
    VariableType kind = VariableType::Int;
    // A double holds every int32_t, uint32_t and float value exactly, so one field serves all the
    // numeric kinds and Store can cast back without loss.
    double number = 0.0;
    // A borrowed pointer, never copied here. The characters must live until the test has run,
    // which the string literals in the table do.
    const char* text = "";
};

Value I(int32_t v)
{
    return {VariableType::Int, static_cast<double>(v), ""};
}

// Widening a float to double is exact, so 0.999f or 1.0000005f reaches Store as the float it was,
// and a NaN stays a NaN.
Value F(float v)
{
    return {VariableType::Float, static_cast<double>(v), ""};
}

Value S(const char* v)
{
    return {VariableType::String, 0.0, v};
}

Value U(uint32_t v)
{
    return {VariableType::Uint, static_cast<double>(v), ""};
}

// Bool is kept as 1.0 or 0.0 in number, and Store tests it against zero instead of casting it.
Value B(bool v)
{
    return {VariableType::Bool, v ? 1.0 : 0.0, ""};
}

// Puts a table value into a variable under the value's own kind, using the setter that belongs to
// that kind. The casts are in range only because number was filled by the helper of the same kind;
// a Value put together by hand has to keep to that.
void Store(Variable& variable, const Value& value)
{
    switch (value.kind)
    {
    case VariableType::Int:
        variable.SetInt(VariableType::Int, static_cast<int32_t>(value.number));
        break;
    case VariableType::Float:
        variable.SetFloat(VariableType::Float, static_cast<float>(value.number));
        break;
    case VariableType::Uint:
        variable.SetUint(VariableType::Uint, static_cast<uint32_t>(value.number));
        break;
    case VariableType::Bool:
        // There is no separate setter for Bool here: it goes through SetInt with the Bool kind, as
        // exactly 0 or 1.
        variable.SetInt(VariableType::Bool, value.number != 0.0 ? 1 : 0);
        break;
    // Any kind without a case of its own is written as String text. The rows use only String here,
    // so a new kind in the table needs its own case first.
    default:
        variable.SetText(VariableType::String, value.text);
        break;
    }
}

// One row of the table: an instruction, the kinds and values it starts from, and what the
// destination must hold afterwards. Instructions with fewer sources ignore the spare values, which
// the rows fill with I(0).
struct InstructionCase
{
    // Becomes the suffix of the generated test's name, so GoogleTest needs it to be unique in the
    // table and made of letters, digits and underscores only.
    const char* name;
    Op op;
    // The kind d has before the run. For Cmp and True this is the destination of the
    // AssignComparison that follows, since those two are given no destination themselves.
    VariableType destination;
    Value a;
    Value b;
    // Can differ from destination: adding I(1) and I(2) into a String leaves a Float.
    VariableType expectedKind;
    // Floats print with six decimals, so "3.000000" and "3" tell a Float from an Int as well as
    // giving the value.
    const char* expected; // the destination's ToString afterwards
};

// GoogleTest finds this by argument lookup when it prints a parameter, and shows the row's name
// instead of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const InstructionCase& c)
{
    return out << c.name;
}

// GoogleTest builds a new fixture object for each row, so the body can create d, a, b and Main
// under the same names every time.
class InstructionValueTest : public test::ZelScriptTestFixture,
                             public ::testing::WithParamInterface<InstructionCase>
{
};

// d, a and b are globals; Cmp and True leave the register, which ":=CR"
// then copies into d.
TEST_P(InstructionValueTest, StoresTheRuleValueUnderTheRuleKind)
{
    const InstructionCase& c = GetParam();
    Variable& d = MakeGlobal("d", c.destination);
    // The destination starts with a value that no row expects, 99 or "old", so an instruction that
    // stores nothing fails instead of passing on a leftover.
    Store(d, c.destination == VariableType::String  ? S("old")
             : c.destination == VariableType::Float ? F(99.0f)
                                                    : I(99));
    Variable& a = MakeGlobal("a", c.a.kind);
    Store(a, c.a);
    Variable& b = MakeGlobal("b", c.b.kind);
    Store(b, c.b);

    ZelScriptAssembler code;
    // The operand count from the opcode table decides the shape of the call: one operand is the
    // destination alone, two add a, and otherwise b follows as well.
    const int operands = GetZelScriptOpcodeInfo(c.op).operandCount;
    // Cmp and True must be picked out before the count is used. Their operands are all sources, so
    // the general branches would wrongly pass d as the first one.
    if (c.op == Op::Cmp)
    {
        code.Emit(c.op, {Global(a), Global(b)}).Emit(Op::AssignComparison, {Global(d)});
    }
    else if (c.op == Op::True)
    {
        code.Emit(c.op, {Global(a)}).Emit(Op::AssignComparison, {Global(d)});
    }
    else if (operands == 1)
    {
        code.Emit(c.op, {Global(d)});
    }
    else if (operands == 2)
    {
        code.Emit(c.op, {Global(d), Global(a)});
    }
    else
    {
        code.Emit(c.op, {Global(d), Global(a), Global(b)});
    }
    code.Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);

    ZelScriptProcessor& processor = Run(main);
    // A halt is reported together with the log, which gives the reason; the value checks below
    // still run and show what d held at that point.
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    // The text alone does not settle the kind: "1" is printed by an Int and by a String alike, as
    // in the row that compares into a String.
    EXPECT_EQ(d.GetKind(), c.expectedKind);
    EXPECT_STREQ(d.ToString().GetText(), c.expected);
}

// Compares unequal to everything, itself included, so the rows show by their expected texts how
// each instruction settles it: 0 as an int, 0 from Cmp, but true for True.
const float NaN = std::numeric_limits<float>::quiet_NaN();
// The largest int32_t, 2147483647; adding 1 must wrap to -2147483648.
const int32_t IntMax = std::numeric_limits<int32_t>::max();

// Some rows need working out. Int Mod keeps the dividend's sign: -7 = -2 * 3 - 1 gives -1. Float
// Mod floors: -7 - 3 * floor(-7 / 3) = -7 + 9 = 2. Add into an Int truncates each operand before
// adding, so 7.9 + 0.5 is 7 + 0, not 8. The float 1.0000005f lies about 4.8e-7 from 1, inside the
// margin, while 1.00001f lies about 1e-5 away, outside it. True leaves 0 for a true value and 1
// for a false one, the reverse of what Not, Or and the comparisons store.
INSTANTIATE_TEST_SUITE_P(
    Table, InstructionValueTest,
    ::testing::Values(
        // Arithmetic takes its form from the destination's kind alone.
        InstructionCase{"AddIntFloatIntoInt", Op::Add, VariableType::Int, I(7), F(0.5f), VariableType::Int, "7"},
        InstructionCase{"AddIntFloatIntoFloat", Op::Add, VariableType::Float, I(7), F(0.5f), VariableType::Float,
                        "7.500000"},
        InstructionCase{"AddTruncatesFloatsFirst", Op::Add, VariableType::Int, F(7.9f), F(0.5f), VariableType::Int,
                        "7"},
        InstructionCase{"AddIntoStringTakesTheFloatKind", Op::Add, VariableType::String, I(1), I(2),
                        VariableType::Float, "3.000000"},
        InstructionCase{"AddWrapsInThirtyTwoBits", Op::Add, VariableType::Int, I(IntMax), I(1), VariableType::Int,
                        "-2147483648"},
        InstructionCase{"AddReadsUintByItsValue", Op::Add, VariableType::Float, U(3000000000u), I(0),
                        VariableType::Float, "3000000000.000000"},
        InstructionCase{"AddReadsBoolAsOne", Op::Add, VariableType::Int, B(true), I(1), VariableType::Int, "2"},
        InstructionCase{"AddReadsNaNAsIntZero", Op::Add, VariableType::Int, F(NaN), I(5), VariableType::Int, "5"},
        InstructionCase{"AddReadsAStringAsZero", Op::Add, VariableType::Int, S("12"), I(5), VariableType::Int, "5"},
        InstructionCase{"SubInt", Op::Sub, VariableType::Int, I(3), I(10), VariableType::Int, "-7"},
        InstructionCase{"SubFloat", Op::Sub, VariableType::Float, F(1.5f), I(4), VariableType::Float, "-2.500000"},
        InstructionCase{"MulInt", Op::Mul, VariableType::Int, I(-6), F(7.9f), VariableType::Int, "-42"},
        InstructionCase{"MulFloat", Op::Mul, VariableType::Float, F(1.5f), I(3), VariableType::Float, "4.500000"},
        InstructionCase{"DivIntTruncatesTowardZero", Op::Div, VariableType::Int, I(-7), I(2), VariableType::Int,
                        "-3"},
        InstructionCase{"DivFloat", Op::Div, VariableType::Float, I(7), I(2), VariableType::Float, "3.500000"},
        InstructionCase{"DivFloatByZeroIsInfinite", Op::Div, VariableType::Float, I(1), I(0), VariableType::Float,
                        "inf"},
        InstructionCase{"ModIntHasTheSignOfTheDividend", Op::Mod, VariableType::Int, I(-7), I(3), VariableType::Int,
                        "-1"},
        InstructionCase{"ModFloatFloors", Op::Mod, VariableType::Float, I(-7), I(3), VariableType::Float,
                        "2.000000"},
        InstructionCase{"ModFloatOfFractions", Op::Mod, VariableType::Float, F(7.5f), I(2), VariableType::Float,
                        "1.500000"},
        InstructionCase{"NegateStoresUnderTheDestinationKind", Op::Negate, VariableType::Int, F(2.7f), I(0),
                        VariableType::Int, "-2"},
        InstructionCase{"NegateIntoFloat", Op::Negate, VariableType::Float, I(3), I(0), VariableType::Float,
                        "-3.000000"},
        InstructionCase{"AssignCmpStoresTheDifference", Op::AssignCmp, VariableType::Float, I(5), F(7.5f),
                        VariableType::Float, "-2.500000"},
        InstructionCase{"AssignCmpIntoInt", Op::AssignCmp, VariableType::Int, F(5.5f), I(2), VariableType::Int, "3"},
        // The comparison register through Cmp and True.
        InstructionCase{"CmpLess", Op::Cmp, VariableType::Int, I(1), F(1.5f), VariableType::Int, "-1"},
        InstructionCase{"CmpEqual", Op::Cmp, VariableType::Int, F(2.0f), I(2), VariableType::Int, "0"},
        InstructionCase{"CmpGreater", Op::Cmp, VariableType::Int, I(3), I(2), VariableType::Int, "1"},
        InstructionCase{"CmpOfNaNIsZero", Op::Cmp, VariableType::Int, F(NaN), I(2), VariableType::Int, "0"},
        InstructionCase{"CmpDifferenceIsAFloat", Op::Cmp, VariableType::Int, F(16777217.0f), I(16777216),
                        VariableType::Int, "0"},
        InstructionCase{"TrueOfNonZeroInt", Op::True, VariableType::Int, I(5), I(0), VariableType::Int, "0"},
        InstructionCase{"TrueOfZero", Op::True, VariableType::Int, I(0), I(0), VariableType::Int, "1"},
        InstructionCase{"TrueOfAStringIsFalse", Op::True, VariableType::Int, S("yes"), I(0), VariableType::Int, "1"},
        InstructionCase{"TrueOfNaNIsTrue", Op::True, VariableType::Int, F(NaN), I(0), VariableType::Int, "0"},
        InstructionCase{"TrueOfBoolEngineVariable", Op::True, VariableType::Int, B(true), I(0), VariableType::Int,
                        "0"},
        InstructionCase{"TrueOfUintEngineVariable", Op::True, VariableType::Int, U(0x80000000u), I(0),
                        VariableType::Int, "0"},
        // Comparisons with the 1e-6 margin, in double precision.
        InstructionCase{"EqualWithinTheMargin", Op::Equal, VariableType::Int, F(1.0f), F(1.0000005f),
                        VariableType::Int, "1"},
        InstructionCase{"EqualBeyondTheMargin", Op::Equal, VariableType::Int, F(1.0f), F(1.00001f),
                        VariableType::Int, "0"},
        InstructionCase{"EqualIntoFloat", Op::Equal, VariableType::Float, I(2), F(2.0f), VariableType::Float,
                        "1.000000"},
        InstructionCase{"NotEqualWithinTheMargin", Op::NotEqual, VariableType::Int, F(1.0f), F(1.0000005f),
                        VariableType::Int, "0"},
        InstructionCase{"NotEqualBeyondTheMargin", Op::NotEqual, VariableType::Int, F(1.0f), F(1.00001f),
                        VariableType::Int, "1"},
        InstructionCase{"LessWithinTheMargin", Op::Less, VariableType::Int, F(1.0f), F(1.0000005f),
                        VariableType::Int, "0"},
        InstructionCase{"Less", Op::Less, VariableType::Int, I(1), I(2), VariableType::Int, "1"},
        InstructionCase{"GreaterWithinTheMargin", Op::Greater, VariableType::Int, F(1.0000005f), F(1.0f),
                        VariableType::Int, "0"},
        InstructionCase{"Greater", Op::Greater, VariableType::Int, I(2), I(1), VariableType::Int, "1"},
        InstructionCase{"LessEqualOfEqualValues", Op::LessEqual, VariableType::Int, F(1.0f), F(1.0f),
                        VariableType::Int, "1"},
        InstructionCase{"LessEqualOfLargerValue", Op::LessEqual, VariableType::Int, F(1.0f), F(0.999f),
                        VariableType::Int, "0"},
        InstructionCase{"GreaterEqualOfEqualValues", Op::GreaterEqual, VariableType::Int, F(1.0f), F(1.0f),
                        VariableType::Int, "1"},
        InstructionCase{"GreaterEqualOfSmallerValue", Op::GreaterEqual, VariableType::Int, F(0.999f), F(1.0f),
                        VariableType::Int, "0"},
        InstructionCase{"ComparisonIntoStringStoresText", Op::Less, VariableType::String, I(1), I(2),
                        VariableType::String, "1"},
        // Logic by truth values; strings are false.
        InstructionCase{"OrOfZeroAndFloat", Op::Or, VariableType::Int, I(0), F(0.5f), VariableType::Int, "1"},
        InstructionCase{"OrOfStrings", Op::Or, VariableType::Int, S("1"), S("1"), VariableType::Int, "0"},
        InstructionCase{"AndOfBoth", Op::And, VariableType::Int, I(2), F(-1.0f), VariableType::Int, "1"},
        InstructionCase{"AndWithZero", Op::And, VariableType::Int, I(2), I(0), VariableType::Int, "0"},
        InstructionCase{"XorOfOne", Op::Xor, VariableType::Int, I(2), I(0), VariableType::Int, "1"},
        InstructionCase{"XorOfBoth", Op::Xor, VariableType::Int, I(2), I(3), VariableType::Int, "0"},
        InstructionCase{"NotOfZero", Op::Not, VariableType::Int, I(0), I(0), VariableType::Int, "1"},
        InstructionCase{"NotOfAString", Op::Not, VariableType::Int, S("abc"), I(0), VariableType::Int, "1"},
        InstructionCase{"NotIntoFloat", Op::Not, VariableType::Float, F(3.0f), I(0), VariableType::Float,
                        "0.000000"},
        // Bitwise on int values; floats are truncated first.
        InstructionCase{"BitOr", Op::BitOr, VariableType::Int, I(12), I(3), VariableType::Int, "15"},
        InstructionCase{"BitOrOfFloat", Op::BitOr, VariableType::Int, F(7.9f), I(0), VariableType::Int, "7"},
        InstructionCase{"BitAnd", Op::BitAnd, VariableType::Int, I(12), I(10), VariableType::Int, "8"},
        InstructionCase{"BitXor", Op::BitXor, VariableType::Int, I(12), I(10), VariableType::Int, "6"},
        InstructionCase{"BitXorIntoFloat", Op::BitXor, VariableType::Float, I(12), I(10), VariableType::Float,
                        "6.000000"},
        InstructionCase{"Zero", Op::Zero, VariableType::Int, I(0), I(0), VariableType::Int, "0"},
        InstructionCase{"OneIntoFloat", Op::One, VariableType::Float, I(0), I(0), VariableType::Float, "1.000000"},
        InstructionCase{"AssignConvertsToTheDestinationKind", Op::Assign, VariableType::Int, F(-2.7f), I(0),
                        VariableType::Int, "-2"},
        InstructionCase{"AssignFloatIntoString", Op::Assign, VariableType::String, F(1.5f), I(0),
                        VariableType::String, "1.500000"},
        InstructionCase{"AssignStringIntoInt", Op::Assign, VariableType::Int, S("12abc"), I(0), VariableType::Int,
                        "12"}),
    [](const ::testing::TestParamInfo<InstructionCase>& param) { return std::string(param.param.name); });

// Carries no parameter, so the tests below can use TEST_F and each build their own program.
class InstructionTest : public test::ZelScriptTestFixture
{
};

TEST_F(InstructionTest, RawWordsStoreUnderTheDestinationKind)
{
    Variable& i = MakeGlobal("i", VariableType::Int);
    Variable& f = MakeGlobal("f", VariableType::Float);
    Variable& s = MakeGlobal("s", VariableType::String);
    Variable& n = MakeGlobal("n", VariableType::Float);
    Variable& t = MakeGlobal("t", VariableType::Int);
    ZelScriptAssembler code;
    // The literals sit in the code itself and do not come from variables, yet they are converted
    // like any other source: -3.75 is truncated toward zero to -3, 7 becomes a float, and "2.5xyz"
    // gives its leading number, 2.5.
    code.AssignFloat(Global(i), -3.75f)
        .AssignInt(Global(f), 7)
        .AssignInt(Global(s), -12)
        .AssignString(Global(n), "2.5xyz")
        .AssignString(Global(t), "")
        .Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    Run(main);
    // Comparing the printed text checks value and kind together: an f turned into an Int would
    // print "7", and an s turned into a Float would print "-12.000000".
    EXPECT_STREQ(i.ToString().GetText(), "-3");
    EXPECT_STREQ(f.ToString().GetText(), "7.000000");
    EXPECT_STREQ(s.ToString().GetText(), "-12");
    EXPECT_STREQ(n.ToString().GetText(), "2.500000");
    EXPECT_STREQ(t.ToString().GetText(), "0");
}

TEST_F(InstructionTest, InlineTextsOfEveryLengthTakeTheirPaddedWordsAndNoMore)
{
    // After each text comes another instruction; a wrong advance would run
    // into the text and halt or store garbage.
    const char* texts[] = {"", "a", "ab", "abc", "abcd", "abcde", "a%d%s%n"};
    // Overwritten by each text in turn, so only the final one is left to check after the run.
    Variable& last = MakeGlobal("last", VariableType::String);
    Variable& count = IntGlobal("count", 0);
    Variable& one = IntGlobal("one", 1);
    ZelScriptAssembler code;
    // The Add after each text is the probe: it runs properly only if the processor has stepped
    // over exactly the padded words. The lengths 0 to 5 and 7 fall on both sides of a four-byte
    // word boundary.
    for (const char* text : texts)
    {
        code.AssignString(Global(last), text).Emit(Op::Add, {Global(count), Global(count), Global(one)});
    }
    code.Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    // One Add per text, so this number must change along with the texts array.
    EXPECT_EQ(count.GetNumber(), 7);
    // The last text contains printf conversions and must come back character for character, which
    // shows that it is stored as data and not used as a format.
    EXPECT_STREQ(last.GetText(), "a%d%s%n");
}

TEST_F(InstructionTest, ConstantDestinationKeepsItsValue)
{
    Variable& pi = FloatGlobal("PI", 3.1415927f);
    // The flag is set once the value is in place; from here on the instructions must leave the
    // variable alone.
    pi.SetConstant(true);
    ZelScriptAssembler code;
    // Tries two ways of writing, a raw word and a computed result. Each slip leaves its own value:
    // 3 if only the first got through, about 6.283 if only the second did, and 6 if both did.
    code.AssignInt(Global(pi), 3).Emit(Op::Add, {Global(pi), Global(pi), Global(pi)}).Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    Run(main);
    EXPECT_FLOAT_EQ(pi.GetFloat(), 3.1415927f);
}

struct BranchCase
{
    Op op;
    // Stored in x and compared with zero, so Cmp leaves this same -1, 0 or 1 in the comparison
    // register.
    int comparison;
    bool taken;
};

TEST_F(InstructionTest, EachBranchJumpsExactlyWhenItsConditionHolds)
{
    // Seven branch instructions, each with all three states of the comparison register, so a
    // condition that is wrong for just one state still shows.
    const BranchCase cases[] = {
        {Op::Branch, -1, true},          {Op::Branch, 0, true},         {Op::Branch, 1, true},
        {Op::BranchEqual, -1, false},    {Op::BranchEqual, 0, true},    {Op::BranchEqual, 1, false},
        {Op::BranchNotEqual, -1, true},  {Op::BranchNotEqual, 0, false}, {Op::BranchNotEqual, 1, true},
        {Op::BranchLess, -1, true},      {Op::BranchLess, 0, false},    {Op::BranchLess, 1, false},
        {Op::BranchGreater, -1, false},  {Op::BranchGreater, 0, false}, {Op::BranchGreater, 1, true},
        {Op::BranchLessEqual, -1, true}, {Op::BranchLessEqual, 0, true}, {Op::BranchLessEqual, 1, false},
        {Op::BranchGreaterEqual, -1, false}, {Op::BranchGreaterEqual, 0, true},
        {Op::BranchGreaterEqual, 1, true},
    };
    Variable& x = IntGlobal("x", 0);
    Variable& zero = IntGlobal("zero", 0);
    // Starts at neither outcome, so the first program has to reach one of its two assignments to
    // pass.
    Variable& taken = IntGlobal("taken", -1);
    int index = 0;
    for (const BranchCase& c : cases)
    {
        // All cases share one expectation, so the trace is what tells which instruction and state
        // failed.
        SCOPED_TRACE(std::string(GetZelScriptOpcodeInfo(c.op).name) + " with comparison " +
                     std::to_string(c.comparison));
        x.SetInt(VariableType::Int, c.comparison);
        ZelScriptAssembler code;
        // The label is used by the branch before Mark gives it a position, which makes this a
        // forward jump.
        auto target = code.NewLabel();
        // With x = -1, BranchLess jumps to the label and stores 1; with x = 0 it falls through and
        // stores 0. The first Return is essential: without it the fall-through path would run on
        // into the second assignment, and every case would look taken.
        code.Emit(Op::Cmp, {Global(x), Global(zero)})
            .Branch(c.op, target)
            .AssignInt(Global(taken), 0)
            .Return()
            .Mark(target)
            .AssignInt(Global(taken), 1)
            .Return();
        // Each round makes another function in the same fixture, so the counter keeps the names
        // apart, from "Branch0" to "Branch20".
        std::string name = "Branch" + std::to_string(index++);
        ZelScriptFunction& main = MakeFunction(name.c_str());
        code.Install(main);
        Run(main, name.c_str());
        EXPECT_EQ(taken.GetNumber(), c.taken ? 1 : 0);
    }
}

TEST_F(InstructionTest, BranchOfZeroContinuesAndABackwardBranchLoops)
{
    Variable& i = IntGlobal("i", 0);
    Variable& ten = IntGlobal("ten", 10);
    Variable& one = IntGlobal("one", 1);
    Variable& after = IntGlobal("after", 0);
    ZelScriptAssembler code;
    // Marked below before the branch that uses it, so the distance comes out negative.
    auto loop = code.NewLabel();
    // A distance of 0 must lead to the next instruction, which means that distances count from the
    // end of the branch and not from its start; otherwise this would jump to itself forever. In
    // the loop, i goes from 1 to 10; at 10 Cmp leaves 0, BranchLess is not taken and Return is
    // reached.
    code.BranchBy(Op::Branch, 0)
        .AssignInt(Global(after), 1)
        .Mark(loop)
        .Emit(Op::Add, {Global(i), Global(i), Global(one)})
        .Emit(Op::Cmp, {Global(i), Global(ten)})
        .Branch(Op::BranchLess, loop)
        .Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    Run(main);
    // Shows that the assignment right after the zero branch was neither skipped nor missed.
    EXPECT_EQ(after.GetNumber(), 1);
    EXPECT_EQ(i.GetNumber(), 10);
}

TEST_F(InstructionTest, PushAndPopKeepTheArgumentStackAndPopStopsWhenEmpty)
{
    Variable& a = IntGlobal("a", 1);
    ZelScriptAssembler code;
    // Two pushes less one pop leave a single argument.
    code.Emit(Op::Push, {Global(a)}).Emit(Op::Push, {Global(a)}).Pop(1);
    code.Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    // The count is read after the function has returned, so Return does not clear what the script
    // left on the argument stack.
    EXPECT_EQ(processor.GetArgumentCount(), 1);

    ZelScriptAssembler more;
    // Asks for three pops with one argument present. The pop has to end at an empty stack, with a
    // count of 0 and not -2, and without halting the processor.
    more.Emit(Op::Push, {Global(a)}).Pop(3).Return();
    ZelScriptFunction& other = MakeFunction("Other");
    more.Install(other);
    ZelScriptProcessor& second = Run(other, "Second");
    EXPECT_EQ(second.GetArgumentCount(), 0);
    EXPECT_FALSE(second.IsHalted());
}

TEST_F(InstructionTest, ResultOperandTakesNoWord)
{
    // ":=" with operand 1 in mode 3 and operand 2 in mode 0 is two words.
    ZelScriptAssembler code;
    code.Emit(Op::Assign, {Result(), Local(0)});
    // Size counts bytes: two words of four bytes each.
    EXPECT_EQ(code.Size(), 8u);
    ZelScriptAssembler indexed;
    // The indexed form lists a base and an index for each side. The index written next to Result()
    // is dropped together with its base, so three words remain.
    indexed.Emit(Op::AssignIndexed, {Result(), Local(0), Local(0), NoIndex()});
    // Instruction word, no base or index for the result, base and "no index".
    EXPECT_EQ(indexed.Size(), 12u);
}

TEST_F(InstructionTest, IndexedAssignmentReachesLocalArrayElementsAndGlobalElements)
{
    Variable& list = FloatArrayGlobal("list[0]", {10.0f, 20.0f, 30.0f});
    // Must be truncated to 2, which selects 30; rounding would give 3, one past the last element.
    Variable& index = FloatGlobal("index", 2.9f);
    Variable& out = MakeGlobal("out", VariableType::Float);
    Variable& seven = FloatGlobal("seven", 7.0f);
    // Locals: slot 0 a scalar, slots 1-3 an array of three, slot 4 a scalar.
    ZelScriptFunction& main = MakeFunction("Main", 0,
                                           {{VariableType::Int, 0},
                                            {VariableType::Float, 3},
                                            {VariableType::Float, 0},
                                            {VariableType::Float, 0},
                                            {VariableType::Int, 0}});
    ZelScriptAssembler code;
    // Element n of the local array lives in slot 1 + n. Index 1 therefore puts 7 in slot 2, and
    // index 2 puts list[2] = 30 in slot 3. The Add then reads those slots as plain locals, with no
    // index, which confirms the layout: 30 + 7 = 37.
    code.AssignInt(Local(0), 1)
        // local[1] := 7 (index from a local), local[2] := list[2.9] (a float index counts as 2)
        .Emit(Op::AssignIndexed, {Local(1), Local(0), Global(seven), NoIndex()})
        .AssignInt(Local(4), 2)
        .Emit(Op::AssignIndexed, {Local(1), Local(4), Global(list), Global(index)})
        // out := local[2] + local[1]
        .Emit(Op::Add, {Global(out), Local(3), Local(2)})
        .Return();
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    // The sum tells the wrong elements apart: reading list[0] would give 17 and list[1] would give
    // 27.
    EXPECT_FLOAT_EQ(out.GetFloat(), 37.0f);
}

// Drives a processor by hand, one fetch and one table handler at a time, then runs the same
// function the usual way and expects equal results.
TEST_F(InstructionTest, TableHandlersRunTheSameInstructionsAsTheLoop)
{
    Variable& x = IntGlobal("x", 5);
    Variable& y = FloatGlobal("y", 0.5f);
    Variable& z = MakeGlobal("z", VariableType::Float);
    ZelScriptAssembler code;
    code.Emit(Op::Add, {Global(z), Global(x), Global(y)})
        .Emit(Op::Mul, {Global(z), Global(z), Global(z)})
        .AssignString(Global(x), "41")
        .Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);

    const ZelScriptOpcodeTable& table = system->GetOpcodeTable();
    ZelScriptProcessor& stepper = MakeProcessor("Stepper");
    // Only enters the function; the instructions are executed by the loop below.
    stepper.Call(&main);
    int steps = 0;
    // The program has four instructions, so the limit of 10 merely keeps a processor that fails to
    // stop from hanging the test.
    while (!stepper.IsStopped() && steps < 10)
    {
        // The fetch must come first, because GetInstruction is read for the word it brings in.
        // ASSERT is used since going on after a failed fetch would decode a stale word.
        ASSERT_TRUE(stepper.FetchInstruction());
        // The opcode is the low 16 bits of the instruction word. The upper bits are masked off so
        // that they do not disturb the lookup.
        const ZelScriptOpcode* opcode = table.Get(static_cast<int32_t>(stepper.GetInstruction() & 0xFFFFu));
        // Ends the test before the pointer is used if the table has no entry for this opcode.
        ASSERT_NE(opcode, nullptr);
        // The loop itself never steps over operand words or inline text, so the handler has to
        // leave the processor ready for the next fetch.
        opcode->handler(stepper);
        ++steps;
    }
    // Add, Mul, the string assignment and Return; the last one counts too, as its handler is what
    // stops the processor.
    EXPECT_EQ(steps, 4);
    // 5 + 0.5 = 5.5, and 5.5 squared is 30.25, which a float holds exactly.
    EXPECT_FLOAT_EQ(z.GetFloat(), 30.25f);
    // The text "41" is converted to the Int kind of x.
    EXPECT_EQ(x.GetNumber(), 41);

    // The loop gives the same values.
    x.SetInt(VariableType::Int, 5);
    // Depends on x being back at 5: with the 41 left by the stepped run, z would come to 41.5
    // squared, 1722.25. Resetting z is unnecessary, as Add overwrites it before Mul reads it.
    Run(main);
    EXPECT_FLOAT_EQ(z.GetFloat(), 30.25f);
    EXPECT_EQ(x.GetNumber(), 41);
}

} // namespace
} // namespace velmar
