// VectorFunctions: the 16 Vector2 and 24 Vector3 natives and their
// registration tables.
#include "ScriptLibrary/VectorFunctions.h"

#include "Foundation/Variable.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"
#include "Graphics/RenderTargetManager.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/FloatArrayArguments.h"
#include "World/Camera.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// Gives scripts vector arithmetic on float arrays of two or three elements. Target collects
// pointers to the destination's elements, Read copies a source into a Vector2 or Vector3, the
// operation runs on those copies, and Write stores the outcome. The shape templates carry that
// path, so most natives only supply the formula; those with extra scalars or mixed sizes spell it
// out. A false from Target or Read ends the native before anything is written. Parameters are
// numbered from 0 in signature order. Nothing is kept between calls, and only ScreenProject looks
// outside its arguments, at the current camera.
constexpr VariableType Float = VariableType::Float;
constexpr VariableType None = VariableType::Undefined;

// Pi/180 and 180/pi, as scripts give and receive degrees while the vector code works in radians:
// 90 degrees become about 1.5708.
constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.29578f;

// ---- arguments ---------------------------------------------------------------------

using Target2 = std::array<Variable*, 2>;
using Target3 = std::array<Variable*, 3>;

// Reads a scalar parameter, counted forward from 0: in "f[2] f[2] f" the scalar is k = 2. It has
// no failure result, so it needs no test as Read does.
float FloatAt(ZelScriptProcessor& processor, int32_t k)
{
    return ZelScriptProcessor::GetFloatValue(processor.GetParameter(k));
}

// v counts only when the result is true; the callers leave without using it otherwise. The
// overload for Vector3 lets the templates call Read without knowing the size.
bool Read(ZelScriptProcessor& processor, int32_t k, Vector2& v)
{
    float values[2];
    const bool read = ReadFloats(processor, k, 2, values);
    v = Vector2(values[0], values[1]);
    return read;
}

bool Read(ZelScriptProcessor& processor, int32_t k, Vector3& v)
{
    return ReadVector3(processor, k, v);
}

// Yields pointers to the script's own variables, not copies, so a later Write changes the script's
// array directly. The pointers may be used only after a true result.
bool Target(ZelScriptProcessor& processor, int32_t k, Target2& target)
{
    return GetFloatElements(processor, k, 2, target.data());
}

bool Target(ZelScriptProcessor& processor, int32_t k, Target3& target)
{
    return GetFloatElements(processor, k, 3, target.data());
}

// Needs a target that Target has filled. Components go out in order, x to element 0 and y to
// element 1.
void Write(const Target2& target, const Vector2& v)
{
    const float values[2] = {v.x, v.y};
    WriteFloats(target.data(), values, 2);
}

void Write(const Target3& target, const Vector3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    WriteFloats(target.data(), values, 3);
}

// Picks the pointer array that fits the vector type. Every type other than Vector2 gets three
// elements, so the templates are meant for these two types alone.
template <class V>
using TargetOf = std::conditional_t<std::is_same_v<V, Vector2>, Target2, Target3>;

// The shapes that most rows share. Every array is taken, in parameter
// order, before anything is written, so a halt leaves the destination as it
// was and a destination that is also a source is read first.

// destination := make().
template <class V, class Make>
void Fill(ZelScriptProcessor& processor, Make make)
{
    TargetOf<V> destination;
    // make runs only once the destination is known to be good.
    if (Target(processor, 0, destination))
    {
        Write(destination, make());
    }
}

// destination := op(source).
template <class V, class Op>
void Unary(ZelScriptProcessor& processor, Op op)
{
    TargetOf<V> destination;
    V source;
    // The && stops at the first failure, so a bad destination is reported before a bad source.
    // With one array as both, negating (1, -2) gives (-1, 2), since source is already a copy.
    if (Target(processor, 0, destination) && Read(processor, 1, source))
    {
        Write(destination, op(source));
    }
}

