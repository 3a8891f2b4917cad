// The scalar math natives, row by row through a real processor: results in
// single precision (exact where the row fixes the value), Clamp's write into
// the caller's variable, and the random rows against the shared generator.
#include "ScriptLibraryFixture.h"

#include "Foundation/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::NativeArgument;
using test::ScriptLibraryFixture;
namespace arg = test;

// A row with this as its expected value asks for a result that is not a number, as for the square
// root of -1 or the arc sine of 2.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct MathCase
{
    const char* native;
    std::vector<NativeArgument> arguments;
    // Checked before the value is read: Abs of Float -3.7 has to come back as an Int 3, not as a
    // Float 3.
    VariableType kind;
    float expected;   // NaN: not a number expected
    float tolerance;  // 0: exactly
};

std::ostream& operator<<(std::ostream& out, const MathCase& c)
{
    out << c.native << "(";
    for (size_t i = 0; i < c.arguments.size(); ++i)
    {
        out << (i > 0 ? ", " : "") << c.arguments[i];
    }
    return out << ") -> " << c.expected;
}

class MathResults : public ScriptLibraryFixture, public testing::WithParamInterface<MathCase>
{
};

// A halt or a wrong kind ends the row at once, since the value would then say nothing. Int results
// are compared as floats too, which is exact for the small numbers in the rows, such as 12.
TEST_P(MathResults, GiveTheRowsValue)
{
    const MathCase& c = GetParam();
    ZelScriptProcessor& processor = CallNative(c.native, Build(c.arguments));
    ASSERT_FALSE(processor.IsHalted()) << NewLog();
    const Variable& result = processor.GetReturnValue();
    ASSERT_EQ(result.GetKind(), c.kind);
    const float value = result.GetFloat();
    // This branch has to come first. NaN rows carry a tolerance of 0, and NaN is unequal even to
    // itself, so EXPECT_EQ would fail on a correct result.
    if (std::isnan(c.expected))
    {
        EXPECT_TRUE(std::isnan(value)) << value;
    }
    else if (c.tolerance == 0.0f)
    {
        EXPECT_EQ(value, c.expected);
    }
    else
    {
        EXPECT_NEAR(value, c.expected, c.tolerance);
    }
}

constexpr VariableType I = VariableType::Int;
constexpr VariableType F = VariableType::Float;

