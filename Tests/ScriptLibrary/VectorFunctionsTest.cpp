// The Vector2 and Vector3 natives through a real processor: each row's
// result or written vector (edge rows included), a destination that is also
// a source, the one-at-a-time reading of SetVector2's scalars, arrays too
// short for the row (a halt that names the native and writes nothing, for
// global arrays and for value-stack arrays in compiled code), and
// ScreenProject through the current camera and without one.
#include "Graphics/RenderTargetManager.h"
#include "ScriptLibraryFixture.h"
#include "ScriptLibraryTestDevices.h"

#include "World/Camera.h"
#include "World/EntityContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::FloatArray;
using test::IntArray;
using test::NativeArgument;
using test::ScriptLibraryFixture;
using test::ZelScriptAssembler;
using testing::HasSubstr;
namespace arg = test;

// An argument index cannot be negative, so VectorCase::written can hold either an index from 0 or
// this mark, which sends the comparison to the processor's return value instead.
constexpr int Returned = -1;

// One row of the vector tables: a native, what it is called with, and what it must leave behind. A
// row either checks a written argument or the returned number, not both.
struct VectorCase
{
    const char* native;
    // Descriptions, not live variables. The rows are made when the suites are instantiated, and
    // the fixture's Build turns them into Variables inside each test.
    std::vector<NativeArgument> arguments;
    // Counted from 0, unlike ShortCase::place, which counts from 1.
    int written; // the argument whose elements are compared, or Returned
    // For Returned only the first value is read. Otherwise the count must equal the destination's
    // array size, which the test asserts before it compares elements.
    std::vector<float> expected;
    // Zero selects EXPECT_EQ, under which -0.0f equals 0.0f, so a row does not check the sign of a
    // zero.
    float tolerance; // 0: exactly
};

// googletest finds this through the argument's namespace and uses it to show the row when a test
// fails. A row of AddVector2 ends in ") -> 4 6".
std::ostream& operator<<(std::ostream& out, const VectorCase& c)
{
    out << c.native << "(";
    for (size_t i = 0; i < c.arguments.size(); ++i)
    {
        out << (i > 0 ? ", " : "") << c.arguments[i];
    }
    out << ") ->";
    for (float value : c.expected)
    {
        out << ' ' << value;
    }
    return out;
}

// Joins the two bases that TEST_P needs: the fixture supplies Build and CallNative, the interface
// supplies GetParam.
class VectorRows : public ScriptLibraryFixture, public testing::WithParamInterface<VectorCase>
{
};

// Uses EXPECT rather than ASSERT, so a caller's loop goes on and reports each wrong element of a
// vector, told apart by where.
void ExpectValue(float value, float expected, float tolerance, const std::string& where)
{
    if (tolerance == 0.0f)
    {
        EXPECT_EQ(value, expected) << where;
    }
    else
    {
        // Passes when the difference is at most the tolerance. With 1e-5, 0.60000002 is accepted
        // for 0.6.
        EXPECT_NEAR(value, expected, tolerance) << where;
    }
}

TEST_P(VectorRows, GiveTheRowsResultOrWriteItsVectorAsFloats)
{
    const VectorCase& c = GetParam();
    // The pointers are kept because the native writes into these same variables, which are read
    // back after the call.
    const std::vector<Variable*> arguments = Build(c.arguments);
    ZelScriptProcessor& processor = CallNative(c.native, arguments);
    // Stops here on a halt, since there would be no result worth comparing. The log text shows the
    // halt's reason in the failure.
    ASSERT_FALSE(processor.IsHalted()) << NewLog();
    if (c.written == Returned)
    {
        const Variable& result = processor.GetReturnValue();
        // The kind is asserted before GetFloat, so a native that returned an integer 11 would fail
        // the row for DotProduct2 even though the number matches.
        ASSERT_EQ(result.GetKind(), VariableType::Float);
        ExpectValue(result.GetFloat(), c.expected.at(0), c.tolerance, "result");
        return;
    }
    const Variable& head = *arguments.at(static_cast<size_t>(c.written));
    // This must stop the test on a mismatch: the loop below indexes expected without a bounds
    // check, up to the array's size.
    ASSERT_EQ(head.GetArraySize(), c.expected.size());
    for (uint16_t i = 0; i < head.GetArraySize(); ++i)
    {
        const Variable& element = *head.GetElement(i);
        // Checked for each element, because a native that stored the right number under another
        // kind would otherwise pass. The ZeroVector3 row starts from an int array to exercise
        // this.
        EXPECT_EQ(element.GetKind(), VariableType::Float) << "element " << i;
        ExpectValue(element.GetFloat(), c.expected[i], c.tolerance, "element " + std::to_string(i));
    }
}

