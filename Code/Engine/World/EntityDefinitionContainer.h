// EntityDefinitionContainer: every loaded entity definition, by name.
//
// One instance, created by the engine at start-up and deleted at shutdown.
// Definitions are created in the current resource group, which the world
// loader sets to the world's name, so a world's definitions go with it.
// Load reads one definition file; definitions read before a failing line of
// the same file stay in the container.
//
// File format ("Definitions/" + name + ".txt", the definition-file parser):
//     // comment
//     EntityDefinition "Barrel"
//     {
//         Model "Props/barrel"
//         WalkSpeed 100 200
//     }
// The block's keywords are listed in EntityDefinition.h. String banks that a
// definition's texts come from must be loaded before the definition file.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/EntityDefinition.h"

namespace velmar
{

class EntityDefinitionContainer : public MapContainer_DefaultCreate<EntityDefinition>,
                                  public Singleton<EntityDefinitionContainer>
{
public:
    EntityDefinitionContainer();
    ~EntityDefinitionContainer() override;

    // True when every definition of "Definitions/" + name + ".txt" was read;
    // false, after a logged error, at the first bad line.
    bool Load(const String& name);
};

} // namespace velmar
