// Fuzz target: zip archives. The input is written as "PakFiles/fuzz.zip"
// and unpacked next to itself, as the pack system unpacks the archives it
// finds at start-up; then the zip system is destroyed, as at exit.
//
// Two promises are checked on the folder itself: nothing is ever written
// outside the archive's folder, whatever the entries are named, and once
// the zip system is gone nothing it wrote is left, only the archive.
#include "Foundation/String.h"
#include "Foundation/ZipFileSystem.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

constexpr const char* ArchivePath = "PakFiles/fuzz.zip";

// Every file (or link) in the work folder except the archive; those outside
// "PakFiles/" are the worse kind.
void CheckFolder(bool afterRelease)
{
    const std::filesystem::path& root = velmar::fuzz::WorkFolder();
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::end(it); ++it)
    {
        if (it->is_directory() && !it->is_symlink())
        {
            continue;
        }
        const std::string relative = std::filesystem::relative(it->path(), root).string();
        if (relative == ArchivePath)
        {
            continue;
        }
        const bool outside = relative.rfind("PakFiles/", 0) != 0;
        if (outside || afterRelease)
        {
            std::fprintf(stderr, "zip extraction left %s %s\n", relative.c_str(),
                         outside ? "outside the archive's folder" : "behind after the release");
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static velmar::fuzz::FuzzFileSystem files;
    files.Write(ArchivePath, data, size);
    {
        velmar::ZipFileSystem zips;
        velmar::String first;
        zips.ExtractHere(ArchivePath, first);
        CheckFolder(false);
    }
    CheckFolder(true);
    files.Clear();
    return 0;
}
