// PackFileSystem: mounting and reading ".pak" archives. See PackFileSystem.h.
#include "Foundation/PackFileSystem.h"

#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ZipFileSystem.h"

#include <cstring>

namespace velmar
{

namespace
{

// Unpacks the zips under one folder, parses the file table of each pack found there into a name
// map, and serves entry bytes from a cached image or by a fresh open, seek and read. Initialise
// has to run before a lookup can find anything: it fills packList, and LoadHeaders turns that list
// into headers. Load then goes through FindFile, which picks the pack, to ReadFile, which copies
// the bytes. Entry pointers handed out point into the headers' maps, so they die when Initialise
// runs again or the object is destroyed.
constexpr char PackMagic[8] = {'P', 'A', 'K', '1', '.', '0', '1', 0};
constexpr const char* PackFolder = "PakFiles";

// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not
// fit a signed int. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
uint32_t ReadU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The comparison is case-sensitive, so callers lower-case the text first. The length test has to
// come first: a text shorter than the suffix would put the start pointer before the string.
bool EndsWith(const String& text, const char* suffix)
{
    uint32_t n = static_cast<uint32_t>(std::strlen(suffix));
    return text.Length() >= n && std::strcmp(text.GetText() + text.Length() - n, suffix) == 0;
}

} // namespace

PackFileSystem::Header::Header() = default;
PackFileSystem::Header::~Header() = default;

bool PackFileSystem::Header::Load(const char* packPath)
{
    LogLine("PackFileSystem::Header::Load() Loading Header of File %s, Length %d\r\n", packPath,
            static_cast<int>(std::strlen(packPath)));
    // The path is set and the old table dropped before anything can fail, so an early return
    // leaves a header that still has its path but holds no files.
    path = packPath;
    tableEnd = 0;
    names.clear();
    LogLine("PackFileSystem::Header::Load() Opening File\r\n");

    FileManager* files = FileManager::GetInstance();
    FileHandle handle = files != nullptr ? files->Open(packPath, true) : InvalidFileHandle;
    if (handle == InvalidFileHandle)
        return false;
    LogLine("PackFileSystem::Header::Load() File Opened\r\n");

    uint8_t header[HeaderSize];
    uint8_t* target = header;
    if (files->Read(handle, HeaderSize, false, &target) != HeaderSize)
    {
        LogLine("Error: Couldn't read the PackFile %s header\r\n", packPath);
        files->Close(handle);
        return false;
    }
    LogLine("PackFileSystem::Header::Load() File Opened\r\n");

    if (std::memcmp(header, PackMagic, sizeof(PackMagic)) != 0)
    {
        LogLine("Error: The PackFile %s has an incorrect file version\r\n", packPath);
        files->Close(handle);
        return false;
    }
    uint32_t fileCount = ReadU32(header + 16);
    if (fileCount == 0)
    {
        LogLine("Error: The PackFile %s contains no files\r\n", packPath);
        files->Close(handle);
        return false;
    }
    LogLine("PackFileSystem::Header::Load() Header Matched\r\n");

    // Every offset below is checked against the table end and the file's
    // real size before it is trusted, in 64 bits so that nothing wraps.
    uint32_t end = ReadU32(header + 20);
    uint64_t packSize = files->GetOpenFileSize(handle);
    if (end <= HeaderSize || end > packSize)
    {
        LogLine("Error: The PackFile %s has a malformed file table\r\n", packPath);
        files->Close(handle);
        return false;
    }
    // Cannot wrap, as the table end was just found to be above HeaderSize. A table end of 100
    // gives a table of 72 bytes.
    uint32_t tableSize = end - HeaderSize;
    uint8_t* table = nullptr;
    if (files->Read(handle, tableSize, true, &table) != tableSize)
    {
        LogLine("Error: Couldn't read the PackFile %s file table\r\n", packPath);
        files->Close(handle);
        return false;
    }
    // Frees the table on every way out from here, including the return on a malformed record. The
    // records are parsed from this memory alone, so the handle can be closed now.
    std::unique_ptr<uint8_t[]> tableOwner(table);
    files->Close(handle);

    // Built aside and kept only when every record is sound, so a malformed
    // pack holds no files at all rather than some of them.
    std::map<String, Entry, StringLessFn> loaded;
    uint64_t position = 0;
    // The file count comes straight from the pack and may be far too large. A record takes at
    // least 25 bytes, so such a count runs into the table's end and the loop stops there.
    for (uint32_t i = 0; i < fileCount; ++i)
    {
        bool sound = position + RecordSize <= tableSize;
        uint32_t nameLength = 0;
        Entry entry;
        uint64_t offset = 0;
        if (sound)
        {
            const uint8_t* record = table + position;
            nameLength = ReadU32(record);
            entry.size = ReadU32(record + 4);
            entry.time = static_cast<uint64_t>(ReadU32(record + 8)) |
                         static_cast<uint64_t>(ReadU32(record + 12)) << 32;
            // Stored offsets count from the table end, while Entry keeps them absolute. With a
            // table end of 100 and a stored offset of 50 the data starts at byte 150, and a size
            // of 20 then needs a pack of at least 170 bytes.
            offset = static_cast<uint64_t>(end) + ReadU32(record + 16);
            // The order of the tests matters: memchr may scan the name field only once the field
            // is known to lie inside the table. The zero byte it must find keeps ToLowerCase from
            // reading on into the next record. The offset limit makes the value fit the 32-bit
            // Entry::offset.
            sound = nameLength > 0 && position + RecordSize + nameLength <= tableSize &&
                    std::memchr(record + RecordSize, 0, nameLength) != nullptr &&
                    offset <= 0xFFFFFFFFu && offset + entry.size <= packSize;
        }
        if (!sound)
        {
            LogLine("Error: The PackFile %s has a malformed file record %u\r\n", packPath, i);
            return false;
        }
        entry.name = ToLowerCase(reinterpret_cast<const char*>(table + position + RecordSize));
        entry.offset = static_cast<uint32_t>(offset);
        loaded.emplace(entry.name, entry); // the first record of a name wins
        // A name of 5 characters has a field of 6 bytes with its zero, so the next record begins
        // 30 bytes on.
        position += RecordSize + nameLength;
    }
    names.swap(loaded);
    tableEnd = end;
    LogLine("PackFileSystem::Header::Load() Header Loaded!\r\n");
    return true;
}

const PackFileSystem::Entry* PackFileSystem::Header::FindFile(const String& lowerCaseName) const
{
    auto found = names.find(lowerCaseName);
    return found == names.end() ? nullptr : &found->second;
}

// When a zip system already exists, ownZipFileSystem stays null and the destructor leaves that
// other instance alone.
PackFileSystem::PackFileSystem()
{
    if (ZipFileSystem::GetInstance() == nullptr)
        ownZipFileSystem = std::make_unique<ZipFileSystem>();
}

PackFileSystem::~PackFileSystem()
{
    // The packs go before the zip system deletes the files they came from.
    headers.clear();
    ownZipFileSystem.reset();
}

bool PackFileSystem::Initialise()
{
    LogLine("Initialising PackFile system\r\n");
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr)
        return false;
    // LoadHeaders only appends, so without this a second call would mount the same packs twice. A
    // failure further down leaves no pack mounted.
    packList.clear();
    headers.clear();

