// WorldFunctions: the world family's registration (see WorldFunctions.h).
#include "ScriptLibrary/WorldFunctions.h"

#include "ScriptLibrary/FamilyRows.h"

#include <vector>

namespace velmar
{
namespace ScriptFunctions
{

std::span<const ZelScriptNativeDeclaration> GetWorldFunctions()
{
    // The merge runs once, on the first call, and the result lives in static storage. The span
    // returned below therefore stays valid for callers that keep it after this function returns.
    static const std::vector<ZelScriptNativeDeclaration> rows =
        MergeInNativeOrder({GetWorldControlRows(), GetSaveGameRows()});
    return rows;
}

void RegisterWorldFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, GetWorldFunctions());
}

} // namespace ScriptFunctions
} // namespace velmar
