// The Matrix3 and Matrix4 natives through a real processor: each row's
// written matrix or vector (edge rows included), products and inverses
// checked by what they do to points, a destination that is also a source,
// the defined results of singular inverses, and arrays too short for the
// row, which halt naming the native and write nothing.
#include "ScriptLibraryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::FloatArray;
using test::NativeArgument;
using test::ScriptLibraryFixture;
using testing::HasSubstr;
namespace arg = test;

// FloatArray takes its elements as text. Nine significant digits identify a float uniquely, so a
// computed value such as cos(0.5) is written without losing any of its precision.
std::vector<std::string> Texts(const std::vector<float>& values)
{
    std::vector<std::string> texts;
    for (float value : values)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
        texts.emplace_back(text);
    }
    return texts;
}

// A global float array of these values (a matrix of 9 or 16).
NativeArgument M(const std::vector<float>& values)
{
    return FloatArray(Texts(values));
}

// Destinations filled with 5 expose an element that a native leaves unwritten, where a start of 0
// could hide behind an expected 0.
NativeArgument Fill(int size, const char* value)
{
    return FloatArray(std::vector<std::string>(static_cast<size_t>(size), value));
}

// The length comes from the array itself, not from what the caller expects, so a caller has to
// compare sizes before indexing two lists side by side.
std::vector<float> Floats(const Variable& head)
{
    std::vector<float> out;
    for (uint16_t i = 0; i < head.GetArraySize(); ++i)
    {
        out.push_back(head.GetElement(i)->GetFloat());
    }
    return out;
}

// Elements are laid out row by row and points are row vectors, so a translation stands in the last
// row: elements 6 and 7 of a Matrix3, 12 to 14 of a Matrix4.
const std::vector<float> Identity3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::vector<float> Identity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The first row is where the x axis goes: (1, 0) becomes (0, 1), and (0, 1) becomes (-1, 0).
const std::vector<float> Rotation3 = {0, 1, 0, -1, 0, 0, 0, 0, 1};                   // a quarter turn
const std::vector<float> Translation4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}; // by (1, 2, 3)

struct MatrixCase
{
    const char* native;
    std::vector<NativeArgument> arguments; // argument 0 is the destination
    std::vector<float> expected;
    float tolerance; // 0: exactly
};

std::ostream& operator<<(std::ostream& out, const MatrixCase& c)
{
    out << c.native << "(";
    for (size_t i = 0; i < c.arguments.size(); ++i)
    {
        out << (i > 0 ? ", " : "") << c.arguments[i];
    }
    return out << ")";
}

class MatrixRows : public ScriptLibraryFixture, public testing::WithParamInterface<MatrixCase>
{
};

