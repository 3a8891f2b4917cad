// KeepLoadedLibraries. See LoadedLibraries.h.
#include "Platform/LoadedLibraries.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace velmar
{

void KeepLoadedLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
            {
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &names);
    // A no-load open with RTLD_NODELETE marks a library that is loaded
    // already as never to be unloaded; the handle it takes is given back.
    for (const std::string& name : names)
    {
        if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        {
            dlclose(handle);
        }
    }
}

} // namespace velmar
