// Quaternion: the Hamilton product, rotation of vectors, the matrix layout
// and its inverse in both directions, Euler angles with the pole thresholds,
// and the spherical blend.
#include "Foundation/MathUtil.h"
#include "Foundation/Matrix3.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Quaternion.h"
#include "Foundation/Vector3.h"

#include "Foundation/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar
{
namespace
{

using test::Near;

// The axis is taken by value and normalised here because FromAxisAngle uses it as given: an axis
// of length 2 would double x, y and z.
Quaternion AxisAngle(float angle, Vector3 axis)
{
    axis.Normalise();
    Quaternion q;
    q.FromAxisAngle(angle, axis);
    return q;
}

// q and -q are the same rotation.
testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b)
{
    // A negative dot product means the two lie on opposite sides, so b is negated before
    // comparing. For a = (0, 1, 0, 0) and b = (0, -1, 0, 0) the dot is -1, and the negated b
    // equals a.
    if (Quaternion::Dot(a, b) < 0.0f)
        return Near(a, Quaternion(-b.w, -b.x, -b.y, -b.z), 2e-5f);
    return Near(a, b, 2e-5f);
}

TEST(Quaternion, MultiplyIsTheHamiltonProductWithThisOnTheLeft)
{
    const Quaternion i(0.0f, 1.0f, 0.0f, 0.0f);
    const Quaternion j(0.0f, 0.0f, 1.0f, 0.0f);
    // Arguments are in the order w, x, y, z, so this says ij = k, and the next line ji = -k.
    // Swapped operands would flip both signs.
    EXPECT_TRUE(Near(i.Multiply(j), Quaternion(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(Near(j.Multiply(i), Quaternion(0.0f, 0.0f, 0.0f, -1.0f)));
    // The w part is 1*5 - 2*6 - 3*7 - 4*8 = -60, and the x part 1*6 + 2*5 + 3*8 - 4*7 = 12.
    EXPECT_TRUE(Near(Quaternion(1, 2, 3, 4).Multiply(Quaternion(5, 6, 7, 8)), Quaternion(-60, 12, 30, 24)));
}

TEST(Quaternion, AProductsMatrixAppliesTheRightFactorFirst)
{
    const Quaternion a = AxisAngle(0.8f, Vector3(1.0f, 2.0f, 0.5f));
    const Quaternion b = AxisAngle(-1.7f, Vector3(0.0f, 1.0f, 3.0f));
    Matrix4 ma;
    Matrix4 mb;
    Matrix4 mab;
    a.ToMatrix4(ma);
    b.ToMatrix4(mb);
    a.Multiply(b).ToMatrix4(mab);
    // The order reverses: the quaternion product ab applies b first, and the matching matrix
    // product has b's matrix on the left. Code that swaps between the two forms must swap the
    // factors as well.
    EXPECT_TRUE(Near(mab, mb * ma));
}

class QuaternionRotation : public testing::TestWithParam<Quaternion>
{
};

TEST_P(QuaternionRotation, RotateVectorEqualsMultiplyingByTheMatrix)
{
    Quaternion q = GetParam();
    q.Normalise();
    Matrix4 m;
    q.ToMatrix4(m);
    // Two basis vectors check single axes; the third mixes all three components with different
    // sizes and signs, so a transposed or misplaced matrix element shows up.
    for (const Vector3& v : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.3f, -2.0f, 5.0f)})
        EXPECT_TRUE(Near(q.RotateVector(v), m.RotateVector(v), 2e-5f));
}

TEST_P(QuaternionRotation, MatrixRoundTripsGiveTheSameRotation)
{
    Quaternion q = GetParam();
    q.Normalise();

    Matrix3 m3;
    q.ToMatrix3(m3);
    Quaternion back3;
    back3.FromMatrix3(m3);
    // A matrix does not record the quaternion's sign, so the result may come back as -q and is
    // compared as a rotation.
    EXPECT_TRUE(SameRotation(back3, q));

    Matrix4 m4;
    q.ToMatrix4(m4);
    m4.SetTranslation(Vector3(4.0f, 5.0f, 6.0f)); // ignored on the way back
    Quaternion back4;
    back4.FromMatrix4(m4);
    EXPECT_TRUE(SameRotation(back4, q));
}

// Includes half turns about each axis and about diagonals, which take the
// branch for a non-positive trace with each diagonal element largest in turn.
INSTANTIATE_TEST_SUITE_P(Rotations, QuaternionRotation,
                         testing::Values(Quaternion(), AxisAngle(0.7f, Vector3(1, 0, 0)),
                                         AxisAngle(-2.0f, Vector3(0, 1, 0)), AxisAngle(1.3f, Vector3(0, 0, 1)),
                                         AxisAngle(Pi, Vector3(1, 0, 0)), AxisAngle(Pi, Vector3(0, 1, 0)),
                                         AxisAngle(Pi, Vector3(0, 0, 1)), AxisAngle(3.0f, Vector3(1, 1, 0)),
                                         AxisAngle(3.0f, Vector3(0.2f, -1, 0.3f)),
                                         AxisAngle(2.5f, Vector3(0.1f, 0.2f, -1))));

TEST(Quaternion, AxisAngleAboutXGivesTheRotationXMatrix)
{
    Quaternion q;
    q.FromAxisAngle(0.6f, Vector3(1.0f, 0.0f, 0.0f));
    Matrix4 fromQuaternion;
    q.ToMatrix4(fromQuaternion);
    Matrix4 rotation;
    rotation.RotationX(0.6f);
    EXPECT_TRUE(Near(fromQuaternion, rotation));

    Quaternion unnormalisedAxis;
    // The axis is not normalised by the call: y becomes 2 sin(pi/4), about 1.414, and the result
    // is not a unit quaternion.
    unnormalisedAxis.FromAxisAngle(HalfPi, Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_FLOAT_EQ(unnormalisedAxis.y, 2.0f * std::sin(HalfPi / 2.0f));
}

TEST(Quaternion, NormaliseAndInvertOfZeroGiveTenToTheTwelve)
{
    Quaternion zero(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(zero.Normalise(), 0.0f);
    // The tolerance is 0, so these exact values are required. The returned length of 0 is the
    // caller's only direct sign that the input had no direction.
    EXPECT_TRUE(Near(zero, Quaternion(1e12f, 1e12f, 1e12f, 1e12f), 0.0f));

    Quaternion alsoZero(0.0f, 0.0f, 0.0f, 0.0f);
    alsoZero.Invert();
    EXPECT_TRUE(Near(alsoZero, Quaternion(1e12f, 1e12f, 1e12f, 1e12f), 0.0f));

    Quaternion q(0.0f, 3.0f, 0.0f, 4.0f);
    // Returns the length before scaling, 5 for the parts 3 and 4, which then become 0.6 and 0.8.
    EXPECT_FLOAT_EQ(q.Normalise(), 5.0f);
    EXPECT_TRUE(Near(q, Quaternion(0.0f, 0.6f, 0.0f, 0.8f)));
}

TEST(Quaternion, InvertOfAUnitQuaternionUndoesIt)
{
    const Quaternion q = AxisAngle(1.1f, Vector3(1.0f, -1.0f, 2.0f));
    Quaternion inverse = q;
    inverse.Invert();
    EXPECT_TRUE(Near(q.Multiply(inverse), Quaternion()));

    // Divided by the length, not its square: the conjugate scaled by 1/2 here.
    Quaternion twice(2.0f, 0.0f, 0.0f, 0.0f);
    // The true inverse would have w = 0.5. Dividing by the length gives 1, so Invert undoes a
    // rotation only for unit quaternions.
    twice.Invert();
    EXPECT_TRUE(Near(twice, Quaternion(1.0f, 0.0f, 0.0f, 0.0f)));
}

TEST(Quaternion, FromTwoVectorsIsTheShortestRotationBetweenThem)
{
    Quaternion q;
    q.FromTwoVectors(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(Near(q.RotateVector(Vector3(1.0f, 0.0f, 0.0f)), Vector3(0.0f, 1.0f, 0.0f)));
    // The z axis is perpendicular to both vectors and must stay put. This rules out other
    // rotations that also carry x to y but add a twist.
    EXPECT_TRUE(Near(q.RotateVector(Vector3(0.0f, 0.0f, 1.0f)), Vector3(0.0f, 0.0f, 1.0f)));

    Quaternion opposite;
    // Opposite vectors have no single shortest rotation, and the result is the same 1e12 filling
    // as for a zero quaternion. Callers must handle this case themselves.
    opposite.FromTwoVectors(Vector3(1.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Near(opposite, Quaternion(1e12f, 1e12f, 1e12f, 1e12f), 0.0f));
}

TEST(Quaternion, FromEulerAnglesIsRollAfterYawAfterPitchComposed)
{
    const Vector3 angles(0.4f, -1.2f, 0.9f);
    Quaternion euler;
    euler.FromEulerAngles(angles);
    const Quaternion qx = AxisAngle(angles.x, Vector3(1, 0, 0));
    const Quaternion qy = AxisAngle(angles.y, Vector3(0, 1, 0));
    const Quaternion qz = AxisAngle(angles.z, Vector3(0, 0, 1));
    // The rightmost factor acts first, so the turn about x comes first, then y, then z.
    EXPECT_TRUE(Near(euler, qz.Multiply(qy).Multiply(qx)));
}

// Only one angle is non-zero at a time. ToEulerAngles takes z from the arcsine of 2(xy + zw),
// which for angles built by FromEulerAngles is sin z cos y, so z is not recovered once y is turned
// as well.
class QuaternionSingleAxisEuler : public testing::TestWithParam<Vector3>
{
};

TEST_P(QuaternionSingleAxisEuler, ToEulerAnglesReadsBackASingleAxisRotation)
{
    const Vector3 angles = GetParam();
    Quaternion q;
    q.FromEulerAngles(angles);
    Vector3 back;
    q.ToEulerAngles(back);
    EXPECT_TRUE(Near(back, angles, 2e-5f));
}

// The z values stay within a quarter turn either way, the range an arcsine can return; y may go
// further, as -2.8 shows.
INSTANTIATE_TEST_SUITE_P(Angles, QuaternionSingleAxisEuler,
                         testing::Values(Vector3(0.3f, 0, 0), Vector3(-1.2f, 0, 0), Vector3(0, 0.4f, 0),
                                         Vector3(0, -2.8f, 0), Vector3(0, 0, 0.5f), Vector3(0, 0, -1.4f)));

// x = y = 1, z = 0: m = xy = 1 and n = 2 + w^2, so w picks the ratio m / n.
Quaternion WithPoleRatio(float ratio, float sign)
{
    // For ratio 0.4995, 1 / 0.4995 - 2 is about 0.002, so w is about 0.0447. The ratio must be
    // above 0 and at most 0.5 or the root is undefined; the sign goes into y and so into m.
    const float w = std::sqrt(1.0f / ratio - 2.0f);
    return Quaternion(w, 1.0f, sign, 0.0f);
}

// Dividing by the squared length makes the ratio independent of scale; it lies between -0.5 and
// 0.5, the two poles.
float PoleRatio(const Quaternion& q)
{
    return (q.x * q.y + q.z * q.w) / (q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

TEST(Quaternion, ToEulerAnglesUsesThePoleThresholdsAsymmetrically)
{
    // 0.4995 is below the upper threshold 0.4999: the general branch.
    const Quaternion upper = WithPoleRatio(0.4995f, 1.0f);
    ASSERT_NEAR(PoleRatio(upper), 0.4995f, 1e-6f);
    Vector3 angles;
    upper.ToEulerAngles(angles);
    // The arcsine of 0.999 is about 1.526, just short of the quarter turn that the pole branch
    // would have given.
    EXPECT_NEAR(angles.z, std::asin(2.0f * PoleRatio(upper)), 1e-6f);
    EXPECT_LT(angles.z, HalfPi);

    // -0.4995 is below the lower threshold -0.499: the pole branch.
    const Quaternion lower = WithPoleRatio(0.4995f, -1.0f);
    ASSERT_NEAR(PoleRatio(lower), -0.4995f, 1e-6f);
    lower.ToEulerAngles(angles);
    // The pole branch sets pitch to 0 and roll to exactly minus a quarter turn, leaving yaw to
    // carry the rest, here about -3.05.
    EXPECT_TRUE(Near(angles, Vector3(0.0f, -2.0f * std::atan2(lower.x, lower.w), -HalfPi)));
}

TEST(Quaternion, ToEulerAnglesAtThePolesFixesPitchAndRoll)
{
    Vector3 angles;
    // With w = 0 the ratio is exactly 0.5, and yaw is 2 atan2(1, 0), which is pi.
    Quaternion(0.0f, 1.0f, 1.0f, 0.0f).ToEulerAngles(angles);
    EXPECT_TRUE(Near(angles, Vector3(0.0f, Pi, HalfPi)));

    Quaternion(0.0f, 1.0f, -1.0f, 0.0f).ToEulerAngles(angles);
    EXPECT_TRUE(Near(angles, Vector3(0.0f, -Pi, -HalfPi)));
}

TEST(Quaternion, SlerpOfQAndMinusQTakesTheShorterArc)
{
    const Quaternion q = AxisAngle(0.9f, Vector3(0.3f, 1.0f, -0.2f));
    const Quaternion minusQ(-q.w, -q.x, -q.y, -q.z);
    Quaternion blend;
    blend.Slerp(q, minusQ, 0.5f);
    // The dot product is -1, so one input has to be negated before blending. Mixing q and -q
    // equally as they stand would cancel to zero.
    EXPECT_TRUE(Near(blend, q));
}

TEST(Quaternion, SlerpFollowsTheArcAtConstantSpeed)
{
    const Vector3 axis(0.0f, 1.0f, 0.0f);
    Quaternion blend;
    blend.Slerp(Quaternion(), AxisAngle(2.0f, axis), 0.25f);
    // A quarter of the 2 radian turn is 0.5 radians about the same axis.
    EXPECT_TRUE(Near(blend, AxisAngle(0.5f, axis)));

    blend.Slerp(Quaternion(), AxisAngle(2.0f, axis), 1.0f);
    EXPECT_TRUE(Near(blend, AxisAngle(2.0f, axis)));

    // Blending into this quaternion from itself works.
    blend = Quaternion();
    blend.Slerp(blend, AxisAngle(2.0f, axis), 0.5f);
    EXPECT_TRUE(Near(blend, AxisAngle(1.0f, axis)));
}

TEST(Quaternion, SlerpOfEqualInputsBlendsLinearlyWithoutRenormalising)
{
    // The dot product of a with itself is 4, beyond what an arccosine accepts, so the blend must
    // not take that path or w would be NaN. The length stays 2 because nothing is renormalised.
    const Quaternion a(2.0f, 0.0f, 0.0f, 0.0f);
    Quaternion blend;
    blend.Slerp(a, a, 0.3f);
    ASSERT_TRUE(std::isfinite(blend.w));
    EXPECT_TRUE(Near(blend, a));

    blend.Slerp(Quaternion(1, 0, 0, 0), Quaternion(0.6f, 0.8f, 0, 0), 0.5f);
    // Here the dot is 0.6, far enough apart for the spherical weights. A linear blend would give
    // (0.8, 0.4, 0, 0), with a length of about 0.894.
    EXPECT_NEAR(blend.Length(), 1.0f, 1e-5f);
}

} // namespace
} // namespace velmar
