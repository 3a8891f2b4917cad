// PackFileSystem: the mounted ".pak" archives found in "PakFiles".
//
// Initialise lists "PakFiles" with its subfolders, has every ".zip" archive
// there unpacked next to itself (ZipFileSystem), lists again and mounts every
// ".pak" file in listing order. Each mounted pack is a Header: its path as
// listed, its table end and a map from lower-case names to Entries. Lookups
// lower-case the whole path (a backslash stays a backslash) and ask the packs
// in mount order: the first pack that holds a name wins, and inside one pack
// the first record of a name wins.
//
// The ".pak" format, little-endian:
//   0   8  magic "PAK1.01" and a zero byte
//   8   8  unused
//   16  4  file count, not 0
//   20  4  table end: the first byte after the file table; data offsets are
//          relative to it
//   24  4  unused
//   28     file-count records, back to back:
//          0 name field length n (the name and its zero byte), 4 size,
//          8 time low half, 12 time high half, 16 data offset, 20 unused,
//          24 the name (n bytes); the next record starts at 24 + n.
// A pack that fails to load (unreadable, wrong magic, no files, a file table
// that does not fit the table end or an entry that does not fit the file)
// stays mounted with no files, after a logged error; start-up goes on.
//
// The PackFileSystem creates the ZipFileSystem when none exists yet and
// destroys it with itself, which deletes the unpacked files: it outlives
// every read from an extracted pack.
#pragma once

#include "Foundation/FileManager.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace velmar
{

class ZipFileSystem;

class PackFileSystem : public Singleton<PackFileSystem>
{
public:
    static constexpr uint32_t HeaderSize = 28;
    static constexpr uint32_t RecordSize = 24;

    // One file inside a pack.
    struct Entry
    {
        String name;         // lower case
        uint32_t size = 0;
        uint64_t time = 0;   // as stored; 0 makes the loose file win
        uint32_t offset = 0; // absolute within the pack file
    };

    // One mounted pack.
    class Header
    {
    public:
        Header();
        ~Header();
        Header(const Header&) = delete;
        Header& operator=(const Header&) = delete;

        // Reads the pack's header and file table; false (and no files) on
        // any failure. The pack file is not kept open.
        bool Load(const char* packPath);
        const Entry* FindFile(const String& lowerCaseName) const;

        const String& GetPath() const { return path; }
        uint32_t GetTableEnd() const { return tableEnd; }
        size_t GetFileCount() const { return names.size(); }
        bool IsCached() const { return cachedImage != nullptr; }

    private:
        friend class PackFileSystem;

        String path;
        uint32_t tableEnd = 0;
        std::map<String, Entry, StringLessFn> names;
        std::unique_ptr<uint8_t[]> cachedImage;
        uint32_t cachedSize = 0;
    };

    PackFileSystem();
    ~PackFileSystem();

    // Scans "PakFiles", unpacks its zips and mounts its packs. False when the
    // folder cannot be listed or a zip cannot be unpacked.
    bool Initialise();
    // One header per pack-list entry; always true.
    bool LoadHeaders();

    // The first pack holding the lower-cased path; its header through header.
    const Entry* FindFile(const char* path, const Header** header) const;
    // The entry's bytes, from the cached image or the pack file; 0 on failure.
    uint32_t ReadFile(const Entry& entry, const Header& header, bool allocate,
                      uint8_t** buffer) const;
    uint32_t Load(const char* path, bool allocate, uint8_t** buffer) const;
    // Keeps the pack whose listed path equals packPath byte for byte in
    // memory until shutdown. False when there is none, it is cached already
    // or it cannot be read.
    bool CachePackFile(const char* packPath);

    const std::vector<FolderEntry>& GetPackList() const { return packList; }
    size_t GetHeaderCount() const { return headers.size(); }
    const Header& GetHeader(size_t index) const { return *headers[index]; }

private:
    std::vector<FolderEntry> packList;
    std::vector<std::unique_ptr<Header>> headers;
    std::unique_ptr<ZipFileSystem> ownZipFileSystem;
};

} // namespace velmar
