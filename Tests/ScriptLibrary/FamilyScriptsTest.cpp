// One ZelScript source per family, compiled and linked by the world's
// loading pass and run frame by frame on a processor: each script walks a
// table of inputs (the edge rows of the family's description among them)
// and prints one line per row, which must match the expected lines. The
// input script reads keys and the mouse injected where the window's message
// pump delivers them, frame by frame.
#include "NativeScriptFixture.h"
#include "ScriptLibraryTestDevices.h"

#include "Graphics/RenderTargetManager.h"
#include "Platform/InputDeviceState.h"
#include "World/Camera.h"
#include "World/EntityContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::InstalledViewport;
using test::PumpRecordInput;

// The step in seconds handed to PumpRecordInput::Update in the input test. The script loops count
// frames by Wait, not by this value.
constexpr float Frame = 1.0f / 60.0f;

// Helpers every family script starts with: a row's label and its values,
// each printed with four decimals, on one line.
const char* const ShowFunctions = R"(
string Format := " %.4f"

function Show2(string label, float v[2])
{
	string line := label
	AppendStringFormatted(line, v[0], Format)
	AppendStringFormatted(line, v[1], Format)
	Print(line)
}

function Show3(string label, float v[3])
{
	string line := label
	AppendStringFormatted(line, v[0], Format)
	AppendStringFormatted(line, v[1], Format)
	AppendStringFormatted(line, v[2], Format)
	Print(line)
}

function ShowNumber(string label, float x)
{
	string line := label
	AppendStringFormatted(line, x, Format)
	Print(line)
}

function ShowMatrix(string label, float m[16], integer size)
{
	string line := label
	integer i
	integer last := size - 1
	float element
	for i from 0 to last
	{
		element := m[i]
		AppendStringFormatted(line, element, Format)
	}
	Print(line)
}
)";

// The family scripts print their rows and must never halt.
class FamilyScripts : public test::NativeScriptFixture
{
protected:
    // Hides the fixture's Run so that every family test also checks that the script did not halt.
    // The optional beforeFrame is called with the frame's number, counted from 0, before that
    // frame of the script runs; tests use it to change the world or to feed input between two
    // Waits. The printed lines come back in the order the script printed them.
    std::vector<std::string> Run(const char* function, const std::function<void(int)>& beforeFrame = nullptr)
    {
        // The qualified name is needed: a plain Run here would find this very method and recurse
        // without end.
        std::vector<std::string> lines = NativeScriptFixture::Run(function, beforeFrame);
        // EXPECT and not ASSERT, because ASSERT macros expand to a bare return and do not compile
        // in a function that returns a value. It also means that the lines printed before a halt
        // still reach the caller, whose comparison then shows the row at which the script stopped.
        EXPECT_FALSE(halted);
        return lines;
    }
};

// ---- vectors ------------------------------------------------------------------

const char* const Vector2Script = R"(
function Vector2Rows()
{
	string row
	Vector2 a
	Vector2 b
	Vector2 d
	float x
	SetVector2(d, 3, 4)
	row := "ZeroVector2 (3 4):"
	ZeroVector2(d)
	Show2(row, d)
	row := "SetVector2 1.5 -2:"
	SetVector2(d, 1.5, -2)
	Show2(row, d)
	SetVector2(a, 1, -2)
	row := "CopyVector2 (1 -2):"
	CopyVector2(d, a)
	Show2(row, d)
	row := "NegateVector2 (1 -2):"
	NegateVector2(d, a)
	Show2(row, d)
	SetVector2(a, 1, 2)
	SetVector2(b, 3, 5)
	row := "AddVector2 (1 2) (3 5):"
	AddVector2(d, a, b)
	Show2(row, d)
	row := "SubtractVector2 (1 2) (3 5):"
	SubtractVector2(d, a, b)
	Show2(row, d)
	row := "MultiplyVector2 (1 2) 3:"
	MultiplyVector2(d, a, 3)
	Show2(row, d)
	row := "MultiplyAddVector2 (1 2) 2 (3 5):"
	MultiplyAddVector2(d, a, 2, b)
	Show2(row, d)
	row := "DotProduct2 (1 2) (3 5):"
	x := DotProduct2(a, b)
	ShowNumber(row, x)
	SetVector2(a, 1, 0)
	SetVector2(b, 0, 1)
	row := "CrossProduct2 (1 0) (0 1):"
	x := CrossProduct2(a, b)
	ShowNumber(row, x)
	row := "CrossProduct2 (0 1) (1 0):"
	x := CrossProduct2(b, a)
	ShowNumber(row, x)
	SetVector2(a, 3, 4)
	row := "MagnitudeVector2 (3 4):"
	x := MagnitudeVector2(a)
	ShowNumber(row, x)
	row := "MagnitudeSquaredVector2 (3 4):"
	x := MagnitudeSquaredVector2(a)
	ShowNumber(row, x)
	row := "NormaliseVector2 (3 4):"
	NormaliseVector2(a)
	Show2(row, a)
	SetVector2(a, 0, 0)
	row := "NormaliseVector2 (0 0):"
	NormaliseVector2(a)
	Show2(row, a)
	SetVector2(a, 0, 0)
	SetVector2(b, 10, -10)
	row := "LerpVector2 (0 0) (10 -10) 0.25:"
	LerpVector2(d, a, b, 0.25)
	Show2(row, d)
	SetVector2(b, 3, 4)
	row := "DistanceVector2 (0 0) (3 4):"
	x := DistanceVector2(a, b)
	ShowNumber(row, x)
	row := "DistanceSquaredVector2 (0 0) (3 4):"
	x := DistanceSquaredVector2(a, b)
	ShowNumber(row, x)
}
)";