NativeArgument V2(const char* x, const char* y)
{
    return FloatArray({x, y});
}

NativeArgument V3(const char* x, const char* y, const char* z)
{
    return FloatArray({x, y, z});
}

// A destination filled with 77, a value that no row expects, so an element the native leaves alone
// fails the comparison.
NativeArgument Out2()
{
    return V2("77", "77");
}

NativeArgument Out3()
{
    return V3("77", "77", "77");
}

// For results that pass through a square root or an angle, where the last bits of the float may
// differ from the literal. Rows with plain sums and products compare exactly.
constexpr float Near = 1e-5f;

// Some rows pin down edges. MultiplyAddVector2 scales the first vector and then adds the second: 1
// x 2 + 10 = 12 and 2 x 2 + 20 = 24. CrossProduct2 is a single number whose sign follows the order
// of its arguments. LerpVector2 does not clamp its factor: with 2, 1 + (3 - 1) x 2 = 5.
// Normalising a zero vector gives 1e12 in each element rather than zeros or a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Vector2, VectorRows,
    testing::Values(
        VectorCase{"ZeroVector2", {V2("3", "4")}, 0, {0, 0}, 0},
        VectorCase{"SetVector2", {Out2(), arg::Float("1.5"), arg::Int(-2)}, 0, {1.5f, -2}, 0},
        VectorCase{"CopyVector2", {Out2(), V2("1", "-2")}, 0, {1, -2}, 0},
        VectorCase{"NegateVector2", {Out2(), V2("1", "-2")}, 0, {-1, 2}, 0},
        VectorCase{"AddVector2", {Out2(), V2("1", "2"), V2("3", "4")}, 0, {4, 6}, 0},
        VectorCase{"SubtractVector2", {Out2(), V2("1", "2"), V2("3", "5")}, 0, {-2, -3}, 0},
        VectorCase{"MultiplyVector2", {Out2(), V2("1", "-2"), arg::Float("3")}, 0, {3, -6}, 0},
        VectorCase{"MultiplyAddVector2", {Out2(), V2("1", "2"), arg::Float("2"), V2("10", "20")}, 0, {12, 24}, 0},
        VectorCase{"DotProduct2", {V2("1", "2"), V2("3", "4")}, Returned, {11}, 0},
        VectorCase{"CrossProduct2", {V2("1", "0"), V2("0", "1")}, Returned, {1}, 0},
        VectorCase{"CrossProduct2", {V2("0", "1"), V2("1", "0")}, Returned, {-1}, 0},
        VectorCase{"MagnitudeVector2", {V2("3", "4")}, Returned, {5}, 0},
        VectorCase{"MagnitudeSquaredVector2", {V2("3", "4")}, Returned, {25}, 0},
        VectorCase{"NormaliseVector2", {V2("3", "4")}, 0, {0.6f, 0.8f}, Near},
        VectorCase{"NormaliseVector2", {V2("0", "0")}, 0, {1e12f, 1e12f}, 0},
        VectorCase{"LerpVector2", {Out2(), V2("0", "0"), V2("10", "-10"), arg::Float("0.25")}, 0, {2.5f, -2.5f}, 0},
        VectorCase{"LerpVector2", {Out2(), V2("1", "1"), V2("3", "3"), arg::Float("2")}, 0, {5, 5}, 0},
        VectorCase{"DistanceVector2", {V2("0", "0"), V2("3", "4")}, Returned, {5}, 0},
        VectorCase{"DistanceSquaredVector2", {V2("1", "1"), V2("4", "5")}, Returned, {25}, 0}));