// destination := op(a, b).
template <class V, class Op>
void Binary(ZelScriptProcessor& processor, Op op)
{
    TargetOf<V> destination;
    V a;
    V b;
    // a and b are both copies by the time Write runs. Subtracting into the second operand works:
    // with a = (5, 5) and b = (2, 1), SubtractVector2(a, b, a) leaves (-3, -4) in a.
    if (Target(processor, 0, destination) && Read(processor, 1, a) && Read(processor, 2, b))
    {
        Write(destination, op(a, b));
    }
}

// v := op(v), in place.
template <class V, class Op>
void InPlace(ZelScriptProcessor& processor, Op op)
{
    TargetOf<V> target;
    V v;
    // Parameter 0 is taken twice, once as pointers to write through and once as values to compute
    // with.
    if (Target(processor, 0, target) && Read(processor, 0, v))
    {
        Write(target, op(v));
    }
}

// The float result op(v).
template <class V, class Op>
void MeasureOne(ZelScriptProcessor& processor, Op op)
{
    V v;
    // When the array cannot be read, the result is left untouched.
    if (Read(processor, 0, v))
    {
        processor.GetResult().SetFloat(Float, op(v));
    }
}

// The float result op(a, b).
template <class V, class Op>
void MeasureTwo(ZelScriptProcessor& processor, Op op)
{
    V a;
    V b;
    // The sources start at parameter 0 here, not 1, because the answer goes to the result and
    // there is no destination array.
    if (Read(processor, 0, a) && Read(processor, 1, b))
    {
        processor.GetResult().SetFloat(Float, op(a, b));
    }
}

// The camera the frame is drawn through, as the render-target manager holds
// it; null without one. Only camera entities are ever made its camera.
Camera* GetCurrentCamera()
{
    const RenderTargetManager* targets = RenderTargetManager::GetInstance();
    // Casting a null pointer keeps it null, so a missing manager and a missing camera look the
    // same to ScreenProject.
    return targets != nullptr ? static_cast<Camera*>(targets->GetCamera()) : nullptr;
}

// ---- Vector2 -----------------------------------------------------------------------

void ZeroVector2(ZelScriptProcessor& processor)
{
    Fill<Vector2>(processor, [] { return Vector2(0.0f, 0.0f); });
}

// Each scalar is read just before its element is written, so a scalar that
// is an element of v itself sees the elements written before it.
void SetVector2(ZelScriptProcessor& processor)
{
    Target2 v;
    if (!Target(processor, 0, v))
    {
        return;
    }
    // i + 1 steps over the vector itself. With v = (1, 2), SetVector2(v, v[1], v[0]) first stores
    // 2 in v[0], then reads that 2 back for v[1], giving (2, 2) and not a swap.
    for (int32_t i = 0; i < 2; ++i)
    {
        v[static_cast<size_t>(i)]->SetFloat(Float, FloatAt(processor, i + 1));
    }
}

void CopyVector2(ZelScriptProcessor& processor)
{
    Unary<Vector2>(processor, [](const Vector2& source) { return source; });
}

void NegateVector2(ZelScriptProcessor& processor)
{
    Unary<Vector2>(processor, [](const Vector2& source) { return -source; });
}

void AddVector2(ZelScriptProcessor& processor)
{
    Binary<Vector2>(processor, [](const Vector2& a, const Vector2& b) { return a + b; });
}

void SubtractVector2(ZelScriptProcessor& processor)
{
    Binary<Vector2>(processor, [](const Vector2& a, const Vector2& b) { return a - b; });
}

void MultiplyVector2(ZelScriptProcessor& processor)
{
    Target2 destination;
    Vector2 v;
    if (Target(processor, 0, destination) && Read(processor, 1, v))
    {
        // The scalar is read while Write's arguments are worked out, before any element changes.
        // With v = (2, 3), scaling v by its own v[0] gives (4, 6).
        Write(destination, v * FloatAt(processor, 2));
    }
}

