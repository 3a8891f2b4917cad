// PCFileManager: the file manager on a POSIX system.
//
// Handles are file descriptors. Content is authored on Windows, so every
// loose-file path is first normalised ('\' becomes '/') and, where a path
// component does not exist as spelled, matched case-insensitively against
// the folder's entries (the first match in byte order wins). Pack lookups are
// not touched by this: packs store lower-case names and are searched with the
// lower-cased path as given.
//
// Three flags steer which copy of a file is used (see FileExists):
//   pack-enabled (starts true)  consult the mounted packs at all;
//   pack-only    (starts false) packs alone answer existence and size; the
//                               engine sets it once the packs are mounted;
//   log          (starts false) enables FileManager::LogPrint.
//
// Every write (Open for writing, Save, CreateEmptyFile, Delete,
// AppendFormatted, AppendBytes, ClearReadOnly) obeys one path policy,
// IsPathAllowed: the player writes only inside its own folder, the current
// folder. Save writes
// a temporary file and renames it over the old one, so a crash never leaves
// half a file behind.
//
// Times are Windows file times (100-ns units since 1601-01-01 UTC, the
// last-write time), so that the times stored in packs built on Windows
// compare correctly with the loose files' times.
#pragma once

#include "Foundation/FileManager.h"

#include <string>

namespace velmar
{

class PCFileManager : public FileManager
{
public:
    PCFileManager();
    ~PCFileManager() override;

    // Pack-only: true exactly when a pack holds the path. Pack-enabled only:
    // a pack holds it or the loose file can be opened.
    bool FileExists(const char* path) override;
    // Pack-only: the pack entry's size when its time is not 0, else 0.
    // Pack-enabled only: the pack's size when its time is later than the
    // loose file's, else the loose file's size (0 when missing).
    uint32_t GetFileSize(const char* path) override;
    FileHandle Open(const char* path, bool forReading) override;
    void Close(FileHandle handle) override;
    // Positions from 2^31 up fail.
    bool Seek(FileHandle handle, uint32_t position) override;
    uint32_t Read(FileHandle handle, uint32_t size, bool allocate, uint8_t** buffer) override;
    // Takes the same copy as GetFileSize, except that in pack-only mode a
    // path no pack holds (or a time-0 entry) is still read from disk.
    uint32_t Load(const char* path, bool allocate, uint8_t** buffer) override;
    uint32_t Save(const char* path, const void* data, uint32_t size) override;
    // Deletes an existing loose file (failure: false), then creates it empty.
    bool CreateEmptyFile(const char* path) override;
    bool Delete(const char* path) override;
    bool AppendFormatted(const char* path, const char* format, ...) override
        __attribute__((format(printf, 3, 4)));
    bool AppendBytes(const char* path, const void* data, uint32_t size) override;
    // Zero-length files are skipped; subfolders whose names begin with '.'
    // are not entered; symbolic links to folders are not followed. Names are
    // visited in case-insensitive order, as NTFS lists them, so that the
    // mount order of packs does not depend on the file system.
    bool ListFolder(std::vector<FolderEntry>& list, const char* folder, bool recursive) override;
    // Adds the owner's write permission, keeping the other bits.
    bool ClearReadOnly(const char* path) override;
    // Throws FileManagerException::UnknownError when it cannot be made.
    String GetFullPath(const char* path) override;
    // The inode number. Throws FileManagerException::FileNotFound when the
    // file does not exist, UnknownError on any other failure.
    uint64_t GetFileId(const char* path) override;
    uint64_t GetOpenFileSize(FileHandle handle) override;

    void SetPackEnabled(bool on) { packEnabled = on; }
    bool IsPackEnabled() const { return packEnabled; }
    void SetPackOnly(bool on) { packOnly = on; }
    bool IsPackOnly() const { return packOnly; }
    void SetLogEnabled(bool on) { logEnabled = on; }
    bool IsLogEnabled() const { return logEnabled; }

    // The global file manager when it is a PCFileManager, else null.
    static PCFileManager* GetPCInstance();

    // The path to hand to the system for a content path: separators
    // normalised, missing components matched case-insensitively. Components
    // that match nothing are kept as spelled.
    static std::string ResolvePath(const char* path);

    // The write policy: a non-empty relative path without a ".." component,
    // drive or stream colon or control character, whose deepest existing
    // part resolves (through symbolic links) inside the current folder.
    static bool IsPathAllowed(const char* path);
    // The lexical half of IsPathAllowed, for names that are not yet paths on
    // disk (zip entries, manifest lines): non-empty, relative, no drive, no
    // control byte, no ".." component, '\\' read as '/'.
    static bool IsRelativeName(const char* path);
    // True when the path lies in the folder (a path relative to the current
    // folder): when its leading components name the folder, ignoring case,
    // or when its deepest existing part resolves, through symbolic links,
    // inside the folder as it resolves. For folders that the write policy
    // allows but some writers must not reach.
    static bool IsPathWithin(const char* path, const char* folder);

    static uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

    // The loose file's last-write time; 0 when it cannot be opened.
    static uint64_t GetLooseFileTime(const char* path);

private:
    bool packEnabled = true;
    bool packOnly = false;

    uint32_t LoadFromDisk(const char* path, bool allocate, uint8_t** buffer);
    bool ListFolderInto(std::vector<FolderEntry>& list, const std::string& folder, bool recursive);
};

} // namespace velmar