// Angles are in degrees. AlignToVector3 writes a rotation from one point towards another: straight
// along +z is no turn, +x is 90 about y, and +y is -90 about x. ProjectVector3 moves its first
// argument in place: from (1, 2, 3), turned 180 and moved 2, z becomes 3 - 2 = 1. Its tolerance is
// wider because the error grows with the distance. The XZ rows ignore a height difference of 7:
// the square root of 3 x 3 + 4 x 4 is 5.
INSTANTIATE_TEST_SUITE_P(
    Vector3, VectorRows,
    testing::Values(
        // An int array becomes a float one as it is written.
        VectorCase{"ZeroVector3", {IntArray({"7", "8", "9"})}, 0, {0, 0, 0}, 0},
        VectorCase{"SetVector3", {Out3(), arg::Float("1"), arg::Int(2), arg::Float("-3.5")}, 0, {1, 2, -3.5f}, 0},
        VectorCase{"CopyVector3", {Out3(), V3("1", "2", "3")}, 0, {1, 2, 3}, 0},
        VectorCase{"NegateVector3", {Out3(), V3("1", "-2", "0")}, 0, {-1, 2, -0.0f}, 0},
        VectorCase{"AddVector3", {Out3(), V3("1", "2", "3"), V3("10", "20", "30")}, 0, {11, 22, 33}, 0},
        VectorCase{"SubtractVector3", {Out3(), V3("1", "2", "3"), V3("10", "20", "30")}, 0, {-9, -18, -27}, 0},
        // An int scalar is converted: 2 multiplies by 2.0.
        VectorCase{"MultiplyVector3", {Out3(), V3("1", "-2", "0.5"), arg::Int(2)}, 0, {2, -4, 1}, 0},
        VectorCase{"MultiplyAddVector3", {Out3(), V3("1", "2", "3"), arg::Float("-1"), V3("1", "1", "1")}, 0,
                   {0, -1, -2}, 0},
        VectorCase{"DotProduct3", {V3("1", "2", "3"), V3("4", "-5", "6")}, Returned, {12}, 0},
        VectorCase{"CrossProduct3", {Out3(), V3("1", "0", "0"), V3("0", "1", "0")}, 0, {0, 0, 1}, 0},
        VectorCase{"CrossProduct3", {Out3(), V3("0", "1", "0"), V3("1", "0", "0")}, 0, {0, 0, -1}, 0},
        VectorCase{"MagnitudeVector3", {V3("2", "3", "6")}, Returned, {7}, 0},
        VectorCase{"MagnitudeSquaredVector3", {V3("2", "3", "6")}, Returned, {49}, 0},
        VectorCase{"NormaliseVector3", {V3("3", "0", "4")}, 0, {0.6f, 0, 0.8f}, Near},
        VectorCase{"NormaliseVector3", {V3("0", "0", "0")}, 0, {1e12f, 1e12f, 1e12f}, 0},
        VectorCase{"LerpVector3", {Out3(), V3("0", "0", "0"), V3("10", "20", "30"), arg::Float("0.5")}, 0, {5, 10, 15}, 0},
        VectorCase{"RotateXVector3", {V3("0", "1", "0"), arg::Float("90")}, 0, {0, 0, 1}, Near},
        VectorCase{"RotateYVector3", {V3("1", "0", "0"), arg::Float("90")}, 0, {0, 0, -1}, Near},
        VectorCase{"RotateZVector3", {V3("1", "0", "0"), arg::Float("90")}, 0, {0, 1, 0}, Near},
        VectorCase{"RotateZVector3", {V3("0", "2", "5"), arg::Int(180)}, 0, {0, -2, 5}, Near},
        VectorCase{"AlignToVector3", {Out3(), V3("0", "0", "0"), V3("0", "0", "1")}, 0, {0, 0, 0}, 0},
        VectorCase{"AlignToVector3", {Out3(), V3("0", "0", "0"), V3("1", "0", "0")}, 0, {0, 90, 0}, Near},
        VectorCase{"AlignToVector3", {Out3(), V3("0", "0", "0"), V3("0", "1", "0")}, 0, {-90, 0, 0}, Near},
        VectorCase{"AlignToVector3", {Out3(), V3("5", "5", "5"), V3("5", "5", "4")}, 0, {0, 180, 0}, Near},
        VectorCase{"ProjectVector3", {V3("0", "0", "0"), arg::Float("0"), arg::Float("0"), arg::Float("10")}, 0,
                   {0, 0, 10}, 0},
        VectorCase{"ProjectVector3", {V3("0", "0", "0"), arg::Float("0"), arg::Float("90"), arg::Float("10")}, 0,
                   {10, 0, 0}, 1e-4f},
        VectorCase{"ProjectVector3", {V3("0", "0", "0"), arg::Float("90"), arg::Float("0"), arg::Float("10")}, 0,
                   {0, -10, 0}, 1e-4f},
        VectorCase{"ProjectVector3", {V3("1", "2", "3"), arg::Float("0"), arg::Float("180"), arg::Int(2)}, 0,
                   {1, 2, 1}, 1e-4f},
        VectorCase{"DistanceVector3", {V3("1", "2", "3"), V3("4", "6", "3")}, Returned, {5}, 0},
        VectorCase{"DistanceSquaredVector3", {V3("1", "2", "3"), V3("4", "6", "3")}, Returned, {25}, 0},
        VectorCase{"XZDistanceVector3", {V3("0", "5", "0"), V3("3", "-2", "4")}, Returned, {5}, 0},
        VectorCase{"XZDistanceSquaredVector3", {V3("0", "5", "0"), V3("3", "-2", "4")}, Returned, {25}, 0}));

