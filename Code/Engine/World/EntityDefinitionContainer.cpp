// EntityDefinitionContainer: reading definition files (see
// EntityDefinitionContainer.h).
#include "World/EntityDefinitionContainer.h"

#include "Foundation/LogFile.h"
#include "World/NamedBlockFile.h"

namespace velmar
{

EntityDefinitionContainer::EntityDefinitionContainer() = default;

EntityDefinitionContainer::~EntityDefinitionContainer()
{
    // Emptied while this object is still whole: a definition's destructor
    // runs while the singleton pointer is valid.
    DeleteAll();
}

bool EntityDefinitionContainer::Load(const String& name)
{
    const String path = String("Definitions/") + name + ".txt";
    LogLine("Loading entity definition file %s\r\n", path.GetText());

    const NamedBlockFile file{"EntityDefinitionContainer", "EntityDefinition",
                              [this](const String& definitionName) { return Exists(definitionName); },
                              [&path](const String& definitionName, const ScriptNode& line) {
                                  return EntityDefinition::Load(definitionName, path, &line) != nullptr;
                              }};
    return file.Read(path);
}

} // namespace velmar
