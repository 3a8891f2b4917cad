// MatrixFunctions: the 11 Matrix3 and 12 Matrix4 natives and their
// registration tables.
#include "ScriptLibrary/MatrixFunctions.h"

#include "Foundation/Matrix3.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Variable.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/FloatArrayArguments.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// These natives treat script float arrays as matrices and vectors. The destination is first
// resolved to pointers at its elements, the sources are copied into engine types, the result is
// worked out in a local, and the elements are written last. A few templates carry that sequence
// for both matrix sizes, so most natives only supply the operation. Each step reports failure
// through a bool, and a native that gets false returns without writing. SetMatrix3 and SetMatrix4
// differ in that they read and write one element at a time. Two tables, one per size, are what
// registration hands over.
constexpr VariableType Float = VariableType::Float;
constexpr VariableType None = VariableType::Undefined;

constexpr size_t Matrix3Size = 9;
constexpr size_t Matrix4Size = 16;

// ---- arguments ---------------------------------------------------------------------

template <size_t N>
using Target = std::array<Variable*, N>;

// Points target at the N elements of array parameter k without changing them. False means the
// array could not supply them, and the caller must then leave target unused.
template <size_t N>
bool GetTarget(ZelScriptProcessor& processor, int32_t k, Target<N>& target)
{
    return GetFloatElements(processor, k, static_cast<int32_t>(N), target.data());
}

// The target must come from a GetTarget call that returned true, and values must hold at least N
// floats.
template <size_t N>
void Write(const Target<N>& target, const float* values)
{
    WriteFloats(target.data(), values, static_cast<int32_t>(N));
}

bool Read(ZelScriptProcessor& processor, int32_t k, Matrix3& matrix)
{
    return ReadFloats(processor, k, static_cast<int32_t>(Matrix3Size), matrix.m);
}

bool Read(ZelScriptProcessor& processor, int32_t k, Matrix4& matrix)
{
    return ReadFloats(processor, k, static_cast<int32_t>(Matrix4Size), matrix.m);
}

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

float FloatAt(ZelScriptProcessor& processor, int32_t k)
{
    return ZelScriptProcessor::GetFloatValue(processor.GetParameter(k));
}

// Takes the element count from the matrix type's own array, 9 for Matrix3 and 16 for Matrix4, so
// the templates below need no separate size argument.
template <class M>
constexpr size_t SizeOf = sizeof(M::m) / sizeof(float);

// The shapes the rows share. Every array is taken, in parameter order,
// before anything is written, so a halt leaves the destination as it was.

// m := the matrix made from the (already read) values of make.
template <class M, class Make>
void Build(ZelScriptProcessor& processor, Make make)
{
    Target<SizeOf<M>> destination;
    if (GetTarget(processor, 0, destination))
    {
        // Any scalars that make uses were captured before Build was called, so a scalar that is
        // also an element of the destination is read before it is overwritten.
        const M matrix = make();
        Write(destination, matrix.m);
    }
}

// Any size other than 9 is taken as a 4x4 matrix, so a third matrix type would need its own case
// here.
template <class M>
constexpr size_t RowsOf = SizeOf<M> == Matrix3Size ? 3 : 4;

// Every element zero but the diagonal, which the values give from the top.
template <class M>
M Diagonal(std::initializer_list<float> diagonal)
{
    M matrix;
    // A new matrix starts as the identity, so its ones have to be cleared before the given
    // diagonal goes in.
    for (float& element : matrix.m)
    {
        element = 0.0f;
    }
    size_t i = 0;
    for (float value : diagonal)
    {
        // Moving down one row and along one column is a step of rows + 1: elements 0, 4, 8 for
        // Matrix3 and 0, 5, 10, 15 for Matrix4. The list must not hold more values than there are
        // rows, since a fourth value for a Matrix3 would land on element 12 of 9.
        matrix.m[i * (RowsOf<M> + 1)] = value;
        ++i;
    }
    return matrix;
}

