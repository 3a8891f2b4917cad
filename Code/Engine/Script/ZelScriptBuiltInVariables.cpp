// ZelScriptBuiltInVariables: the language's own built-in globals.
#include "Script/ZelScriptBuiltInVariables.h"

#include "Foundation/LogFile.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"

namespace velmar
{

// Fills the global container with the language's own rows, one call per name. The constant helpers
// build on CreateVariable, which makes a zeroed variable or reports a taken name, and then write
// the value and lock it. Rows made through CreateVariable directly stay writable. A taken name
// does not stop the run: the remaining rows are still created.
void ZelScriptBuiltInVariables::Create(VariableContainer& globals)
{
    CreateIntConstant(globals, "X", 0);
    CreateIntConstant(globals, "Y", 1);
    CreateIntConstant(globals, "Z", 2);
    CreateIntConstant(globals, "W", 3);
    CreateFloatConstant(globals, "PI", 3.1415927f);
    CreateFloatConstant(globals, "TWOPI", 6.2831855f);
    CreateFloatConstant(globals, "DEGTORAD", 0.017453292f);
    CreateFloatConstant(globals, "RADTODEG", 57.29578f);
    CreateIntConstant(globals, "MAX_ARRAY_SIZE", MaxArraySize);
    CreateIntConstant(globals, "MAIN_THREAD_PRIORITY", 0);
    CreateVariable(globals, "this", VariableType::Int);
    CreateVariable(globals, "frameCount", VariableType::Int);
    CreateVariable(globals, "time", VariableType::Float);
    // The null check covers a name already taken; otherwise the starting 0 is replaced by about
    // 1/60.
    if (Variable* timeStep = CreateVariable(globals, "timeStep", VariableType::Float))
    {
        timeStep->SetFloat(VariableType::Float, 0.016666668f);
    }
    CreateVariable(globals, "threadCount", VariableType::Int);
    // The default font's handle at this moment: there are no fonts yet, so
    // 0 (no font). Whoever creates the default font writes its handle here,
    // lifting the constant flag for the write.
    CreateIntConstant(globals, "debugFontID", 0);
}

// Null is the only sign of a taken name, so callers must test the result before writing. The log
// text names CreateBuiltInVariables whoever the caller is.
Variable* ZelScriptBuiltInVariables::CreateVariable(VariableContainer& globals, const char* name, VariableType kind)
{
    Variable* variable = globals.Create(String(name), String("Variable"));
    if (variable == nullptr)
    {
        LogLine("Error: ZelScriptSystem::CreateBuiltInVariables(), variable %s already exists\r\n", name);
        return nullptr;
    }
    if (kind == VariableType::String)
    {
        variable->SetText(VariableType::String, "");
    }
    else
    {
        // Int and Float share this path: the zero is written as an integer, with the kind passed
        // alongside it.
        variable->SetInt(kind, 0);
    }
    return variable;
}

Variable* ZelScriptBuiltInVariables::CreateIntConstant(VariableContainer& globals, const char* name, int32_t value)
{
    Variable* variable = CreateVariable(globals, name, VariableType::Int);
    // On a taken name the existing variable gets neither the value nor the constant flag, and the
    // null goes on to the caller.
    if (variable != nullptr)
    {
        variable->SetInt(VariableType::Int, value);
        variable->SetConstant(true);
    }
    return variable;
}

Variable* ZelScriptBuiltInVariables::CreateFloatConstant(VariableContainer& globals, const char* name, float value)
{
    Variable* variable = CreateVariable(globals, name, VariableType::Float);
    if (variable != nullptr)
    {
        // The value goes in before the flag, since a constant is closed to ordinary writes; a
        // later change has to lift the flag first.
        variable->SetFloat(VariableType::Float, value);
        variable->SetConstant(true);
    }
    return variable;
}

} // namespace velmar