// The rows share a, b and d, so their order matters. DotProduct3 has to come before the AddVector3
// row, which writes its result back into a and leaves 11 22 33 there. The in-place rows
// (NormaliseVector3, the three rotations, ProjectVector3) set a anew before each call for the same
// reason. The single Wait splits the script into two frames: the rows above it run with a camera,
// and the ScreenProject row just below it relies on the test having taken the camera away by then.
const char* const Vector3Script = R"(
function Vector3Rows()
{
	string row
	Vector3 a
	Vector3 b
	Vector3 d
	Vector2 screen
	float x
	integer two := 2
	SetVector3(d, 7, 8, 9)
	row := "ZeroVector3 (7 8 9):"
	ZeroVector3(d)
	Show3(row, d)
	row := "SetVector3 1 2 -3.5:"
	SetVector3(d, 1, 2, -3.5)
	Show3(row, d)
	SetVector3(a, 1, 2, 3)
	SetVector3(b, 10, 20, 30)
	row := "CopyVector3 (1 2 3):"
	CopyVector3(d, a)
	Show3(row, d)
	row := "NegateVector3 (1 2 3):"
	NegateVector3(d, a)
	Show3(row, d)
	row := "SubtractVector3 (1 2 3) (10 20 30):"
	SubtractVector3(d, a, b)
	Show3(row, d)
	row := "MultiplyVector3 (1 2 3) integer 2:"
	MultiplyVector3(d, a, two)
	Show3(row, d)
	row := "MultiplyAddVector3 (1 2 3) -1 (10 20 30):"
	MultiplyAddVector3(d, a, -1, b)
	Show3(row, d)
	row := "DotProduct3 (1 2 3) (10 20 30):"
	x := DotProduct3(a, b)
	ShowNumber(row, x)
	row := "AddVector3 into a (1 2 3) (10 20 30):"
	AddVector3(a, a, b)
	Show3(row, a)
	SetVector3(a, 1, 0, 0)
	SetVector3(b, 0, 1, 0)
	row := "CrossProduct3 (1 0 0) (0 1 0):"
	CrossProduct3(d, a, b)
	Show3(row, d)
	SetVector3(a, 2, 3, 6)
	row := "MagnitudeVector3 (2 3 6):"
	x := MagnitudeVector3(a)
	ShowNumber(row, x)
	row := "MagnitudeSquaredVector3 (2 3 6):"
	x := MagnitudeSquaredVector3(a)
	ShowNumber(row, x)
	SetVector3(a, 3, 0, 4)
	row := "NormaliseVector3 (3 0 4):"
	NormaliseVector3(a)
	Show3(row, a)
	ZeroVector3(a)
	row := "NormaliseVector3 (0 0 0):"
	NormaliseVector3(a)
	Show3(row, a)
	ZeroVector3(a)
	SetVector3(b, 10, 20, 30)
	row := "LerpVector3 (0 0 0) (10 20 30) 0.5:"
	LerpVector3(d, a, b, 0.5)
	Show3(row, d)
	SetVector3(a, 0, 1, 0)
	row := "RotateXVector3 (0 1 0) 90:"
	RotateXVector3(a, 90)
	Show3(row, a)
	SetVector3(a, 1, 0, 0)
	row := "RotateYVector3 (1 0 0) 90:"
	RotateYVector3(a, 90)
	Show3(row, a)
	SetVector3(a, 1, 0, 0)
	row := "RotateZVector3 (1 0 0) 90:"
	RotateZVector3(a, 90)
	Show3(row, a)
	ZeroVector3(a)
	SetVector3(b, 0, 0, 1)
	row := "AlignToVector3 to (0 0 1):"
	AlignToVector3(d, a, b)
	Show3(row, d)
	SetVector3(b, 1, 0, 0)
	row := "AlignToVector3 to (1 0 0):"
	AlignToVector3(d, a, b)
	Show3(row, d)
	SetVector3(b, 0, 1, 0)
	row := "AlignToVector3 to (0 1 0):"
	AlignToVector3(d, a, b)
	Show3(row, d)
	row := "ProjectVector3 0 0 10:"
	ZeroVector3(a)
	ProjectVector3(a, 0, 0, 10)
	Show3(row, a)
	row := "ProjectVector3 0 90 10:"
	ZeroVector3(a)
	ProjectVector3(a, 0, 90, 10)
	Show3(row, a)
	row := "ProjectVector3 90 0 10:"
	ZeroVector3(a)
	ProjectVector3(a, 90, 0, 10)
	Show3(row, a)
	SetVector3(a, 0, 0, 10)
	row := "ScreenProject (0 0 10):"
	ScreenProject(a, screen)
	Show2(row, screen)
	SetVector3(a, 0, 0, -10)
	row := "ScreenProject behind (0 0 -10):"
	ScreenProject(a, screen)
	Show2(row, screen)
	Wait()
	SetVector3(a, 0, 0, 10)
	row := "ScreenProject without a camera:"
	ScreenProject(a, screen)
	Show2(row, screen)
	SetVector3(a, 1, 2, 3)
	SetVector3(b, 4, 6, 3)
	row := "DistanceVector3 (1 2 3) (4 6 3):"
	x := DistanceVector3(a, b)
	ShowNumber(row, x)
	row := "DistanceSquaredVector3 (1 2 3) (4 6 3):"
	x := DistanceSquaredVector3(a, b)
	ShowNumber(row, x)
	SetVector3(a, 0, 5, 0)
	SetVector3(b, 3, -2, 4)
	row := "XZDistanceVector3 (0 5 0) (3 -2 4):"
	x := XZDistanceVector3(a, b)
	ShowNumber(row, x)
	row := "XZDistanceSquaredVector3 (0 5 0) (3 -2 4):"
	x := XZDistanceSquaredVector3(a, b)
	ShowNumber(row, x)
}
)";

