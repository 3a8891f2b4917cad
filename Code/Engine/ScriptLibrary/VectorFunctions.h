// VectorFunctions: the Vector2 and Vector3 families of natives, registered
// third and fourth: vector arithmetic on the float arrays that scripts
// declare as Vector2 (two elements) and Vector3 (three), which the language
// has no operators for.
//
// A function that makes a vector writes it into its destination argument
// (every element becomes a float); one that makes a number returns it as a
// float. A destination may be one of the sources: every source vector is
// read whole before the first element is written. SetVector2 and SetVector3
// read each scalar just before they write its element. Angles are degrees,
// turned into radians with the float factor 0.017453292 and back with
// 57.29578.
//
// Normalising a zero vector gives 1e12 in every element, the value content
// tests for. ScreenProject projects through the current camera, the one the
// render-target manager draws the frame through; without one (no manager,
// no camera) and for a point behind the camera it gives (-100000, -100000).
//
// An array argument shorter than the vector read (a plain variable, a
// float[2] where three elements are read) halts the script naming the native
// and the argument; nothing is read past it and nothing is written
// (FloatArrayArguments.h).
//
//     ScriptFunctions::RegisterVector2Functions(system.GetFunctions());
//     ScriptFunctions::RegisterVector3Functions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of each family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetVector2Functions();
std::span<const ZelScriptNativeDeclaration> GetVector3Functions();

void RegisterVector2Functions(ZelScriptFunctionContainer& functions);
void RegisterVector3Functions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
