// VertexAnimationFunctions: the vertex animation family of natives,
// registered last of the fifteen families: a script finds a vertex
// animation that the world file loaded and starts or stops it on a model's
// vertex buffer.
//
// A script holds an animation as the manager's identifier, a small number
// from 1 never handed to another animation, so an identifier kept past its
// world's release finds nothing. Models are handles of kind Model; a bad
// one halts with the registry's text. The natives catch what the manager
// throws and halt with its text: "Vertex buffer is incompatible with
// animation" (a buffer whose layout or vertex count is not the
// animation's), "Unable to find object" (an unknown name or identifier),
// a standard exception's message, or "Unknown error".
//
//     ScriptFunctions::RegisterVertexAnimationFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetVertexAnimationFunctions();

void RegisterVertexAnimationFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