// Each expected line is the row's label followed by the values that Show2 or ShowNumber appended,
// so a label changed in the script must be changed here too. The cross product is printed for both
// orders of its operands, 1 and then -1, which pins its sign as well as its size.
TEST_F(FamilyScripts, Vector2RowsPrintTheirResults)
{
    // The Show helpers and their Format string go into the same source as the rows, which call
    // them. ASSERT ends the test when the load fails, since there would be no function to run.
    ASSERT_EQ(Load(std::string(ShowFunctions) + Vector2Script), "");
    // MultiplyAddVector2 scales the first vector and adds the second: 1 * 2 + 3 = 5 and 2 * 2 + 5
    // = 9. Normalising a zero vector is expected to give neither zeros nor NaN but 1e12 in each
    // component; 999999995904 is the float nearest to 1e12, printed in full. Scripts therefore get
    // a huge vector in that case, and this row holds the behaviour in place.
    EXPECT_EQ(Run("Vector2Rows"), (std::vector<std::string>{
                                      "ZeroVector2 (3 4): 0.0000 0.0000",
                                      "SetVector2 1.5 -2: 1.5000 -2.0000",
                                      "CopyVector2 (1 -2): 1.0000 -2.0000",
                                      "NegateVector2 (1 -2): -1.0000 2.0000",
                                      "AddVector2 (1 2) (3 5): 4.0000 7.0000",
                                      "SubtractVector2 (1 2) (3 5): -2.0000 -3.0000",
                                      "MultiplyVector2 (1 2) 3: 3.0000 6.0000",
                                      "MultiplyAddVector2 (1 2) 2 (3 5): 5.0000 9.0000",
                                      "DotProduct2 (1 2) (3 5): 13.0000",
                                      "CrossProduct2 (1 0) (0 1): 1.0000",
                                      "CrossProduct2 (0 1) (1 0): -1.0000",
                                      "MagnitudeVector2 (3 4): 5.0000",
                                      "MagnitudeSquaredVector2 (3 4): 25.0000",
                                      "NormaliseVector2 (3 4): 0.6000 0.8000",
                                      "NormaliseVector2 (0 0): 999999995904.0000 999999995904.0000",
                                      "LerpVector2 (0 0) (10 -10) 0.25: 2.5000 -2.5000",
                                      "DistanceVector2 (0 0) (3 4): 5.0000",
                                      "DistanceSquaredVector2 (0 0) (3 4): 25.0000",
                                  }));
}

