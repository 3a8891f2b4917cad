// InteractionContainer: reading interaction files (see
// InteractionContainer.h).
#include "World/InteractionContainer.h"

#include "Foundation/LogFile.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"

namespace velmar
{

InteractionContainer::InteractionContainer() = default;

InteractionContainer::~InteractionContainer()
{
    // Emptied while this object is still whole, as the singleton pointer
    // must be while an interaction is deleted.
    DeleteAll();
}

bool InteractionContainer::Load(const String& name)
{
    const String path = String("Interactions/") + name + ".txt";
    LogLine("Loading interaction file %s\r\n", path.GetText());

    ScriptParser parser;
    if (!parser.Load(path.GetText()))
    {
        LogLine("Error: InteractionContainer::Load(), couldn't load %s\r\n", path.GetText());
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
        if (!line->IsKeyword(0, "Interaction"))
        {
            LogLine("Error: InteractionContainer::Load(), illegal command in file %s, line %d\r\n", path.GetText(),
                    lineNumber);
            return false;
        }
        if (!line->IsString(1))
        {
            LogLine("Error: InteractionContainer::Load(), unnamed Interaction in file %s, line %d\r\n",
                    path.GetText(), lineNumber);
            return false;
        }
        const String interactionName = line->GetString(1);
        if (Exists(interactionName))
        {
            LogLine("Error: InteractionContainer::Load(), duplicate Interaction %s in file %s, line %d\r\n",
                    interactionName.GetText(), path.GetText(), lineNumber);
            return false;
        }
        Interaction* interaction = Create(interactionName, String());
        if (interaction == nullptr)
        {
            return false;
        }
        if (!interaction->Load(path, *line))
        {
            Release(interaction);
            return false;
        }
    }
    return true;
}

void InteractionContainer::StopAll()
{
    for (const auto& entry : GetResources())
    {
        entry.second->Stop(true);
    }
}

} // namespace velmar
