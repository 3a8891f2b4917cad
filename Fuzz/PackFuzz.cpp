// Fuzz target: the ".pak" reader. The input is a pack image, written to
// "PakFiles/fuzz.pak" in the work folder and mounted by the pack system as
// at start-up; then every file its table names is read from the pack file
// and again from the pack cached in memory.
//
// The pack system keeps its table to itself, so the names to look up are
// taken from the image here, by the layout PackFileSystem.h documents,
// bounded by the image; a name the reader refused simply finds nothing.
#include "Foundation/PackFileSystem.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace velmar;

uint32_t U32At(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// At most 64 names, walking the records as the reader does.
std::vector<std::string> NamesIn(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    size_t position = PackFileSystem::HeaderSize;
    while (names.size() < 64 && position + PackFileSystem::RecordSize <= size)
    {
        const uint32_t length = U32At(data + position);
        const size_t start = position + PackFileSystem::RecordSize;
        if (length == 0 || length > size - start)
        {
            break;
        }
        names.emplace_back(reinterpret_cast<const char*>(data + start), strnlen(reinterpret_cast<const char*>(data + start), length));
        position = start + length;
    }
    return names;
}

void ReadEvery(const PackFileSystem& packs, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        uint8_t* bytes = nullptr;
        const uint32_t got = packs.Load(name.c_str(), true, &bytes);
        const std::unique_ptr<uint8_t[]> owner(bytes);
        if (got != 0 && bytes != nullptr)
        {
            // Touch both ends: a short buffer shows up here under ASan.
            volatile uint8_t ends = static_cast<uint8_t>(bytes[0] ^ bytes[got - 1]);
            (void)ends;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    files.Write("PakFiles/fuzz.pak", data, size);
    {
        PackFileSystem packs;
        packs.Initialise();
        const std::vector<std::string> names = NamesIn(data, size);
        ReadEvery(packs, names);
        if (packs.CachePackFile("PakFiles/fuzz.pak"))
        {
            ReadEvery(packs, names);
        }
    }
    files.Clear();
    return 0;
}
