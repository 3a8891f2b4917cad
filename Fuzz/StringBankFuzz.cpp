// Fuzz target: string banks. The input is written as "Strings/fuzz.txt" and
// loaded as a world loads its banks, then the group is released.
#include "Foundation/ResourceManager.h"
#include "Foundation/StringContainer.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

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
    }
    files.Clear();
    return 0;
}
