// PCFileManager: the POSIX file manager. See PCFileManager.h.
#include "Foundation/PCFileManager.h"

#include "Foundation/LogFile.h"
#include "Foundation/PackFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar
{

namespace
{

// Reads, writes and lists files through POSIX calls while accepting Windows-style names:
// backslashes become slashes, and letter case is matched against the disk. Load and GetFileSize
// choose between a pack entry and the loose file by time, steered by packEnabled and packOnly,
// while handles from Open reach loose files only. Everything that creates, changes or deletes a
// file first passes IsPathAllowed, which confines it to the current folder, and then acts on the
// spelling ResolvePath returns. Failures come back as 0, false or an invalid handle; only
// GetFullPath and GetFileId throw.
constexpr int FormatBufferSize = 4096;
// Seek accepts positions 0 to 0x7FFFFFFF, the range of a signed 32-bit offset.
constexpr uint32_t SeekLimit = 0x80000000u;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t FileTimeEpochOffset = 11644473600LL;

// A null path becomes the empty string, so callers need no null test of their own before using the
// result.
std::string Normalise(const char* path)
{
    std::string s = path != nullptr ? path : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The entry of folder that equals name ignoring ASCII case; the smallest in
// byte order when several do, so the choice does not depend on readdir.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    // ResolvePath passes an empty folder for the first component of a relative path; opendir would
    // fail on "", hence ".".
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return std::string();
    std::string best;
    while (dirent* entry = readdir(dir))
    {
        if (strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        // With both "data" and "Data" on disk, a search for "DATA" gives "Data", since 'D' sorts
        // before 'd'. The name is copied because readdir may reuse its entry on the next call.
        if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0)
            best = entry->d_name;
    }
    closedir(dir);
    return best;
}

// One write call may take fewer bytes than asked, so the loop continues from where it stopped and
// repeats a call interrupted by a signal. A size of 0 succeeds without writing, which lets Save
// produce an empty file.
bool WriteAll(int fd, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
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

// Reads until size bytes have arrived or the file ends; the count read.
size_t ReadAll(int fd, uint8_t* data, size_t size)
{
    size_t total = 0;
    while (total < size)
    {
        ssize_t got = read(fd, data + total, size - total);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop; callers notice either one by comparing
        // the count with the size they asked for.
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
    }
    return total;
}

// Opens an existing regular file for reading. Windows cannot open a folder
// as a file, and neither may we: a folder is not a file that exists.
int OpenLoose(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return -1;
    std::string resolved = PCFileManager::ResolvePath(path);
    int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    // The check is made on the open descriptor rather than on the path, so it describes the very
    // file that will be read. On Linux, opening a folder read-only succeeds, so open alone would
    // not refuse it.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return -1;
    }
    return fd;
}

bool LooseFileOpens(const char* path)
{
    int fd = OpenLoose(path);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Keeps the low 32 bits of the size: a file of 4 GiB + 5 bytes reports 5. A missing file and an
// empty one both report 0.
uint32_t LooseFileSize(const char* path)
{
    int fd = OpenLoose(path);
    if (fd < 0)
        return 0;
    struct stat info;
    uint32_t size = 0;
    if (fstat(fd, &info) == 0)
        size = static_cast<uint32_t>(static_cast<uint64_t>(info.st_size) & 0xFFFFFFFFu);
    close(fd);
    return size;
}

// The pack entry for path, or null when packs are off or none holds it.
const PackFileSystem::Entry* FindInPacks(bool packEnabled, const char* path,
                                         const PackFileSystem::Header** header)
{
    PackFileSystem* packs = PackFileSystem::GetInstance();
    if (!packEnabled || packs == nullptr)
        return nullptr;
    return packs->FindFile(path, header);
}

// Folder order as NTFS gives it: names compared with letters folded to upper
// case, then by bytes so that the order is total.
bool FolderOrder(const std::string& a, const std::string& b)
{
    // Folding to upper case matters for characters between the two alphabets: '_' (0x5F) sorts
    // after 'B' (0x42) here, but would sort before 'b' (0x62) if letters were folded to lower
    // case.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca = static_cast<unsigned char>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z')
            cb = static_cast<unsigned char>(cb - 'a' + 'A');
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Reached only by names that differ in case alone, such as "README" and "Readme"; the byte
    // order puts "README" first.
    return a < b;
}

// Both arguments must be real paths without a trailing slash, as realpath returns them. The
// character after the root must be '/', so "/game" contains "/game/a" but not "/gamedata/a". The
// root "/" is handled first because it already ends in the slash that the test looks for.
bool IsInside(const std::string& real, const std::string& root)
{
    if (root == "/")
        return true;
    return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                            real[root.size()] == '/');
}

} // namespace

PCFileManager::PCFileManager() = default;
PCFileManager::~PCFileManager() = default;

// Null when there is no file manager or when the current one is of another class, so callers must
// test the result.
PCFileManager* PCFileManager::GetPCInstance()
{
    return dynamic_cast<PCFileManager*>(FileManager::GetInstance());
}

// Finds the on-disk spelling of a path by walking it component by component. With "Data/Maps" on
// disk, "data\maps\new.txt" becomes "Data/Maps/new.txt": the first two components are corrected,
// and the missing last one stays as written so that a new file can be created under it.
std::string PCFileManager::ResolvePath(const char* path)
{
    std::string s = Normalise(path);
    struct stat info;
    // A path that exists as spelled is returned at once, so an exact match wins over other
    // spellings and the folder scans are avoided. lstat also accepts a link whose target is
    // missing.
    if (s.empty() || lstat(s.c_str(), &info) == 0)
        return s;

    std::string out;
    size_t i = 0;
    if (s[0] == '/')
    {
        out = "/";
        i = 1;
    }
    bool matching = true;
    while (i < s.size())
    {
        size_t j = s.find('/', i);
        if (j == std::string::npos)
            j = s.size();
        std::string component = s.substr(i, j - i);
        if (!component.empty())
        {
            std::string candidate = out + component;
            // "." and ".." are copied as they are. Other components are looked up in the folder
            // resolved so far, whose own case has already been corrected.
            if (matching && component != "." && component != ".." &&
                lstat(candidate.c_str(), &info) != 0)
            {
                std::string found = FindNoCase(out, component);
                if (found.empty())
                    matching = false; // nothing below a missing folder can match
                else
                    candidate = out + found;
            }
            out = candidate;
        }
        // Separators are copied one for one, so a trailing or doubled slash survives.
        if (j < s.size())
            out += '/';
        i = j + 1;
    }
    return out;
}

// Judges the text alone, without touching the disk. It refuses empty and absolute names, control
// characters, ':' (drive letters) and any component that is exactly "..", while "a..b" passes.
bool PCFileManager::IsRelativeName(const char* path)
{
    if (path == nullptr || path[0] == 0 || path[0] == '/' || path[0] == '\\')
        return false;
    for (const char* c = path; *c != 0; ++c)
    {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F || byte == ':')
            return false;
    }
    std::string normal = Normalise(path);
    size_t start = 0;
    // The <= lets the last component be examined; a path ending in '/' gives one more, empty
    // component, which is harmless.
    while (start <= normal.size())
    {
        size_t end = normal.find('/', start);
        if (end == std::string::npos)
            end = normal.size();
        if (normal.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

namespace
{

// The real path of the deepest part of the path that exists, through
// symbolic links; false when it cannot be had, or when a link on the way
// leads nowhere (a write would follow it).
bool RealPathOfDeepestPart(const char* path, std::string& real)
{
    std::string probe = PCFileManager::ResolvePath(path);
    // A trailing slash would make lstat below follow a final link instead of examining it, and the
    // dangling link would go unnoticed.
    while (!probe.empty() && probe.back() == '/')
        probe.pop_back();
    // Drops one component per round until realpath succeeds. For "save/new/a.sav" with only "save"
    // on disk, it fails twice and then returns the real path of "save". A relative path runs out
    // at ".".
    for (;;)
    {
        if (probe.empty())
            probe = ".";
        char realBuffer[PATH_MAX];
        if (realpath(probe.c_str(), realBuffer) != nullptr)
        {
            real = realBuffer;
            return true;
        }
        struct stat info;
        // errno must be tested before lstat can overwrite it. ENOENT although lstat finds the name
        // means a link to a missing target; errors other than ENOENT, such as denied access, also
        // end the search.
        if (errno != ENOENT || lstat(probe.c_str(), &info) == 0)
            return false;
        size_t slash = probe.find_last_of('/');
        probe = slash == std::string::npos ? std::string(".") : probe.substr(0, slash);
    }
}

// The components of a relative path, '\\' read as '/', without empty and
// "." components.
std::vector<std::string> Components(const char* path)
{
    std::vector<std::string> parts;
    const std::string normal = Normalise(path);
    size_t start = 0;
    while (start <= normal.size())
    {
        size_t end = normal.find('/', start);
        if (end == std::string::npos)
            end = normal.size();
        std::string part = normal.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

} // namespace

// Two tests in order: the name itself must be relative and free of "..", then the part that exists
// must really lie under the current folder. A null path fails the first. The answer depends on the
// working directory at the time of the call.
bool PCFileManager::IsPathAllowed(const char* path)
{
    if (!IsRelativeName(path))
        return false;

    // Symbolic links inside the folder may still lead out of it: the deepest
    // part of the path that exists must resolve inside the current folder.
    char rootBuffer[PATH_MAX];
    if (realpath(".", rootBuffer) == nullptr)
        return false;
    std::string real;
    return RealPathOfDeepestPart(path, real) && IsInside(real, rootBuffer);
}

// True if either the names or the real locations place path in folder or at folder itself. By
// name, "save\slot1.sav" is within "Save", even if neither exists yet.
bool PCFileManager::IsPathWithin(const char* path, const char* folder)
{
    if (path == nullptr || folder == nullptr)
        return false;
    const std::vector<std::string> pathParts = Components(path);
    const std::vector<std::string> folderParts = Components(folder);
    // A folder given as "" or "." has no components and stands for the current folder, which
    // contains every path by this test.
    if (folderParts.empty())
        return true;
    bool named = pathParts.size() >= folderParts.size();
    for (size_t i = 0; named && i < folderParts.size(); ++i)
        named = strcasecmp(pathParts[i].c_str(), folderParts[i].c_str()) == 0;
    if (named)
        return true;

    // The names differ, but a link may still lead into the folder.
    std::string realFolder;
    std::string real;
    struct stat info;
    const std::string resolvedFolder = ResolvePath(folder);
    // The folder itself must exist. Otherwise RealPathOfDeepestPart would fall back to its nearest
    // existing parent, and everything under that parent would count as inside.
    if (stat(resolvedFolder.c_str(), &info) != 0 || !RealPathOfDeepestPart(folder, realFolder))
        return false;
    return RealPathOfDeepestPart(path, real) && IsInside(real, realFolder);
}

// Counts 100 ns units from 1601, as Windows file times do. Unix time 0 gives 11644473600 x
// 10000000 = 116444736000000000. Times before 1601 give 0, because the unsigned result cannot hold
// them.
uint64_t PCFileManager::FileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    if (seconds < -FileTimeEpochOffset)
        return 0;
    return static_cast<uint64_t>(seconds + FileTimeEpochOffset) * 10000000u +
           static_cast<uint64_t>(nanoseconds / 100);
}

// 0 stands for a file that cannot be opened, so in the comparisons with pack times a missing loose
// file loses to an entry with a nonzero time.
uint64_t PCFileManager::GetLooseFileTime(const char* path)
{
    int fd = OpenLoose(path);
    if (fd < 0)
        return 0;
    struct stat info;
    uint64_t time = 0;
    if (fstat(fd, &info) == 0)
        time = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    close(fd);
    return time;
}

// Times play no part here: an entry in a pack is enough, and the loose file is tried only when
// pack-only mode is off.
bool PCFileManager::FileExists(const char* path)
{
    if (path == nullptr)
        return false;
    const PackFileSystem::Header* header = nullptr;
    const PackFileSystem::Entry* entry = FindInPacks(packEnabled, path, &header);
    if (packEnabled && packOnly)
        return entry != nullptr;
    return entry != nullptr || LooseFileOpens(path);
}

uint32_t PCFileManager::GetFileSize(const char* path)
{
    if (path == nullptr)
        return 0;
    const PackFileSystem::Header* header = nullptr;
    const PackFileSystem::Entry* entry = FindInPacks(packEnabled, path, &header);
    if (packEnabled && packOnly)
        return entry != nullptr && entry->time != 0 ? entry->size : 0;
    // The pack must be strictly newer; at equal times the loose file is used. An entry with time 0
    // never wins. Load applies the same rule, so the size reported here belongs to the copy that
    // Load would choose.
    if (entry != nullptr && entry->time > GetLooseFileTime(path))
        return entry->size;
    return LooseFileSize(path);
}

FileHandle PCFileManager::Open(const char* path, bool forReading)
{
    // Reading does not consult the packs and has no folder restriction. Writing is checked and
    // empties an existing file at once, unlike Save, which keeps the old contents until the new
    // ones are complete.
    if (forReading)
        return OpenLoose(path);
    if (!IsPathAllowed(path))
        return InvalidFileHandle;
    std::string resolved = ResolvePath(path);
    int fd = open(resolved.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? InvalidFileHandle : fd;
}

void PCFileManager::Close(FileHandle handle)
{
    if (handle != InvalidFileHandle)
        close(static_cast<int>(handle));
}

bool PCFileManager::Seek(FileHandle handle, uint32_t position)
{
    // lseek accepts positions past the end of the file, so success here does not mean there is
    // data to read.
    if (handle == InvalidFileHandle || position >= SeekLimit)
        return false;
    off_t result = lseek(static_cast<int>(handle), static_cast<off_t>(position), SEEK_SET);
    return result == static_cast<off_t>(position);
}

uint64_t PCFileManager::GetOpenFileSize(FileHandle handle)
{
    struct stat info;
    if (handle == InvalidFileHandle || fstat(static_cast<int>(handle), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

// A size of 0 asks for the whole file. With allocate, *buffer receives a new[] array that the
// caller owns, and it is set only on success; otherwise *buffer must already point to enough room,
// and a failed read may have partly overwritten it.
uint32_t PCFileManager::Read(FileHandle handle, uint32_t size, bool allocate, uint8_t** buffer)
{
    if (buffer == nullptr || (!allocate && *buffer == nullptr))
        return 0;
    if (size == 0)
    {
        // This is the full size, while reading starts at the current position. The handle must
        // therefore be at the start of the file, or the count falls short and the read fails.
        uint64_t whole = GetOpenFileSize(handle);
        if (whole == 0)
        {
            LogLine("Error: FileManager::Read(), the file has zero length\r\n");
            return 0;
        }
        if (whole > 0xFFFFFFFFu)
        {
            // Sizes are 32-bit: a larger file cannot be read whole.
            LogLine("Error: FileManager::Read(), couldn't read the file\r\n");
            return 0;
        }
        size = static_cast<uint32_t>(whole);
    }
    uint8_t* allocated = allocate ? new uint8_t[size] : nullptr;
    uint8_t* target = allocate ? allocated : *buffer;
    size_t got = handle == InvalidFileHandle ? 0 : ReadAll(static_cast<int>(handle), target, size);
    // A short read counts as failure: the array allocated here is freed and the caller gets no
    // partial data.
    if (got != size)
    {
        LogLine("Error: FileManager::Read(), couldn't read the file\r\n");
        delete[] allocated;
        return 0;
    }
    if (allocate)
        *buffer = allocated;
    return size;
}

uint32_t PCFileManager::Load(const char* path, bool allocate, uint8_t** buffer)
{
    if (path == nullptr || buffer == nullptr)
        return 0;
    const PackFileSystem::Header* header = nullptr;
    const PackFileSystem::Entry* entry = FindInPacks(packEnabled, path, &header);
    bool fromPack = false;
    // An entry is found only when packs are enabled. In pack-only mode the loose file's time is
    // not compared, and a nonzero entry time suffices. With no usable entry, loading falls through
    // to the disk in either mode.
    if (entry != nullptr)
    {
        if (packOnly)
            fromPack = entry->time != 0;
        else
            fromPack = entry->time > GetLooseFileTime(path);
    }
    if (fromPack)
        return PackFileSystem::GetInstance()->ReadFile(*entry, *header, allocate, buffer);
    return LoadFromDisk(path, allocate, buffer);
}

// buffer itself must not be null; Load checks that before calling. Ownership is as in Read: a
// new[] array for the caller on success, nothing allocated left behind on failure.
uint32_t PCFileManager::LoadFromDisk(const char* path, bool allocate, uint8_t** buffer)
{
    int fd = OpenLoose(path);
    if (fd < 0)
    {
        LogLine("Error: Couldn't open the file %s\r\n", path);
        return 0;
    }
    uint64_t whole = GetOpenFileSize(fd);
    // Empty files are refused because a return of 0 already means failure.
    if (whole == 0)
    {
        LogLine("Error: The file %s has zero length\r\n", path);
        close(fd);
        return 0;
    }
    if (whole > 0xFFFFFFFFu || (!allocate && *buffer == nullptr))
    {
        LogLine("Error: Couldn't read the file %s\r\n", path);
        close(fd);
        return 0;
    }
    uint32_t size = static_cast<uint32_t>(whole);
    uint8_t* allocated = allocate ? new uint8_t[size] : nullptr;
    uint8_t* target = allocate ? allocated : *buffer;
    if (ReadAll(fd, target, size) != size)
    {
        LogLine("Error: Couldn't read the file %s\r\n", path);
        delete[] allocated;
        LogPrint("FileManager::Load( %s ) %d bytes\r\n", path, 0);
        close(fd);
        return 0;
    }
    if (allocate)
        *buffer = allocated;
    LogPrint("FileManager::Load( %s ) %d bytes\r\n", path, static_cast<int>(size));
    close(fd);
    return size;
}

// Returns the size on success and 0 on failure. The target is replaced in one step by rename, so a
// failure before that leaves the old file as it was.
uint32_t PCFileManager::Save(const char* path, const void* data, uint32_t size)
{
    if (path == nullptr || !IsPathAllowed(path) || (data == nullptr && size > 0))
    {
        LogLine("Error: Failed to open the file %s for writing\r\n", path != nullptr ? path : "");
        return 0;
    }
    std::string target = ResolvePath(path);
    struct stat old;
    // Rename needs write permission on the folder, not on the file it replaces, so a read-only
    // target has to be looked for explicitly.
    bool replacing = stat(target.c_str(), &old) == 0;
    // A read-only or non-file target refuses the write, as it would on Windows.
    if (replacing && (!S_ISREG(old.st_mode) || access(target.c_str(), W_OK) != 0))
    {
        LogLine("Error: Failed to open the file %s for writing\r\n", path);
        return 0;
    }

    // Write beside the target and rename over it: the old file stays whole
    // until the new one is complete on disk.
    std::string temporary = target + ".saving";
    // An interrupted save can leave "name.saving" behind, and O_EXCL would then refuse to create
    // it again.
    unlink(temporary.c_str());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        LogLine("Error: Failed to open the file %s for writing\r\n", path);
        return 0;
    }
    // The new file takes over the old one's permission bits; otherwise each save would reset them
    // to 0666 less the umask.
    if (replacing)
        fchmod(fd, old.st_mode & 07777);
    // The data must reach the disk before the rename. In the other order, a crash could leave the
    // target's name on an incomplete file.
    bool written = WriteAll(fd, data, size) && fsync(fd) == 0;
    // close stands first so that it runs even when writing failed; its own error also counts as a
    // failed write.
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), target.c_str()) != 0)
    {
        LogLine("Error: Failed to write the file %s\r\n", path);
        unlink(temporary.c_str());
        return 0;
    }
    LogPrint("FileManager::Save( %s ) %d bytes", path, static_cast<int>(size));
    return size;
}

// An existing file is removed and created anew rather than truncated, so a link is replaced
// instead of its target being emptied. A folder under that name makes unlink fail, and the result
// is false.
bool PCFileManager::CreateEmptyFile(const char* path)
{
    if (!IsPathAllowed(path))
        return false;
    // The existing loose file is tested on disk, not through FileExists: in
    // pack-only mode that would see only the packs and could report a file
    // that no delete can remove.
    std::string target = ResolvePath(path);
    struct stat info;
    if (lstat(target.c_str(), &info) == 0 && unlink(target.c_str()) != 0)
        return false;
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool PCFileManager::Delete(const char* path)
{
    if (!IsPathAllowed(path))
        return false;
    // unlink removes a link itself, not what it points to, and refuses folders.
    return unlink(ResolvePath(path).c_str()) == 0;
}

bool PCFileManager::AppendFormatted(const char* path, const char* format, ...)
{
    char text[FormatBufferSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 4095 characters plus the terminating zero, and the cut text is still
    // appended.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    // No message on refusal: the run log itself is written through here.
    if (!IsPathAllowed(path))
        return false;
    int fd = open(ResolvePath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    WriteAll(fd, text, std::strlen(text));
    close(fd);
    return true;
}

bool PCFileManager::AppendBytes(const char* path, const void* data, uint32_t size)
{
    if (path == nullptr || !IsPathAllowed(path) || (data == nullptr && size > 0))
        return false;
    // O_APPEND places each write at the current end of the file, even if something else has
    // extended it since the open. The file is created if missing.
    int fd = open(ResolvePath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, data, size);
    // As in Save, close runs whatever the write returned.
    return close(fd) == 0 && written;
}

bool PCFileManager::ListFolder(std::vector<FolderEntry>& list, const char* folder, bool recursive)
{
    std::string prefix = Normalise(folder);
    // The closing slash lets names be appended directly. An empty or null folder stays empty, so
    // entries of the current folder are listed without a "./" prefix.
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return ListFolderInto(list, prefix, recursive);
}

// Appends to list without clearing it. folder is the caller's spelling and builds the reported
// paths, while resolved is the spelling on disk and is used for access: listing "data/" where the
// disk has "Data" reports "data/a.txt".
bool PCFileManager::ListFolderInto(std::vector<FolderEntry>& list, const std::string& folder,
                                   bool recursive)
{
    std::string resolved = folder.empty() ? std::string(".") : ResolvePath(folder.c_str());
    DIR* dir = opendir(resolved.c_str());
    if (dir == nullptr)
        return false;
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared again before each call because adding a name may change it.
    errno = 0;
    while (dirent* entry = readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
        errno = 0;
    }
    // errno must be saved before closedir can change it. Names read before an error are still
    // listed.
    bool ok = errno == 0;
    // All names are gathered and the folder closed before recursing, so deep trees do not hold one
    // open descriptor per level.
    closedir(dir);
    std::sort(names.begin(), names.end(), FolderOrder);

    if (resolved.back() != '/')
        resolved += '/';
    for (const std::string& name : names)
    {
        std::string onDisk = resolved + name;
        struct stat info;
        // A file deleted since its name was read is skipped without failing the listing.
        if (lstat(onDisk.c_str(), &info) != 0)
            continue;
        // lstat reports a link to a folder as a link, so recursion does not enter it and cannot
        // run in circles.
        if (S_ISDIR(info.st_mode))
        {
            // A failing subfolder leaves the rest of the listing intact.
            if (recursive && name[0] != '.')
                ListFolderInto(list, folder + name + "/", recursive);
            continue;
        }
        // A link to a regular file is listed under its own name; stat has replaced info, so the
        // size and time below are the target's.
        if (S_ISLNK(info.st_mode) && (stat(onDisk.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
            continue;
        if (!S_ISREG(info.st_mode))
            continue;
        uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(info.st_size) & 0xFFFFFFFFu);
        if (low == 0)
            continue;
        FolderEntry entry;
        entry.path = (folder + name).c_str();
        entry.size = low;
        entry.time = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        list.push_back(entry);
    }
    return ok;
}

bool PCFileManager::ClearReadOnly(const char* path)
{
    if (!IsPathAllowed(path))
        return false;
    std::string target = ResolvePath(path);
    struct stat info;
    if (stat(target.c_str(), &info) != 0)
        return false;
    // Adds write permission for the owner only and keeps the other bits: 0444 becomes 0644.
    return chmod(target.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

// Works for paths that do not exist. With the current folder "/game", "data/../save/a" becomes
// "/game/data/../save/a" and then "/game/save/a". Since ".." is folded as text, a link before it
// is not followed.
String PCFileManager::GetFullPath(const char* path)
{
    if (path == nullptr || path[0] == 0)
        throw FileManagerException::UnknownError;
    std::string resolved = ResolvePath(path);
    std::string full;
    if (resolved[0] != '/')
    {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            throw FileManagerException::UnknownError;
        full = cwd;
        full += '/';
    }
    full += resolved;

    // Fold "." and ".." the way the Windows call does, without touching the disk.
    std::vector<std::string> parts;
    // full begins with '/', so the first component starts at index 1.
    size_t start = 1;
    while (start <= full.size())
    {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..")
        {
            // ".." at the root is dropped, so the result cannot climb above "/".
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    if (result.empty())
        result = "/";
    return String(result.c_str());
}

// The inode number is the same for every name of one file, whether reached through hard links,
// symbolic links or another letter case. It tells files apart only within one file system.
uint64_t PCFileManager::GetFileId(const char* path)
{
    if (path == nullptr)
        throw FileManagerException::FileNotFound;
    struct stat info;
    if (stat(ResolvePath(path).c_str(), &info) != 0)
    {
        // ENOTDIR means that a component before the last is a file, so the path cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR)
            throw FileManagerException::FileNotFound;
        throw FileManagerException::UnknownError;
    }
    return static_cast<uint64_t>(info.st_ino);
}

} // namespace velmar
