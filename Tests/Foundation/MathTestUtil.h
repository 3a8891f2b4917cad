// Tolerance checks shared by the math tests: element-wise comparison of
// floats, vectors, quaternions and matrices within an absolute tolerance,
// with failure messages that print both sides.
#pragma once

#include "Foundation/Matrix3.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Quaternion.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <vector>

namespace velmar
{

// Readable parameters in test names and messages.
inline void PrintTo(const Vector3& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay in velmar beside
// the type and not move into velmar::test. The scalar part w comes first, set off by a semicolon.
inline void PrintTo(const Quaternion& q, std::ostream* os)
{
    *os << "(" << q.w << "; " << q.x << ", " << q.y << ", " << q.z << ")";
}

} // namespace velmar

namespace velmar::test
{

// An absolute limit that does not grow with the values. From 128 upwards neighbouring floats lie
// about 1.5e-5 apart, so there the default accepts only equal numbers; tests with large results
// need to pass a wider one.
constexpr float MathTolerance = 1e-5f;

// Goes through every element and reports both whole arrays on failure, so both must hold at least
// count values. Equal infinities fail too, because their difference is NaN.
inline testing::AssertionResult ElementsNear(const float* actual, const float* expected, int count,
                                             float tolerance = MathTolerance)
{
    bool ok = true;
    for (int i = 0; i < count; ++i)
    {
        // NaN never compares near, so a non-finite result always fails.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            ok = false;
    }
    if (ok)
        return testing::AssertionSuccess();
    std::ostringstream text;
    // Nine significant digits tell any two floats apart; with fewer, a failure could print the
    // same number on both sides.
    text.precision(9);
    text << "tolerance " << tolerance << "\n  actual:  ";
    for (int i = 0; i < count; ++i)
        text << actual[i] << (i + 1 < count ? ", " : "");
    text << "\n  expected:";
    for (int i = 0; i < count; ++i)
        text << " " << expected[i] << (i + 1 < count ? "," : "");
    return testing::AssertionFailure() << text.str();
}

// The list's length sets the count: actual needs at least that many elements, and any beyond it go
// unchecked.
inline testing::AssertionResult ElementsNear(const float* actual, std::initializer_list<float> expected,
                                             float tolerance = MathTolerance)
{
    const std::vector<float> values(expected);
    return ElementsNear(actual, values.data(), static_cast<int>(values.size()), tolerance);
}

inline testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                     float tolerance = MathTolerance)
{
    const float a[3] = {actual.x, actual.y, actual.z};
    const float e[3] = {expected.x, expected.y, expected.z};
    return ElementsNear(a, e, 3, tolerance);
}

inline testing::AssertionResult Near(const Vector2& actual, const Vector2& expected,
                                     float tolerance = MathTolerance)
{
    const float a[2] = {actual.x, actual.y};
    const float e[2] = {expected.x, expected.y};
    return ElementsNear(a, e, 2, tolerance);
}

// Compares the components, not the rotations: q and -q turn a vector the same way but do not pass
// as near.
inline testing::AssertionResult Near(const Quaternion& actual, const Quaternion& expected,
                                     float tolerance = MathTolerance)
{
    const float a[4] = {actual.w, actual.x, actual.y, actual.z};
    const float e[4] = {expected.w, expected.x, expected.y, expected.z};
    return ElementsNear(a, e, 4, tolerance);
}

inline testing::AssertionResult Near(const Matrix4& actual, const Matrix4& expected,
                                     float tolerance = MathTolerance)
{
    return ElementsNear(actual.m, expected.m, 16, tolerance);
}

inline testing::AssertionResult Near(const Matrix3& actual, const Matrix3& expected,
                                     float tolerance = MathTolerance)
{
    return ElementsNear(actual.m, expected.m, 9, tolerance);
}

// Expects 16 elements in the order m stores them, the order in which the matrix comparison above
// reads them back.
inline Matrix4 MakeMatrix4(std::initializer_list<float> elements)
{
    Matrix4 result;
    int i = 0;
    for (float element : elements)
        result.m[i++] = element;
    return result;
}

// Expects nine elements, again in the storage order of m.
inline Matrix3 MakeMatrix3(std::initializer_list<float> elements)
{
    Matrix3 result;
    int i = 0;
    for (float element : elements)
        result.m[i++] = element;
    return result;
}

} // namespace velmar::test
