// ZelScriptWorldLoader: compiles and links the script files of a world.
//
// The world's loading calls Load once, with the script files its world file
// listed ("ZelScripts/" + name + ".zelscript", in file order), and fails the
// world when it returns false. Each file is compiled in order; after each
// one the files its include lines named are appended to the list unless it
// already holds them (compared case-insensitively), so an included file is
// compiled once, after every file listed before it. After the last file the
// linker completes the code. The first compile or link failure ends the
// load, logged with the compiler's or the linker's message.
//
// The log lines are the world loader's own (its operation is named in the
// error lines), so that a world's log reads the same whoever drives the
// load, the player or the headless runner:
//
//     <--------------------------------------------->
//     Loading zelscript files
//     Loading and compiling: ZelScripts/Main.zelscript
//     ...
//     Linking the zelscript files
//     ZelScriptLinker references: 2 variable, 1 local variables, 0 functions
//     WasLoaded, compiled and linked zelscript files
//     <--------------------------------------------->
//
// Every load starts by emptying the linker's lists: records of an earlier,
// failed load may name functions that its world's release has deleted.
//
//     if (!ZelScriptWorldLoader::Load(scriptFiles))   // World::LoadZelScripts
//         return false;
#pragma once

#include "Foundation/String.h"

#include <vector>

namespace velmar
{

class ZelScriptWorldLoader
{
public:
    // The 45-dash separator line of the world's script loading.
    static constexpr const char* SeparatorLine = "<--------------------------------------------->\r\n";

    // Compiles every file of files (appending the included ones) and links.
    // Needs the script system (its compiler and linker); without one, logs
    // an error and returns false.
    static bool Load(std::vector<String>& files);
};

} // namespace velmar