void MultiplyAddVector2(ZelScriptProcessor& processor)
{
    Target2 destination;
    Vector2 a;
    Vector2 b;
    // The scalar stands between the vectors in the signature, so b is parameter 3 and parameter 2
    // is read below. a = (1, 2), scalar 3 and b = (10, 20) give (13, 26).
    if (Target(processor, 0, destination) && Read(processor, 1, a) && Read(processor, 3, b))
    {
        Write(destination, a * FloatAt(processor, 2) + b);
    }
}

void DotProduct2(ZelScriptProcessor& processor)
{
    MeasureTwo<Vector2>(processor, [](const Vector2& a, const Vector2& b) { return Vector2::Dot(a, b); });
}

// The result is a number, not a vector: (1, 0) with (0, 1) gives 1, and swapping them gives -1.
// Parallel vectors give 0, so the sign tells on which side of a the vector b lies.
void CrossProduct2(ZelScriptProcessor& processor)
{
    MeasureTwo<Vector2>(processor, [](const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; });
}

void MagnitudeVector2(ZelScriptProcessor& processor)
{
    MeasureOne<Vector2>(processor, [](const Vector2& v) { return v.Length(); });
}

// Saves the square root when lengths are only compared: (3, 4) gives 25 here and 5 from
// MagnitudeVector2. Limits compared with it must be squared as well.
void MagnitudeSquaredVector2(ZelScriptProcessor& processor)
{
    MeasureOne<Vector2>(processor, [](const Vector2& v) { return v.LengthSquared(); });
}

// A zero vector becomes (1e12, 1e12), which scripts test for.
void NormaliseVector2(ZelScriptProcessor& processor)
{
    // The lambda takes v by value because Normalise changes the object it is called on; the
    // changed copy is what InPlace writes back.
    InPlace<Vector2>(processor, [](Vector2 v) {
        v.Normalise();
        return v;
    });
}

void LerpVector2(ZelScriptProcessor& processor)
{
    Target2 destination;
    Vector2 a;
    Vector2 b;
    if (Target(processor, 0, destination) && Read(processor, 1, a) && Read(processor, 2, b))
    {
        // t is not clamped. From (0, 10) to (10, 20), 0.25 gives (2.5, 12.5), while 1.5 runs past
        // b to (15, 25).
        const float t = FloatAt(processor, 3);
        Write(destination, a + (b - a) * t);
    }
}

void DistanceVector2(ZelScriptProcessor& processor)
{
    // The order of the points does not matter, since only the length of the difference is used.
    MeasureTwo<Vector2>(processor, [](const Vector2& a, const Vector2& b) { return (a - b).Length(); });
}

void DistanceSquaredVector2(ZelScriptProcessor& processor)
{
    MeasureTwo<Vector2>(processor, [](const Vector2& a, const Vector2& b) { return (a - b).LengthSquared(); });
}

// ---- Vector3 -----------------------------------------------------------------------

void ZeroVector3(ZelScriptProcessor& processor)
{
    Fill<Vector3>(processor, [] { return Vector3(0.0f, 0.0f, 0.0f); });
}

// Stores element by element as SetVector2 does, so scalars taken from v itself see earlier writes.
// With v = (1, 2, 3), SetVector3(v, v[2], v[0], v[1]) ends as (3, 3, 3). Copy the values out first
// to rotate them.
void SetVector3(ZelScriptProcessor& processor)
{
    Target3 v;
    if (!Target(processor, 0, v))
    {
        return;
    }
    for (int32_t i = 0; i < 3; ++i)
    {
        v[static_cast<size_t>(i)]->SetFloat(Float, FloatAt(processor, i + 1));
    }
}

void CopyVector3(ZelScriptProcessor& processor)
{
    Unary<Vector3>(processor, [](const Vector3& source) { return source; });
}

void NegateVector3(ZelScriptProcessor& processor)
{
    Unary<Vector3>(processor, [](const Vector3& source) { return -source; });
}

void AddVector3(ZelScriptProcessor& processor)
{
    Binary<Vector3>(processor, [](const Vector3& a, const Vector3& b) { return a + b; });
}

