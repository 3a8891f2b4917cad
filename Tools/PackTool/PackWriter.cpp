// PackWriter: the ".pak" writer and table reader. See PackWriter.h.
#include "PackTool/PackWriter.h"

#include "Foundation/PCFileManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace velmar
{

namespace
{

// Turns a list of named byte blocks held in memory into one pack image, and reads such an image's
// table back from disk. Both Add overloads append to the shared list, and AddFolder feeds it from
// disk through Add. Build lays the list out without changing it, and Write saves what Build
// returns, so files must be added before either is called. ReadTable doesn't touch the list; it
// relies on the same header and record layout that Build writes.
constexpr char Magic[8] = {'P', 'A', 'K', '1', '.', '0', '1', 0};
constexpr uint64_t HeaderSize = 28;
constexpr uint64_t RecordSize = 24;

// Stores the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12. The
// vector must already reach at + 4.
void PutU32(std::vector<uint8_t>& out, uint64_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<uint64_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& in, uint64_t at)
{
    // Each byte is widened before its shift; a plain byte would promote to signed int, and 0x80 or
    // more shifted by 24 would not fit.
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

} // namespace

void PackWriter::Add(const std::string& name, const std::vector<uint8_t>& data, uint64_t time)
{
    files.push_back(File{name, data, time});
}

void PackWriter::Add(const std::string& name, const std::string& text, uint64_t time)
{
    files.push_back(File{name, std::vector<uint8_t>(text.begin(), text.end()), time});
}

// Works in two passes: the first sizes the table and data, the second fills them in. With "a" of 3
// bytes and "b" of 5, the table ends at 28 + 26 + 26 = 80, the pack has 88 bytes, and the data
// offsets are 0 and 3. On failure, pack is left as it was.
bool PackWriter::Build(std::vector<uint8_t>& pack, std::string& error) const
{
    if (files.empty())
    {
        error = "a pack must hold at least one file";
        return false;
    }
    uint64_t tableEnd = HeaderSize;
    uint64_t dataSize = 0;
    for (const File& file : files)
    {
        tableEnd += RecordSize + file.name.size() + 1;
        dataSize += file.data.size();
    }
    // The sums are 64-bit, so this test sees the true total before sizes and offsets are narrowed
    // to 32 bits below.
    if (tableEnd + dataSize > 0xFFFFFFFFu)
    {
        error = "the pack would exceed 4 GiB";
        return false;
    }

    // The zero fill also supplies each name's terminator and the header and record bytes that are
    // never written.
    pack.assign(tableEnd + dataSize, 0);
    std::memcpy(pack.data(), Magic, sizeof(Magic));
    PutU32(pack, 16, static_cast<uint32_t>(files.size()));
    PutU32(pack, 20, static_cast<uint32_t>(tableEnd));

    uint64_t record = HeaderSize;
    uint64_t offset = 0;
    for (const File& file : files)
    {
        uint32_t nameField = static_cast<uint32_t>(file.name.size() + 1);
        PutU32(pack, record, nameField);
        PutU32(pack, record + 4, static_cast<uint32_t>(file.data.size()));
        PutU32(pack, record + 8, static_cast<uint32_t>(file.time & 0xFFFFFFFFu));
        PutU32(pack, record + 12, static_cast<uint32_t>(file.time >> 32));
        PutU32(pack, record + 16, static_cast<uint32_t>(offset));
        std::memcpy(pack.data() + record + RecordSize, file.name.data(), file.name.size());
        if (!file.data.empty())
            std::memcpy(pack.data() + tableEnd + offset, file.data.data(), file.data.size());
        record += RecordSize + nameField;
        offset += file.data.size();
    }
    return true;
}

bool PackWriter::Write(const std::string& path, std::string& error) const
{
    std::vector<uint8_t> pack;
    if (!Build(pack, error))
        return false;
    std::error_code code;
    std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), code);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    // Closing flushes buffered bytes, so the test below also catches a late write error. A folder
    // that couldn't be made shows up there too, as a failed open.
    out.close();
    if (!out)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Adds to files already in the list. If reading fails partway, those added before the failure
// stay.
bool PackWriter::AddFolder(const std::string& folder, std::string& error,
                           const std::string& exclude)
{
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::is_directory(folder, code))
    {
        error = folder + " is not a folder";
        return false;
    }
    // "a/b/" and "a/b" must give the same names.
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    fs::path base = fs::path(trimmed).lexically_normal();

    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(base, code), end; !code && it != end;
         it.increment(code))
    {
        // Kept apart from code because exclude may not exist yet; that error must not end the
        // listing.
        std::error_code same;
        if (it->is_regular_file(code) && (exclude.empty() || !fs::equivalent(it->path(), exclude, same)))
            found.push_back(it->path());
    }
    if (code)
    {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    // Directory order is unspecified, so sorting keeps the pack's order repeatable. Paths compare
    // by component: "a/b" comes before "a.txt".
    std::sort(found.begin(), found.end());

    for (const fs::path& path : found)
    {
        std::string name = path.lexically_relative(base).generic_string();
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (in.bad())
        {
            error = "cannot read " + path.string();
            return false;
        }
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
        {
            error = "cannot read the time of " + path.string();
            return false;
        }
        // A time of 0 would make the engine prefer a loose file or report
        // size 0, so every packed file gets a real time.
        uint64_t time = PCFileManager::FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        Add(name, data, std::max<uint64_t>(time, 1));
    }
    return true;
}

// Appends to records without clearing them; after a malformed record, the earlier ones remain.
bool PackWriter::ReadTable(const std::string& path, std::vector<PackRecord>& records,
                           std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (pack.size() < HeaderSize || std::memcmp(pack.data(), Magic, sizeof(Magic)) != 0)
    {
        error = path + " is not a pack (bad magic)";
        return false;
    }
    uint32_t count = GetU32(pack, 16);
    uint64_t tableEnd = GetU32(pack, 20);
    if (count == 0 || tableEnd <= HeaderSize || tableEnd > pack.size())
    {
        error = path + " has a malformed header";
        return false;
    }
    uint64_t at = HeaderSize;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The fixed fields must lie inside the table before GetU32 reads them, as it checks no
        // bounds.
        if (at + RecordSize > tableEnd)
        {
            error = path + ": record " + std::to_string(i) + " runs past the table";
            return false;
        }
        uint32_t nameField = GetU32(pack, at);
        PackRecord record;
        record.size = GetU32(pack, at + 4);
        record.time = static_cast<uint64_t>(GetU32(pack, at + 8)) |
                      static_cast<uint64_t>(GetU32(pack, at + 12)) << 32;
        record.offset = GetU32(pack, at + 16);
        const uint8_t* name = pack.data() + at + RecordSize;
        // The name's extent is tested before memchr scans it. The data end is summed in 64 bits,
        // so large offsets can't wrap past the test.
        if (nameField == 0 || at + RecordSize + nameField > tableEnd ||
            std::memchr(name, 0, nameField) == nullptr ||
            tableEnd + record.offset + record.size > pack.size())
        {
            error = path + ": record " + std::to_string(i) + " is malformed";
            return false;
        }
        record.name = reinterpret_cast<const char*>(name);
        records.push_back(record);
        at += RecordSize + nameField;
    }
    return true;
}

} // namespace velmar
