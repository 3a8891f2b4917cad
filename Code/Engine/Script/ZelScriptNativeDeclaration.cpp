// ZelScriptNativeDeclaration: declaring a row in the function registry.
#include "Script/ZelScriptNativeDeclaration.h"

#include "Foundation/LogFile.h"
#include "Foundation/String.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"

namespace velmar
{

// Turns table rows into registered native functions. DeclareAll calls Declare for each row, which
// creates the function and then walks the signature text through ForEachRun and NextRun to add its
// parameters; GetParameterCount sums the same walk, so the two agree.
void ZelScriptNativeDeclaration::Reject(const char* /*reason*/) {}

bool ZelScriptNativeDeclaration::NextRun(const char*& cursor, ZelScriptParameterRun& run)
{
    if (*cursor == '\0')
    {
        return false;
    }
    if (!ParseRun(cursor, run))
    {
        // Rows are checked when they are compiled; a text that got here
        // anyway ends the signature rather than reading past it.
        return false;
    }
    // Steps to the next token; after the last one the cursor stays on the terminator, which ends
    // the following call.
    if (*cursor == ' ')
    {
        ++cursor;
    }
    return true;
}

int32_t ZelScriptNativeDeclaration::GetParameterCount() const
{
    int32_t count = 0;
    // For "f[16] 16*f" this adds 1 and 16, giving 17: an array counts as one parameter.
    ForEachRun([&count](const ZelScriptParameterRun& run) { count += run.count; });
    return count;
}

bool ZelScriptNativeDeclaration::Declare(ZelScriptFunctionContainer& functions) const
{
    ZelScriptFunction* function = functions.Create(String(name), String());
    if (function == nullptr)
    {
        LogLine("Error: ZelScriptSystem::RegisterFunctions(), function %s is already declared\r\n", name);
        return false;
    }
    function->SetHandler(handler, result);
    ForEachRun([function](const ZelScriptParameterRun& run) {
        function->AddArguments(run.count, run.kind, run.arraySize);
    });
    return true;
}

int32_t ZelScriptNativeDeclaration::DeclareAll(ZelScriptFunctionContainer& functions,
                                               std::span<const ZelScriptNativeDeclaration> rows)
{
    int32_t declared = 0;
    // A refused row does not stop the rest, so a result below rows.size() tells that names were
    // taken.
    for (const ZelScriptNativeDeclaration& row : rows)
    {
        if (row.Declare(functions))
        {
            ++declared;
        }
    }
    return declared;
}

} // namespace velmar
