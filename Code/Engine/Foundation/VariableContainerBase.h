// VariableContainerBase: a named table of variables.
//
// Registers the creators "Variable" (a plain Variable) and "ConsoleVariable".
// Create with one of those names; an empty type name takes the creator first
// in byte order, which is "ConsoleVariable". The global table
// (VariableContainer) and the private tables of script functions and save
// games (LocalVariableContainer) both derive from it.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Variable.h"

namespace velmar
{

class VariableContainerBase : public MapContainer_DefaultCreate<Variable>
{
public:
    VariableContainerBase();
    ~VariableContainerBase() override;
};

} // namespace velmar
