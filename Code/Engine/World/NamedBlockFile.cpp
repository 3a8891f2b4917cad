// NamedBlockFile: the top-level loop. See NamedBlockFile.h.
#include "World/NamedBlockFile.h"

#include "Foundation/LogFile.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"

namespace velmar
{

// Walks the top-level lines of a parsed file, checks each block's header and passes its name and
// node to the load callback, which reads the body. The first failure ends the walk, and blocks
// loaded before it are not undone here.
bool NamedBlockFile::Read(const String& path) const
{
    ScriptParser parser;
    if (!parser.Load(path.GetText()))
    {
        LogLine("Error: %s::Load(), couldn't load %s\r\n", owner, path.GetText());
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
        if (!line->IsKeyword(0, keyword))
        {
            LogLine("Error: %s::Load(), illegal command in file %s, line %d\r\n", owner, path.GetText(), lineNumber);
            return false;
        }
        if (!line->IsString(1))
        {
            LogLine("Error: %s::Load(), unnamed %s in file %s, line %d\r\n", owner, keyword, path.GetText(),
                    lineNumber);
            return false;
        }
        const String name = line->GetString(1);
        // Asked just before each load, so a name registered by an earlier block of the same file
        // also counts as a duplicate.
        if (exists(name))
        {
            LogLine("Error: %s::Load(), duplicate %s %s in file %s, line %d\r\n", owner, keyword, name.GetText(),
                    path.GetText(), lineNumber);
            return false;
        }
        if (!load(name, *line))
        {
            return false;
        }
    }
    return true;
}

} // namespace velmar
