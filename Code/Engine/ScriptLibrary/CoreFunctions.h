// CoreFunctions: the core family of natives, registered first of all:
// stopping and waiting, logging, calling a function by name, and the array
// and string utilities that the language has no operators for.
//
// None of them takes a handle. Where a script breaks an argument's limit the
// native never reads or writes outside the array or the text:
//   - ArrayFindFirst / ArrayFindLast search only the part of the array that
//     their start leaves (a start past either end finds nothing there);
//   - RemoveArrayElement with an index outside the array, GetStringCharacter
//     with an index outside 0 .. length, GetSubstring with a start outside
//     0 .. length, RandomArray with fewer values than the array holds (or
//     more than MaxRandomArrayValues), AppendStringFormatted with a format
//     that takes more than one value or one it cannot be given, and
//     CallFunction of a name that names no function halt the script with a
//     message naming the native and the value.
// AppendStringFormatted hands the value over as the format's conversion
// asks (an int to "%f" as a double, a number to "%s" as its text), so a
// format never reads what was not passed.
//
//     ScriptFunctions::RegisterCoreFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <cstdint>
#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// RandomArray builds and shuffles the whole list of its range first; a
// larger range halts instead of taking memory without bound.
constexpr int32_t MaxRandomArrayValues = 1 << 20;

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetCoreFunctions();

void RegisterCoreFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
