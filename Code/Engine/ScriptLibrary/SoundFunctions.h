// SoundFunctions: the sound family of natives, registered twelfth: a
// script loads sounds, plays them on channels, sets and reads channel
// volumes and the master volume, and names the resource group of the
// sounds it loads.
//
// Volumes are percent in scripts (0 to 100, clamped by the sound system)
// and 0 to 1 below. A channel is the id of one playing instance; 0 and the
// id of an instance that has ended name nothing, and the channel natives
// ignore them (the getters give 0). Sound handles are of kind Sound; a
// handle of another kind halts PlaySound with the registry's text.
//
// LoadSound keeps its reference in the script system's world-scope sound
// list until the world's full release. GetSound gives its reference back
// at once when the sound was loaded already, so the count is unchanged; a
// sound that only this call loaded is kept in the same list, so that the
// handle returned names the sound rather than a slot the next object
// reuses. Sound names are content names: one that would leave "Sounds/"
// is refused by the loader and gives 0.
//
//     ScriptFunctions::RegisterSoundFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetSoundFunctions();

void RegisterSoundFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
