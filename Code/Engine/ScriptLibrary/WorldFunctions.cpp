// WorldFunctions: the world family's registration (see WorldFunctions.h).
#include "ScriptLibrary/WorldFunctions.h"

namespace velmar
{
namespace ScriptFunctions
{

// The save-game rows are the family's only built rows so far; the others
// take their places around them when their parts are built.
std::span<const ZelScriptNativeDeclaration> GetWorldFunctions()
{
    return GetSaveGameRows();
}

void RegisterWorldFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, GetWorldFunctions());
}

} // namespace ScriptFunctions
} // namespace velmar