// The scalars of parameters 1 .. N become elements 0 .. N - 1, each read
// just before it is written (a scalar that is an element of m sees the
// elements written before it).
template <size_t N>
void SetElements(ZelScriptProcessor& processor)
{
    Target<N> m;
    if (!GetTarget(processor, 0, m))
    {
        return;
    }
    for (size_t i = 0; i < N; ++i)
    {
        // Parameter 0 is the array, so element i comes from parameter i + 1. In SetMatrix3(m, 5,
        // m[0], ...) the first pass stores 5 in m[0], and the second then reads that 5 for m[1].
        m[i]->SetFloat(Float, FloatAt(processor, static_cast<int32_t>(i) + 1));
    }
}

// destination := op(a, b).
template <class M, class Op>
void Combine(ZelScriptProcessor& processor, Op op)
{
    Target<SizeOf<M>> destination;
    M a;
    M b;
    // The chain stops at the first array that fails, so later ones are not looked at and the
    // destination stays untouched.
    if (GetTarget(processor, 0, destination) && Read(processor, 1, a) && Read(processor, 2, b))
    {
        // The result is complete in a local before the first write, which is what lets a
        // destination double as a or b.
        const M result = op(a, b);
        Write(destination, result.m);
    }
}

// destination := op(source).
template <class M, class Op>
void Convert(ZelScriptProcessor& processor, Op op)
{
    Target<SizeOf<M>> destination;
    M source;
    if (GetTarget(processor, 0, destination) && Read(processor, 1, source))
    {
        const M result = op(source);
        Write(destination, result.m);
    }
}

template <class M>
M Sum(const M& a, const M& b)
{
    // Each element is assigned in the loop, so the values the matrix starts with do not show in
    // the result.
    M result;
    for (size_t i = 0; i < SizeOf<M>; ++i)
    {
        result.m[i] = a.m[i] + b.m[i];
    }
    return result;
}

template <class M>
M Difference(const M& a, const M& b)
{
    M result;
    for (size_t i = 0; i < SizeOf<M>; ++i)
    {
        result.m[i] = a.m[i] - b.m[i];
    }
    return result;
}

template <class M>
M Product(const M& a, const M& b)
{
    M result;
    // The operands stay in the script's order, parameter 1 then parameter 2, because swapping them
    // generally gives a different product.
    result.Multiply(a, b);
    return result;
}

// ---- Matrix3 -----------------------------------------------------------------------

void ZeroMatrix3(ZelScriptProcessor& processor)
{
    Build<Matrix3>(processor, [] { return Diagonal<Matrix3>({0.0f, 0.0f, 0.0f}); });
}

void IdentityMatrix3(ZelScriptProcessor& processor)
{
    // The default constructor supplies the identity, and other natives here rely on that too when
    // they fill in only part of a matrix.
    Build<Matrix3>(processor, [] { return Matrix3(); });
}

void SetMatrix3(ZelScriptProcessor& processor)
{
    SetElements<Matrix3Size>(processor);
}

void CopyMatrix3(ZelScriptProcessor& processor)
{
    // The source is copied whole before any write, so copying an array onto itself leaves the same
    // values, stored as floats.
    Convert<Matrix3>(processor, [](const Matrix3& source) { return source; });
}

// Element 8 is s as well: the whole diagonal scales.
void ScaleMatrix3(ZelScriptProcessor& processor)
{
    const float s = FloatAt(processor, 1);
    Build<Matrix3>(processor, [s] { return Diagonal<Matrix3>({s, s, s}); });
}

void TranslateMatrix3(ZelScriptProcessor& processor)
{
    Target<Matrix3Size> destination;
    Vector2 t;
    if (GetTarget(processor, 0, destination) && Read(processor, 1, t))
    {
        // Starting from the identity, only the first two elements of the last row change. With a
        // translation of (4, -2) the point (1, 1) moves to (5, -1).
        Matrix3 matrix;
        matrix.m[6] = t.x;
        matrix.m[7] = t.y;
        Write(destination, matrix.m);
    }
}

