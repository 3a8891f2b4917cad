// FloatArrayArguments: the float arrays (Vector2, Vector3, Matrix3, Matrix4)
// that the vector, matrix and input natives take by parameter position.
//
// A script declares these as float arrays of 2, 3, 9 or 16 elements, but
// nothing stops it passing a plain variable or a shorter array. Every access
// goes through the processor's one bounds check (GetArrayArgument): a
// parameter that is not an array of the size read halts the script with a
// message naming the native and the argument, and nothing is read past it or
// written into it. A native gets every array it needs before it writes the
// first element, so a halted call changes nothing.
//
// Elements are read as floats by the lenient number rule and written with
// Variable::SetFloat passing kind float, so each written element becomes a
// float.
//
//     float a[3];
//     Variable* destination[3];
//     if (!GetFloatElements(processor, 0, 3, destination) || !ReadFloats(processor, 1, 3, a))
//         return;                     // halted
//     WriteFloats(destination, a, 3);
#pragma once

#include <cstdint>

namespace velmar
{

class Variable;
class Vector3;
class ZelScriptProcessor;

namespace ScriptFunctions
{

// The first count element Variables of parameter k (0 first) of the running
// native. False after the halt.
bool GetFloatElements(ZelScriptProcessor& processor, int32_t parameter, int32_t count, Variable** elements);

// The first count (at most 16) elements of parameter k as floats. False
// after the halt (values then hold zeros).
bool ReadFloats(ZelScriptProcessor& processor, int32_t parameter, int32_t count, float* values);

// Parameter k as a point or direction, read as ReadFloats reads three
// elements: false after the halt (v then holds zeros).
bool ReadVector3(ZelScriptProcessor& processor, int32_t parameter, Vector3& v);

// values[i] into elements[i] as floats, first to last.
void WriteFloats(Variable* const* elements, const float* values, int32_t count);

} // namespace ScriptFunctions
} // namespace velmar
