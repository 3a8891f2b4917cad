// ZelScriptPointerStack: a growable array of pointers that it does not own,
// for the processor's value and argument stacks.
//
// It keeps the part of std::vector's interface that the processor uses,
// with the count and capacity in 32-bit fields next to the data pointer, so
// that the instruction loop's size tests are one load each (a vector works
// its size out from two pointers on every call). Both stacks are capped far
// below 2^32 entries (ZelScriptProcessor::MaxStackSlots).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velmar
{

template <typename T>
class ZelScriptPointerStack
{
public:
    ZelScriptPointerStack() = default;
    ZelScriptPointerStack(const ZelScriptPointerStack&) = delete;
    ZelScriptPointerStack& operator=(const ZelScriptPointerStack&) = delete;
    ~ZelScriptPointerStack() { std::free(items); }

    size_t size() const { return count; }
    size_t capacity() const { return room; }
    bool empty() const { return count == 0; }
    T** data() { return items; }
    T* const* data() const { return items; }
    T*& operator[](size_t index) { return items[index]; }
    T* operator[](size_t index) const { return items[index]; }
    T** begin() { return items; }
    T** end() { return items + count; }
    T* const* begin() const { return items; }
    T* const* end() const { return items + count; }

    void push_back(T* item)
    {
        if (count == room)
        {
            reserve(room < 16 ? 16 : static_cast<size_t>(room) * 2);
        }
        items[count++] = item;
    }
    // push_back for a stack that never holds more than cap entries (every
    // push to it comes through here): false, with nothing done, when it
    // holds cap already. The room never passes cap, so a stack that is not
    // full takes the entry with one test.
    bool PushCapped(T* item, uint32_t cap)
    {
        // The count read once: after a store through items the compiler
        // could not tell that the count is still the same.
        const uint32_t n = count;
        if (__builtin_expect(n == room, 0))
        {
            if (n >= cap)
            {
                return false;
            }
            const size_t doubled = room < 16 ? 16 : static_cast<size_t>(room) * 2;
            reserve(doubled < cap ? doubled : cap);
        }
        items[n] = item;
        count = n + 1;
        return true;
    }
    // Shrinking only drops entries; growing adds null ones.
    void resize(size_t newCount)
    {
        if (newCount > count)
        {
            reserve(newCount);
            std::memset(static_cast<void*>(items + count), 0, (newCount - count) * sizeof(T*));
        }
        count = static_cast<uint32_t>(newCount);
    }
    // The last n entries go (all of them when there are fewer).
    void Drop(size_t n) { count = n < count ? static_cast<uint32_t>(count - n) : 0; }
    // Drop of n entries where the stack holds at least n.
    void DropHeld(uint32_t n) { count -= n; }
    void clear() { count = 0; }
    void reserve(size_t wanted)
    {
        if (wanted <= room)
        {
            return;
        }
        void* grown = std::realloc(static_cast<void*>(items), wanted * sizeof(T*));
        if (grown == nullptr)
        {
            throw std::bad_alloc();
        }
        items = static_cast<T**>(grown);
        room = static_cast<uint32_t>(wanted);
    }

private:
    T** items = nullptr;
    uint32_t count = 0;
    uint32_t room = 0;
};

} // namespace velmar