void AddMatrix3(ZelScriptProcessor& processor)
{
    Combine<Matrix3>(processor, &Sum<Matrix3>);
}

void SubtractMatrix3(ZelScriptProcessor& processor)
{
    Combine<Matrix3>(processor, &Difference<Matrix3>);
}

void MultiplyMatrix3(ZelScriptProcessor& processor)
{
    Combine<Matrix3>(processor, &Product<Matrix3>);
}

// (x, y, 1) x m: elements 2, 5 and 8 play no part.
void TransformVector2(ZelScriptProcessor& processor)
{
    Target<2> destination;
    Vector2 v;
    Matrix3 m;
    if (GetTarget(processor, 0, destination) && Read(processor, 1, v) && Read(processor, 2, m))
    {
        // Worked out before the write, so the destination may be the source vector's own array.
        const Vector2 result = m.TransformPoint2(v);
        const float values[2] = {result.x, result.y};
        Write(destination, values);
    }
}

// A determinant of 0 leaves the undivided adjugate, as Matrix3::Invert does.
void InvertMatrix3(ZelScriptProcessor& processor)
{
    Convert<Matrix3>(processor, [](const Matrix3& source) {
        Matrix3 inverse;
        // The inverse goes into a second matrix, so the source stays unchanged while it is being
        // read.
        source.Invert(inverse);
        return inverse;
    });
}

// ---- Matrix4 -----------------------------------------------------------------------

void ZeroMatrix4(ZelScriptProcessor& processor)
{
    Build<Matrix4>(processor, [] { return Diagonal<Matrix4>({0.0f, 0.0f, 0.0f, 0.0f}); });
}

void IdentityMatrix4(ZelScriptProcessor& processor)
{
    Build<Matrix4>(processor, [] { return Matrix4(); });
}

void SetMatrix4(ZelScriptProcessor& processor)
{
    SetElements<Matrix4Size>(processor);
}

void CopyMatrix4(ZelScriptProcessor& processor)
{
    Convert<Matrix4>(processor, [](const Matrix4& source) { return source; });
}

void ScaleMatrix4(ZelScriptProcessor& processor)
{
    const float x = FloatAt(processor, 1);
    const float y = FloatAt(processor, 2);
    const float z = FloatAt(processor, 3);
    // The fourth diagonal element stays 1, so a translation row or a point's fourth component is
    // not scaled along with x, y and z.
    Build<Matrix4>(processor, [x, y, z] { return Diagonal<Matrix4>({x, y, z, 1.0f}); });
}

void TranslateMatrix4(ZelScriptProcessor& processor)
{
    Target<Matrix4Size> destination;
    Vector3 t;
    if (GetTarget(processor, 0, destination) && Read(processor, 1, t))
    {
        Matrix4 matrix;
        matrix.Translation(t);
        Write(destination, matrix.m);
    }
}

void AddMatrix4(ZelScriptProcessor& processor)
{
    Combine<Matrix4>(processor, &Sum<Matrix4>);
}

void SubtractMatrix4(ZelScriptProcessor& processor)
{
    Combine<Matrix4>(processor, &Difference<Matrix4>);
}

void MultiplyMatrix4(ZelScriptProcessor& processor)
{
    Combine<Matrix4>(processor, &Product<Matrix4>);
}

// (x, y, z, 1) x m without the division by the fourth component.
void TransformVector3(ZelScriptProcessor& processor)
{
    Target<3> destination;
    Vector3 v;
    Matrix4 m;
    if (GetTarget(processor, 0, destination) && Read(processor, 1, v) && Read(processor, 2, m))
    {
        // The destination takes three elements, so the fourth component has no place in the
        // result.
        const Vector3 result = m.TransformPoint(v);
        const float values[3] = {result.x, result.y, result.z};
        Write(destination, values);
    }
}

// The inverse of a rotation and scale with a translation. When the 3x3 part
// is singular Matrix4::InvertAffine writes only its undivided adjugate; the
// rest comes from the identity it is written into: a zero translation row
// and (0, 0, 0, 1) as the last column, so the result is always defined.
void InvertMatrix43(ZelScriptProcessor& processor)
{
    Convert<Matrix4>(processor, [](const Matrix4& source) {
        Matrix4 inverse;
        source.InvertAffine(inverse);
        return inverse;
    });
}

