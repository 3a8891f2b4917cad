// FileTestFolder: a fresh temporary folder that a file test works in.
//
// The constructor creates the folder and makes it the current folder; the
// destructor goes back and removes it with everything inside. Tests run as
// separate processes, so each process has its own folder. Small helpers
// write and read whole files relative to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace velmar::test
{

class FileTestFolder
{
public:
    FileTestFolder()
    {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-files-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        std::filesystem::current_path(folder);
    }

    ~FileTestFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    FileTestFolder(const FileTestFolder&) = delete;
    FileTestFolder& operator=(const FileTestFolder&) = delete;

    const std::filesystem::path& Path() const { return folder; }

private:
    std::filesystem::path previous;
    std::filesystem::path folder;
};

inline void WriteTextFile(const std::string& path, const std::string& text)
{
    std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool FileIsThere(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

} // namespace velmar::test