// ---- destinations that are also sources -------------------------------------------

std::vector<float> Floats(const Variable& head)
{
    // Copies the elements out in order, so that a whole vector can be compared, and printed on
    // failure, by one EXPECT_EQ.
    std::vector<float> out;
    for (uint16_t i = 0; i < head.GetArraySize(); ++i)
    {
        out.push_back(head.GetElement(i)->GetFloat());
    }
    return out;
}

// An element-wise sum comes out right even when it is written as it is read, so the cross product
// below is the call that really tells the two orders apart.
TEST_F(ScriptLibraryFixture, ADestinationThatIsASourceIsReadWholeFirst)
{
    Variable& a = Build(V3("1", "2", "3"));
    Variable& b = Build(V3("10", "20", "30"));
    CallNative("AddVector3", {&a, &a, &b});
    EXPECT_EQ(Floats(a), (std::vector<float>{11, 22, 33}));

    // Each element of a cross product needs two of the others.
    Variable& x = Build(V3("1", "0", "0"));
    Variable& y = Build(V3("0", "1", "0"));
    // Writing x while still reading it would fail here: its first element becomes 0, and the last
    // one, 1 x 1 - 0 x 0, would then be computed as 0 x 1 - 0 x 0 and give 0 instead of 1.
    CallNative("CrossProduct3", {&x, &x, &y});
    EXPECT_EQ(Floats(x), (std::vector<float>{0, 0, 1}));

    Variable& p = Build(V2("1", "2"));
    // One variable fills all three places, destination and both sources.
    CallNative("SubtractVector2", {&p, &p, &p});
    EXPECT_EQ(Floats(p), (std::vector<float>{0, 0}));
    // The three calls are not checked for a halt one by one; an empty log at the end covers them
    // together.
    EXPECT_EQ(NewLog(), "");
}

