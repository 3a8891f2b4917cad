// EntityDefinition: a named, shared entity definition held by the
// EntityDefinitionContainer (resource kind 8).
//
// It is a Resource (name, file path, reference count, group) with one
// EntityDefinitionData record. Definitions are read from "Definitions/" +
// name + ".txt" files by EntityDefinitionContainer::Load, which calls Load
// below for each "EntityDefinition" block; they belong to the resource group
// that was current when they were read, so a world's definitions go with it.
//
// The block's lines, one keyword each (compared without regard to case; a
// keyword may repeat, the last one counts):
//     DisplayName "key"  Description "key"  Description2 "key"
//                        the key and its text from the loaded string banks
//     Thumbnail "n" Model "n" Geometry "n" HUDSceneGraph2D "n"
//     InventorySceneGraph2D "n" IdleAnimation "n" ... PutdownAnimation "n"
//     Category Object|Information
//     AccelerationRate min [max] ... MovementAnimationSpeed min [max]
//                        value := RandomFloat(min, max), drawn once per load;
//                        the angular rates and TurnSpeed are in degrees and
//                        their drawn value is turned into radians
//     InteractionDistance n   GroundSnapValue n
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "World/EntityDefinitionData.h"

namespace velmar
{

class ScriptNode;

class EntityDefinition : public Resource
{
public:
    EntityDefinition();
    ~EntityDefinition() override;

    // Creates the definition in the container (which must exist), sets its
    // file path and reads the children of line. Null after a logged error,
    // the definition released again.
    static EntityDefinition* Load(const String& name, const String& path, const ScriptNode* line);

    const EntityDefinitionData& GetData() const { return data; }
    EntityDefinitionData& GetData() { return data; }

private:
    // One line of the block; false after logging its error.
    bool ReadLine(const ScriptNode& line, const String& path);

    EntityDefinitionData data;
};

} // namespace velmar
