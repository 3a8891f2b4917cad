// Matrix3 and Matrix4: element layout of the rotations, product order, the
// affine and general inverses with their singular cases, the determinant, and
// the view and projection matrices against hand-computed values.
#include "Foundation/MathUtil.h"
#include "Foundation/Matrix3.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Vector3.h"

#include "Foundation/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar
{
namespace
{

using test::ElementsNear;
using test::MakeMatrix3;
using test::MakeMatrix4;
using test::Near;

// Default construction must yield the identity: the inverse tests compare their products with
// these two constants, and the determinant test expects 1 from Identity4.
const Matrix4 Identity4;
const Matrix3 Identity3;

// True when no element is an infinity or a NaN. The tests use it to tell a usable result from one
// that came out of a division by zero.
bool AllFinite(const Matrix4& m)
{
    for (float element : m.m)
        if (!std::isfinite(element))
            return false;
    return true;
}

// ---------------------------------------------------------------- rotations

TEST(Matrix4, RotationsHaveTheDirect3DLayout)
{
    // The expected matrices list elements row by row. Points are row vectors, so each of the first
    // three rows is the image of one axis; for the x rotation, y goes to (0, c, s).
    const float c = std::cos(0.3f);
    const float s = std::sin(0.3f);
    Matrix4 m;
    m.RotationX(0.3f);
    EXPECT_TRUE(Near(m, MakeMatrix4({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1})));
    // The same matrix is reused without a reset, so each rotation has to write all the elements; a
    // leftover from the x rotation would show up here.
    m.RotationY(0.3f);
    EXPECT_TRUE(Near(m, MakeMatrix4({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1})));
    m.RotationZ(0.3f);
    EXPECT_TRUE(Near(m, MakeMatrix4({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})));
}

// The parameter holds the angles by axis: x for pitch, y for yaw and z for roll.
class Matrix4Euler : public testing::TestWithParam<Vector3>
{
};

TEST_P(Matrix4Euler, FromEulerAnglesIsRollThenPitchThenYaw)
{
    const Vector3 angles = GetParam();
    Matrix4 roll;
    roll.RotationZ(angles.z);
    Matrix4 pitch;
    pitch.RotationX(angles.x);
    Matrix4 yaw;
    yaw.RotationY(angles.y);

    Matrix4 euler;
    euler.FromEulerAngles(angles);
    // The left factor acts first, so this product reads in the order of application.
    EXPECT_TRUE(Near(euler, roll * pitch * yaw));
}

// With at most one non-zero angle the order of the factors cannot matter. The last two rows turn
// about all three axes, and they are the ones that would expose a wrong order.
INSTANTIATE_TEST_SUITE_P(Angles, Matrix4Euler,
                         testing::Values(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.3f, 0.0f, 0.0f),
                                         Vector3(0.0f, -1.1f, 0.0f), Vector3(0.0f, 0.0f, 2.0f),
                                         Vector3(0.3f, 1.2f, -0.7f), Vector3(-1.4f, 2.9f, 0.5f)));

// ---------------------------------------------------------------- products

TEST(Matrix4, MultiplyAppliesTheLeftMatrixFirst)
{
    Matrix4 move;
    move.Translation(Vector3(1.0f, 2.0f, 3.0f));
    Matrix4 turn;
    turn.RotationY(HalfPi);

    // Moved to (1, 2, 3), then turned a quarter about y: x' = z, z' = -x.
    EXPECT_TRUE(Near((move * turn).TransformPoint(Vector3()), Vector3(3.0f, 2.0f, -1.0f)));
    // Turned first (nothing to turn at the origin), then moved.
    EXPECT_TRUE(Near((turn * move).TransformPoint(Vector3()), Vector3(1.0f, 2.0f, 3.0f)));
}

TEST(Matrix4, MultiplyMatchesAHandComputedProduct)
{
    // Row 0 of the product is 1 * (1, 0, 0, 0) + 2 * (3, 1, 0, 0) = (7, 2, 0, 0). Swapping the
    // factors would leave row 0 at (1, 2, 0, 0), so the result also shows the operand order.
    const Matrix4 a = MakeMatrix4({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const Matrix4 b = MakeMatrix4({1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1});
    Matrix4 product;
    product.Multiply(a, b);
    EXPECT_TRUE(Near(product, MakeMatrix4({7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1})));
}

TEST(Matrix4, MultiplyMatrix3TransformsTheFirstThreeColumnsAndCopiesTheFourth)
{
    Matrix4 m4;
    for (int i = 0; i < 16; ++i)
        m4.m[i] = static_cast<float>(i + 1);
    const Matrix3 swapXY = MakeMatrix3({0, 1, 0, 1, 0, 0, 0, 0, 2});
    Matrix4 out;
    out.MultiplyMatrix3(m4, swapXY);
    // Row 0 is (1, 2, 3, 4): the swap gives 2 and 1, the scale turns 3 into 6, and 4 is copied.
    // Row 3 is treated the same way, (13, 14, 15, 16) becoming (14, 13, 30, 16).
    EXPECT_TRUE(Near(out, MakeMatrix4({2, 1, 6, 4, 6, 5, 14, 8, 10, 9, 22, 12, 14, 13, 30, 16})));
}

TEST(Matrix4, RotateVectorIgnoresTheTranslationAndTransformPointAddsIt)
{
    Matrix4 m;
    m.RotationZ(HalfPi);
    m.SetTranslation(Vector3(10.0f, 20.0f, 30.0f));
    m.m[15] = 5.0f; // no division by w
    EXPECT_TRUE(Near(m.RotateVector(Vector3(1.0f, 0.0f, 0.0f)), Vector3(0.0f, 1.0f, 0.0f)));
    // The rotation takes the point to (0, 1, 0) and the translation is added. Dividing by the 5 in
    // element 15 would give (2, 4.2, 6) instead.
    EXPECT_TRUE(Near(m.TransformPoint(Vector3(1.0f, 0.0f, 0.0f)), Vector3(10.0f, 21.0f, 30.0f)));
}

TEST(Matrix4, ProductsAndInversesMayWriteIntoTheirOwnInput)
{
    Matrix4 a;
    a.FromEulerAngles(Vector3(0.3f, 0.6f, 0.9f));
    a.SetTranslation(Vector3(1.0f, 2.0f, 3.0f));
    // The reference result goes into a separate object, so it does not depend on whether writing
    // in place works.
    const Matrix4 squared = a * a;
    Matrix4 self = a;
    self.Multiply(self, self);
    // A tolerance of zero demands the same values bit for bit or as equal zeros: writing into an
    // operand must not alter any element still to be read.
    EXPECT_TRUE(Near(self, squared, 0.0f));

    const Matrix3 swapXY = MakeMatrix3({0, 1, 0, 1, 0, 0, 0, 0, 2});
    Matrix4 expected;
    expected.MultiplyMatrix3(a, swapXY);
    // The product above overwrote self, so each in-place case starts again from a.
    self = a;
    self.MultiplyMatrix3(self, swapXY);
    EXPECT_TRUE(Near(self, expected, 0.0f));

    Matrix4 inverse;
    ASSERT_TRUE(a.InvertAffine(inverse));
    self = a;
    ASSERT_TRUE(self.InvertAffine(self));
    EXPECT_TRUE(Near(self, inverse, 0.0f));

    // The determinant of this matrix is 15, so the in-place inversion further down can succeed.
    const Matrix3 m3 = MakeMatrix3({2, 1, 0, -1, 3, 2, 4, 0, 1});
    Matrix3 product;
    product.Multiply(m3, m3);
    Matrix3 self3 = m3;
    self3.Multiply(self3, self3);
    EXPECT_TRUE(Near(self3, product, 0.0f));
    Matrix3 inverse3;
    ASSERT_TRUE(m3.Invert(inverse3));
    self3 = m3;
    ASSERT_TRUE(self3.Invert(self3));
    EXPECT_TRUE(Near(self3, inverse3, 0.0f));
}

// ---------------------------------------------------------------- inverses

TEST(Matrix4, InvertAffineOfARotationAndTranslationUndoesIt)
{
    Matrix4 m;
    m.FromEulerAngles(Vector3(0.4f, -1.3f, 2.2f));
    m.SetTranslation(Vector3(3.0f, -4.0f, 5.0f));
    Matrix4 scale;
    scale.Scaling(Vector3(2.0f, 0.5f, 3.0f));
    // The scale acts first, then the rotation and translation. Because the scale is uneven,
    // transposing the linear part would not invert it; a real division by the determinant is
    // needed.
    const Matrix4 affine = scale * m;

    Matrix4 inverse;
    ASSERT_TRUE(affine.InvertAffine(inverse));
    // Both orders are checked, since rounding or a misplaced element could spoil one product and
    // not the other.
    EXPECT_TRUE(Near(affine * inverse, Identity4));
    EXPECT_TRUE(Near(inverse * affine, Identity4));

    // The overload without an argument replaces the matrix itself and must match the two-matrix
    // form exactly.
    Matrix4 inPlace = affine;
    ASSERT_TRUE(inPlace.InvertAffine());
    EXPECT_TRUE(Near(inPlace, inverse, 0.0f));
}

TEST(Matrix4, InvertAffineMatchesAHandComputedInverseAndResetsColumnThree)
{
    // The 7s fill column three, which the affine inverse neither reads nor keeps: the result has
    // 0, 0, 0, 1 there. The new translation is -1/2 = -0.5, -2/4 = -0.5 and -3/0.5 = -6.
    const Matrix4 m = MakeMatrix4({2, 0, 0, 7, 0, 4, 0, 7, 0, 0, 0.5f, 7, 1, 2, 3, 7});
    Matrix4 inverse;
    ASSERT_TRUE(m.InvertAffine(inverse));
    EXPECT_TRUE(Near(inverse, MakeMatrix4({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -0.5f, -0.5f, -6, 1})));
}

TEST(Matrix4, InvertAffineOfAZeroLinearPartFails)
{
    // Only the translation is non-zero, and it cannot rescue the inverse: the determinant is taken
    // from the upper 3x3 part.
    Matrix4 m = MakeMatrix4({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1});
    Matrix4 out;
    EXPECT_FALSE(m.InvertAffine(out));
    EXPECT_FALSE(m.InvertAffine());
}

TEST(Matrix4, InvertAffineOfASingularMatrixLeavesTheAdjugateAndTouchesNothingElse)
{
    // Rows 0 and 1 of the linear part are dependent; its adjugate is worked
    // out by hand.
    const Matrix4 m = MakeMatrix4({1, 2, 3, 0, 2, 4, 6, 0, 1, 0, 1, 0, 5, 6, 7, 1});
    Matrix4 out;
    // A marker value in every element shows afterwards which ones a failed inversion wrote.
    for (float& element : out.m)
        element = 9.0f;
    EXPECT_FALSE(m.InvertAffine(out));
    // The nine linear elements hold the adjugate, not divided by the determinant, which is 1*4 +
    // 2*4 + 3*(-4) = 0. Column three and the translation row keep their 9s.
    EXPECT_TRUE(Near(out, MakeMatrix4({4, -2, 0, 9, 4, -2, 0, 9, -4, 2, 0, 9, 9, 9, 9, 9}), 0.0f));

    // In place, a failure still replaces the linear part with the adjugate while the translation
    // survives. A caller that needs the original after a failure must keep its own copy.
    Matrix4 inPlace = m;
    EXPECT_FALSE(inPlace.InvertAffine());
    EXPECT_TRUE(Near(inPlace, MakeMatrix4({4, -2, 0, 0, 4, -2, 0, 0, -4, 2, 0, 0, 5, 6, 7, 1}), 0.0f));
}

TEST(Matrix4, InvertOfAKnownMatrixTimesItselfIsTheIdentity)
{
    // A projection times a view: every element in use, column 3 included.
    Matrix4 view;
    view.LookAt(Vector3(1.0f, 2.0f, -3.0f), Vector3(0.5f, 0.0f, 4.0f), Vector3(0.0f, 1.0f, 0.0f));
    Matrix4 projection;
    ASSERT_TRUE(projection.PerspectiveFov(1.0f, 1.5f, 0.5f, 100.0f));
    // World points pass through the view first. The projection makes column three differ from 0,
    // 0, 0, 1, so the affine inverse would not be enough here.
    const Matrix4 m = view * projection;

    Matrix4 inverse = m;
    inverse.Invert();
    // The wider tolerance of 2e-5 leaves room for rounding over a full inversion and a product of
    // mixed magnitudes.
    EXPECT_TRUE(Near(m * inverse, Identity4, 2e-5f));
    EXPECT_TRUE(Near(inverse * m, Identity4, 2e-5f));
}

TEST(Matrix4, InvertMatchesAHandComputedInverse)
{
    // The same linear part and translation as in the affine test, with a regular column three, so
    // the general inverse has to reach the same answer.
    Matrix4 m = MakeMatrix4({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1});
    m.Invert();
    EXPECT_TRUE(Near(m, MakeMatrix4({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -0.5f, -0.5f, -6, 1})));
}

TEST(Matrix4, InvertHandlesZerosOnTheDiagonal)
{
    // A permutation: every diagonal element is 0, so each gets a row added
    // before elimination. Its inverse is its transpose.
    const Matrix4 m = MakeMatrix4({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0});
    // Invert works in place, so m itself is kept for the transpose.
    Matrix4 inverse = m;
    inverse.Invert();
    Matrix4 transposed = m;
    transposed.Transpose();
    EXPECT_TRUE(Near(inverse, transposed));
}

TEST(Matrix4, InvertHandlesAPivotThatEliminationTurnsToZero)
{
    // The diagonal starts non-zero, but removing row 0 from row 1 leaves a 0
    // where the second pivot belongs; the matrix is still invertible.
    Matrix4 m = MakeMatrix4({1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1});
    // The input is copied before it is overwritten, for the product check at the end.
    const Matrix4 original = m;
    m.Invert();
    // Dividing by the zero pivot would leave infinities or NaNs, so this check comes first and
    // stops the test with a clear cause.
    ASSERT_TRUE(AllFinite(m));
    // Row 1 minus row 0 is (0, 0, 1, 0), with no pivot in column 1. Row 2, (0, 1, 1, 0), still has
    // a 1 there, which is why an inverse exists.
    EXPECT_TRUE(Near(m, MakeMatrix4({0, 1, -1, 0, 1, -1, 1, 0, -1, 1, 0, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(Near(original * m, Identity4));

    // A cyclic permutation reaches the same state after the diagonal row
    // additions.
    const Matrix4 cycle = MakeMatrix4({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0});
    // Unlike the earlier permutation, this one is not symmetric, so returning the input unchanged
    // would not pass as its inverse.
    Matrix4 inverse = cycle;
    inverse.Invert();
    Matrix4 transposed = cycle;
    transposed.Transpose();
    EXPECT_TRUE(Near(inverse, transposed));
}

TEST(Matrix4, InvertOfASingularMatrixYieldsNonFiniteElements)
{
    // Row 1 is twice row 0, so some pivot stays zero whatever rows are added. The failure is read
    // from the elements themselves, which is what AllFinite is for.
    Matrix4 m = MakeMatrix4({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0});
    m.Invert();
    EXPECT_FALSE(AllFinite(m));

    Matrix4 zero = MakeMatrix4({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    zero.Invert();
    EXPECT_FALSE(AllFinite(zero));
}

TEST(Matrix4, DeterminantExpandsTheFullMatrix)
{
    EXPECT_FLOAT_EQ(Identity4.Determinant(), 1.0f);
    Matrix4 diagonal;
    diagonal.Scaling(Vector3(2.0f, 3.0f, 4.0f));
    // With a last element of 5 the product of the diagonal is 2 * 3 * 4 * 5 = 120; a determinant
    // of the upper 3x3 part alone would give 24.
    diagonal.m[15] = 5.0f;
    EXPECT_FLOAT_EQ(diagonal.Determinant(), 120.0f);
    // Exchanging two rows of the identity flips the sign.
    const Matrix4 permutation = MakeMatrix4({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_FLOAT_EQ(permutation.Determinant(), -1.0f);
    // Clearing column 0 with row 0 leaves the rows (-4, -8, -12), (2, -2, 0) and (-5, -8, -10),
    // whose determinant is -80 - 160 + 312 = 72.
    const Matrix4 general = MakeMatrix4({1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2});
    EXPECT_FLOAT_EQ(general.Determinant(), 72.0f);
}

// ---------------------------------------------------------------- view and projection

TEST(Matrix4, PerspectiveFovBuildsTheLeftHandedProjection)
{
    Matrix4 m;
    ASSERT_TRUE(m.PerspectiveFov(HalfPi, 2.0f, 1.0f, 11.0f));
    // cot(pi/4) = 1: element 0 = 1/2, 10 = 11/10, 14 = -11/10.
    EXPECT_TRUE(Near(m, MakeMatrix4({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0})));

    // Points on the near and far planes land on depth 0 and 1 after the divide.
    const float nearPoint[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float farPoint[4] = {0.0f, 0.0f, 11.0f, 1.0f};
    // The pointer itself tells the two points apart when the expected depth is chosen below.
    for (const float* p : {nearPoint, farPoint})
    {
        // Row vector times matrix. Near: 1.1 - 1.1 = 0, over w = 1. Far: 12.1 - 1.1 = 11, over w =
        // 11, which is 1. The divisor w is simply the view-space z.
        const float zClip = p[2] * m.m[10] + p[3] * m.m[14];
        const float wClip = p[2] * m.m[11];
        EXPECT_NEAR(zClip / wClip, p == nearPoint ? 0.0f : 1.0f, 1e-6f);
    }
}

// One projection request and whether it should be accepted. The aspect ratio is fixed at 1 by the
// test, so it never causes a refusal.
struct PerspectiveCase
{
    float fov;
    float nearZ;
    float farZ;
    bool expected;
};

class Matrix4Perspective : public testing::TestWithParam<PerspectiveCase>
{
};

TEST_P(Matrix4Perspective, RejectsDegenerateDepthRangesAndAngles)
{
    const PerspectiveCase c = GetParam();
    Matrix4 m;
    // A marker in an element that every accepted projection overwrites; finding it afterwards
    // shows that the refusal came before any write.
    m.m[0] = 42.0f;
    EXPECT_EQ(m.PerspectiveFov(c.fov, 1.0f, c.nearZ, c.farZ), c.expected)
        << "fov " << c.fov << " near " << c.nearZ << " far " << c.farZ;
    if (!c.expected)
    {
        EXPECT_EQ(m.m[0], 42.0f) << "a refused projection leaves the matrix alone";
    }
}

// The rows bracket the limits. Depth gaps of 0.0005 in either direction are refused and 0.002 is
// accepted; a field of view of 0.0019 is refused and 0.0021 accepted. A full turn is refused like
// a zero angle, because the sine of its half-angle is also practically zero.
INSTANTIATE_TEST_SUITE_P(Cases, Matrix4Perspective,
                         testing::Values(PerspectiveCase{1.0f, 1.0f, 1.0005f, false},
                                         PerspectiveCase{1.0f, 1.0005f, 1.0f, false},
                                         PerspectiveCase{1.0f, 1.0f, 1.002f, true},
                                         PerspectiveCase{0.0f, 1.0f, 100.0f, false},
                                         PerspectiveCase{0.0019f, 1.0f, 100.0f, false},
                                         PerspectiveCase{0.0021f, 1.0f, 100.0f, true},
                                         PerspectiveCase{TwoPi, 1.0f, 100.0f, false}));

TEST(Matrix4, LookAtAlongPlusZIsATranslation)
{
    Matrix4 m;
    // The view axes coincide with the world axes, so only row 3 changes: -z.eye is 5, which puts
    // the origin five units ahead of the viewer.
    m.LookAt(Vector3(0.0f, 0.0f, -5.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(Near(m, MakeMatrix4({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1})));
}

TEST(Matrix4, LookAtAlongPlusXMatchesTheHandComputedBasis)
{
    // z = (1, 0, 0), x = up x z = (0, 0, -1), y = z x x = (0, 1, 0); the
    // columns hold x, y, z and row 3 holds -x.eye, -y.eye, -z.eye.
    Matrix4 m;
    // The up vector has length 2, yet the y axis comes out with length 1, so callers need not
    // normalise it. Row 3 is -(-4) = 4, -3 and -2.
    m.LookAt(Vector3(2.0f, 3.0f, 4.0f), Vector3(7.0f, 3.0f, 4.0f), Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_TRUE(Near(m, MakeMatrix4({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 4, -3, -2, 1})));

    // The target lies straight ahead, and +z world is to the viewer's left.
    EXPECT_TRUE(Near(m.TransformPoint(Vector3(7.0f, 3.0f, 4.0f)), Vector3(0.0f, 0.0f, 5.0f)));
    EXPECT_TRUE(Near(m.TransformPoint(Vector3(2.0f, 3.0f, 5.0f)), Vector3(-1.0f, 0.0f, 0.0f)));
}

TEST(Matrix4, LookAtAtTheTargetStaysFinite)
{
    // A zero direction takes the 1e12 path instead of producing NaN.
    Matrix4 m;
    m.LookAt(Vector3(1.0f, 1.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(AllFinite(m));
}

// ---------------------------------------------------------------- Matrix3

TEST(Matrix3, InvertOfAKnownMatrixTimesItselfIsTheIdentity)
{
    // The determinant is 2 * (3 - 0) - 1 * (-1 - 8) + 0 = 15, which the last check confirms.
    const Matrix3 m = MakeMatrix3({2, 1, 0, -1, 3, 2, 4, 0, 1});
    Matrix3 inverse;
    ASSERT_TRUE(m.Invert(inverse));
    Matrix3 product;
    product.Multiply(m, inverse);
    EXPECT_TRUE(Near(product, Identity3));
    product.Multiply(inverse, m);
    EXPECT_TRUE(Near(product, Identity3));
    EXPECT_FLOAT_EQ(m.Determinant(), 15.0f);
}

TEST(Matrix3, InvertOfASingularMatrixFailsWithTheUndividedAdjugate)
{
    const Matrix3 m = MakeMatrix3({1, 2, 3, 2, 4, 6, 1, 0, 1});
    // The same 3x3 values as in the singular Matrix4 test, hence the same adjugate by hand.
    const Matrix3 adjugate = MakeMatrix3({4, -2, 0, 4, -2, 0, -4, 2, 0});
    Matrix3 out;
    EXPECT_FALSE(m.Invert(out));
    EXPECT_TRUE(Near(out, adjugate, 0.0f));

    // The in-place form also ends up holding the adjugate after a failure, so the original values
    // are lost.
    Matrix3 inPlace = m;
    EXPECT_FALSE(inPlace.Invert());
    EXPECT_TRUE(Near(inPlace, adjugate, 0.0f));
}

TEST(Matrix3, MultiplyMatrix2TransformsTheFirstTwoColumns)
{
    const Matrix3 m = MakeMatrix3({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Matrix3 out;
    // The four numbers are the rows (1, 2) and (3, 4) of a 2x2 matrix. Row 0 becomes 1 + 3*2 = 7
    // and 2 + 4*2 = 10, and its third element 3 is kept.
    out.MultiplyMatrix2(m, 1.0f, 2.0f, 3.0f, 4.0f);
    // (m0, m1) -> (m0 + 3 m1, 2 m0 + 4 m1).
    EXPECT_TRUE(Near(out, MakeMatrix3({7, 10, 3, 19, 28, 6, 31, 46, 9})));
}

TEST(Matrix3, RotationAndTranslationActOnTwoDimensionalPoints)
{
    Matrix3 turn;
    turn.Rotation(HalfPi);
    EXPECT_TRUE(Near(turn.TransformPoint2(Vector2(1.0f, 0.0f)), Vector2(0.0f, 1.0f)));

    const Matrix3 move = MakeMatrix3({1, 0, 0, 0, 1, 0, 5, 6, 1});
    Matrix3 both;
    // The turn acts first: (1, 0) goes to (0, 1) and then to (5, 7). In the other order the point
    // would move to (6, 6) and turn to (-6, 6).
    both.Multiply(turn, move);
    EXPECT_TRUE(Near(both.TransformPoint2(Vector2(1.0f, 0.0f)), Vector2(5.0f, 7.0f)));

    Matrix3 scaled = move;
    // Scale multiplies all nine elements, the translation and the last one included, so the corner
    // element goes from 1 to 2.
    scaled.Scale(2.0f);
    EXPECT_TRUE(Near(scaled, MakeMatrix3({2, 0, 0, 0, 2, 0, 10, 12, 2})));
}

TEST(Matrix3, OrthonormaliseRebuildsUnitAxesFromRowsZeroAndOne)
{
    // Row 0 is only normalised. Row 1 loses its part along row 0, (1, 1, 0) becoming (0, 1, 0),
    // and row 2 is rebuilt from the other two.
    Matrix3 m = MakeMatrix3({2, 0, 0, 1, 1, 0, 0, 0, 9});
    m.Orthonormalise();
    EXPECT_TRUE(Near(m, Identity3));

    // Here row 2 is (7, 7, 7), which is not perpendicular to the others; merely normalising it
    // would fail the product check below.
    Matrix3 skewed = MakeMatrix3({1, 1, 0, 0, 3, 0.5f, 7, 7, 7});
    skewed.Orthonormalise();
    Matrix3 transposed = skewed;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed.m[3 * r + c] = skewed.m[3 * c + r];
    Matrix3 product;
    product.Multiply(skewed, transposed);
    // Each element of this product is the dot product of two rows, so the identity means that the
    // rows have unit length and are perpendicular to each other.
    EXPECT_TRUE(Near(product, Identity3));
    const float s = std::sqrt(0.5f);
    // Row 0 keeps its direction, (1, 1, 0) divided by the square root of 2, because the other rows
    // are adjusted to it.
    EXPECT_TRUE(ElementsNear(skewed.m, {s, s, 0}));
}

} // namespace
} // namespace velmar