TEST_F(ScriptLibraryFixture, SetVectorReadsEachScalarJustBeforeWritingItsElement)
{
    Variable& v = Build(V2("1", "2"));
    // v := (v[1], v[0]): the second scalar is read after the first element
    // became 2, so both end up 2.
    CallNative("SetVector2", {&v, v.GetElement(1), v.GetElement(0)});
    EXPECT_EQ(Floats(v), (std::vector<float>{2, 2}));

    Variable& w = Build(V3("1", "2", "3"));
    // The first element becomes 3, the second then reads that 3, and the third reads the second.
    // Reading all the scalars first would give (3, 1, 2).
    CallNative("SetVector3", {&w, w.GetElement(2), w.GetElement(0), w.GetElement(1)});
    EXPECT_EQ(Floats(w), (std::vector<float>{3, 3, 3}));
}

// ---- arrays too short for the row ----------------------------------------------------

struct ShortCase
{
    // A call that must halt because one argument has too few elements, together with the two
    // numbers that the halt message quotes.
    const char* native;
    std::vector<NativeArgument> arguments;
    int place; // of the short argument, from 1
    // What the native needs, not what the row passes: NormaliseVector3 is given two elements here
    // and the size is 3.
    int size;  // the elements the row reads
};

std::ostream& operator<<(std::ostream& out, const ShortCase& c)
{
    out << c.native << "(";
    for (size_t i = 0; i < c.arguments.size(); ++i)
    {
        out << (i > 0 ? ", " : "") << c.arguments[i];
    }
    return out << ") argument " << c.place;
}

class VectorShortArrays : public ScriptLibraryFixture, public testing::WithParamInterface<ShortCase>
{
};

// Takes the text of each argument before and after the call, so that a partial write anywhere
// shows up, not just one in the short argument.
TEST_P(VectorShortArrays, HaltNamingTheNativeAndTheArgumentAndWriteNothing)
{
    const ShortCase& c = GetParam();
    const std::vector<Variable*> arguments = Build(c.arguments);
    std::vector<std::string> before;
    for (const Variable* argument : arguments)
    {
        before.emplace_back(argument->ToString().GetText());
        // Starts at 1 because the head's own text, recorded just above, stands for the first
        // element.
        for (uint16_t i = 1; i < argument->GetArraySize(); ++i)
        {
            before.emplace_back(argument->GetElement(i)->ToString().GetText());
        }
    }
    ZelScriptProcessor& processor = CallNative(c.native, arguments);
    EXPECT_TRUE(processor.IsHalted());
    // The message contains the processor's name, so it is asked for rather than written into the
    // expectation.
    const std::string name = processor.GetName().GetText();
    const std::string message = std::string(c.native) + ": argument " + std::to_string(c.place) +
                                " is not an array of " + std::to_string(c.size) + " elements";
    // The native appears twice in the line, once as the function that halted and once at the start
    // of the message: "halted in function AddVector3, AddVector3: argument 3 is not an array of 3
    // elements".
    EXPECT_THAT(NewLog(), HasSubstr("Error: ZelScriptProcessor " + name + " halted in function " + c.native + ", " +
                                    message + "\r\n"));
    std::vector<std::string> after;
    for (const Variable* argument : arguments)
    {
        after.emplace_back(argument->ToString().GetText());
        for (uint16_t i = 1; i < argument->GetArraySize(); ++i)
        {
            after.emplace_back(argument->GetElement(i)->ToString().GetText());
        }
    }
    // In the AddVector3 row whose third argument is short, the destination is long enough and
    // still has to read 7, 7, 7. The lengths must therefore be checked before the first write.
    EXPECT_EQ(after, before);
    // No result was written: the caller receives the frame's zero.
    EXPECT_EQ(processor.GetReturnValue().GetFloat(), 0.0f);
}