// Both Pow rows take their result from the second and third arguments: 2 to the 10th is 1024 and 9
// to the 0.5 is 3, while the leading 7 and 0 play no part. Angles are in degrees both ways, as Sin
// of 90 is 1 and ATan of 1 is 45. Sign has no zero result: 0 and -0 give 1. RandomInteger from 0
// to 1 must give 0, because the maximum is excluded.
INSTANTIATE_TEST_SUITE_P(
    Rows, MathResults,
    testing::Values(
        MathCase{"Squared", {arg::Float("3")}, F, 9.0f, 0},
        MathCase{"Squared", {arg::Float("-1.5")}, F, 2.25f, 0},
        MathCase{"Squared", {arg::Int(-4)}, F, 16.0f, 0},
        MathCase{"Sqrt", {arg::Float("16")}, F, 4.0f, 0},
        MathCase{"Sqrt", {arg::Int(2)}, F, 1.4142135f, 0},
        MathCase{"Sqrt", {arg::Float("-1")}, F, NaN, 0},
        MathCase{"Pow", {arg::Float("7"), arg::Float("2"), arg::Float("10")}, F, 1024.0f, 0},
        MathCase{"Pow", {arg::Float("0"), arg::Float("9"), arg::Float("0.5")}, F, 3.0f, 0},
        MathCase{"Sin", {arg::Float("90")}, F, 1.0f, 0},
        MathCase{"Sin", {arg::Float("30")}, F, 0.5f, 1e-7f},
        MathCase{"Sin", {arg::Int(-90)}, F, -1.0f, 0},
        // 90 x 0.017453292 as a float lies just past pi / 2.
        MathCase{"Cos", {arg::Float("90")}, F, -4.371139e-8f, 1e-13f},
        MathCase{"Cos", {arg::Float("0")}, F, 1.0f, 0},
        MathCase{"Tan", {arg::Float("45")}, F, 1.0f, 1e-6f},
        MathCase{"ASin", {arg::Float("1")}, F, 90.0f, 0},
        MathCase{"ASin", {arg::Float("-0.5")}, F, -30.0f, 1e-5f},
        MathCase{"ASin", {arg::Float("2")}, F, NaN, 0},
        MathCase{"ACos", {arg::Float("1")}, F, 0.0f, 0},
        MathCase{"ACos", {arg::Float("-1")}, F, 180.0f, 0},
        MathCase{"ACos", {arg::Float("1.01")}, F, NaN, 0},
        MathCase{"ATan", {arg::Float("1")}, F, 45.0f, 0},
        MathCase{"ATan", {arg::Float("-1e30")}, F, -90.0f, 0},
        MathCase{"Floor", {arg::Float("-1.5")}, F, -2.0f, 0},
        MathCase{"Floor", {arg::Float("2")}, F, 2.0f, 0},
        MathCase{"Ceil", {arg::Float("-1.5")}, F, -1.0f, 0},
        MathCase{"Ceil", {arg::Float("1.25")}, F, 2.0f, 0},
        MathCase{"RandomInteger", {arg::Int(0), arg::Int(1)}, I, 0.0f, 0},
        // An empty or reversed range gives its minimum.
        MathCase{"RandomInteger", {arg::Int(5), arg::Int(5)}, I, 5.0f, 0},
        MathCase{"RandomInteger", {arg::Int(7), arg::Int(1)}, I, 7.0f, 0},
        MathCase{"Abs", {arg::Float("-3.7")}, I, 3.0f, 0},
        MathCase{"Abs", {arg::Int(-12)}, I, 12.0f, 0},
        MathCase{"Abs", {arg::Int(12)}, I, 12.0f, 0},
        MathCase{"FloatAbs", {arg::Float("-3.7")}, F, 3.7f, 0},
        MathCase{"FloatAbs", {arg::Int(-2)}, F, 2.0f, 0},
        MathCase{"Sign", {arg::Float("0")}, F, 1.0f, 0},
        MathCase{"Sign", {arg::Float("-0")}, F, 1.0f, 0},
        MathCase{"Sign", {arg::Float("-0.001")}, F, -1.0f, 0},
        MathCase{"Sign", {arg::Float("12")}, F, 1.0f, 0},
        MathCase{"RandomFloat", {arg::Float("2"), arg::Float("2")}, F, 2.0f, 0}));

// The positive counterpart of -2147483648 is one past the largest int, so the result has to stop
// at 2147483647 instead of overflowing.
TEST_F(ScriptLibraryFixture, AbsOfTheSmallestIntIsTheLargest)
{
    const Variable& fromInt = Result("Abs", {&Build(arg::Int(std::numeric_limits<int32_t>::min()))});
    EXPECT_EQ(fromInt.GetNumber(), std::numeric_limits<int32_t>::max());
    // A float beyond the ints saturates first, then the same rule holds.
    const Variable& fromFloat = Result("Abs", {&Build(arg::Float("-1e20"))});
    EXPECT_EQ(fromFloat.GetNumber(), std::numeric_limits<int32_t>::max());
    // NaN lies on neither side of the int range, so saturation cannot settle it; the expected int
    // is 0.
    const Variable& fromNaN = Result("Abs", {&Build(arg::Float("nan"))});
    EXPECT_EQ(fromNaN.GetNumber(), 0);
}

struct ClampCase
{
    // A NativeArgument and not a plain float like the bounds, so that a row can start the variable
    // as an Int and show its kind changing.
    NativeArgument value;
    float minimum;
    float maximum;
    float expected;
};

std::ostream& operator<<(std::ostream& out, const ClampCase& c)
{
    return out << "Clamp(" << c.value << ", " << c.minimum << ", " << c.maximum << ") -> " << c.expected;
}

class MathClamp : public ScriptLibraryFixture, public testing::WithParamInterface<ClampCase>
{
};

// The outcome is read from the variable that was passed in, so the reference to it is kept across
// the call. An Int 2 between 0 and 3 must come back as Float 2: same amount, new kind.
TEST_P(MathClamp, WritesTheClampedValueIntoTheCallersVariableAsAFloat)
{
    const ClampCase& c = GetParam();
    Variable& value = Build(c.value);
    ZelScriptProcessor& processor = CallNative("Clamp", {&value, &FloatValue(c.minimum), &FloatValue(c.maximum)});
    EXPECT_FALSE(processor.IsHalted());
    EXPECT_EQ(value.GetKind(), VariableType::Float);
    EXPECT_EQ(value.GetFloat(), c.expected);
    // Clamp has no result: the caller's returnValue is untouched.
    EXPECT_EQ(processor.GetReturnValue().GetKind(), VariableType::Int);
    EXPECT_EQ(processor.GetReturnValue().GetNumber(), 0);
}

