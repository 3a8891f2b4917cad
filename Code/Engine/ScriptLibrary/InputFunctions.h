// InputFunctions: the input family of natives, registered tenth: the keys
// and mouse buttons held now or pressed in this frame, the cursor position
// and the smoothed mouse movement, as the input manager polled them at the
// start of the frame.
//
// Keys are DirectInput key codes, the values of the KEY_ constants
// (ScriptConstants.h); buttons are 0 left, 1 right, 2 middle, the values of
// the button constants. A key outside 0 to 255 or a button outside 0 to 2
// reads as not held and not pressed, as does everything while there is no
// input manager or it has no keyboard or mouse; position and movement then
// read 0. Flags are returned as the ints 1 and 0.
//
// GetMousePosition and GetMouseMovement write their two floats into the
// array they are given and return nothing (the caller receives 0); an
// argument that is not an array of two elements halts the script naming the
// native, and nothing is written (FloatArrayArguments.h).
//
// Every call in one frame gives the same answer: the state changes only in
// InputManager::Update, before the world's scripts run.
//
//     ScriptFunctions::RegisterInputFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetInputFunctions();

void RegisterInputFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