// The built variables are kept past the call because the result is read from argument 0, not from
// the return value. The kind of each element is checked along with its number, so an Int argument
// such as the 4 in SetMatrix3 must arrive as a Float.
TEST_P(MatrixRows, WriteTheRowsMatrixOrVectorAsFloats)
{
    const MatrixCase& c = GetParam();
    const std::vector<Variable*> arguments = Build(c.arguments);
    ZelScriptProcessor& processor = CallNative(c.native, arguments);
    ASSERT_FALSE(processor.IsHalted()) << NewLog();
    const Variable& destination = *arguments.at(0);
    const std::vector<float> written = Floats(destination);
    // Has to stop the row on a mismatch, since the loop below indexes c.expected by the size of
    // written.
    ASSERT_EQ(written.size(), c.expected.size());
    for (size_t i = 0; i < written.size(); ++i)
    {
        EXPECT_EQ(destination.GetElement(static_cast<uint16_t>(i))->GetKind(), VariableType::Float) << i;
        if (c.tolerance == 0.0f)
        {
            EXPECT_EQ(written[i], c.expected[i]) << "element " << i;
        }
        else
        {
            EXPECT_NEAR(written[i], c.expected[i], c.tolerance) << "element " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matrix3, MatrixRows,
    testing::Values(
        MatrixCase{"ZeroMatrix3", {Fill(9, "5")}, std::vector<float>(9, 0.0f), 0},
        MatrixCase{"IdentityMatrix3", {Fill(9, "5")}, Identity3, 0},
        MatrixCase{"SetMatrix3",
                   {Fill(9, "0"), arg::Float("1"), arg::Float("2"), arg::Float("3"), arg::Int(4), arg::Float("5"),
                    arg::Float("6"), arg::Float("7"), arg::Float("8"), arg::Float("9.5")},
                   {1, 2, 3, 4, 5, 6, 7, 8, 9.5f}, 0},
        MatrixCase{"CopyMatrix3", {Fill(9, "0"), M(Rotation3)}, Rotation3, 0},
        // Element 8 is scaled too.
        MatrixCase{"ScaleMatrix3", {Fill(9, "5"), arg::Float("2")}, {2, 0, 0, 0, 2, 0, 0, 0, 2}, 0},
        MatrixCase{"TranslateMatrix3", {Fill(9, "5"), FloatArray({"5", "-5"})}, {1, 0, 0, 0, 1, 0, 5, -5, 1}, 0},
        MatrixCase{"AddMatrix3", {Fill(9, "0"), M(Identity3), M(Rotation3)}, {1, 1, 0, -1, 1, 0, 0, 0, 2}, 0},
        MatrixCase{"SubtractMatrix3", {Fill(9, "0"), M(Identity3), M(Rotation3)}, {1, -1, 0, 1, 1, 0, 0, 0, 0}, 0},
        // Row vectors: a x b applies a first.
        MatrixCase{"MultiplyMatrix3",
                   {Fill(9, "0"), M({2, 0, 0, 0, 2, 0, 0, 0, 1}), M({1, 0, 0, 0, 1, 0, 3, 4, 1})},
                   {2, 0, 0, 0, 2, 0, 3, 4, 1}, 0},
        MatrixCase{"MultiplyMatrix3",
                   {Fill(9, "0"), M({1, 0, 0, 0, 1, 0, 3, 4, 1}), M({2, 0, 0, 0, 2, 0, 0, 0, 1})},
                   {2, 0, 0, 0, 2, 0, 6, 8, 1}, 0},
        MatrixCase{"TransformVector2",
                   {FloatArray({"0", "0"}), FloatArray({"1", "1"}), M({1, 0, 0, 0, 1, 0, 5, -5, 1})}, {6, -4}, 0},
        // Elements 2, 5 and 8 play no part.
        MatrixCase{"TransformVector2",
                   {FloatArray({"0", "0"}), FloatArray({"1", "2"}), M({2, 0, 9, 0, 3, 9, 1, 1, 9})}, {3, 7}, 0},
        MatrixCase{"InvertMatrix3", {Fill(9, "5"), M(Identity3)}, Identity3, 0},
        MatrixCase{"InvertMatrix3", {Fill(9, "5"), M({2, 0, 0, 0, 4, 0, 6, 8, 1})},
                   {0.5f, 0, 0, 0, 0.25f, 0, -3, -2, 1}, 0},
        // A determinant of 0 leaves the undivided adjugate.
        MatrixCase{"InvertMatrix3", {Fill(9, "5"), M({1, 2, 3, 2, 4, 6, 0, 0, 1})},
                   {4, -2, 0, -2, 1, 0, 0, 0, 0}, 0}));

// In the row without a division the fourth component would be 5 + 10 + 15 + 5 = 35, yet (1, 2, 3)
// comes out whole. The inverted quarter turn has the transposed 3x3 part, and (4, 5, 6) carried
// through it is (-6, 5, 4), which negated gives the translation (6, -5, -4). LookAtMatrix4 from z
// = -10 puts the origin at z = 10, so the view looks along +z.
INSTANTIATE_TEST_SUITE_P(
    Matrix4, MatrixRows,
    testing::Values(
        MatrixCase{"ZeroMatrix4", {Fill(16, "5")}, std::vector<float>(16, 0.0f), 0},
        MatrixCase{"IdentityMatrix4", {Fill(16, "5")}, Identity4, 0},
        MatrixCase{"CopyMatrix4", {Fill(16, "0"), M(Translation4)}, Translation4, 0},
        MatrixCase{"ScaleMatrix4", {Fill(16, "5"), arg::Float("2"), arg::Int(3), arg::Float("4")},
                   {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, 0},
        MatrixCase{"TranslateMatrix4", {Fill(16, "5"), FloatArray({"1", "2", "3"})}, Translation4, 0},
        MatrixCase{"AddMatrix4", {Fill(16, "0"), M(Identity4), M(Translation4)},
                   {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 2}, 0},
        MatrixCase{"SubtractMatrix4", {Fill(16, "0"), M(Translation4), M(Identity4)},
                   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0}, 0},
        // Scale then translate: the translation is not scaled.
        MatrixCase{"MultiplyMatrix4",
                   {Fill(16, "0"), M({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}), M(Translation4)},
                   {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}, 0},
        MatrixCase{"MultiplyMatrix4",
                   {Fill(16, "0"), M(Translation4), M({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})},
                   {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}, 0},
        MatrixCase{"TransformVector3",
                   {FloatArray({"0", "0", "0"}), FloatArray({"1", "2", "3"}),
                    M({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1})},
                   {11, 22, 33}, 0},
        MatrixCase{"TransformVector3",
                   {FloatArray({"0", "0", "0"}), FloatArray({"1", "2", "3"}),
                    M({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})},
                   {2, 6, 12}, 0},
        // No division by the fourth component.
        MatrixCase{"TransformVector3",
                   {FloatArray({"0", "0", "0"}), FloatArray({"1", "2", "3"}),
                    M({1, 0, 0, 5, 0, 1, 0, 5, 0, 0, 1, 5, 0, 0, 0, 5})},
                   {1, 2, 3}, 0},
        MatrixCase{"InvertMatrix43", {Fill(16, "5"), M(Translation4)},
                   {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}, 0},
        // A quarter turn about y with a translation; the last column of the
        // source is ignored and comes out (0, 0, 0, 1).
        MatrixCase{"InvertMatrix43", {Fill(16, "5"), M({0, 0, -1, 7, 0, 1, 0, 7, 1, 0, 0, 7, 4, 5, 6, 7})},
                   {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 6, -5, -4, 1}, 0},
        // A singular 3x3 part: its undivided adjugate, a zero translation and
        // (0, 0, 0, 1) as the last column; nothing is left as it was.
        MatrixCase{"InvertMatrix43", {Fill(16, "5"), M({1, 2, 3, 9, 2, 4, 6, 9, 0, 0, 1, 9, 7, 8, 9, 9})},
                   {4, -2, 0, 0, -2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
        MatrixCase{"LookAtMatrix4",
                   {Fill(16, "5"), FloatArray({"0", "0", "-10"}), FloatArray({"0", "0", "0"}),
                    FloatArray({"0", "1", "0"})},
                   {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}, 0},
        // Looking along +x from (0, 0, 0): x axis -z, z axis +x (column by column).
        MatrixCase{"LookAtMatrix4",
                   {Fill(16, "5"), FloatArray({"0", "0", "0"}), FloatArray({"5", "0", "0"}),
                    FloatArray({"0", "1", "0"})},
                   {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}, 1e-6f}));

// Steps of 1.5 make the sixteen values distinct and are exact in a float, so two swapped elements
// or a transposed write fail the plain comparison.
TEST_F(ScriptLibraryFixture, SetMatrix4TakesSixteenScalarsInRowOrder)
{
    Variable& m = Build(Fill(16, "0"));
    std::vector<Variable*> arguments = {&m};
    std::vector<float> expected;
    for (int i = 0; i < 16; ++i)
    {
        arguments.push_back(&FloatValue(static_cast<float>(i) * 1.5f));
        expected.push_back(static_cast<float>(i) * 1.5f);
    }
    ZelScriptProcessor& processor = CallNative("SetMatrix4", arguments);
    EXPECT_FALSE(processor.IsHalted());
    EXPECT_EQ(Floats(m), expected);
}

TEST_F(ScriptLibraryFixture, MatrixDestinationsThatAreSourcesGiveTheFullResult)
{
    // a := a x b with a scale and b a translation.
    Variable& a = Build(M({2, 0, 0, 0, 2, 0, 0, 0, 1}));
    Variable& b = Build(M({1, 0, 0, 0, 1, 0, 3, 4, 1}));
    // The destination is the first source as well, so the native must have read what it needs of a
    // before it overwrites a.
    CallNative("MultiplyMatrix3", {&a, &a, &b});
    EXPECT_EQ(Floats(a), (std::vector<float>{2, 0, 0, 0, 2, 0, 3, 4, 1}));

    // The square of a quarter turn is a half turn.
    Variable& r = Build(M(Rotation3));
    // Element 0 of the square is 0 x 0 + 1 x -1 = -1. Were it stored at once, element 1 would be
    // worked out as -1 x 1 + 1 x 0 = -1 instead of 0, so the product has to be complete before it
    // is written.
    CallNative("MultiplyMatrix3", {&r, &r, &r});
    EXPECT_EQ(Floats(r), (std::vector<float>{-1, 0, 0, 0, -1, 0, 0, 0, 1}));

    Variable& t = Build(M(Translation4));
    CallNative("InvertMatrix43", {&t, &t});
    EXPECT_EQ(Floats(t), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}));

    Variable& v = Build(FloatArray({"1", "2", "3"}));
    Variable& m = Build(M(Translation4));
    CallNative("TransformVector3", {&v, &v, &m});
    EXPECT_EQ(Floats(v), (std::vector<float>{2, 4, 6}));

    Variable& s = Build(M(Translation4));
    // One array in all three places. Element 15 goes from 1 to 2, as the sum covers the last
    // column too.
    CallNative("AddMatrix4", {&s, &s, &s});
    EXPECT_EQ(Floats(s), (std::vector<float>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 2}));
    // Covers the five calls above at once: a halt in one of them would have left a line in the
    // log.
    EXPECT_EQ(NewLog(), "");
}

// An inverse undoes its matrix: a x inverse(a) is the identity.
TEST_F(ScriptLibraryFixture, InvertMatrix43UndoesARotationScaleAndTranslation)
{
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    // The rows are those of a turn about y by 0.5 radians, scaled by 2, 3 and 2. With that scale
    // the transpose alone is not the inverse, so the division by the determinant matters.
    Variable& a = Build(M({2 * c, 0, -2 * s, 0, 0, 3, 0, 0, 2 * s, 0, 2 * c, 0, 4, -5, 6, 1}));
    Variable& inverse = Build(Fill(16, "0"));
    Variable& product = Build(Fill(16, "0"));
    CallNative("InvertMatrix43", {&inverse, &a});
    CallNative("MultiplyMatrix4", {&product, &a, &inverse});
    const std::vector<float> elements = Floats(product);
    for (size_t i = 0; i < 16; ++i)
    {
        // The sine, the cosine and the divisions all round, so the identity is met within a
        // tolerance and not exactly.
        EXPECT_NEAR(elements[i], Identity4[i], 1e-5f) << i;
    }
}

struct ShortCase
{
    const char* native;
    std::vector<NativeArgument> arguments;
    // Counted from 1, as in the message, so 1 is the destination.
    int place;
    // The length the native asks for, not the length passed: the ZeroMatrix3 row passes 3 elements
    // and has 9 here.
    int size;
};

std::ostream& operator<<(std::ostream& out, const ShortCase& c)
{
    return out << c.native << " argument " << c.place;
}

class MatrixShortArrays : public ScriptLibraryFixture, public testing::WithParamInterface<ShortCase>
{
};

// The destination's elements are copied before the call, because the native would write into the
// same variable they are read from.
TEST_P(MatrixShortArrays, HaltNamingTheNativeAndTheArgumentAndWriteNothing)
{
    const ShortCase& c = GetParam();
    const std::vector<Variable*> arguments = Build(c.arguments);
    const std::vector<float> before = Floats(*arguments.at(0));
    ZelScriptProcessor& processor = CallNative(c.native, arguments);
    EXPECT_TRUE(processor.IsHalted());
    // The name is expected twice, once from the halt and once from the message itself: "halted in
    // function ZeroMatrix3, ZeroMatrix3: argument 1 is not an array of 9 elements".
    EXPECT_THAT(NewLog(), HasSubstr(std::string("halted in function ") + c.native + ", " + c.native + ": argument " +
                                    std::to_string(c.place) + " is not an array of " + std::to_string(c.size) +
                                    " elements\r\n"));
    EXPECT_EQ(Floats(*arguments.at(0)), before);
}

// The unfit argument may be the destination, a source or the last argument. CopyMatrix3 and
// LookAtMatrix4 pass a single float where an array belongs, which is refused with the same
// message. In the MultiplyMatrix4 row the destination is long enough, so its unchanged elements
// show that the later arguments are checked before the first write.
INSTANTIATE_TEST_SUITE_P(
    Rows, MatrixShortArrays,
    testing::Values(ShortCase{"ZeroMatrix3", {Fill(3, "5")}, 1, 9},
                    ShortCase{"IdentityMatrix4", {Fill(9, "5")}, 1, 16},
                    ShortCase{"ScaleMatrix4", {Fill(15, "5"), arg::Float("1"), arg::Float("1"), arg::Float("1")}, 1, 16},
                    ShortCase{"TranslateMatrix4", {Fill(16, "5"), Fill(2, "1")}, 2, 3},
                    ShortCase{"MultiplyMatrix4", {Fill(16, "5"), Fill(16, "1"), Fill(9, "1")}, 3, 16},
                    ShortCase{"CopyMatrix3", {Fill(9, "5"), arg::Float("1")}, 2, 9},
                    ShortCase{"TransformVector2", {Fill(2, "5"), Fill(2, "1"), Fill(4, "1")}, 3, 9},
                    ShortCase{"TransformVector3", {Fill(2, "5"), Fill(3, "1"), Fill(16, "1")}, 1, 3},
                    ShortCase{"InvertMatrix43", {Fill(16, "5"), Fill(12, "1")}, 2, 16},
                    ShortCase{"LookAtMatrix4", {Fill(16, "5"), Fill(3, "0"), Fill(3, "1"), arg::Float("1")}, 4, 3}));

} // namespace
} // namespace velmar