void SubtractVector3(ZelScriptProcessor& processor)
{
    Binary<Vector3>(processor, [](const Vector3& a, const Vector3& b) { return a - b; });
}

void MultiplyVector3(ZelScriptProcessor& processor)
{
    Target3 destination;
    Vector3 v;
    // The vector is read before the scalar, and both before the write, so a factor taken from the
    // destination still has its old value.
    if (Target(processor, 0, destination) && Read(processor, 1, v))
    {
        Write(destination, v * FloatAt(processor, 2));
    }
}

void MultiplyAddVector3(ZelScriptProcessor& processor)
{
    Target3 destination;
    Vector3 a;
    Vector3 b;
    // Parameter 2 is skipped here because it is the scalar, read in the line that computes a *
    // scalar + b.
    if (Target(processor, 0, destination) && Read(processor, 1, a) && Read(processor, 3, b))
    {
        Write(destination, a * FloatAt(processor, 2) + b);
    }
}

void DotProduct3(ZelScriptProcessor& processor)
{
    MeasureTwo<Vector3>(processor, [](const Vector3& a, const Vector3& b) { return Vector3::Dot(a, b); });
}

// Unlike CrossProduct2 this yields a vector, so it takes a destination array and leaves no result.
// Swapping a and b negates the outcome.
void CrossProduct3(ZelScriptProcessor& processor)
{
    Binary<Vector3>(processor, [](const Vector3& a, const Vector3& b) { return Vector3::Cross(a, b); });
}

void MagnitudeVector3(ZelScriptProcessor& processor)
{
    MeasureOne<Vector3>(processor, [](const Vector3& v) { return v.Length(); });
}

void MagnitudeSquaredVector3(ZelScriptProcessor& processor)
{
    MeasureOne<Vector3>(processor, [](const Vector3& v) { return v.LengthSquared(); });
}

// A zero vector becomes (1e12, 1e12, 1e12), which scripts test for.
void NormaliseVector3(ZelScriptProcessor& processor)
{
    InPlace<Vector3>(processor, [](Vector3 v) {
        v.Normalise();
        return v;
    });
}

void LerpVector3(ZelScriptProcessor& processor)
{
    Target3 destination;
    Vector3 a;
    Vector3 b;
    if (Target(processor, 0, destination) && Read(processor, 1, a) && Read(processor, 2, b))
    {
        // The blend is left to Vector3::Lerp, where LerpVector2 writes the formula out. A change
        // to how t is treated has to be made in both places to keep the two families alike.
        Write(destination, Vector3::Lerp(a, b, FloatAt(processor, 3)));
    }
}

// The angle in radians held as a float, as the rotations take it.
float RadiansAt(ZelScriptProcessor& processor, int32_t k)
{
    return FloatAt(processor, k) * DegreesToRadians;
}

// The rotations write all three elements: the unchanged one as it was.
void RotateXVector3(ZelScriptProcessor& processor)
{
    // The angle is read before InPlace writes to the vector, so an angle that is one of the
    // vector's own elements counts with its old value. The other rotations and ProjectVector3 keep
    // the same order.
    const float angle = RadiansAt(processor, 1);
    InPlace<Vector3>(processor, [angle](Vector3 v) {
        v.RotateX(angle);
        return v;
    });
}

void RotateYVector3(ZelScriptProcessor& processor)
{
    const float angle = RadiansAt(processor, 1);
    // RotateY works on the lambda's own copy, so the script's array changes only when InPlace
    // writes the returned vector.
    InPlace<Vector3>(processor, [angle](Vector3 v) {
        v.RotateY(angle);
        return v;
    });
}

void RotateZVector3(ZelScriptProcessor& processor)
{
    const float angle = RadiansAt(processor, 1);
    InPlace<Vector3>(processor, [angle](const Vector3& v) {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // Both new components come from the old v, so the new x cannot leak into the new y. At 90
        // degrees (1, 0, 5) becomes (0, 1, 5), apart from rounding.
        return Vector3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
    });
}

