// ZelScriptSlotRegion: see ZelScriptSlotRegion.h.
#include "Script/ZelScriptSlotRegion.h"

#include "Script/ZelScriptStackSlot.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_SLOTS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_SLOTS_UNDER_ASAN 1
#endif
#if defined(QUILLON_SLOTS_UNDER_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace velmar
{

namespace
{

// The backing grows by at least this much at a time, so that a growing
// stack asks the system now and then rather than for every slot.
constexpr size_t CommitStep = 256 * 1024;

size_t PageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096;
}

size_t RoundUp(size_t bytes, size_t page)
{
    return (bytes + page - 1) / page * page;
}

} // namespace

ZelScriptSlotRegion::ZelScriptSlotRegion(size_t slotCapacity) : capacity(slotCapacity)
{
    Reserve();
}

ZelScriptSlotRegion::~ZelScriptSlotRegion()
{
    for (size_t i = 0; i < count; ++i)
    {
        std::launder(reinterpret_cast<ZelScriptStackSlot*>(bytes + i * ZelScriptSlotStride))->~ZelScriptStackSlot();
    }
#if defined(QUILLON_SLOTS_UNDER_ASAN)
    __lsan_unregister_root_region(bytes, reservedBytes);
#endif
    munmap(bytes, reservedBytes);
}

ZelScriptStackSlot* ZelScriptSlotRegion::Make(const void* owner)
{
    if (count >= capacity)
    {
        throw std::bad_alloc();
    }
    const size_t needed = (count + 1) * ZelScriptSlotStride;
    if (needed > committedBytes)
    {
        Commit(needed);
    }
    ZelScriptStackSlot* slot =
        new (bytes + count * ZelScriptSlotStride) ZelScriptStackSlot(static_cast<uint32_t>(count), owner);
    ++count;
    return slot;
}

void ZelScriptSlotRegion::Reserve()
{
    // Address space only: no access and no commitment until Commit.
    const size_t size = RoundUp(capacity * ZelScriptSlotStride, PageSize());
    void* range = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED)
    {
        throw std::bad_alloc();
    }
    bytes = static_cast<char*>(range);
    reservedBytes = size;
#if defined(QUILLON_SLOTS_UNDER_ASAN)
    // The slots own heap memory (texts, element arrays) that nothing else
    // points at; the leak checker has to look in here to see it is held.
    __lsan_register_root_region(bytes, reservedBytes);
#endif
}

void ZelScriptSlotRegion::Commit(size_t needed)
{
    const size_t page = PageSize();
    const size_t wanted = std::max(needed, std::max(committedBytes * 2, committedBytes + CommitStep));
    const size_t target = std::min(RoundUp(wanted, page), reservedBytes);
    if (target < needed || mprotect(bytes + committedBytes, target - committedBytes, PROT_READ | PROT_WRITE) != 0)
    {
        throw std::bad_alloc();
    }
    committedBytes = target;
}

} // namespace velmar