    std::vector<FolderEntry> listing;
    if (!files->ListFolder(listing, PackFolder, true))
        return false;
    for (const FolderEntry& entry : listing)
    {
        if (!EndsWith(ToLowerCase(entry.path.GetText()), ".zip"))
            continue;
        ZipFileSystem* zips = ZipFileSystem::GetInstance();
        if (zips == nullptr || !zips->ExtractHere(entry.path.GetText()))
        {
            LogLine("Error: PackFileSystem::Initialise(), Could not load zip file %s\r\n",
                    entry.path.GetText());
            return false;
        }
    }

    // Listed afresh because unpacking may have added packs, which have to be mounted too.
    listing.clear();
    if (!files->ListFolder(listing, PackFolder, true))
        return false;
    for (const FolderEntry& entry : listing)
    {
        if (EndsWith(ToLowerCase(entry.path.GetText()), ".pak"))
            packList.push_back(entry);
    }
    if (!packList.empty())
        LogLine("PackFile system, %d .pak files found\r\n", static_cast<int>(packList.size()));
    return LoadHeaders();
}

bool PackFileSystem::LoadHeaders()
{
    for (const FolderEntry& pack : packList)
    {
        auto header = std::make_unique<Header>();
        // The result is not checked: a failed pack keeps its place, so after Initialise header i
        // belongs to packList entry i, and its empty map makes FindFile move on to the next pack.
        header->Load(pack.path.GetText());
        headers.push_back(std::move(header));
    }
    return true;
}

// The header pointer is written only on a hit, so a caller must test the returned entry before
// using it.
const PackFileSystem::Entry* PackFileSystem::FindFile(const char* path, const Header** header) const
{
    if (path == nullptr)
        return nullptr;
    String name = ToLowerCase(path);
    for (const auto& candidate : headers)
    {
        if (const Entry* entry = candidate->FindFile(name))
        {
            if (header != nullptr)
                *header = candidate.get();
            return entry;
        }
    }
    return nullptr;
}

