// ZelScriptStackSlot: one slot of a processor's value stack.
//
// A slot is a Variable named "." that holds one local or temporary of an
// active call. Slots are created when the stack first grows to them and are
// reused by later calls without clearing their value: a local that is read
// before it is written sees what the previous occupant left (kept on
// purpose; scripts of that kind exist and the compiler relies on the slots
// being cheap).
//
// The slots of a local array are consecutive; each records the array size
// and the stack index of element 0. Those two are kept here in 32 bits,
// because a deep stack passes slot 65535 and Variable's own element index
// has 16; Variable's array size is set as well (array sizes stay far below
// 65536), its element index is not used for slots.
//
// For the processor's fast loop a slot also remembers which local it was
// last set up for in full, and in which slot epoch, so that a call can skip
// what would set it to what it already is; and it carries a class tag
// (ClassTag) so that a Variable can be told to be a slot without
// dynamic_cast.
#pragma once

#include "Foundation/Variable.h"

#include <cstddef>
#include <cstdint>

namespace velmar
{

// Final, and quiet (Variable::SetQuiet): a slot's stores skip OnChanged,
// which a slot never overrides. Slots lie side by side, ZelScriptSlotStride
// bytes apart (ZelScriptSlotRegion).
class ZelScriptStackSlot final : public Variable
{
public:
    static constexpr uint8_t ClassTag = 1;

    // owner: the processor whose value stack holds the slot, for life.
    ZelScriptStackSlot(uint32_t stackIndex, const void* owner) : owningStack(owner), index(stackIndex)
    {
        SetQuiet();
        SetClassTag(ClassTag);
    }

    // The variable as a slot, or null when it is none (by its class tag).
    static ZelScriptStackSlot* From(Variable* variable)
    {
        return variable->GetClassTag() == ClassTag ? static_cast<ZelScriptStackSlot*>(variable) : nullptr;
    }
    ~ZelScriptStackSlot() override;

    // This slot's position in its processor's value stack; fixed for life.
    uint32_t GetStackIndex() const { return index; }
    // Slots never move and are never replaced, so a slot owned by a
    // processor is the entry at its index of that processor's value stack.
    bool IsOwnedBy(const void* processor) const { return owningStack == processor; }
    // 0 for a scalar; for an array, its element count.
    uint32_t GetSlotArraySize() const { return slotArraySize; }
    // For an array slot, the stack index of the array's element 0.
    uint32_t GetSlotArrayBase() const { return slotArrayBase; }

    // True when the slot already has this array run (size 0: a scalar)
    // and shows it as its Variable array size (16 bits, so a longer run
    // always takes the full set-up), so that setting the run up would
    // change nothing.
    __attribute__((always_inline)) bool HasSlotArray(uint32_t size, uint32_t base) const
    {
        return slotArraySize == size && slotArrayBase == base && size < 0xFFFFu && GetArraySize() == size &&
               !IsArrayHead();
    }

    void SetSlotArray(uint32_t size, uint32_t base)
    {
        slotArraySize = size;
        slotArrayBase = base;
        slotReach = size == 0 ? 1 : static_cast<int64_t>(base) + size - index;
    }
    // The elements from this slot to the end of its run (1 for a scalar):
    // the bound of an index through this slot as an array's base.
    int64_t GetSlotReach() const { return slotReach; }

    // What the processor last set this slot up for in full: a local's kind
    // and array run (size, and the stack index of its first slot; 0 and 0
    // for a scalar), and the processor's slot epoch at the time (see
    // ZelScriptProcessor::EnterSlotsTrusted). Two locals alike in all three,
    // of any functions, need the same set-up. Never set: epoch 0.
    bool IsSetUpFor(VariableType localKind, uint32_t size, uint32_t base, uint64_t epoch) const
    {
        return setUpEpoch == epoch && setUpRun == Run(size, base) && setUpKind == localKind;
    }
    bool IsSetUpIn(uint64_t epoch) const { return setUpEpoch == epoch; }
    void SetSetUpFor(VariableType localKind, uint32_t size, uint32_t base, uint64_t epoch)
    {
        setUpKind = localKind;
        setUpRun = Run(size, base);
        setUpEpoch = epoch;
    }

private:
    static uint64_t Run(uint32_t size, uint32_t base) { return (static_cast<uint64_t>(size) << 32) | base; }

    const void* owningStack;
    uint64_t setUpRun = 0;
    uint64_t setUpEpoch = 0;
    VariableType setUpKind = VariableType::Undefined;
    uint32_t index;
    uint32_t slotArraySize = 0;
    uint32_t slotArrayBase = 0;
    int64_t slotReach = 1;
};

// The distance from one slot to the next: a whole number of 16-byte units,
// so that every slot is aligned as an allocated one would be, and an odd
// number of them, so that the slots of a long array spread over all of a
// cache's sets (a power of two would crowd them into a few).
constexpr size_t ZelScriptSlotStrideFor(size_t size)
{
    const size_t units = (size + 15) / 16;
    return (units % 2 == 0 ? units + 1 : units) * 16;
}
constexpr size_t ZelScriptSlotStride = ZelScriptSlotStrideFor(sizeof(ZelScriptStackSlot));

} // namespace velmar
