// ZipFileSystem: unpacks the ".zip" archives found in "PakFiles" next to
// themselves, so that the packs inside them are mounted like any other.
//
// It remembers every file it wrote ("/" separators, each path once) and
// deletes them all when it is destroyed: the unpacked copies exist only
// while the program runs.
//
// Why a manifest: the player must clean up after itself, even after a run
// that crashed before it could, yet it must never delete or overwrite a file
// that it did not put there (a user's file, or another program's, that
// happens to share an entry's name). So beside each archive it keeps
// "<archive>.extracted", a plain text list of the paths (relative to the
// archive's folder, one per line) that it extracted from that archive. A
// path is added before its file is created, so the list also covers a run
// that dies half-way through writing. Unpacking an archive first deletes the
// files listed by an earlier run and rewrites the list; an entry whose
// target exists but was not extracted by the player is skipped with a
// warning and the file is left alone. At exit the listed files are deleted
// and the manifest with them.
//
// Every entry must land inside the archive's folder: an entry whose name is
// absolute, names a drive or contains a ".." component (with '\' read as
// '/'), an entry that is a symbolic link, and an entry whose path on disk
// would pass through a symbolic link or leave the player's folder, is
// skipped with a warning while the rest of the archive is extracted. Files
// are created only where nothing stands (never through a link), and folders
// are entered without following links. A failed extraction deletes what it
// had written.
//
// Deletes and writes use the exact paths, not the file manager's
// case-insensitive fallback, which could lead them to another file of the
// same name in other letters; they obey the file manager's write policy
// (PCFileManager::IsPathAllowed) all the same.
//
// One instance, reached through its global pointer; PackFileSystem creates it
// when none exists. Only this class talks to libzip.
#pragma once

#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <string>
#include <vector>

struct zip; // libzip's archive; its header stays inside ZipFileSystem.cpp

namespace velmar
{

class ZipFileSystem : public Singleton<ZipFileSystem>
{
public:
    ZipFileSystem();
    ~ZipFileSystem();

    // Unpacks the archive into the folder that holds it. The path must end
    // in ".zip" in any letter case.
    bool ExtractHere(const char* archivePath);
    // The same, and also gives folder + the name of the archive's first entry
    // that may be extracted.
    bool ExtractHere(const char* archivePath, String& firstEntryPath);

    // For the open archive: deletes the files that its manifest from an
    // earlier run lists, except those this run has extracted since.
    bool CleanExtractedFiles(const String& folder);
    // For the open archive: records folder + entry name of every file that
    // the last extraction wrote. False when an entry cannot be had.
    bool SaveFileNames(const String& folder);
    // Deletes every recorded file, then the manifests (a manifest that still
    // lists a file that could not be deleted is kept, listing just those);
    // always true. The record is kept.
    bool Release();

    const std::vector<String>& GetExtractedFiles() const { return extractedFiles; }

    // True for a relative entry name without a ".." component, drive colon
    // or control character.
    static bool IsSafeEntryName(const char* name);

private:
    // One archive's manifest as this run left it.
    struct Manifest
    {
        String folder;                  // the archive's folder, with its trailing slash
        std::string leaf;               // the manifest's file name in that folder
        std::vector<std::string> names; // relative to the folder
    };

    zip* archive = nullptr;
    std::vector<String> extractedFiles;
    std::vector<std::string> extractedNames;   // extractedFiles[i] without its folder
    std::vector<String> extractedFolders;      // ... and its folder
    std::vector<Manifest> manifests;

    // The archive being unpacked.
    std::string archiveLeaf;                   // its file name
    std::string manifestLeaf;                  // its manifest's file name
    std::vector<std::string> previousRun;      // its old manifest
    std::vector<std::string> keptFromBefore;   // old names that are still ours and on disk
    std::vector<std::string> written;          // written by this extraction, in order

    bool Extract(const char* archivePath, String* firstEntryPath);
    bool ExtractAll(const String& folder, const char* archivePath, const String& manifestPath);
    // False only when the extraction must fail; a skipped entry is true.
    bool ExtractEntry(int base, int manifestFile, const String& folder, const char* archivePath,
                      const String& manifestPath, int index);
    void UndoExtraction(const String& folder, const String& manifestPath);
    void ReadPreviousRun(const std::string& text, const String& manifestPath);
    bool IsOurs(const String& folder, const std::string& name) const;
    bool IsReserved(const std::string& name) const;
    bool IsEntryUsable(int index) const;
    void RememberManifest(const String& folder);
    void CloseArchive();
    int GetEntryCount() const;
    const char* GetEntryName(int index) const;
};

} // namespace velmar
