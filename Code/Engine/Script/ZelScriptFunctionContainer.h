// ZelScriptFunctionContainer: every script function, compiled and native,
// by name.
//
// One namespace for both kinds, names compared by bytes (case-sensitive).
// Create(name, "") makes a plain ZelScriptFunction in the current group and
// registers its handle (ResourceType 2); a name already held makes nothing.
// Natives are created at start-up and live until shutdown; compiled
// functions belong to the world that compiled them and go with its group.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Script/ZelScriptFunction.h"

namespace velmar
{

class ZelScriptFunctionContainer : public MapContainer_DefaultCreate<ZelScriptFunction>,
                                   public Singleton<ZelScriptFunctionContainer>
{
public:
    ZelScriptFunctionContainer();
    ~ZelScriptFunctionContainer() override;

    // The function of that name or null; no reference is taken.
    ZelScriptFunction* Find(const String& name) const { return Get(name); }
    // ZelScriptFunction::ClearLocals for every function (after a link).
    void ClearLocals();
};

} // namespace velmar
