// ZelScriptBindings: what the script system needs from the code above it.
//
// The built-in variables and the native functions are defined by the
// script function library and the engine, which this library must not
// include. The engine hands the script system an implementation when it
// builds it; the system calls CreateBuiltInVariables and then
// RegisterFunctions from its constructor, after its containers exist. A
// system built without bindings (tests of the language alone) has neither.
#pragma once

namespace velmar
{

class ZelScriptSystem;

class ZelScriptBindings
{
public:
    virtual ~ZelScriptBindings() = default;

    // The built-in globals and constants, in their order, in the global
    // VariableContainer.
    virtual void CreateBuiltInVariables(ZelScriptSystem& system) = 0;
    // Every family of natives in registration order, then "GetDefinition".
    virtual void RegisterFunctions(ZelScriptSystem& system) = 0;
};

} // namespace velmar
