// FileManager: every file access of the engine goes through this one object.
//
// Once the packs are mounted (PackFileSystem), existence and size queries are
// answered from the packs alone and a whole-file load takes the pack's copy
// when there is one, else the loose file; writes always go to disk. Paths are
// relative to the current folder. Content written on Windows names files with
// '\' or '/' and in any letter case; loose-file access normalises separators
// and falls back to a case-insensitive match.
//
// A buffer allocated by Read or Load belongs to the caller, who releases it
// with delete[].
#pragma once

#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <cstdint>
#include <vector>

namespace velmar
{

using FileHandle = intptr_t;
constexpr FileHandle InvalidFileHandle = -1;

struct FolderEntry
{
    String path;        // "/" is the only separator
    uint32_t size = 0;  // low half of the file size
    uint64_t time = 0;  // last-write time
};

class FileManagerException
{
public:
    enum type
    {
        FileNotFound = 0,
        ReadError = 1,
        FormatError = 2,
        UnknownError = 3,
    };

    static const char* GetText(type code);
};

// The operations keep the order of the original interface, which callers and
// tests rely on when they substitute a file manager of their own.
class FileManager : public Singleton<FileManager>
{
public:
    virtual bool FileExists(const char* path) = 0;
    virtual uint32_t GetFileSize(const char* path) = 0;
    virtual FileHandle Open(const char* path, bool forReading) = 0;
    virtual void Close(FileHandle handle) = 0;
    virtual bool Seek(FileHandle handle, uint32_t position) = 0;
    // size 0: the whole file's size. allocate: a new[] buffer is stored in *buffer.
    virtual uint32_t Read(FileHandle handle, uint32_t size, bool allocate, uint8_t** buffer) = 0;
    virtual uint32_t Load(const char* path, bool allocate, uint8_t** buffer) = 0;
    virtual uint32_t Save(const char* path, const void* data, uint32_t size) = 0;
    virtual bool CreateEmptyFile(const char* path) = 0;
    virtual bool Delete(const char* path) = 0;
    virtual bool AppendFormatted(const char* path, const char* format, ...)
        __attribute__((format(printf, 3, 4))) = 0;
    virtual bool ListFolder(std::vector<FolderEntry>& list, const char* folder, bool recursive) = 0;
    virtual bool ClearReadOnly(const char* path) = 0;
    virtual String GetFullPath(const char* path) = 0;
    virtual uint64_t GetFileId(const char* path) = 0;
    // Added after the fifteen original operations: the size of an open file
    // as a 64-bit number (0 when it cannot be had). The pack reader checks a
    // pack's file table against it before trusting any offset.
    virtual uint64_t GetOpenFileSize(FileHandle handle) = 0;
    // Added for the scripts' text files: appends the bytes as they are, of
    // any length, to the loose file (created when missing), under the write
    // policy; false when it cannot be opened or written whole. A file
    // manager that has no plain append refuses.
    virtual bool AppendBytes(const char* path, const void* data, uint32_t size)
    {
        (void)path;
        (void)data;
        (void)size;
        return false;
    }

    // The file manager's own trace, gated by its log flag, which nothing sets.
    void LogPrint(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Throws FileManagerException::FileNotFound when FileExists is false.
    void RequireFile(const char* path);

    virtual ~FileManager() = default;

protected:
    FileManager() = default;

    bool logEnabled = false;
};

} // namespace velmar