// Negative pitch looks up: pointing straight up gives (-90, 0, 0).
void AlignToVector3(ZelScriptProcessor& processor)
{
    // The direction runs from parameter 1 to parameter 2, and swapping them reverses it. Parameter
    // 0 receives angles, not a position, turned into degrees so that they can be passed straight
    // back to the rotations.
    Binary<Vector3>(processor, [](const Vector3& from, const Vector3& to) {
        const Vector3 angles = Vector3::DirectionToAngles(from, to);
        return Vector3(angles.x * RadiansToDegrees, angles.y * RadiansToDegrees, angles.z * RadiansToDegrees);
    });
}

void ProjectVector3(ZelScriptProcessor& processor)
{
    // Parameters 1 and 2 are angles in degrees and parameter 3 is the distance; the third angle is
    // fixed at 0.
    const Vector3 angles(RadiansAt(processor, 1), RadiansAt(processor, 2), 0.0f);
    const float distance = FloatAt(processor, 3);
    // Capturing angles by reference is fine because InPlace calls the lambda before it returns.
    // The point is moved in place, so a script that needs the start must copy it first.
    InPlace<Vector3>(processor, [&angles, distance](Vector3 v) {
        v.MoveInDirection(angles, distance);
        return v;
    });
}

// The source comes first and the destination second, the reverse of the other natives that write
// an array. Three elements go in and two come out, so none of the shared shapes fits.
void ScreenProject(ZelScriptProcessor& processor)
{
    Vector3 point;
    Target2 screen;
    if (!Read(processor, 0, point) || !Target(processor, 1, screen))
    {
        return;
    }
    Camera* camera = GetCurrentCamera();
    // Without a camera both coordinates become Camera::OffScreen, so the script gets a defined
    // position and not whatever the array held before.
    const Vector2 position =
        camera != nullptr ? camera->WorldToScreen(point) : Vector2(Camera::OffScreen, Camera::OffScreen);
    Write(screen, position);
}

void DistanceVector3(ZelScriptProcessor& processor)
{
    MeasureTwo<Vector3>(processor, [](const Vector3& a, const Vector3& b) { return (a - b).Length(); });
}

void DistanceSquaredVector3(ZelScriptProcessor& processor)
{
    MeasureTwo<Vector3>(processor, [](const Vector3& a, const Vector3& b) { return (a - b).LengthSquared(); });
}

// Leaves out y, so a difference in height does not count: (0, 9, 0) and (3, 0, 4) give 9 + 16 =
// 25, a distance of 5.
float XZDistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

void XZDistanceVector3(ZelScriptProcessor& processor)
{
    MeasureTwo<Vector3>(processor,
                        [](const Vector3& a, const Vector3& b) { return std::sqrt(XZDistanceSquared(a, b)); });
}

void XZDistanceSquaredVector3(ZelScriptProcessor& processor)
{
    // The helper already has the shape MeasureTwo expects, so it is passed as it is;
    // XZDistanceVector3 wraps it to add the root.
    MeasureTwo<Vector3>(processor, &XZDistanceSquared);
}

// clang-format off
constexpr ZelScriptNativeDeclaration Vector2FunctionTable[] = {
    {"ZeroVector2",             &ZeroVector2,             None,  "f[2]"},
    {"SetVector2",              &SetVector2,              None,  "f[2] f f"},
    {"CopyVector2",             &CopyVector2,             None,  "f[2] f[2]"},
    {"NegateVector2",           &NegateVector2,           None,  "f[2] f[2]"},
    {"AddVector2",              &AddVector2,              None,  "f[2] f[2] f[2]"},
    {"SubtractVector2",         &SubtractVector2,         None,  "f[2] f[2] f[2]"},
    {"MultiplyVector2",         &MultiplyVector2,         None,  "f[2] f[2] f"},
    {"MultiplyAddVector2",      &MultiplyAddVector2,      None,  "f[2] f[2] f f[2]"},
    {"DotProduct2",             &DotProduct2,             Float, "f[2] f[2]"},
    {"CrossProduct2",           &CrossProduct2,           Float, "f[2] f[2]"},
    {"MagnitudeVector2",        &MagnitudeVector2,        Float, "f[2]"},
    {"MagnitudeSquaredVector2", &MagnitudeSquaredVector2, Float, "f[2]"},
    {"NormaliseVector2",        &NormaliseVector2,        None,  "f[2]"},
    {"LerpVector2",             &LerpVector2,             None,  "f[2] f[2] f[2] f"},
    {"DistanceVector2",         &DistanceVector2,         Float, "f[2] f[2]"},
    {"DistanceSquaredVector2",  &DistanceSquaredVector2,  Float, "f[2] f[2]"},
};