// With a minimum of 4 above a maximum of 3, both 5 and 0 give 3, so the maximum has the last word:
// min(max(0, 4), 3) is 3. Applying the bounds the other way round would give 4 in both rows.
INSTANTIATE_TEST_SUITE_P(Rows, MathClamp,
                         testing::Values(ClampCase{arg::Float("5"), 0, 3, 3.0f}, ClampCase{arg::Float("-1"), 0, 3, 0.0f},
                                         ClampCase{arg::Float("2.5"), 0, 3, 2.5f},
                                         ClampCase{arg::Float("5"), 4, 3, 3.0f}, ClampCase{arg::Float("0"), 4, 3, 3.0f},
                                         ClampCase{arg::Int(2), 0, 3, 2.0f}, ClampCase{arg::Int(9), 0, 3, 3.0f}));

// The same seed is set twice per range: first to work out 200 values straight from Random15, then
// to draw them through the native. Both passes must take two draws per value, or they drift apart.
TEST_F(ScriptLibraryFixture, RandomIntegerIsMinimumPlusThirtyRandomBitsModuloTheRange)
{
    struct Range
    {
        int32_t minimum;
        int32_t maximum;
    };
    // A width of 1 << 30 equals the number of 30-bit values, so the modulo changes nothing there.
    // The last range has a width of 4294967295, more than 30 bits hold, so its results reach no
    // further than minimum + 1073741823.
    const Range ranges[] = {{1, 7}, {-5, 5}, {0, 1 << 30}, {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}};
    for (const Range& range : ranges)
    {
        SeedRandom(99);
        std::vector<int32_t> expected;
        for (int i = 0; i < 200; ++i)
        {
            const auto a = static_cast<uint32_t>(Random15());
            const auto b = static_cast<uint32_t>(Random15());
            // The first draw forms the high bits: a = 1 and b = 2 give 32770. Drawing a and b in
            // separate statements fixes which one comes first.
            const uint32_t r = (a * 32768u + b) & 0x3FFFFFFFu;
            // Unsigned subtraction wraps where a signed one could overflow: -5 and 5 give 10, and
            // the full int range gives 4294967295.
            const uint32_t width = static_cast<uint32_t>(range.maximum) - static_cast<uint32_t>(range.minimum);
            expected.push_back(static_cast<int32_t>(static_cast<uint32_t>(range.minimum) + r % width));
        }
        SeedRandom(99);
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i)
        {
            const int32_t value = Result("RandomInteger", {&IntValue(range.minimum), &IntValue(range.maximum)}).GetNumber();
            EXPECT_EQ(value, expected[static_cast<size_t>(i)]) << range.minimum << " " << range.maximum;
            EXPECT_GE(value, range.minimum);
            EXPECT_LT(value, range.maximum);
            seen.insert(value);
        }
        if (range.minimum == 1)
        {
            EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
        }
    }
}

// The third value after the seed is noted, then the native must leave the generator right before
// it. Returning early for an empty range would make the next Random15 give the first value, and
// later draws would depend on the range.
TEST_F(ScriptLibraryFixture, RandomIntegerOfAnEmptyRangeStillDrawsTwoValues)
{
    SeedRandom(5);
    Random15();
    Random15();
    const int next = Random15();
    SeedRandom(5);
    EXPECT_EQ(Result("RandomInteger", {&IntValue(3), &IntValue(3)}).GetNumber(), 3);
    EXPECT_EQ(Random15(), next);
}

// Exact equality means the native has to use the shared generator and arrive at the very same
// float. The upper bound counts as inclusive here, unlike RandomInteger's.
TEST_F(ScriptLibraryFixture, RandomFloatIsTheSharedGeneratorsRandomFloat)
{
    SeedRandom(321);
    std::vector<float> expected;
    for (int i = 0; i < 100; ++i)
    {
        expected.push_back(RandomFloat(-2.0f, 6.0f));
    }
    SeedRandom(321);
    for (int i = 0; i < 100; ++i)
    {
        const float value = Result("RandomFloat", {&FloatValue(-2.0f), &FloatValue(6.0f)}).GetFloat();
        EXPECT_EQ(value, expected[static_cast<size_t>(i)]);
        EXPECT_GE(value, -2.0f);
        EXPECT_LE(value, 6.0f);
    }
}

} // namespace
} // namespace velmar
