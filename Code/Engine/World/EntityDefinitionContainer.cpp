// EntityDefinitionContainer: reading definition files (see
// EntityDefinitionContainer.h).
#include "World/EntityDefinitionContainer.h"

#include "Foundation/LogFile.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"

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

    ScriptParser parser;
    if (!parser.Load(path.GetText()))
    {
        LogLine("Error: EntityDefinitionContainer::Load(), couldn't load %s\r\n", path.GetText());
        LogLine("Error: %s", parser.GetErrorText().GetText());
        return false;
    }

    for (const ScriptNode* line = parser.GetRoot(); line != nullptr; line = line->GetNextSibling())
    {
        const int lineNumber = line->GetLine() + 1;
        if (line->IsComment(0))
        {
            continue;
        }
        if (!line->IsKeyword(0, "EntityDefinition"))
        {
            LogLine("Error: EntityDefinitionContainer::Load(), illegal command in file %s, line %d\r\n",
                    path.GetText(), lineNumber);
            return false;
        }
        if (!line->IsString(1))
        {
            LogLine("Error: EntityDefinitionContainer::Load(), unnamed EntityDefinition in file %s, line %d\r\n",
                    path.GetText(), lineNumber);
            return false;
        }
        const String definitionName = line->GetString(1);
        if (Exists(definitionName))
        {
            LogLine("Error: EntityDefinitionContainer::Load(), duplicate EntityDefinition %s in file %s, line %d\r\n",
                    definitionName.GetText(), path.GetText(), lineNumber);
            return false;
        }
        if (EntityDefinition::Load(definitionName, path, line) == nullptr)
        {
            return false;
        }
    }
    return true;
}

} // namespace velmar