// Besides the plain arithmetic, this test needs a world for ScreenProject, which is checked for a
// point in front of the camera, for one behind it and with no camera set at all. The viewport, the
// container and the manager are not passed to Load or Run; they are locals so that they exist for
// the whole run and are gone after the test.
TEST_F(FamilyScripts, Vector3RowsPrintTheirResults)
{
    InstalledViewport viewport;
    EntityContainer entities;
    // Declared after the container that creates the camera, so it is destroyed before it.
    RenderTargetManager targets;
    Entity* camera = entities.Create("ScriptCamera", "Camera");
    // Has to stop the test on null, because the next line casts the pointer and hands it on.
    ASSERT_NE(camera, nullptr);
    // static_cast does no check at run time. It is valid only as long as the "Camera" asked for in
    // Create really yields a Camera, so the two must be changed together.
    targets.SetCamera(static_cast<Camera*>(camera));
    // The frame after the script's Wait is drawn through no camera.
    const auto dropCamera = [&targets](int frame) {
        // Frame 0 runs from the start of Vector3Rows to its Wait, so the first two ScreenProject
        // rows still see the camera. The hook runs before frame 1, in which the script resumes at
        // the row without a camera. Another Wait placed earlier in the script would shift this
        // number.
        if (frame == 1)
        {
            targets.SetCamera(nullptr);
        }
    };

    ASSERT_EQ(Load(std::string(ShowFunctions) + Vector3Script), "");
    // The signs fix the conventions: a turn of 90 degrees takes y to z about X, x to -z about Y
    // and x to y about Z. AlignToVector3 gives angles in degrees, with straight up as -90 in the
    // first, and ProjectVector3 agrees, as +90 there points down to y = -10. A "-0.0000" is a
    // negative zero or a negative remainder too small for four decimals; the format keeps the
    // sign, so reordering the arithmetic can change such a row. XZDistanceVector3 ignores the
    // heights 5 and -2: 3 and 4 give 5.
    EXPECT_EQ(Run("Vector3Rows", dropCamera), (std::vector<std::string>{
                                      "ZeroVector3 (7 8 9): 0.0000 0.0000 0.0000",
                                      "SetVector3 1 2 -3.5: 1.0000 2.0000 -3.5000",
                                      "CopyVector3 (1 2 3): 1.0000 2.0000 3.0000",
                                      "NegateVector3 (1 2 3): -1.0000 -2.0000 -3.0000",
                                      "SubtractVector3 (1 2 3) (10 20 30): -9.0000 -18.0000 -27.0000",
                                      "MultiplyVector3 (1 2 3) integer 2: 2.0000 4.0000 6.0000",
                                      "MultiplyAddVector3 (1 2 3) -1 (10 20 30): 9.0000 18.0000 27.0000",
                                      "DotProduct3 (1 2 3) (10 20 30): 140.0000",
                                      "AddVector3 into a (1 2 3) (10 20 30): 11.0000 22.0000 33.0000",
                                      "CrossProduct3 (1 0 0) (0 1 0): 0.0000 0.0000 1.0000",
                                      "MagnitudeVector3 (2 3 6): 7.0000",
                                      "MagnitudeSquaredVector3 (2 3 6): 49.0000",
                                      "NormaliseVector3 (3 0 4): 0.6000 0.0000 0.8000",
                                      "NormaliseVector3 (0 0 0): 999999995904.0000 999999995904.0000 999999995904.0000",
                                      "LerpVector3 (0 0 0) (10 20 30) 0.5: 5.0000 10.0000 15.0000",
                                      "RotateXVector3 (0 1 0) 90: 0.0000 -0.0000 1.0000",
                                      "RotateYVector3 (1 0 0) 90: -0.0000 0.0000 -1.0000",
                                      "RotateZVector3 (1 0 0) 90: -0.0000 1.0000 0.0000",
                                      "AlignToVector3 to (0 0 1): -0.0000 0.0000 0.0000",
                                      "AlignToVector3 to (1 0 0): -0.0000 90.0000 0.0000",
                                      "AlignToVector3 to (0 1 0): -90.0000 0.0000 0.0000",
                                      "ProjectVector3 0 0 10: 0.0000 0.0000 10.0000",
                                      "ProjectVector3 0 90 10: 10.0000 0.0000 -0.0000",
                                      "ProjectVector3 90 0 10: 0.0000 -10.0000 -0.0000",
                                      "ScreenProject (0 0 10): 400.0000 300.0000",
                                      "ScreenProject behind (0 0 -10): -100000.0000 -100000.0000",
                                      "ScreenProject without a camera: -100000.0000 -100000.0000",
                                      "DistanceVector3 (1 2 3) (4 6 3): 5.0000",
                                      "DistanceSquaredVector3 (1 2 3) (4 6 3): 25.0000",
                                      "XZDistanceVector3 (0 5 0) (3 -2 4): 5.0000",
                                      "XZDistanceSquaredVector3 (0 5 0) (3 -2 4): 25.0000",
                                  }));
}

