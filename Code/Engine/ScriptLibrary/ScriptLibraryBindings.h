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
// families whose handlers exist, in registration order (NativeOrder.h), each
// row by row; a family's table holds the rows whose parts exist, each at its
// place in the order, so a family built in steps registers a subsequence of
// its slice. A row or a family whose handlers are not built yet is not
// registered at all, not even as a placeholder: a script calling it fails
// to link, which is the truth. GetDefinition, registered after the fifteen
// families, waits for the entity definitions in the same way.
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
