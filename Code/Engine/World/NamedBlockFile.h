// NamedBlockFile: the top level of a definition file made of named blocks,
// shared by the loaders of entity definitions, particle animations,
// interactions and layouts.
//
//     Keyword "Name"
//     {
//         ...              read by the caller's load function
//     }
//
// Comment lines are skipped; any other line that is not the keyword and a
// quoted name, and a name that exists already, stops the file with the
// owner's message ("Error: " + owner + "::Load(), ..."), as does a file that
// cannot be parsed. The load function gets each new name and its line and
// stops the file by returning false (it logs its own message).
#pragma once

#include "Foundation/String.h"

#include <functional>

namespace velmar
{

class ScriptNode;

struct NamedBlockFile
{
    const char* owner;
    const char* keyword;
    std::function<bool(const String& name)> exists;
    std::function<bool(const String& name, const ScriptNode& line)> load;

    // True when every block of the file at path was read.
    bool Read(const String& path) const;
};

} // namespace velmar
