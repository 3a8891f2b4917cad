// MatrixFunctions: the Matrix3 and Matrix4 families of natives, registered
// fifth and sixth: building, combining, inverting and applying the 2D
// (Matrix3, nine floats) and 3D (Matrix4, sixteen floats) transforms that
// scripts keep in float arrays.
//
// Matrices are stored row by row (element 3r + c, 4r + c) with row vectors
// multiplied on the left, so the translation sits in the last row: the
// layout of the engine's Matrix3 and Matrix4. No native returns a value;
// each writes its destination element by element as floats. A destination
// may be one of the sources: every source is read whole before the first
// element is written (for the element-wise rows that is the same as reading
// element i just before writing it). SetMatrix3 and SetMatrix4 read each
// scalar just before they write its element.
//
// Inverses always give a defined matrix. InvertMatrix3 of a singular matrix
// gives its undivided adjugate. InvertMatrix43 of a matrix whose 3x3 part is
// singular gives that part's undivided adjugate with a zero translation row
// and (0, 0, 0, 1) as the last column, so no element is left as it was.
//
// An array argument shorter than the matrix or vector read halts the script
// naming the native and the argument; nothing is read past it and nothing is
// written (FloatArrayArguments.h).
//
//     ScriptFunctions::RegisterMatrix3Functions(system.GetFunctions());
//     ScriptFunctions::RegisterMatrix4Functions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of each family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetMatrix3Functions();
std::span<const ZelScriptNativeDeclaration> GetMatrix4Functions();

void RegisterMatrix3Functions(ZelScriptFunctionContainer& functions);
void RegisterMatrix4Functions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
