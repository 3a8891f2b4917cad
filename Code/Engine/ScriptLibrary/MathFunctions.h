// MathFunctions: the scalar math family of natives, registered second:
// squares and roots, powers, trigonometry in degrees, floor and ceiling,
// clamping, random numbers and absolute values.
//
// Arguments are held in single precision, evaluated in double and stored
// as floats; angles are degrees, turned into radians with the float factor
// 0.017453292 (the product kept as a float) and back with 57.29578, the
// values of DEGTORAD and RADTODEG. The random natives draw from the one
// generator the whole engine shares (MathUtil.h), two 15-bit values a call.
//
// No native halts. Where a row has no meaning the result is still defined:
// RandomInteger with maximum <= minimum gives minimum (after drawing as
// usual), and Abs of the smallest int gives the largest, since its own
// absolute value does not exist as an int.
//
//     ScriptFunctions::RegisterMathFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetMathFunctions();

void RegisterMathFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
