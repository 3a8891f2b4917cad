// Fuzz target: the ZelScript compiler and linker. The input is one or more
// source files, cut at each "//FILE" (a comment to the language, so a plain
// source is one file): written as "ZelScripts/fuzz0.zelscript" and on, and
// compiled and linked by the world's loading pass with the script function
// library's natives, in the group of a world that is then released.
//
// After the release the function and global tables must be as they were
// before the load: a world's scripts leave nothing behind for the next one.
#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptSystem.h"
#include "Script/ZelScriptWorldLoader.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using namespace velmar;

constexpr size_t MaxFiles = 4;
constexpr const char* Group = "FuzzWorld";

struct Environment
{
    fuzz::FuzzFileSystem files;
    ResourceManager registry;
    VariableContainer globals;
    ScriptLibraryBindings library;
    ZelScriptSystem scripts{&library};
    size_t baseFunctions = scripts.GetFunctions().GetCount();
    size_t baseGlobals = globals.GetCount();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment environment;

    std::vector<String> scriptFiles;
    const std::vector<std::string_view> parts = fuzz::SplitInput(data, size, "//FILE", MaxFiles);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const std::string path = "ZelScripts/fuzz" + std::to_string(i) + ".zelscript";
        environment.files.Write(path, reinterpret_cast<const uint8_t*>(parts[i].data()), parts[i].size());
        scriptFiles.push_back(String(path.c_str()));
    }

    ZelScriptFunctionContainer& functions = environment.scripts.GetFunctions();
    environment.globals.SetGroup(Group);
    functions.SetGroup(Group);
    ZelScriptWorldLoader::Load(scriptFiles);
    // A world's release, in the world's order.
    environment.globals.ReleaseGroup(Group);
    functions.ReleaseGroup(Group);
    environment.globals.SetGroup("");
    functions.SetGroup("");

    if (functions.GetCount() != environment.baseFunctions || environment.globals.GetCount() != environment.baseGlobals)
    {
        std::fprintf(stderr, "a released world left %zu functions and %zu globals behind\n",
                     functions.GetCount() - environment.baseFunctions,
                     environment.globals.GetCount() - environment.baseGlobals);
        std::abort();
    }
    environment.files.Clear();
    return 0;
}
