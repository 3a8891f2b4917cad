// SceneGraphFileLines: the frame and the shared lines. See
// SceneGraphFileLines.h.
#include "World/SceneGraphFileLines.h"

#include "Foundation/ScriptParser.h"

namespace velmar
{

// Walks a scene file's top-level lines once, in file order, and feeds two callbacks: the entries
// inside wanted blocks go to entry, other lines to other. The callbacks do the actual building,
// and nothing here undoes what they made before a failure. ReadTexelCoords is a separate helper
// that recognises one kind of line and leaves the rest to its caller.
bool ReadSceneGraphFile(const char* loader, const char* heading, const char* keyword, const String& file,
                        const String& block, const std::function<bool(const ScriptNode& entry)>& entry,
                        const std::function<SceneGraphLine(const ScriptNode& line)>& other)
{
    LogLine("<--------------------------------------------->\r\n");
    LogLine("Loading %s file %s\r\n", heading, file.GetText());
    const String path = String("SceneGraphs/") + file + ".txt";
    ScriptParser parser;
    if (!parser.Load(path.GetText()))
    {
        LogLine("Error: World::%s(), couldn't load %s\r\n", loader, file.GetText());
        LogLine("Error: %s", parser.GetErrorText().GetText());
        return false;
    }

    for (const ScriptNode* line = parser.GetRoot(); line != nullptr; line = line->GetNextSibling())
    {
        if (line->IsKeyword(0, keyword))
        {
            // With block "cave", a block named "cave" is read, while one without a string name
            // counts as empty and is skipped.
            if (!block.IsEmpty() && block != (line->IsString(1) ? line->GetString(1) : String()))
            {
                continue;
            }
            for (const ScriptNode* child = line->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            {
                if (!entry(*child))
                {
                    return false;
                }
            }
            continue;
        }
        if (line->IsComment(0))
        {
            continue;
        }
        const SceneGraphLine outcome = other(*line);
        if (outcome == SceneGraphLine::Illegal)
        {
            LogLine("Error: World::%s(), illegal command on line %d\r\n", loader, line->GetLine() + 1);
        }
        if (outcome != SceneGraphLine::Read)
        {
            return false;
        }
    }
    // Also reached when no block had the wanted name, so true does not show that any entry was
    // read.
    return true;
}

bool ReadTexelCoords(const ScriptNode& line, float& x, float& y, float& width, float& height)
{
    if (!line.IsKeyword(0, "TexelCoords") || !line.AreNumbers(1, 4))
    {
        return false;
    }
    // The keyword and the numbers were checked first, so a false return leaves the caller's four
    // values untouched.
    x = line.GetFloat(1);
    y = line.GetFloat(2);
    width = line.GetFloat(3);
    height = line.GetFloat(4);
    return true;
}

} // namespace velmar
