// ScriptLibraryBindings: the library's built-ins and its families, in order.
#include "ScriptLibrary/ScriptLibraryBindings.h"

#include "Foundation/LogFile.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptBuiltInVariables.h"
#include "Script/ZelScriptSystem.h"
#include "ScriptLibrary/CoreFunctions.h"
#include "ScriptLibrary/MathFunctions.h"
#include "ScriptLibrary/ScriptConstants.h"

namespace velmar
{
namespace
{

// A family joins this list, at its place in the registration order, once
// its handlers are built.
constexpr ScriptLibraryFamily BuiltFamilies[] = {
    {NativeFamily::Core, &ScriptFunctions::GetCoreFunctions, &ScriptFunctions::RegisterCoreFunctions},
    {NativeFamily::Math, &ScriptFunctions::GetMathFunctions, &ScriptFunctions::RegisterMathFunctions},
};

} // namespace

void ScriptLibraryBindings::CreateBuiltInVariables(ZelScriptSystem& /*system*/)
{
    VariableContainer* globals = VariableContainer::GetInstance();
    if (globals == nullptr)
    {
        LogLine("Error: ZelScriptSystem::CreateBuiltInVariables(), there is no global variable container\r\n");
        return;
    }
    ZelScriptBuiltInVariables::Create(*globals);
    ScriptFunctions::CreateAlignmentVariables(*globals);
    ScriptFunctions::CreateReservedInputVariables(*globals);
    ScriptFunctions::CreateInputVariables(*globals);
    ScriptFunctions::CreateWorldVariables(*globals);
}

void ScriptLibraryBindings::RegisterFunctions(ZelScriptSystem& system)
{
    for (const ScriptLibraryFamily& family : BuiltFamilies)
    {
        family.registerFamily(system.GetFunctions());
    }
}

std::span<const ScriptLibraryFamily> ScriptLibraryBindings::GetBuiltFamilies()
{
    return BuiltFamilies;
}

} // namespace velmar