// The short argument is a destination in some rows and a source in others, and a plain number
// counts as too short as well. ScreenProject appears twice because its two arguments need
// different lengths, 3 for the point and 2 for the screen position.
INSTANTIATE_TEST_SUITE_P(
    Rows, VectorShortArrays,
    testing::Values(ShortCase{"ZeroVector2", {arg::Float("5")}, 1, 2},
                    ShortCase{"AddVector3", {V2("7", "7"), V3("1", "2", "3"), V3("1", "2", "3")}, 1, 3},
                    ShortCase{"AddVector3", {V3("7", "7", "7"), V3("1", "2", "3"), arg::Float("1")}, 3, 3},
                    ShortCase{"MultiplyAddVector2", {V2("7", "7"), V2("1", "2"), arg::Float("2"), arg::Int(3)}, 4, 2},
                    ShortCase{"NormaliseVector3", {V2("3", "4")}, 1, 3},
                    ShortCase{"DotProduct3", {V3("1", "2", "3"), V2("1", "2")}, 2, 3},
                    ShortCase{"SetVector3", {V2("7", "7"), arg::Float("1"), arg::Float("2"), arg::Float("3")}, 1, 3},
                    ShortCase{"RotateYVector3", {arg::Float("1"), arg::Float("90")}, 1, 3},
                    ShortCase{"ScreenProject", {V3("0", "0", "10"), arg::Float("7")}, 2, 2},
                    ShortCase{"ScreenProject", {V2("0", "0"), V2("7", "7")}, 1, 3}));

// Value-stack arrays: slots of other locals follow an array directly, so a
// short one must not reach into them.
TEST_F(ScriptLibraryFixture, LocalVectorsAreReadAndWrittenInTheirSlotsAndNeverPastThem)
{
    // Slots 0-2 Vector3 a, 3-5 Vector3 b, 6-8 Vector3 d, 9-10 Vector2 s, 11 float guard.
    ZelScriptFunction& main = CompiledFunction(
        "LocalVectors", {{VariableType::Float, 3}, {VariableType::Float, 0}, {VariableType::Float, 0},
                         {VariableType::Float, 3}, {VariableType::Float, 0}, {VariableType::Float, 0},
                         {VariableType::Float, 3}, {VariableType::Float, 0}, {VariableType::Float, 0},
                         {VariableType::Float, 2}, {VariableType::Float, 0}, {VariableType::Float, 0}});
    ZelScriptAssembler code;
    // The values differ for a, b and s, and d starts at zero, so a read or write in the wrong slot
    // changes the final list. The last value, 99, is the guard.
    const float initial[] = {1, 2, 3, 10, 20, 30, 0, 0, 0, 5, 6, 99};
    for (int32_t slot = 0; slot < 12; ++slot)
    {
        // Each slot is assigned on its own, including those inside an array, so the setup does not
        // depend on the vector natives under test.
        code.AssignFloat(test::Local(slot), initial[slot]);
    }
    // d := a + b
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(6)})
        .Emit(ZelScriptOpcodeId::Push, {test::Local(0)})
        .Emit(ZelScriptOpcodeId::Push, {test::Local(3)})
        .Call(Function("AddVector3"))
        .Pop(3);
    // The Vector2 s given as a Vector3: halts, the guard after it untouched.
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(9)}).Call(Function("ZeroVector3")).Pop(1);
    code.Return();
    code.Install(main);

    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&main);
    // A single update has to carry the script through the addition and up to the halt.
    processor.Update(nullptr, 1.0f / 60.0f);
    EXPECT_TRUE(processor.IsHalted());
    EXPECT_THAT(NewLog(), HasSubstr("halted in function ZeroVector3, ZeroVector3: argument 1 is not an array of 3 "
                                    "elements\r\n"));
    std::vector<float> slots;
    for (int32_t slot = 0; slot < 12; ++slot)
    {
        // Read after the halt, by slot number, which relies on the halted processor still holding
        // the frame of main.
        slots.push_back(processor.GetStackSlot(slot)->GetFloat());
    }
    // Slots 6 to 8 hold the sum, so the first call worked. Had ZeroVector3 cleared three slots
    // starting at 9, then 5, 6 and the guard's 99 would all be 0.
    EXPECT_EQ(slots, (std::vector<float>{1, 2, 3, 10, 20, 30, 11, 22, 33, 5, 6, 99}));
}

