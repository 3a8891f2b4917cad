// ScriptLibraryBindings: how the script function library plugs into the
// script system.
//
// The script language must not include the library, so the system calls it
// through the ZelScriptBindings interface that the language owns. The engine
// keeps one of these and hands it to the system it builds:
//
//     ScriptLibraryBindings scriptLibrary;                    // outlives the system
//     ZelScriptSystem* scripts = new ZelScriptSystem(&scriptLibrary);
//
// CreateBuiltInVariables makes the language's own built-ins, then the
// library's (ScriptConstants.h) in their order. RegisterFunctions replays the
// fifteen families in registration order (NativeOrder.h), each row by row,
// and GetDefinition after them; a family whose rows live in several files
// merges them into its order first (FamilyRows.h).
#pragma once

#include "Script/ZelScriptBindings.h"
#include "Script/ZelScriptNativeDeclaration.h"
#include "ScriptLibrary/NativeOrder.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

// One family whose handlers exist.
struct ScriptLibraryFamily
{
    NativeFamily family;
    std::span<const ZelScriptNativeDeclaration> (*rows)();
    void (*registerFamily)(ZelScriptFunctionContainer& functions);
};

class ScriptLibraryBindings : public ZelScriptBindings
{
public:
    void CreateBuiltInVariables(ZelScriptSystem& system) override;
    void RegisterFunctions(ZelScriptSystem& system) override;

    // The built families, in registration order.
    static std::span<const ScriptLibraryFamily> GetBuiltFamilies();
};

} // namespace velmar
