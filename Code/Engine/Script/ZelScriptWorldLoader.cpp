// ZelScriptWorldLoader: the compile-and-link pass over a world's script
// files. See ZelScriptWorldLoader.h.
#include "Script/ZelScriptWorldLoader.h"

#include "Foundation/LogFile.h"
#include "Script/ZelScriptCompiler.h"
#include "Script/ZelScriptLinker.h"

#include <string>

namespace velmar
{

// Treats the caller's list as a work queue: compiling one script can add its includes at the tail,
// and the same loop reaches them later, so nested includes need no recursion. The linker is
// cleared before the first compile and run once after the last. Failures return early, leaving the
// includes added so far in the caller's list.
static_assert(std::char_traits<char>::length(ZelScriptWorldLoader::SeparatorLine) == 45 + 4,
              "45 dashes between the angle brackets, then CR LF");

bool ZelScriptWorldLoader::Load(std::vector<String>& files)
{
    ZelScriptCompiler* compiler = ZelScriptCompiler::GetInstance();
    ZelScriptLinker* linker = ZelScriptLinker::GetInstance();
    LogLine("%s", SeparatorLine);
    LogLine("Loading zelscript files\r\n");
    if (compiler == nullptr || linker == nullptr)
    {
        LogLine("Error: World::LoadZelScripts(), couldn't load and compile the zelscript, %s\r\n",
                "there is no script system");
        return false;
    }
    linker->Clear();

    // Indexed: the list grows while it is walked.
    for (size_t i = 0; i < files.size(); ++i)
    {
        // A copy stays valid when push_back below reallocates the list's storage.
        const String path = files[i];
        LogLine("Loading and compiling: %s\r\n", path.GetText());
        if (!compiler->CompileFile(path.GetText()))
        {
            LogLine("Error: World::LoadZelScripts(), couldn't load and compile the zelscript, %s\r\n",
                    compiler->GetErrorText().GetText());
            return false;
        }
        for (const String& included : compiler->GetIncludeList())
        {
            // The result is kept in a flag because appending inside the search would invalidate
            // its iterators.
            bool listed = false;
            for (const String& file : files)
            {
                // With Main and Util listed, an include of "util" adds nothing, while Extra
                // becomes entry 2. Circular includes therefore end, though duplicates already in
                // the caller's list are compiled again.
                if (file.CompareNoCase(included.GetText()) == 0)
                {
                    listed = true;
                    break;
                }
            }
            if (!listed)
            {
                files.push_back(included);
            }
        }
    }

    LogLine("Linking the zelscript files\r\n");
    // An empty list also gets here, with nothing compiled.
    if (!linker->Link())
    {
        LogLine("Error: World::LoadZelScripts(), couldn't link the zelscripts, %s\r\n",
                linker->GetErrorText().GetText());
        return false;
    }
    LogLine("WasLoaded, compiled and linked zelscript files\r\n");
    LogLine("%s", SeparatorLine);
    return true;
}

} // namespace velmar