// ---- matrices -----------------------------------------------------------------

const char* const Matrix3Script = R"(
function Matrix3Rows()
{
	string row
	Matrix3 m
	Matrix3 a := 2 0 0 0 2 0 0 0 1
	Matrix3 b := 1 0 0 0 1 0 3 4 1
	Matrix3 q := 1 2 3 2 4 6 0 0 1
	Vector2 t := 5 -5
	Vector2 v := 1 1
	Vector2 d
	row := "IdentityMatrix3:"
	IdentityMatrix3(m)
	ShowMatrix(row, m, 9)
	row := "ZeroMatrix3:"
	ZeroMatrix3(m)
	ShowMatrix(row, m, 9)
	row := "SetMatrix3 1 to 9:"
	SetMatrix3(m, 1, 2, 3, 4, 5, 6, 7, 8, 9)
	ShowMatrix(row, m, 9)
	row := "CopyMatrix3 b:"
	CopyMatrix3(m, b)
	ShowMatrix(row, m, 9)
	row := "ScaleMatrix3 2:"
	ScaleMatrix3(m, 2)
	ShowMatrix(row, m, 9)
	row := "TranslateMatrix3 (5 -5):"
	TranslateMatrix3(m, t)
	ShowMatrix(row, m, 9)
	row := "TransformVector2 (1 1) by it:"
	TransformVector2(d, v, m)
	Show2(row, d)
	row := "TransformVector2 (1 1) by ScaleMatrix3 2:"
	ScaleMatrix3(m, 2)
	TransformVector2(d, v, m)
	Show2(row, d)
	row := "AddMatrix3 a b:"
	AddMatrix3(m, a, b)
	ShowMatrix(row, m, 9)
	row := "SubtractMatrix3 a b:"
	SubtractMatrix3(m, a, b)
	ShowMatrix(row, m, 9)
	row := "MultiplyMatrix3 scale translate:"
	MultiplyMatrix3(m, a, b)
	ShowMatrix(row, m, 9)
	row := "MultiplyMatrix3 translate scale:"
	MultiplyMatrix3(m, b, a)
	ShowMatrix(row, m, 9)
	row := "MultiplyMatrix3 into a:"
	MultiplyMatrix3(a, a, b)
	ShowMatrix(row, a, 9)
	row := "InvertMatrix3 identity:"
	IdentityMatrix3(m)
	InvertMatrix3(m, m)
	ShowMatrix(row, m, 9)
	row := "InvertMatrix3 of a:"
	InvertMatrix3(m, a)
	ShowMatrix(row, m, 9)
	row := "InvertMatrix3 singular:"
	InvertMatrix3(m, q)
	ShowMatrix(row, m, 9)
}
)";

// The rows build on each other: s and t are filled by the ScaleMatrix4 and TranslateMatrix4 rows
// and reused by the sums and the product, and "by it" means the m left by the row before. t is
// refilled with (1 2 3) only once those rows are done. In q the second row is twice the first,
// which makes its 3x3 part singular, and the 9s in its last column show whether InvertMatrix43
// reads or copies that column.
const char* const Matrix4Script = R"(
function Matrix4Rows()
{
	string row
	Matrix4 m
	Matrix4 s
	Matrix4 t
	Matrix4 q := 1 2 3 9 2 4 6 9 0 0 1 9 7 8 9 9
	Vector3 offset := 10 20 30
	Vector3 v := 1 2 3
	Vector3 d
	Vector3 eye := 0 0 -10
	Vector3 target := 0 0 0
	Vector3 up := 0 1 0
	row := "IdentityMatrix4:"
	IdentityMatrix4(m)
	ShowMatrix(row, m, 16)
	row := "ZeroMatrix4:"
	ZeroMatrix4(m)
	ShowMatrix(row, m, 16)
	row := "SetMatrix4 1 to 16:"
	SetMatrix4(m, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
	ShowMatrix(row, m, 16)
	row := "ScaleMatrix4 2 3 4:"
	ScaleMatrix4(s, 2, 3, 4)
	ShowMatrix(row, s, 16)
	row := "TranslateMatrix4 (10 20 30):"
	TranslateMatrix4(t, offset)
	ShowMatrix(row, t, 16)
	row := "CopyMatrix4 t:"
	CopyMatrix4(m, t)
	ShowMatrix(row, m, 16)
	row := "TransformVector3 (1 2 3) by the translation:"
	TransformVector3(d, v, t)
	Show3(row, d)
	row := "TransformVector3 (1 2 3) by the scale:"
	TransformVector3(d, v, s)
	Show3(row, d)
	row := "AddMatrix4 s t:"
	AddMatrix4(m, s, t)
	ShowMatrix(row, m, 16)
	row := "SubtractMatrix4 s t:"
	SubtractMatrix4(m, s, t)
	ShowMatrix(row, m, 16)
	row := "MultiplyMatrix4 scale translate:"
	MultiplyMatrix4(m, s, t)
	ShowMatrix(row, m, 16)
	row := "TransformVector3 (1 2 3) by it:"
	TransformVector3(d, v, m)
	Show3(row, d)
	row := "InvertMatrix43 translation (1 2 3):"
	SetVector3(offset, 1, 2, 3)
	TranslateMatrix4(t, offset)
	InvertMatrix43(m, t)
	ShowMatrix(row, m, 16)
	row := "InvertMatrix43 singular:"
	InvertMatrix43(m, q)
	ShowMatrix(row, m, 16)
	row := "LookAtMatrix4 from (0 0 -10):"
	LookAtMatrix4(m, eye, target, up)
	ShowMatrix(row, m, 16)
}
)";

