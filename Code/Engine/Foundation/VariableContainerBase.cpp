// VariableContainerBase: the variable creators. See VariableContainerBase.h.
#include "Foundation/VariableContainerBase.h"

#include "Foundation/ConsoleVariable.h"

namespace velmar
{

namespace
{

Variable* CreateVariable()
{
    return new Variable();
}

Variable* CreateConsoleVariable()
{
    return new ConsoleVariable();
}

} // namespace

VariableContainerBase::VariableContainerBase()
{
    // Registering in the base constructor means both type names are known before a derived table's
    // constructor body runs. Each creator call returns a new heap object.
    RegisterCreator("Variable", &CreateVariable);
    RegisterCreator("ConsoleVariable", &CreateConsoleVariable);
}

VariableContainerBase::~VariableContainerBase() = default;

} // namespace velmar
