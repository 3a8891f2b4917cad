// ZelScriptFunctionContainer: the function registry.
#include "Script/ZelScriptFunctionContainer.h"

namespace velmar
{

// Walks the whole registry to drop compile-time locals; a function whose table is already gone is
// left unchanged.
ZelScriptFunctionContainer::ZelScriptFunctionContainer() = default;

ZelScriptFunctionContainer::~ZelScriptFunctionContainer() = default;

void ZelScriptFunctionContainer::ClearLocals()
{
    for (const auto& entry : GetResources())
    {
        entry.second->ClearLocals();
    }
}

} // namespace velmar