// Matrices are printed as nine numbers, row by row, with the translation in the last row, so a
// vector is multiplied from the left: (1 1) moved by (5 -5) gives (6 -4). Two rows pass the same
// matrix as source and destination, MultiplyMatrix3 into a and InvertMatrix3 of the identity; the
// first must print the same as the product written to m, so the result may not overwrite elements
// that are still to be read.
TEST_F(FamilyScripts, Matrix3RowsPrintTheirResults)
{
    ASSERT_EQ(Load(std::string(ShowFunctions) + Matrix3Script), "");
    // ScaleMatrix3 and TranslateMatrix3 replace the matrix and do not add to it: scaling the copy
    // of b leaves no 3 4 behind, and translating after that leaves no 2s. In a product the left
    // matrix acts first, so scale then translate keeps 3 4 while translate then scale gives 6 8.
    // The inverse of a has -3 * 0.5 = -1.5 and -4 * 0.5 = -2 in its last row. For the singular q,
    // whose determinant is 4 - 4 + 0 = 0, the expected values are its adjugate, not divided by
    // anything.
    EXPECT_EQ(Run("Matrix3Rows"),
              (std::vector<std::string>{
                  "IdentityMatrix3: 1.0000 0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 1.0000",
                  "ZeroMatrix3: 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000",
                  "SetMatrix3 1 to 9: 1.0000 2.0000 3.0000 4.0000 5.0000 6.0000 7.0000 8.0000 9.0000",
                  "CopyMatrix3 b: 1.0000 0.0000 0.0000 0.0000 1.0000 0.0000 3.0000 4.0000 1.0000",
                  "ScaleMatrix3 2: 2.0000 0.0000 0.0000 0.0000 2.0000 0.0000 0.0000 0.0000 2.0000",
                  "TranslateMatrix3 (5 -5): 1.0000 0.0000 0.0000 0.0000 1.0000 0.0000 5.0000 -5.0000 1.0000",
                  "TransformVector2 (1 1) by it: 6.0000 -4.0000",
                  "TransformVector2 (1 1) by ScaleMatrix3 2: 2.0000 2.0000",
                  "AddMatrix3 a b: 3.0000 0.0000 0.0000 0.0000 3.0000 0.0000 3.0000 4.0000 2.0000",
                  "SubtractMatrix3 a b: 1.0000 0.0000 0.0000 0.0000 1.0000 0.0000 -3.0000 -4.0000 0.0000",
                  "MultiplyMatrix3 scale translate: 2.0000 0.0000 0.0000 0.0000 2.0000 0.0000 3.0000 4.0000 1.0000",
                  "MultiplyMatrix3 translate scale: 2.0000 0.0000 0.0000 0.0000 2.0000 0.0000 6.0000 8.0000 1.0000",
                  "MultiplyMatrix3 into a: 2.0000 0.0000 0.0000 0.0000 2.0000 0.0000 3.0000 4.0000 1.0000",
                  "InvertMatrix3 identity: 1.0000 0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 1.0000",
                  "InvertMatrix3 of a: 0.5000 0.0000 0.0000 0.0000 0.5000 0.0000 -1.5000 -2.0000 1.0000",
                  "InvertMatrix3 singular: 4.0000 -2.0000 0.0000 -2.0000 1.0000 0.0000 0.0000 0.0000 0.0000",
              }));
}

