// Vector2, Vector3 and Vector4: normalisation with the zero rule, the axis
// rotations against their matrices, and the Euler-angle helpers.
#include "Foundation/MathUtil.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"
#include "Foundation/Vector4.h"

#include "Foundation/MathTestUtil.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

using test::Near;

TEST(Vector3, DefaultsToTheOrigin)
{
    const Vector3 v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    const Vector2 w;
    EXPECT_EQ(w.x, 0.0f);
    EXPECT_EQ(w.y, 0.0f);
}

TEST(Vector3, NormalisingAZeroVectorGivesTenToTheTwelveAndReportsLengthZero)
{
    // A zero length takes a path of its own: each component becomes exactly 1e12 instead of the
    // NaN that 0 / 0 would give. Callers therefore have to test the returned length, since the
    // components look like ordinary finite numbers.
    Vector3 v;
    EXPECT_EQ(v.Normalise(), 0.0f);
    EXPECT_EQ(v.x, 1e12f);
    EXPECT_EQ(v.y, 1e12f);
    EXPECT_EQ(v.z, 1e12f);

    // GetNormalised gives no length back, so with this form the 1e12 components are the only sign
    // of a zero input.
    const Vector3 copy = Vector3().GetNormalised();
    EXPECT_EQ(copy.x, 1e12f);
    EXPECT_EQ(copy.z, 1e12f);

    Vector2 w;
    EXPECT_EQ(w.Normalise(), 0.0f);
    EXPECT_EQ(w.x, 1e12f);
    EXPECT_EQ(w.y, 1e12f);
}

TEST(Vector3, NormaliseReturnsTheOldLengthAndLeavesAUnitVector)
{
    // The squares add up to 9 + 16 = 25, so the old length is 5 and the components become 3 / 5 =
    // 0.6 and 4 / 5 = 0.8.
    Vector3 v(3.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.Normalise(), 5.0f);
    EXPECT_TRUE(Near(v, Vector3(0.6f, 0.0f, 0.8f)));

    Vector2 w(-3.0f, 4.0f);
    EXPECT_FLOAT_EQ(w.Normalise(), 5.0f);
    EXPECT_TRUE(Near(w, Vector2(-0.6f, 0.8f)));

    // A tiny but non-zero vector still normalises (no reciprocal overflow).
    Vector3 tiny(3e-20f, 0.0f, 4e-20f);
    // The squared length is about 2.5e-39, and its reciprocal, 4e38, is above the largest float of
    // about 3.4e38. The length itself is 5e-20, whose reciprocal of 2e19 fits.
    EXPECT_GT(tiny.Normalise(), 0.0f);
    EXPECT_TRUE(Near(tiny, Vector3(0.6f, 0.0f, 0.8f)));
}

TEST(Vector3, LengthsDistancesAndLerp)
{
    const Vector3 a(1.0f, 2.0f, 3.0f);
    const Vector3 b(4.0f, 6.0f, 3.0f);
    // 1 + 4 + 9 = 14; the difference b - a is (3, 4, 0), which gives 9 + 16 = 25.
    EXPECT_FLOAT_EQ(a.LengthSquared(), 14.0f);
    EXPECT_FLOAT_EQ(a.DistanceSquared(b), 25.0f);
    EXPECT_TRUE(Near(Vector3::Lerp(a, b, 0.25f), Vector3(1.75f, 3.0f, 3.0f)));
    // The factor is not clamped to 1: at 2.0 the result runs past b, with x = 1 + 2 x 3 = 7 and y
    // = 2 + 2 x 4 = 10.
    EXPECT_TRUE(Near(Vector3::Lerp(a, b, 2.0f), Vector3(7.0f, 10.0f, 3.0f)));
}

struct WrapCase
{
    float input;
    float expected;
};

class Vector3Wrap : public testing::TestWithParam<WrapCase>
{
};

TEST_P(Vector3Wrap, WrapsEachComponentIntoOneTurn)
{
    const WrapCase c = GetParam();
    Vector3 v(c.input, c.input, c.input);
    v.WrapAngles();
    EXPECT_TRUE(Near(v, Vector3(c.expected, c.expected, c.expected), 2e-6f)) << "input " << c.input;
}

// The target range is half open, from 0 up to but excluding TwoPi, so a full turn maps to 0. The
// last case lies more than two turns below zero and needs three turns added, which a single
// correction by TwoPi would not achieve.
INSTANTIATE_TEST_SUITE_P(Angles, Vector3Wrap,
                         testing::Values(WrapCase{-0.5f, TwoPi - 0.5f}, WrapCase{TwoPi, 0.0f},
                                         WrapCase{0.0f, 0.0f}, WrapCase{1.0f, 1.0f},
                                         WrapCase{7.0f, 7.0f - TwoPi},
                                         WrapCase{-2.0f * TwoPi - 1.0f, TwoPi - 1.0f}));

struct RotateCase
{
    float angle;
    Vector3 v;
};

class Vector3Rotate : public testing::TestWithParam<RotateCase>
{
};

