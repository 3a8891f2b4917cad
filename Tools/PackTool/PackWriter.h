// PackWriter: builds ".pak" archives, and reads their file tables back.
//
// The writer lays a pack out as the engine's reader expects it (see
// Code/Engine/Foundation/PackFileSystem.h for the format): the 28-byte header,
// one record per file in the order added, then the files' bytes back to back
// in the same order; data offsets are relative to the end of the table. Names
// are stored as given ("/" between folders); the reader lower-cases them.
// Sizes and offsets are 32-bit, so a pack stays below 4 GiB.
//
// Used by the quillon-pak tool and by tests that need real packs; tests that
// need broken packs patch the bytes that Build returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmar
{

struct PackRecord
{
    std::string name;
    uint32_t size = 0;
    uint64_t time = 0;
    uint32_t offset = 0; // relative to the table end, as stored
};

class PackWriter
{
public:
    void Add(const std::string& name, const std::vector<uint8_t>& data, uint64_t time);
    void Add(const std::string& name, const std::string& text, uint64_t time);

    // The whole pack; false (with a reason) when it would not fit 32 bits.
    bool Build(std::vector<uint8_t>& pack, std::string& error) const;
    // Build and write to path, creating its folders.
    bool Write(const std::string& path, std::string& error) const;

    // Adds every regular file below folder by its path relative to folder,
    // in sorted order, with its last-write time as a file time (at least 1).
    // A file that is exclude itself (the pack being written) is left out.
    bool AddFolder(const std::string& folder, std::string& error,
                   const std::string& exclude = std::string());

    // The records of a pack file, with every field checked against the
    // file; false (with a reason) for anything malformed.
    static bool ReadTable(const std::string& path, std::vector<PackRecord>& records,
                          std::string& error);

private:
    struct File
    {
        std::string name;
        std::vector<uint8_t> data;
        uint64_t time = 0;
    };
    std::vector<File> files;
};

} // namespace velmar
