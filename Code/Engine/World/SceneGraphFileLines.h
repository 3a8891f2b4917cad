// SceneGraphFileLines: what the 3D and the 2D scene-graph loaders read
// alike: the file's frame around its scene blocks, the name of a resource
// block, and the texel rectangle of billboards and sprites. Errors are
// logged under the loader's name ("Error: World::" + loader + "(), ...").
//
//     ReadSceneGraphFile("LoadSceneGraph", "SceneGraph", "SceneGraph", file, block,
//                        [&](const ScriptNode& entry) { return LoadEntity(entry, parent); },
//                        [&](const ScriptNode& line) { return ReadOtherLine(line); });
#pragma once

#include "Foundation/LogFile.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/String.h"

#include <functional>

namespace velmar
{

// What a top-level line other than a scene block came to; Illegal is
// logged as an illegal command.
enum class SceneGraphLine
{
    Read,
    Failed,
    Illegal,
};

// Logs the heading, parses "SceneGraphs/" + file + ".txt" and walks its
// lines in order. Each entry of a block opened by keyword whose name
// (token 1 when a string, else empty) is the block asked for (empty: every
// block) goes to entry; every other line but a comment goes to other. A
// false entry or a failed line stops the file. True when it was read whole.
bool ReadSceneGraphFile(const char* loader, const char* heading, const char* keyword, const String& file,
                        const String& block, const std::function<bool(const ScriptNode& entry)>& entry,
                        const std::function<SceneGraphLine(const ScriptNode& line)>& other);

// The name (token 1) of a block that makes a resource named nowhere yet in
// existing (null: nothing exists). False, with the logged error, for a
// block without a name ("unnamed " + unnamed) or a name in use (taken +
// " already exists with the name ...").
template <class Container>
bool ReadNewBlockName(const ScriptNode& line, const char* loader, const char* unnamed, const char* taken,
                      const Container* existing, String& name)
{
    if (!line.IsNonEmptyString(1))
    {
        LogLine("Error: World::%s(), unnamed %s\r\n", loader, unnamed);
        return false;
    }
    name = line.GetString(1);
    if (existing != nullptr && existing->Exists(name))
    {
        LogLine("Error: World::%s(), %s already exists with the name %s\r\n", loader, taken, name.GetText());
        return false;
    }
    return true;
}

// "TexelCoords x y width height": true, with the four read, for such a
// line; any other line is left to the caller.
bool ReadTexelCoords(const ScriptNode& line, float& x, float& y, float& width, float& height);

} // namespace velmar
