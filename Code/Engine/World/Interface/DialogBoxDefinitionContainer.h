// DialogBoxDefinitionContainer: the dialog-box definitions by name.
//
// One instance, made by the engine at start-up and destroyed at shutdown.
// Definitions come from 2D scene-graph files and scripts, belong to the
// resource group current when they were made and go with it. Create with an
// empty type name makes a plain DialogBoxDefinition; Get answers null for a
// name that is not held.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "World/Interface/DialogBoxDefinition.h"

namespace velmar
{

class DialogBoxDefinitionContainer : public MapContainer_DefaultCreate<DialogBoxDefinition>,
                                     public Singleton<DialogBoxDefinitionContainer>
{
public:
    DialogBoxDefinitionContainer() = default;
    ~DialogBoxDefinitionContainer() override = default;
};

} // namespace velmar
