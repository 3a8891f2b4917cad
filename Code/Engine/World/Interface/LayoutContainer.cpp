// LayoutContainer: reading layout files (see LayoutContainer.h).
#include "World/Interface/LayoutContainer.h"

#include "Foundation/LogFile.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"

namespace velmar
{

bool LayoutContainer::Load(const String& name)
{
    const String path = String("Layouts/") + name + ".txt";
    LogLine("Loading layout file %s\r\n", path.GetText());
    ScriptParser parser;
    if (!parser.Load(path.GetText()))
    {
        LogLine("Error: LayoutContainer::Load(), couldn't load %s\r\n", path.GetText());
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
        if (!line->IsKeyword(0, "Layout"))
        {
            LogLine("Error: LayoutContainer::Load(), illegal command in file %s, line %d\r\n", path.GetText(),
                    lineNumber);
            return false;
        }
        if (!line->IsString(1))
        {
            LogLine("Error: LayoutContainer::Load(), unnamed Layout in file %s, line %d\r\n", path.GetText(),
                    lineNumber);
            return false;
        }
        const String layoutName = line->GetString(1);
        if (Exists(layoutName))
        {
            LogLine("Error: LayoutContainer::Load(), duplicate Layout %s in file %s, line %d\r\n",
                    layoutName.GetText(), path.GetText(), lineNumber);
            return false;
        }
        Layout* layout = Create(layoutName, String());
        if (layout == nullptr)
        {
            return false;
        }
        layout->SetFilePath(path);
        if (!layout->Load(path, *line))
        {
            Release(layout);
            return false;
        }
    }
    return true;
}

} // namespace velmar
