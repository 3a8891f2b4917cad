// Fuzz target: string banks. The input is written as "Strings/fuzz.txt" and
// loaded as a world loads its banks, then the group is released, which
// must leave no string behind.
#include "Foundation/ResourceManager.h"
#include "Foundation/StringContainer.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmar;
    static fuzz::FuzzFileSystem files;
    files.Write("Strings/fuzz.txt", data, size);
    {
        ResourceManager registry;
        StringContainer strings;
        strings.SetGroup("World");
        strings.Load("fuzz");
        strings.ReleaseGroup("World");
        // The world's release takes every string its banks made.
        if (strings.GetCount() != 0)
        {
            std::abort();
        }
    }
    files.Clear();
    return 0;
}