TEST_P(Vector3Rotate, AxisRotationsEqualTheirMatrices)
{
    const RotateCase c = GetParam();
    Matrix4 rx;
    rx.RotationX(c.angle);
    Matrix4 ry;
    ry.RotationY(c.angle);

    // Each rotation changes its vector in place, so both start from a fresh copy of the input and
    // the matrix is applied to the same untouched value.
    Vector3 byX = c.v;
    byX.RotateX(c.angle);
    EXPECT_TRUE(Near(byX, rx.RotateVector(c.v))) << "angle " << c.angle;

    Vector3 byY = c.v;
    byY.RotateY(c.angle);
    EXPECT_TRUE(Near(byY, ry.RotateVector(c.v))) << "angle " << c.angle;
}

// At 0 and Pi the sine is practically zero, so a wrong sine sign would go unnoticed there; 0.7 and
// -2.1 expose it.
INSTANTIATE_TEST_SUITE_P(Angles, Vector3Rotate,
                         testing::Values(RotateCase{0.0f, Vector3(1.0f, 2.0f, 3.0f)},
                                         RotateCase{0.7f, Vector3(1.0f, 2.0f, 3.0f)},
                                         RotateCase{-2.1f, Vector3(-4.0f, 0.5f, 2.0f)},
                                         RotateCase{Pi, Vector3(0.0f, 1.0f, -1.0f)}));

// Comparing with the matrices cannot reveal a turning sense that both sides share, so this fixes
// it absolutely: yaw takes +Z to +X, and RotateX takes +Y to +Z.
TEST(Vector3, QuarterTurnsFollowTheLeftHandedAxes)
{
    Vector3 forward(0.0f, 0.0f, 1.0f);
    forward.RotateY(HalfPi);
    EXPECT_TRUE(Near(forward, Vector3(1.0f, 0.0f, 0.0f)));

    Vector3 up(0.0f, 1.0f, 0.0f);
    up.RotateX(HalfPi);
    EXPECT_TRUE(Near(up, Vector3(0.0f, 0.0f, 1.0f)));
}

TEST(Vector3, MoveInDirectionFacesPlusZAtYawZeroAndLooksDownAtPositivePitch)
{
    Vector3 p;
    // The first argument holds angles, with pitch in x and yaw in y, and the second is the
    // distance added along the resulting direction.
    p.MoveInDirection(Vector3(0.0f, 0.0f, 0.0f), 2.0f);
    EXPECT_TRUE(Near(p, Vector3(0.0f, 0.0f, 2.0f)));

    Vector3 q;
    q.MoveInDirection(Vector3(0.0f, HalfPi, 0.0f), 2.0f);
    EXPECT_TRUE(Near(q, Vector3(2.0f, 0.0f, 0.0f)));

    Vector3 r(1.0f, 1.0f, 1.0f);
    // At a pitch of HalfPi the horizontal part vanishes, so the yaw of 0.3 has no effect and only
    // y moves, from 1 to 1 - 2 = -1.
    r.MoveInDirection(Vector3(HalfPi, 0.3f, 0.0f), 2.0f);
    EXPECT_TRUE(Near(r, Vector3(1.0f, -1.0f, 1.0f)));
}

class Vector3Angles : public testing::TestWithParam<Vector3>
{
};

TEST_P(Vector3Angles, DirectionToAnglesInvertsMoveInDirection)
{
    const Vector3 angles = GetParam();
    const Vector3 from(1.0f, -2.0f, 3.0f);
    Vector3 to = from;
    to.MoveInDirection(angles, 5.0f);
    const Vector3 back = Vector3::DirectionToAngles(from, to);
    // A direction carries no roll, so z is expected to be 0.
    EXPECT_TRUE(Near(back, Vector3(angles.x, angles.y, 0.0f), 2e-5f));
}

// Pitches stay within a quarter turn and yaws within half a turn either way, because beyond that
// another pair of angles describes the same direction. The yaw of -2.5 must come back negative,
// not wrapped into 0 to TwoPi.
INSTANTIATE_TEST_SUITE_P(Angles, Vector3Angles,
                         testing::Values(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.4f, 1.2f, 0.0f),
                                         Vector3(-0.9f, -2.5f, 0.0f), Vector3(1.2f, 3.0f, 0.0f)));

TEST(Vector4, FromVector3SetsWForDirectionsAndPoints)
{
    // Starting from nines shows that w is really overwritten with 0 and not merely left alone.
    Vector4 direction(9.0f, 9.0f, 9.0f, 9.0f);
    direction.FromVector3(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(direction.w, 0.0f);
    EXPECT_EQ(direction.z, 3.0f);

    Vector4 point;
    point.FromVector3(Vector3(1.0f, 2.0f, 3.0f), true);
    EXPECT_EQ(point.w, 1.0f);
}

TEST(Vector4, TransformUsesAllFourComponents)
{
    // Sixteen different entries make a swap of rows and columns visible. The vector is multiplied
    // as a row: x becomes 1 - 9 + 26 = 18, while a column product would give 1 - 3 + 8 = 6.
    Matrix4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(i + 1);
    const Vector4 v = Vector4::Transform(Vector4(1.0f, 0.0f, -1.0f, 2.0f), m);
    // Row 0 - row 2 + 2 x row 3.
    const float expected[4] = {1.0f - 9.0f + 26.0f, 2.0f - 10.0f + 28.0f, 3.0f - 11.0f + 30.0f,
                               4.0f - 12.0f + 32.0f};
    const float actual[4] = {v.x, v.y, v.z, v.w};
    EXPECT_TRUE(test::ElementsNear(actual, expected, 4));
}

} // namespace
} // namespace velmar
