// FuzzSupport: the work folder and input helpers. See FuzzSupport.h.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace velmar::fuzz
{

namespace
{

// Made on first use, removed by its destructor at normal exit. A run that
// ends in a crash leaves its folder in the temporary folder; the crash
// report matters more than the tidying.
class WorkFolderOwner
{
public:
    WorkFolderOwner()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            std::perror("quillon fuzz: mkdtemp");
            std::abort();
        }
        folder = std::filesystem::canonical(pattern);
        std::filesystem::current_path(folder);
    }

    ~WorkFolderOwner()
    {
        std::error_code ignored;
        std::filesystem::current_path(folder.parent_path(), ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    WorkFolderOwner(const WorkFolderOwner&) = delete;
    WorkFolderOwner& operator=(const WorkFolderOwner&) = delete;

    std::filesystem::path folder;
};

} // namespace

const std::filesystem::path& WorkFolder()
{
    static WorkFolderOwner owner;
    return owner.folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    const std::filesystem::path target = WorkFolder() / path;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
    {
        throw std::runtime_error("quillon fuzz: cannot write " + target.string());
    }
}

void ClearWorkFolder()
{
    // Entries may be symbolic links a loader made: remove_all removes the
    // link, never what it points at.
    for (const auto& entry : std::filesystem::directory_iterator(WorkFolder()))
    {
        std::filesystem::remove_all(entry.path());
    }
}

std::vector<std::string_view> SplitInput(const uint8_t* data, size_t size, std::string_view separator,
                                         size_t maxParts)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts)
    {
        const size_t at = rest.find(separator);
        if (at == std::string_view::npos)
        {
            break;
        }
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    parts.push_back(rest);
    return parts;
}

FuzzFileSystem::FuzzFileSystem()
{
    WorkFolder();
}

} // namespace velmar::fuzz