// The entry must come from the given header, since its offset is applied to that header's pack.
// Without allocate, *buffer must already have room for entry.size bytes.
uint32_t PackFileSystem::ReadFile(const Entry& entry, const Header& header, bool allocate,
                                  uint8_t** buffer) const
{
    FileManager* files = FileManager::GetInstance();
    if (buffer == nullptr || (!allocate && *buffer == nullptr) || files == nullptr)
        return 0;
    // Reading 0 bytes would mean "the whole pack" to FileManager::Read.
    if (entry.size == 0)
    {
        LogLine("Error: The file %s has zero length\r\n", entry.name.GetText());
        return 0;
    }

    if (header.cachedImage != nullptr)
    {
        // The pack may have changed on disk between mounting and caching.
        if (static_cast<uint64_t>(entry.offset) + entry.size > header.cachedSize)
        {
            LogLine("Error: Couldn't read the file %s\r\n", header.path.GetText());
            return 0;
        }
        // Allocating only after the range test means a failure in this branch leaves *buffer
        // untouched.
        if (allocate)
            *buffer = new uint8_t[entry.size];
        std::memcpy(*buffer, header.cachedImage.get() + entry.offset, entry.size);
        files->LogPrint("FileManager::Load( %s ) %d bytes\r\n", entry.name.GetText(),
                        static_cast<int>(entry.size));
        return entry.size;
    }

    FileHandle handle = files->Open(header.path.GetText(), true);
    if (handle == InvalidFileHandle)
    {
        LogLine("Error: Couldn't open the file %s\r\n", entry.name.GetText());
        return 0;
    }
    if (!files->Seek(handle, entry.offset))
    {
        LogLine("Error: Couldn't set the read position %d of file %s\r\n",
                static_cast<int>(entry.offset), header.path.GetText());
        files->Close(handle);
        return 0;
    }
    uint32_t got = files->Read(handle, entry.size, allocate, buffer);
    // A short read counts as a failure, so the caller gets either entry.size or 0, never a partial
    // count.
    if (got != entry.size)
    {
        LogLine("Error: Couldn't read the file %s\r\n", header.path.GetText());
        files->Close(handle);
        return 0;
    }
    files->LogPrint("FileManager::Load( %s ) %d bytes\r\n", entry.name.GetText(),
                    static_cast<int>(got));
    files->Close(handle);
    return got;
}

uint32_t PackFileSystem::Load(const char* path, bool allocate, uint8_t** buffer) const
{
    const Header* header = nullptr;
    // FindFile sets header whenever it returns an entry, which makes the dereference below valid.
    // A null path comes back as not found.
    const Entry* entry = FindFile(path, &header);
    if (entry == nullptr)
    {
        LogLine("Error: Couldn't find the file %s\r\n", path != nullptr ? path : "");
        return 0;
    }
    return ReadFile(*entry, *header, allocate, buffer);
}

bool PackFileSystem::CachePackFile(const char* packPath)
{
    if (packPath == nullptr)
        return false;
    Header* header = nullptr;
    for (const auto& candidate : headers)
    {
        if (candidate->path == packPath)
        {
            header = candidate.get();
            break;
        }
    }
    if (header == nullptr)
        return false;
    if (header->cachedImage != nullptr)
    {
        LogLine("Warning: the PackFile %s has already been cached\r\n", packPath);
        return false;
    }

    FileManager* files = FileManager::GetInstance();
    if (files == nullptr)
        return false;
    // The pack file itself must come from disk, never from a pack.
    PCFileManager* pc = PCFileManager::GetPCInstance();
    // The flag belongs to the shared file manager, so its old value is kept and put back right
    // after the load, before the size test can return.
    bool wasEnabled = pc != nullptr && pc->IsPackEnabled();
    if (pc != nullptr)
        pc->SetPackEnabled(false);
    uint8_t* image = nullptr;
    uint32_t size = files->Load(packPath, true, &image);
    if (pc != nullptr)
        pc->SetPackEnabled(wasEnabled);
    if (size == 0)
        return false;
    // The header takes over the array and frees it with itself. From now on ReadFile copies from
    // it instead of opening the pack, and entry offsets apply unchanged because the image starts
    // at the pack's first byte.
    header->cachedImage.reset(image);
    header->cachedSize = size;
    LogLine("Cached PackFile %s\r\n", packPath);
    return true;
}

} // namespace velmar
