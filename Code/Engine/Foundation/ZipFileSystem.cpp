// ZipFileSystem: zip extraction on libzip. See ZipFileSystem.h.
#include "Foundation/ZipFileSystem.h"

#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace velmar
{

namespace
{

constexpr size_t CopyChunkSize = 64 * 1024;
constexpr const char* ManifestSuffix = ".extracted";
constexpr const char* TemporarySuffix = ".saving";
// A manifest lists at most every entry of one archive; anything larger is
// not one of ours.
constexpr off_t ManifestSizeLimit = 16 * 1024 * 1024;

// A file descriptor that is closed when it goes out of scope.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor() { Reset(-1); }
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.fd, -1));
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    bool Close()
    {
        int old = std::exchange(fd, -1);
        return old < 0 || close(old) == 0;
    }

private:
    int fd = -1;

    void Reset(int descriptor)
    {
        if (fd >= 0)
            close(fd);
        fd = descriptor;
    }
};

template <typename List, typename Item>
bool Contains(const List& list, const Item& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string WithSlashes(const char* text)
{
    std::string s = text;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool IsFolderEntry(const char* entryName)
{
    size_t n = std::strlen(entryName);
    return n > 0 && (entryName[n - 1] == '/' || entryName[n - 1] == '\\');
}

// A safe entry name with '/' separators and without empty or "." components
// (a folder entry loses its trailing '/'), so that one file has one name.
std::string NormaliseEntryName(const char* name)
{
    std::string path = WithSlashes(name);
    std::string out;
    size_t start = 0;
    while (start < path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start && !(end - start == 1 && path[start] == '.'))
        {
            if (!out.empty())
                out += '/';
            out.append(path, start, end - start);
        }
        start = end + 1;
    }
    return out;
}

// Entry names go into the log; control bytes must not forge lines there.
std::string Printable(const char* text)
{
    std::string s = text != nullptr ? text : "";
    for (char& c : s)
    {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return s;
}

std::pair<std::string, std::string> SplitLast(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {std::string(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// ASCII letters only: the suffixes compared are ASCII.
bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           strcasecmp(text.c_str() + (text.size() - end.size()), end.c_str()) == 0;
}

// The archive's folder, opened for the *at calls. The folder itself may be
// reached through a link (it is where the archive was found); nothing below it.
Descriptor OpenBase(const String& folder)
{
    std::string base = PCFileManager::ResolvePath(folder.GetText());
    return Descriptor(open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

enum class Walk
{
    Ready,   // every folder is there and was entered without a link
    Missing, // a folder is missing (only when not creating)
    Link,    // a symbolic link stands where a folder is needed
    Blocked, // something other than a folder stands there
    Failed,
};

// Enters base/folders one component at a time, never following a symbolic
// link, and creates missing folders when asked. folders is normalised.
Walk OpenFolders(int base, const std::string& folders, bool create, Descriptor& out)
{
    Descriptor current(fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!current.IsOpen())
        return Walk::Failed;
    size_t start = 0;
    while (start < folders.size())
    {
        size_t end = folders.find('/', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string part = folders.substr(start, end - start);
        start = end + 1;
        if (create && mkdirat(current.Get(), part.c_str(), 0777) != 0 && errno != EEXIST)
            return Walk::Failed;
        Descriptor next(openat(current.Get(), part.c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen())
        {
            struct stat info;
            if (fstatat(current.Get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                return errno == ENOENT ? Walk::Missing : Walk::Failed;
            if (S_ISLNK(info.st_mode))
                return Walk::Link;
            return S_ISDIR(info.st_mode) ? Walk::Failed : Walk::Blocked;
        }
        current = std::move(next);
    }
    out = std::move(current);
    return Walk::Ready;
}

enum class Leaf
{
    Missing,
    File,  // a regular file, reached without links
    Other, // a link, a folder, or a link on the way
    Failed,
};

Leaf InspectLeaf(int folder, const std::string& leaf)
{
    struct stat info;
    if (fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Leaf::Missing : Leaf::Failed;
    return S_ISREG(info.st_mode) ? Leaf::File : Leaf::Other;
}

// What stands at folder + name, with the folders entered as OpenFolders does.
Leaf InspectFile(const String& folder, const std::string& name, Descriptor* parentOut = nullptr)
{
    Descriptor base = OpenBase(folder);
    if (!base.IsOpen())
        return errno == ENOENT ? Leaf::Missing : Leaf::Failed;
    auto [folders, leaf] = SplitLast(name);
    Descriptor parent;
    switch (OpenFolders(base.Get(), folders, false, parent))
    {
    case Walk::Ready:
        break;
    case Walk::Missing:
        return Leaf::Missing;
    case Walk::Link:
    case Walk::Blocked:
        return Leaf::Other;
    case Walk::Failed:
        return Leaf::Failed;
    }
    Leaf state = InspectLeaf(parent.Get(), leaf);
    if (parentOut != nullptr)
        *parentOut = std::move(parent);
    return state;
}

enum class Removal
{
    Deleted,
    Missing,
    NotOurs, // something other than a regular file stands there now
    Failed,
};

// Deletes exactly folder + name, a regular file reached without links. The
// file manager's Delete would fall back to a case-insensitive match when the
// file is already gone, and so could delete another file.
Removal RemoveFile(const String& folder, const std::string& name)
{
    Descriptor parent;
    switch (InspectFile(folder, name, &parent))
    {
    case Leaf::File:
        break;
    case Leaf::Missing:
        return Removal::Missing;
    case Leaf::Other:
        return Removal::NotOurs;
    case Leaf::Failed:
        return Removal::Failed;
    }
    if (!PCFileManager::IsPathAllowed((folder + name.c_str()).GetText()))
        return Removal::Failed;
    return unlinkat(parent.Get(), SplitLast(name).second.c_str(), 0) == 0 ? Removal::Deleted
                                                                          : Removal::Failed;
}

bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0)
    {
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// False when the manifest exists but cannot be read as a file of ours; a
// missing manifest reads as empty.
bool ReadManifest(const String& folder, const std::string& leaf, std::string& text)
{
    text.clear();
    Descriptor base = OpenBase(folder);
    if (!base.IsOpen())
        return false;
    Descriptor file(openat(base.Get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.IsOpen())
        return errno == ENOENT;
    struct stat info;
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > ManifestSizeLimit)
        return false;
    char chunk[4096];
    for (;;)
    {
        ssize_t got = read(file.Get(), chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(chunk, static_cast<size_t>(got));
        if (text.size() > static_cast<size_t>(ManifestSizeLimit))
            return false;
    }
}

// Replaces the manifest as a whole: a temporary file renamed over it, so that
// a crash leaves either the old list or the new one.
bool WriteManifest(const String& folder, const std::string& leaf,
                   const std::vector<std::string>& names)
{
    if (!PCFileManager::IsPathAllowed((folder + leaf.c_str()).GetText()))
        return false;
    Descriptor base = OpenBase(folder);
    if (!base.IsOpen())
        return false;
    Leaf old = InspectLeaf(base.Get(), leaf);
    if (old == Leaf::Other || old == Leaf::Failed)
        return false;
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    std::string temporary = leaf + TemporarySuffix;
    if (InspectLeaf(base.Get(), temporary) == Leaf::File)
        unlinkat(base.Get(), temporary.c_str(), 0); // left by a crash while saving
    Descriptor file(openat(base.Get(), temporary.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.IsOpen())
        return false;
    bool ok = WriteAll(file.Get(), text.data(), text.size()) && fsync(file.Get()) == 0;
    ok = file.Close() && ok;
    if (!ok || renameat(base.Get(), temporary.c_str(), base.Get(), leaf.c_str()) != 0)
    {
        unlinkat(base.Get(), temporary.c_str(), 0);
        return false;
    }
    return true;
}

bool CopyEntry(zip_t* archive, zip_uint64_t index, int fd)
{
    zip_file_t* source = zip_fopen_index(archive, index, 0);
    if (source == nullptr)
        return false;
    std::vector<char> chunk(CopyChunkSize);
    bool ok = true;
    for (;;)
    {
        // A damaged entry (a bad checksum among them) reads as an error.
        zip_int64_t got = zip_fread(source, chunk.data(), chunk.size());
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        if (!WriteAll(fd, chunk.data(), static_cast<size_t>(got)))
        {
            ok = false;
            break;
        }
    }
    ok = zip_fclose(source) == 0 && ok;
    return ok;
}

} // namespace

ZipFileSystem::ZipFileSystem() = default;

ZipFileSystem::~ZipFileSystem()
{
    Release();
    CloseArchive();
}

bool ZipFileSystem::IsSafeEntryName(const char* name)
{
    return PCFileManager::IsRelativeName(name);
}

int ZipFileSystem::GetEntryCount() const
{
    if (archive == nullptr)
        return 0;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    return count < 0 ? 0 : static_cast<int>(count);
}

const char* ZipFileSystem::GetEntryName(int index) const
{
    if (archive == nullptr || index < 0)
        return nullptr;
    // The stored bytes, unconverted: archives made on Windows carry names in
    // its 8-bit code page, which is what the engine's paths use as well.
    return zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
}

// A safe name that is not a symbolic link. Links are never made: one could
// point anywhere, and a later entry written through it would land there.
bool ZipFileSystem::IsEntryUsable(int index) const
{
    const char* name = GetEntryName(index);
    if (name == nullptr || !IsSafeEntryName(name))
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    bool link = zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                 &system, &attributes) == 0 &&
                system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
    return !link;
}

// The archive itself and any archive's manifest: an entry there would replace
// the archive being read, or give a later scan a list of files to delete.
bool ZipFileSystem::IsReserved(const std::string& name) const
{
    std::string leaf = SplitLast(name).second;
    return name == archiveLeaf || EndsWithNoCase(leaf, std::string(".zip") + ManifestSuffix) ||
           EndsWithNoCase(leaf, std::string(".zip") + ManifestSuffix + TemporarySuffix);
}

// Extracted by the player: listed by the archive's manifest from before,
// written by this extraction, or by an earlier one of this run.
bool ZipFileSystem::IsOurs(const String& folder, const std::string& name) const
{
    return Contains(previousRun, name) || Contains(written, name) ||
           Contains(extractedFiles, folder + name.c_str());
}

void ZipFileSystem::CloseArchive()
{
    if (archive != nullptr)
    {
        zip_discard(archive); // read-only: nothing to write back
        archive = nullptr;
    }
}

bool ZipFileSystem::ExtractHere(const char* archivePath)
{
    return Extract(archivePath, nullptr);
}

bool ZipFileSystem::ExtractHere(const char* archivePath, String& firstEntryPath)
{
    return Extract(archivePath, &firstEntryPath);
}

bool ZipFileSystem::Extract(const char* archivePath, String* firstEntryPath)
{
    if (archivePath == nullptr)
        return false;
    LogLine("ZipFileSystem: Opening File %s\r\n", archivePath);

    String lower = ToLowerCase(archivePath);
    if (lower.Length() < 4 || std::strcmp(lower.GetText() + lower.Length() - 4, ".zip") != 0)
    {
        LogLine("Error: ZipFileSystem::ExtractHere(), Wrong file %s\r\n", archivePath);
        return false;
    }

    // The archive's folder, with its trailing slash; an archive in the
    // current folder unpacks into the current folder.
    std::string folderText = WithSlashes(archivePath);
    size_t slash = folderText.find_last_of('/');
    folderText = slash == std::string::npos ? std::string() : folderText.substr(0, slash + 1);
    String folder = folderText.c_str();

    CloseArchive();
    std::string resolved = PCFileManager::ResolvePath(archivePath);
    int error = 0;
    archive = zip_open(resolved.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
    {
        LogLine("Error: ZipFileSystem::ExtractHere(), Could not open zip file %s\r\n", archivePath);
        return false;
    }
    LogLine("ZipFileSystem: File Opened %s\r\n", archivePath);

    if (firstEntryPath != nullptr)
    {
        // The first entry that may be extracted: an unsafe one names no file.
        int count = GetEntryCount();
        int first = 0;
        while (first < count && !IsEntryUsable(first))
            ++first;
        if (first == count)
        {
            LogLine("Error: ZipFileSystem::ExtractHere(), Could not find file entries in %s\r\n",
                    archivePath);
            CloseArchive();
            return false;
        }
        const char* name = GetEntryName(first);
        LogLine("ZipFileSystem: File %s found in Zip File %s\r\n", name, archivePath);
        *firstEntryPath = folder + WithSlashes(name).c_str();
    }

    // The manifest sits beside the archive under the archive's name on disk.
    archiveLeaf = SplitLast(resolved).second;
    manifestLeaf = archiveLeaf + ManifestSuffix;
    String manifestPath = folder + manifestLeaf.c_str();
    previousRun.clear();
    keptFromBefore.clear();
    written.clear();

    std::string text;
    if (!ReadManifest(folder, manifestLeaf, text))
    {
        LogLine("Error: ZipFileSystem::ExtractHere(), Could not read the list of extracted files %s\r\n",
                manifestPath.GetText());
        CloseArchive();
        return false;
    }
    ReadPreviousRun(text, manifestPath);
    CleanExtractedFiles(folder);
    // Nothing is written before the record of it can be.
    if (!WriteManifest(folder, manifestLeaf, keptFromBefore))
    {
        LogLine("Error: ZipFileSystem::ExtractHere(), Could not write the list of extracted files %s\r\n",
                manifestPath.GetText());
        CloseArchive();
        return false;
    }
    if (firstEntryPath != nullptr)
        LogLine("ZipFileSystem: Removed Duplicate Files\r\n");

    if (!ExtractAll(folder, archivePath, manifestPath))
    {
        LogLine("Error: ZipFileSystem::ExtractHere(), Could not extract zip file %s\r\n",
                archivePath);
        // Half an archive must not be mounted on the next scan.
        UndoExtraction(folder, manifestPath);
        CloseArchive();
        return false;
    }
    LogLine("ZipFileSystem: File Extracted successfully%s\r\n", archivePath);
    RememberManifest(folder);

    if (!SaveFileNames(folder))
    {
        LogLine("Error: ZipFileSystem::ExtractHere(), Could not save file names from %s\r\n",
                archivePath);
        CloseArchive();
        return false;
    }
    CloseArchive();
    return true;
}

void ZipFileSystem::ReadPreviousRun(const std::string& text, const String& manifestPath)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string name = NormaliseEntryName(line.c_str());
        // The list is a file on disk like any other: it may only name files
        // that an archive could have put there.
        if (!IsSafeEntryName(line.c_str()) || name.empty() || IsReserved(name))
        {
            LogLine("Warning: ZipFileSystem::CleanExtractedFiles(), ignored unsafe path %s in %s\r\n",
                    Printable(line.c_str()).c_str(), manifestPath.GetText());
            continue;
        }
        if (!Contains(previousRun, name))
            previousRun.push_back(name);
    }
}

bool ZipFileSystem::CleanExtractedFiles(const String& folder)
{
    keptFromBefore.clear();
    for (const std::string& name : previousRun)
    {
        String path = folder + name.c_str();
        // Extracted again by this run (from another archive, or by an earlier
        // extraction of this one): still ours, and still to be deleted at exit.
        if (Contains(extractedFiles, path))
        {
            keptFromBefore.push_back(name);
            continue;
        }
        // Gone, or something that is not our file stands there now.
        if (InspectFile(folder, name) != Leaf::File)
            continue;
        LogLine("ZipFileSystem: Removing Duplicate File %s\r\n", path.GetText());
        if (RemoveFile(folder, name) != Removal::Deleted)
        {
            LogLine("Error: ZipFileSystem::CleanExtractedFiles(), Could not delete file %s\r\n",
                    path.GetText());
            keptFromBefore.push_back(name); // still ours: the next run tries again
        }
    }
    return true;
}

bool ZipFileSystem::ExtractAll(const String& folder, const char* archivePath,
                               const String& manifestPath)
{
    Descriptor base = OpenBase(folder);
    if (!base.IsOpen())
        return false;
    Descriptor manifestFile(
        openat(base.Get(), manifestLeaf.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (!manifestFile.IsOpen())
    {
        LogLine("Error: ZipFileSystem::ExtractHere(), Could not write the list of extracted files %s\r\n",
                manifestPath.GetText());
        return false;
    }
    int count = GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        if (!ExtractEntry(base.Get(), manifestFile.Get(), folder, archivePath, manifestPath, i))
            return false;
    }
    return true;
}

bool ZipFileSystem::ExtractEntry(int base, int manifestFile, const String& folder,
                                 const char* archivePath, const String& manifestPath, int index)
{
    const char* raw = GetEntryName(index);
    if (raw == nullptr)
        return false;
    std::string name = NormaliseEntryName(raw);
    String target = folder + name.c_str();
    bool usable = IsEntryUsable(index);
    if (usable && name.empty())
        return true; // the archive's folder itself
    // The policy check follows links on disk, so a link anywhere on the way
    // that leads out of the player's folder is caught here too.
    if (!usable || !PCFileManager::IsPathAllowed(target.GetText()))
    {
        LogLine("Warning: ZipFileSystem::ExtractHere(), skipped unsafe entry %s in %s\r\n",
                Printable(raw).c_str(), archivePath);
        return true;
    }

    bool folderEntry = IsFolderEntry(raw);
    auto [folders, leaf] = folderEntry ? std::make_pair(name, std::string()) : SplitLast(name);
    Descriptor parent;
    Walk walk = OpenFolders(base, folders, true, parent);
    Leaf state = Leaf::Missing;
    if (walk == Walk::Link)
    {
        LogLine("Warning: ZipFileSystem::ExtractHere(), skipped unsafe entry %s in %s\r\n",
                Printable(raw).c_str(), archivePath);
        return true;
    }
    if (walk == Walk::Blocked)
        state = Leaf::Other;
    else if (walk != Walk::Ready)
        return false;
    else if (folderEntry)
        return true;
    else if (IsReserved(name))
        state = Leaf::Other;
    else
        state = InspectLeaf(parent.Get(), leaf);

    if (state == Leaf::Failed)
        return false;
    if (state != Leaf::Missing)
    {
        if (state != Leaf::File || !IsOurs(folder, name))
        {
            LogLine("Warning: ZipFileSystem::ExtractHere(), skipped entry %s in %s: %s is not a file the player extracted\r\n",
                    Printable(raw).c_str(), archivePath, Printable(target.GetText()).c_str());
            return true;
        }
        LogLine("ZipFileSystem: Removing Duplicate File %s\r\n", target.GetText());
        if (unlinkat(parent.Get(), leaf.c_str(), 0) != 0)
            return false;
    }

    // Listed before it exists, so a crash while writing leaves it listed.
    bool listed = Contains(written, name) || Contains(keptFromBefore, name);
    if (!listed && !WriteAll(manifestFile, (name + "\n").c_str(), name.size() + 1))
    {
        LogLine("Error: ZipFileSystem::ExtractHere(), Could not write the list of extracted files %s\r\n",
                manifestPath.GetText());
        return false;
    }
    // Created only where nothing stands, so never through a link.
    Descriptor file(openat(parent.Get(), leaf.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.IsOpen())
        return false;
    if (!Contains(written, name))
        written.push_back(name);
    bool ok = CopyEntry(archive, static_cast<zip_uint64_t>(index), file.Get());
    return file.Close() && ok;
}

void ZipFileSystem::UndoExtraction(const String& folder, const String& manifestPath)
{
    std::vector<std::string> left = keptFromBefore;
    for (const std::string& name : written)
    {
        if (RemoveFile(folder, name) == Removal::Failed)
            left.push_back(name);
    }
    written.clear();
    bool recorded = left.empty() ? RemoveFile(folder, manifestLeaf) != Removal::Failed
                                 : WriteManifest(folder, manifestLeaf, left);
    if (!recorded)
        LogLine("Error: ZipFileSystem::ExtractHere(), Could not write the list of extracted files %s\r\n",
                manifestPath.GetText());
    keptFromBefore = left;
    if (!left.empty())
        RememberManifest(folder); // so that the exit deletes or keeps listing them
}

void ZipFileSystem::RememberManifest(const String& folder)
{
    Manifest record;
    record.folder = folder;
    record.leaf = manifestLeaf;
    record.names = keptFromBefore;
    for (const std::string& name : written)
    {
        if (!Contains(record.names, name))
            record.names.push_back(name);
    }
    for (Manifest& known : manifests)
    {
        if (known.folder == folder && known.leaf == manifestLeaf)
        {
            known = std::move(record);
            return;
        }
    }
    manifests.push_back(std::move(record));
}

bool ZipFileSystem::SaveFileNames(const String& folder)
{
    int count = GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        const char* raw = GetEntryName(i);
        if (raw == nullptr)
        {
            LogLine("Error: ZipFileSystem::SaveFileNames(), File Entry %d of %d not found\r\n", i,
                    count);
            return false;
        }
        // Folders are not files to delete at the end, and skipped entries
        // are not ours.
        if (IsFolderEntry(raw) || !IsEntryUsable(i))
            continue;
        std::string name = NormaliseEntryName(raw);
        if (!Contains(written, name))
            continue;
        String path = folder + name.c_str();
        if (!Contains(extractedFiles, path))
        {
            extractedFiles.push_back(path);
            extractedFolders.push_back(folder);
            extractedNames.push_back(name);
        }
    }
    return true;
}

bool ZipFileSystem::Release()
{
    for (size_t i = 0; i < extractedFiles.size(); ++i)
    {
        LogLine("ZipFileSystem: Deleting File %s\r\n", extractedFiles[i].GetText());
        if (RemoveFile(extractedFolders[i], extractedNames[i]) != Removal::Deleted)
            LogLine("Error: ZipFileSystem::Release(), File not found %s\r\n",
                    extractedFiles[i].GetText());
    }
    // A manifest goes once none of its files is left; one that could not be
    // deleted stays listed for the next run to clean up.
    for (const Manifest& manifest : manifests)
    {
        std::vector<std::string> left;
        for (const std::string& name : manifest.names)
        {
            if (InspectFile(manifest.folder, name) == Leaf::File)
                left.push_back(name);
        }
        if (left.empty())
            RemoveFile(manifest.folder, manifest.leaf);
        else
            WriteManifest(manifest.folder, manifest.leaf, left);
    }
    return true;
}

} // namespace velmar
