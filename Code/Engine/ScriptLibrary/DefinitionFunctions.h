// DefinitionFunctions: GetDefinition, the one native outside the fifteen
// families, registered after all of them: the handle (kind
// EntityDefinition) of a loaded entity definition by name, for
// SetEntityDefinition. A name that no definition has halts with "The
// definition %s does not exist", naming it.
//
//     ScriptFunctions::RegisterDefinitionFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The one row, GetDefinition.
std::span<const ZelScriptNativeDeclaration> GetDefinitionFunctions();

void RegisterDefinitionFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