// The same conventions with sixteen numbers: the translation stands in elements 12 to 14 and the
// left matrix of a product acts first. Scaling (1 2 3) by (2 3 4) and then moving it by (10 20 30)
// gives 2 + 10, 6 + 20 and 12 + 30, the 12 26 42 expected of the combined matrix.
TEST_F(FamilyScripts, Matrix4RowsPrintTheirResults)
{
    ASSERT_EQ(Load(std::string(ShowFunctions) + Matrix4Script), "");
    // Long rows are split into two adjacent literals, which the compiler joins; only the comma
    // ends a row, so a comma between the halves would make two rows of one. The singular
    // InvertMatrix43 row again holds the adjugate of the 3x3 part, here with a translation of zero
    // in place of q's 7 8 9 and a last column of 0 0 0 1 whatever q held there. In the
    // LookAtMatrix4 row the eye at z = -10 becomes a translation of +10, which brings the eye to
    // the origin.
    EXPECT_EQ(Run("Matrix4Rows"),
              (std::vector<std::string>{
                  "IdentityMatrix4: 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000 "
                  "0.0000 0.0000 0.0000 0.0000 1.0000",
                  "ZeroMatrix4: 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 "
                  "0.0000 0.0000 0.0000 0.0000",
                  "SetMatrix4 1 to 16: 1.0000 2.0000 3.0000 4.0000 5.0000 6.0000 7.0000 8.0000 9.0000 10.0000 11.0000 "
                  "12.0000 13.0000 14.0000 15.0000 16.0000",
                  "ScaleMatrix4 2 3 4: 2.0000 0.0000 0.0000 0.0000 0.0000 3.0000 0.0000 0.0000 0.0000 0.0000 4.0000 "
                  "0.0000 0.0000 0.0000 0.0000 1.0000",
                  "TranslateMatrix4 (10 20 30): 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 0.0000 "
                  "1.0000 0.0000 10.0000 20.0000 30.0000 1.0000",
                  "CopyMatrix4 t: 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000 0.0000 "
                  "10.0000 20.0000 30.0000 1.0000",
                  "TransformVector3 (1 2 3) by the translation: 11.0000 22.0000 33.0000",
                  "TransformVector3 (1 2 3) by the scale: 2.0000 6.0000 12.0000",
                  "AddMatrix4 s t: 3.0000 0.0000 0.0000 0.0000 0.0000 4.0000 0.0000 0.0000 0.0000 0.0000 5.0000 "
                  "0.0000 10.0000 20.0000 30.0000 2.0000",
                  "SubtractMatrix4 s t: 1.0000 0.0000 0.0000 0.0000 0.0000 2.0000 0.0000 0.0000 0.0000 0.0000 3.0000 "
                  "0.0000 -10.0000 -20.0000 -30.0000 0.0000",
                  "MultiplyMatrix4 scale translate: 2.0000 0.0000 0.0000 0.0000 0.0000 3.0000 0.0000 0.0000 0.0000 "
                  "0.0000 4.0000 0.0000 10.0000 20.0000 30.0000 1.0000",
                  "TransformVector3 (1 2 3) by it: 12.0000 26.0000 42.0000",
                  "InvertMatrix43 translation (1 2 3): 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 "
                  "0.0000 1.0000 0.0000 -1.0000 -2.0000 -3.0000 1.0000",
                  "InvertMatrix43 singular: 4.0000 -2.0000 0.0000 0.0000 -2.0000 1.0000 0.0000 0.0000 0.0000 0.0000 "
                  "0.0000 0.0000 0.0000 0.0000 0.0000 1.0000",
                  // -(x . eye) and -(y . eye) are negated zeros.
                  "LookAtMatrix4 from (0 0 -10): 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 "
                  "0.0000 1.0000 0.0000 -0.0000 -0.0000 10.0000 1.0000",
              }));
}

// ---- input ----------------------------------------------------------------------

