// DefinitionFunctions: GetDefinition and its registration row.
#include "ScriptLibrary/DefinitionFunctions.h"

#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Script/ZelScriptProcessor.h"
#include "World/EntityDefinition.h"
#include "World/EntityDefinitionContainer.h"

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// Turns the name of an entity definition into its handle for scripts. The one row of the table
// below ties the handler to its script name, its int result and its single string parameter, and
// registration passes that table to DeclareAll.
void GetDefinition(ZelScriptProcessor& processor)
{
    const String name = processor.GetStringArgument(0);
    const EntityDefinitionContainer* definitions = EntityDefinitionContainer::GetInstance();
    // A null container and an unknown name both give null here, so both end in the same halt
    // below.
    const EntityDefinition* definition = definitions != nullptr ? definitions->Get(name) : nullptr;
    if (definition == nullptr)
    {
        processor.Halt("The definition %s does not exist", name.GetText());
        return;
    }
    // Reached only with a definition found; after a halt no result is written.
    processor.GetResult().SetInt(VariableType::Int, definition->GetHandle());
}

constexpr ZelScriptNativeDeclaration DefinitionFunctionTable[] = {
    {"GetDefinition", &GetDefinition, VariableType::Int, "s"},
};

} // namespace

std::span<const ZelScriptNativeDeclaration> GetDefinitionFunctions()
{
    // The span views a constexpr array with static lifetime, so callers may keep it.
    return DefinitionFunctionTable;
}

void RegisterDefinitionFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, DefinitionFunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