void LookAtMatrix4(ZelScriptProcessor& processor)
{
    Target<Matrix4Size> destination;
    Vector3 eye;
    Vector3 target;
    Vector3 up;
    // All four arrays are taken first, in parameter order, so a short up vector stops the native
    // before the view matrix is built or written.
    if (GetTarget(processor, 0, destination) && Read(processor, 1, eye) && Read(processor, 2, target) &&
        Read(processor, 3, up))
    {
        Matrix4 view;
        view.LookAt(eye, target, up);
        Write(destination, view.m);
    }
}

// clang-format off
constexpr ZelScriptNativeDeclaration Matrix3FunctionTable[] = {
    {"ZeroMatrix3",      &ZeroMatrix3,      None, "f[9]"},
    {"IdentityMatrix3",  &IdentityMatrix3,  None, "f[9]"},
    {"SetMatrix3",       &SetMatrix3,       None, "f[9] 9*f"},
    {"CopyMatrix3",      &CopyMatrix3,      None, "f[9] f[9]"},
    {"ScaleMatrix3",     &ScaleMatrix3,     None, "f[9] f"},
    {"TranslateMatrix3", &TranslateMatrix3, None, "f[9] f[2]"},
    {"AddMatrix3",       &AddMatrix3,       None, "f[9] f[9] f[9]"},
    {"SubtractMatrix3",  &SubtractMatrix3,  None, "f[9] f[9] f[9]"},
    {"MultiplyMatrix3",  &MultiplyMatrix3,  None, "f[9] f[9] f[9]"},
    {"TransformVector2", &TransformVector2, None, "f[2] f[2] f[9]"},
    {"InvertMatrix3",    &InvertMatrix3,    None, "f[9] f[9]"},
};

// The last column must agree with the positions the functions read: ScaleMatrix4 reads scalars 1,
// 2 and 3, hence three f entries after the array. An f[n] entry stands for an array and 16*f for
// sixteen scalars in a row.
constexpr ZelScriptNativeDeclaration Matrix4FunctionTable[] = {
    {"ZeroMatrix4",      &ZeroMatrix4,      None, "f[16]"},
    {"IdentityMatrix4",  &IdentityMatrix4,  None, "f[16]"},
    {"SetMatrix4",       &SetMatrix4,       None, "f[16] 16*f"},
    {"CopyMatrix4",      &CopyMatrix4,      None, "f[16] f[16]"},
    {"ScaleMatrix4",     &ScaleMatrix4,     None, "f[16] f f f"},
    {"TranslateMatrix4", &TranslateMatrix4, None, "f[16] f[3]"},
    {"AddMatrix4",       &AddMatrix4,       None, "f[16] f[16] f[16]"},
    {"SubtractMatrix4",  &SubtractMatrix4,  None, "f[16] f[16] f[16]"},
    {"MultiplyMatrix4",  &MultiplyMatrix4,  None, "f[16] f[16] f[16]"},
    {"TransformVector3", &TransformVector3, None, "f[3] f[3] f[16]"},
    {"InvertMatrix43",   &InvertMatrix43,   None, "f[16] f[16]"},
    {"LookAtMatrix4",    &LookAtMatrix4,    None, "f[16] f[3] f[3] f[3]"},
};
// clang-format on

} // namespace

// The span refers to a table with static storage, so it stays valid for the whole run and its
// holder has nothing to release.
std::span<const ZelScriptNativeDeclaration> GetMatrix3Functions()
{
    return Matrix3FunctionTable;
}

std::span<const ZelScriptNativeDeclaration> GetMatrix4Functions()
{
    return Matrix4FunctionTable;
}

void RegisterMatrix3Functions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, Matrix3FunctionTable);
}

void RegisterMatrix4Functions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, Matrix4FunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