// ---- ScreenProject -----------------------------------------------------------------

class ScreenProjection : public ScriptLibraryFixture
{
protected:
    // Runs ScreenProject on a point and returns the two screen coordinates. The destination is
    // built anew for each call, so no earlier result can pass for a new one.
    std::vector<float> Project(const NativeArgument& point)
    {
        Variable& screen = Build(Out2());
        ZelScriptProcessor& processor = CallNative("ScreenProject", {&Build(point), &screen});
        // EXPECT is used because googletest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_FALSE(processor.IsHalted()) << NewLog();
        for (uint16_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(screen.GetElement(i)->GetKind(), VariableType::Float);
        }
        return Floats(screen);
    }

    // Installs the 800 x 600 screen for the length of each test. Members are destroyed in reverse
    // order, so entities goes first and the viewport afterwards.
    test::InstalledViewport viewport;
    EntityContainer entities;
};

// The position written when a point cannot be projected. Tests compare it exactly, in both
// coordinates.
const std::vector<float> OffScreen = {-100000.0f, -100000.0f};

TEST_F(ScreenProjection, ProjectsThroughTheRenderTargetManagersCamera)
{
    Entity* camera = entities.Create("ViewCamera", "Camera");
    ASSERT_NE(camera, nullptr);
    RenderTargetManager targets;
    // The cast is unchecked and relies on the type name "Camera" given to Create.
    targets.SetCamera(static_cast<Camera*>(camera));
    // What a script writes into cameraEntity does not choose the camera.
    NewGlobal("cameraEntity", VariableType::Int).SetInt(VariableType::Int, 0);

    // A point straight ahead of an unmoved camera lands at half the screen size, 800 / 2 and 600 /
    // 2.
    const std::vector<float> centre = Project(V3("0", "0", "10"));
    EXPECT_NEAR(centre.at(0), 400.0f, 1e-3f);
    EXPECT_NEAR(centre.at(1), 300.0f, 1e-3f);
    // Up and to the right of the centre in a y-down screen.
    const std::vector<float> corner = Project(V3("1", "1", "10"));
    // Only the direction is checked, so the test does not depend on the camera's field of view.
    EXPECT_GT(corner.at(0), 400.0f);
    EXPECT_LT(corner.at(1), 300.0f);
    // The point lies behind the camera, which looks along +z.
    EXPECT_EQ(Project(V3("0", "0", "-10")), OffScreen);

    // The camera moved: the point it now stands beside is off its centre.
    camera->SetTranslation(5.0f, 0.0f, 0.0f);
    // From x = 5 the point at x = 0 lies to the left, so its screen x falls below 400.
    EXPECT_LT(Project(V3("0", "0", "10")).at(0), 400.0f);
    targets.SetCamera(nullptr);
}

TEST_F(ScreenProjection, WithoutACurrentCameraThePointIsOffScreen)
{
    // No render-target manager at all.
    EXPECT_EQ(Project(V3("0", "0", "10")), OffScreen);

    // A manager drawing through no camera, whatever cameraEntity names.
    RenderTargetManager targets;
    // The camera exists and its handle is in cameraEntity, but SetCamera is not called on the
    // manager, and that alone decides the result.
    Entity* camera = entities.Create("ViewCamera", "Camera");
    NewGlobal("cameraEntity", VariableType::Int).SetInt(VariableType::Int, camera->GetHandle());
    EXPECT_EQ(Project(V3("0", "0", "10")), OffScreen);
}

} // namespace
} // namespace velmar