const char* const InputScript = R"(
function InputRows()
{
	integer frame := 0
	integer value
	float element
	Vector2 position := 5 5
	Vector2 movement
	string row
	string number := " %d"
	string decimal := " %.1f"
	while frame < 4
	{
		row := "frame"
		AppendStringFormatted(row, frame, number)
		value := IsKeyHeld(KEY_SPACE)
		AppendStringFormatted(row, value, number)
		value := WasKeyPressed(KEY_SPACE)
		AppendStringFormatted(row, value, number)
		value := IsMouseButtonHeld(RIGHT_MOUSE_BUTTON)
		AppendStringFormatted(row, value, number)
		value := WasMouseButtonPressed(RIGHT_MOUSE_BUTTON)
		AppendStringFormatted(row, value, number)
		value := IsMouseButtonHeld(MIDDLE_MOUSE_BUTTON)
		AppendStringFormatted(row, value, number)
		value := GetMouseMovement(movement)
		AppendStringFormatted(row, value, number)
		element := movement[0]
		AppendStringFormatted(row, element, decimal)
		element := movement[1]
		AppendStringFormatted(row, element, decimal)
		Print(row)
		frame := frame + 1
		Wait()
	}
	row := "GetMousePosition"
	value := GetMousePosition(position)
	AppendStringFormatted(row, value, number)
	element := position[0]
	AppendStringFormatted(row, element, decimal)
	element := position[1]
	AppendStringFormatted(row, element, decimal)
	Print(row)
	row := "KEY_FOWARDSLASH"
	AppendStringFormatted(row, KEY_FOWARDSLASH, number)
	Print(row)
	KEY_A := 99
	row := "KEY_A after := 99"
	AppendStringFormatted(row, KEY_A, number)
	Print(row)
	row := "IsKeyHeld 256 and -1"
	value := IsKeyHeld(256)
	AppendStringFormatted(row, value, number)
	value := IsKeyHeld(-1)
	AppendStringFormatted(row, value, number)
	Print(row)
	row := "IsMouseButtonHeld 3"
	value := IsMouseButtonHeld(3)
	AppendStringFormatted(row, value, number)
	Print(row)
}
)";

// Events go into the shared InputDeviceState, PumpRecordInput::Update polls them once a frame, and
// the script then reads that frame's result. The script prints, for each of four frames, the space
// key held and pressed, the right button held and pressed, the middle button held, and then
// GetMouseMovement's return value and its two components. It formats its own rows, so the Show
// helpers are not loaded with it.
TEST_F(FamilyScripts, InputRowsPrintTheFramesInput)
{
    InputDeviceState& state = InputDeviceState::Get();
    // The device state is one object reached through Get, so keys or buttons left down by an
    // earlier test would show up in the first rows.
    state.Clear();
    state.SetFocus(true);
    PumpRecordInput input;
    input.Initialise();
    // The key number the pump reports for the key that the script names KEY_SPACE. The two must
    // agree, or the script's second and third columns stay at 0.
    constexpr int Space = 0x39;

    ASSERT_EQ(Load(InputScript), "");
    // What the pump delivers before each frame's poll.
    const auto deliver = [&](int frame) {
        // Frames 0 to 3 are the passes of the script's loop. The loop's last Wait pushes the rows
        // after it into frame 4, which, like frame 1, gets no events.
        switch (frame)
        {
        case 0:
            state.KeyEvent(Space, true);
            // Buttons 1 and 3 are never released, so the right button's held column stays 1 to the
            // end while its pressed column is 1 in frame 0 only.
            state.ButtonEvent(1, true);
            state.ButtonEvent(3, true);
            // The last two arguments are the movement, which frame 0 prints as 7.0 -3.0. With
            // nothing new delivered, frame 1 is back to 0.0 0.0.
            state.MotionEvent(100, 100, 7, -3);
            break;
        case 2:
            state.KeyEvent(Space, false);
            // Turns on the middle button's column from this frame on; the right button is still
            // down.
            state.ButtonEvent(2, true);
            break;
        case 3:
            // A tap shorter than a frame still counts in the next poll.
            state.KeyEvent(Space, true);
            // The key is up again before the poll, yet frame 3 expects both held and pressed to be
            // 1, so a press since the last poll must outweigh the current state.
            state.KeyEvent(Space, false);
            break;
        default:
            break;
        }
        // Has to come after the events, or they would reach the script a frame late. It runs in
        // frames without events too, because it is this poll that drops the pressed flags and the
        // movement of the frame before.
        input.Update(Frame);
    };
    // GetMousePosition overwrites the vector even when it returns 0: position started as 5 5 and
    // prints as zeros. Assigning 99 to KEY_A leaves it at 30. Key numbers just outside 0 to 255
    // read as not held and do not halt the script. Button 3 reads 0 although the pump's button 3
    // is still down, so the script's button numbers are not the pump's.
    EXPECT_EQ(Run("InputRows", deliver), (std::vector<std::string>{
                                              "frame 0 1 1 1 1 0 0 7.0 -3.0",
                                              "frame 1 1 0 1 0 0 0 0.0 0.0",
                                              "frame 2 0 0 1 0 1 0 0.0 0.0",
                                              "frame 3 1 1 1 0 1 0 0.0 0.0",
                                              // No window to scale the cursor by: 0 and 0.
                                              "GetMousePosition 0 0.0 0.0",
                                              "KEY_FOWARDSLASH 53",
                                              "KEY_A after := 99 30",
                                              "IsKeyHeld 256 and -1 0 0",
                                              "IsMouseButtonHeld 3 0",
                                          }));
    // Leaves no key or button down for the tests that run later in the same process.
    state.Clear();
}

} // namespace
} // namespace velmar
