// ZelScriptSlotRegion: where a processor's value-stack slots live.
//
// The slots sit side by side, slot i at ZelScriptSlotStride * i bytes from
// Base(), in one range of address space reserved with the region for the
// most slots a processor may have (ZelScriptProcessor::MaxStackSlots) and
// backed by memory only as far as slots are made. So a slot neither moves
// nor changes address as the stack grows (Variables are pointed at: by the
// argument stack, by arrays, by a bound storage pointer), and the fast
// instruction loop finds a local at a fixed distance from its frame's first
// slot instead of reading the slot's pointer first.
//
// Slots are made in order, one past the last (Make), and all are destroyed
// with the region; the stack only ever grows, as it did when each slot was
// allocated alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmar
{

class ZelScriptStackSlot;

class ZelScriptSlotRegion
{
public:
    // Reserves the address space at once (throws std::bad_alloc when it
    // cannot be had), so that Base() never changes.
    explicit ZelScriptSlotRegion(size_t slotCapacity);
    ZelScriptSlotRegion(const ZelScriptSlotRegion&) = delete;
    ZelScriptSlotRegion& operator=(const ZelScriptSlotRegion&) = delete;
    ~ZelScriptSlotRegion();

    // Slot number Count(), made for owner; throws std::bad_alloc when the
    // region is full or the memory cannot be had.
    ZelScriptStackSlot* Make(const void* owner);
    size_t Count() const { return count; }
    // Slot 0's place.
    char* Base() const { return bytes; }

private:
    void Reserve();
    void Commit(size_t needed);

    size_t capacity;
    size_t count = 0;
    size_t committedBytes = 0;
    size_t reservedBytes = 0;
    char* bytes = nullptr;
};

} // namespace velmar
