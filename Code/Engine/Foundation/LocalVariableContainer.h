// LocalVariableContainer: a private table of variables.
//
// Holds the locals and parameters of one script function, or the values of
// one save game. Unlike the global VariableContainer there may be any number
// of them, and they are reached through their owner, not a global pointer.
#pragma once

#include "Foundation/VariableContainerBase.h"

namespace velmar
{

class LocalVariableContainer : public VariableContainerBase
{
public:
    LocalVariableContainer();
    ~LocalVariableContainer() override;
};

} // namespace velmar
