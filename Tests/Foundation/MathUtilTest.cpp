// The free math helpers: clamping, signs, the float comparator, the C-style
// vector and frame functions, and the shared random-number generator.
#include "Foundation/MathUtil.h"

#include "Foundation/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace velmar
{
namespace
{

using test::ElementsNear;

// One row of the clamp table. A range may be inverted (minValue above maxValue), which is how the
// table shows the order of the two steps.
struct ClampCase
{
    float value;
    float minValue;
    float maxValue;
    float expected;
};

class ClampFloatCases : public testing::TestWithParam<ClampCase>
{
};

TEST_P(ClampFloatCases, RaisesToMinThenLowersToMax)
{
    const ClampCase c = GetParam();
    float value = c.value;
    // ClampFloat writes its result back through the first argument, so it runs on a local copy and
    // c.value stays intact for the failure message.
    ClampFloat(value, c.minValue, c.maxValue);
    EXPECT_EQ(value, c.expected) << c.value << " in [" << c.minValue << ", " << c.maxValue << "]";
}

// The first two rows fix the order. With min 3 and max 1, the value 0 is raised to 3 and then
// lowered to 1; lowering first would end at 3 instead. The rows with an ordered range would pass
// either way.
INSTANTIATE_TEST_SUITE_P(Cases, ClampFloatCases,
                         testing::Values(ClampCase{5.0f, 3.0f, 1.0f, 1.0f}, ClampCase{0.0f, 3.0f, 1.0f, 1.0f},
                                         ClampCase{2.0f, 1.0f, 3.0f, 2.0f}, ClampCase{-1.0f, 1.0f, 3.0f, 1.0f},
                                         ClampCase{4.0f, 1.0f, 3.0f, 3.0f}, ClampCase{1.0f, 1.0f, 3.0f, 1.0f}));

TEST(MathUtil, SignIsOneForZeroAndNegativeZero)
{
    EXPECT_EQ(Sign(0.0f), 1.0f);
    // Negative zero compares equal to zero, so a "below zero" test yields 1 here, while reading
    // the sign bit would yield -1.
    EXPECT_EQ(Sign(-0.0f), 1.0f);
    EXPECT_EQ(Sign(3.5f), 1.0f);
    // A tiny negative value must still count as negative: there is no tolerance band around zero.
    EXPECT_EQ(Sign(-1e-30f), -1.0f);
}

TEST(MathUtil, CompareFloatsDescendingSortsLargestFirst)
{
    float values[6] = {0.5f, -2.0f, 7.0f, 0.5f, 3.0f, -0.25f};
    // qsort puts an element first when the comparator returns a negative number, so returning -1
    // for the larger value gives descending order. The repeated 0.5 also exercises the equal case
    // inside a sort.
    std::qsort(values, 6, sizeof(float), CompareFloatsDescending);
    EXPECT_TRUE(ElementsNear(values, {7.0f, 3.0f, 0.5f, 0.5f, -0.25f, -2.0f}, 0.0f));

    const float one = 1.0f;
    const float two = 2.0f;
    EXPECT_EQ(CompareFloatsDescending(&one, &two), 1);
    EXPECT_EQ(CompareFloatsDescending(&two, &one), -1);
    EXPECT_EQ(CompareFloatsDescending(&one, &one), 0);
}

// ---------------------------------------------------------------- C-style vectors

TEST(MathUtil, CStyleVectorFunctionsAcceptAnOutputThatIsAnInput)
{
    float a[3] = {1.0f, 0.0f, 0.0f};
    const float b[3] = {0.0f, 1.0f, 0.0f};
    // The output is also the first operand. Storing the x result 0 into a[0] too early would make
    // z = a[0] * b[1] - a[1] * b[0] come out as 0 instead of 1.
    Vec3Cross(a, a, b);
    EXPECT_TRUE(ElementsNear(a, {0.0f, 0.0f, 1.0f}));

    float v[3] = {3.0f, 0.0f, 4.0f};
    // The length is 5, so the components become 3/5 and 4/5.
    Vec3Normalise(v);
    EXPECT_TRUE(ElementsNear(v, {0.6f, 0.0f, 0.8f}));
    EXPECT_FLOAT_EQ(Vec3Dot(v, v), 1.0f);

    float copy[3];
    Vec3Copy(copy, v);
    EXPECT_TRUE(ElementsNear(copy, v, 3, 0.0f));
}

TEST(MathUtil, Vec3SlerpReturnsTheFirstVectorWhenTheyAreNearlyEqual)
{
    // a.b = 0.99995, above the 0.9999 cut: a itself, even at t = 1.
    const float angle = std::acos(0.99995f);
    const float a[3] = {1.0f, 0.0f, 0.0f};
    const float b[3] = {std::cos(angle), std::sin(angle), 0.0f};
    // Going through acos and cos may round the product, so the precondition is checked before the
    // result is relied on.
    ASSERT_GE(Vec3Dot(a, b), 0.9999f);
    float out[3];
    // Plain interpolation at t = 1 would give b, whose y is about 0.01; the exact comparison with
    // a tells the two apart.
    Vec3Slerp(out, a, b, 1.0f);
    EXPECT_TRUE(ElementsNear(out, a, 3, 0.0f));
}

TEST(MathUtil, Vec3SlerpFollowsTheArc)
{
    const float a[3] = {1.0f, 0.0f, 0.0f};
    const float b[3] = {0.0f, 1.0f, 0.0f};
    float out[3];
    Vec3Slerp(out, a, b, 0.5f);
    const float s = std::sqrt(0.5f);
    EXPECT_TRUE(ElementsNear(out, {s, s, 0.0f}));
    // A third of the quarter turn is 30 degrees. Normalising a straight-line blend would give
    // about 26.6 degrees, a difference that the midpoint above cannot show.
    Vec3Slerp(out, a, b, 1.0f / 3.0f);
    EXPECT_TRUE(ElementsNear(out, {std::cos(Pi / 6.0f), std::sin(Pi / 6.0f), 0.0f}));
}

TEST(MathUtil, FrameFromDirectionBuildsTheAxesAndTransformsThroughThem)
{
    // The length of 2 makes it visible that the z axis keeps the length of the direction while x
    // and y become unit vectors.
    const float direction[3] = {0.0f, 0.0f, 2.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float position[3] = {1.0f, 2.0f, 3.0f};
    // Three axes of three floats each, then the position in elements 9 to 11.
    float frame[12];
    FrameFromDirection(frame, direction, up, position);
    // x = normalise(d x up) = (-1, 0, 0); y = normalise(d x x) = (0, -1, 0);
    // z = d unchanged.
    EXPECT_TRUE(ElementsNear(frame, {-1, 0, 0, 0, -1, 0, 0, 0, 2, 1, 2, 3}));

    const float v[3] = {1.0f, 1.0f, 1.0f};
    float rotated[3];
    // The result is v.x * x + v.y * y + v.z * z; the position takes no part.
    Vec3RotateByFrame(rotated, v, frame);
    EXPECT_TRUE(ElementsNear(rotated, {-1.0f, -1.0f, 2.0f}));
    float moved[3] = {1.0f, 1.0f, 1.0f};
    // The rotated vector (-1, -1, 2) plus the position (1, 2, 3), written over its own input.
    Vec3TransformByFrame(moved, moved, frame);
    EXPECT_TRUE(ElementsNear(moved, {0.0f, 1.0f, 5.0f}));
}

// ---------------------------------------------------------------- random numbers

TEST(MathUtil, TheGeneratorIsTheClassicLinearCongruentialSequence)
{
    // state * 214013 + 2531011, bits 16 to 30: from seed 1 the well-known
    // 41, 18467, 6334, 26500, 19169.
    SeedRandom(1);
    // First step by hand: 1 * 214013 + 2531011 = 2745024, and shifting that right by 16 bits gives
    // 41.
    const int expected[5] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(Random15(), value);
}

TEST(MathUtil, Random15CoversExactlyFifteenBits)
{
    SeedRandom(12345);
    // Each extreme starts at the opposite end of the range, so the draws have to move both.
    int lowest = 0x7FFF;
    int highest = 0;
    // A million draws over 32768 possible values average about 30 per value, and the fixed seed
    // makes the outcome repeatable.
    for (int i = 0; i < 1000000; ++i)
    {
        const int value = Random15();
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 0x7FFF);
}

TEST(MathUtil, RandomFloatTakesTheFirstDrawAsTheHighPart)
{
    SeedRandom(1);
    // (41 << 15) + 18467 = 1361955, over 2^30.
    const float expected = 2.0f + 8.0f * static_cast<float>(1361955.0 / 1073741824.0);
    // The fraction is about 0.00127, so the result lies near 2.0101. Swapping the two draws would
    // give a fraction above 0.5.
    EXPECT_FLOAT_EQ(RandomFloat(2.0f, 10.0f), expected);

    // The same seed gives the same stream; draws take two values each.
    SeedRandom(777);
    const float first = RandomFloat(0.0f, 1.0f);
    const float second = RandomFloat(0.0f, 1.0f);
    SeedRandom(777);
    EXPECT_EQ(RandomFloat(0.0f, 1.0f), first);
    EXPECT_EQ(RandomFloat(0.0f, 1.0f), second);
    SeedRandom(777);
    // Two raw draws advance the state exactly as far as one RandomFloat call, so the next float is
    // the second of the stream.
    Random15();
    Random15();
    EXPECT_EQ(RandomFloat(0.0f, 1.0f), second);
}

TEST(MathUtil, RandomFloatStaysWithinItsRange)
{
    SeedRandom(4321);
    for (int i = 0; i < 10000; ++i)
    {
        const float value = RandomFloat(-3.0f, 5.0f);
        ASSERT_GE(value, -3.0f);
        // The upper bound is inclusive because a 30-bit fraction just below 1 can round to 1.0f
        // when converted to float.
        ASSERT_LE(value, 5.0f);
    }
}

} // namespace
} // namespace velmar