// The signature must agree with the indices its handler uses: "f[3] f[3] f f[3]" is why
// MultiplyAddVector3 finds its last vector at 3. The result column must match too: handlers built
// on MeasureOne or MeasureTwo set a Float, the others set none.
constexpr ZelScriptNativeDeclaration Vector3FunctionTable[] = {
    {"ZeroVector3",              &ZeroVector3,              None,  "f[3]"},
    {"SetVector3",               &SetVector3,               None,  "f[3] f f f"},
    {"CopyVector3",              &CopyVector3,              None,  "f[3] f[3]"},
    {"NegateVector3",            &NegateVector3,            None,  "f[3] f[3]"},
    {"AddVector3",               &AddVector3,               None,  "f[3] f[3] f[3]"},
    {"SubtractVector3",          &SubtractVector3,          None,  "f[3] f[3] f[3]"},
    {"MultiplyVector3",          &MultiplyVector3,          None,  "f[3] f[3] f"},
    {"MultiplyAddVector3",       &MultiplyAddVector3,       None,  "f[3] f[3] f f[3]"},
    {"DotProduct3",              &DotProduct3,              Float, "f[3] f[3]"},
    {"CrossProduct3",            &CrossProduct3,            None,  "f[3] f[3] f[3]"},
    {"MagnitudeVector3",         &MagnitudeVector3,         Float, "f[3]"},
    {"MagnitudeSquaredVector3",  &MagnitudeSquaredVector3,  Float, "f[3]"},
    {"NormaliseVector3",         &NormaliseVector3,         None,  "f[3]"},
    {"LerpVector3",              &LerpVector3,              None,  "f[3] f[3] f[3] f"},
    {"RotateXVector3",           &RotateXVector3,           None,  "f[3] f"},
    {"RotateYVector3",           &RotateYVector3,           None,  "f[3] f"},
    {"RotateZVector3",           &RotateZVector3,           None,  "f[3] f"},
    {"AlignToVector3",           &AlignToVector3,           None,  "f[3] f[3] f[3]"},
    {"ProjectVector3",           &ProjectVector3,           None,  "f[3] f f f"},
    {"ScreenProject",            &ScreenProject,            None,  "f[3] f[2]"},
    {"DistanceVector3",          &DistanceVector3,          Float, "f[3] f[3]"},
    {"DistanceSquaredVector3",   &DistanceSquaredVector3,   Float, "f[3] f[3]"},
    {"XZDistanceVector3",        &XZDistanceVector3,        Float, "f[3] f[3]"},
    {"XZDistanceSquaredVector3", &XZDistanceSquaredVector3, Float, "f[3] f[3]"},
};
// clang-format on

} // namespace

// The view refers to a table with static storage, so it never dangles.
std::span<const ZelScriptNativeDeclaration> GetVector2Functions()
{
    return Vector2FunctionTable;
}

std::span<const ZelScriptNativeDeclaration> GetVector3Functions()
{
    return Vector3FunctionTable;
}

// The two sizes are separate families with rows of their own in BuiltFamilies, so each has its own
// registration call although they share the helpers above.
void RegisterVector2Functions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, Vector2FunctionTable);
}

// Uses the same table as GetVector3Functions, so adding a row there both lists and declares it.
void RegisterVector3Functions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, Vector3FunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
