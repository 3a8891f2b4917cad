// ZelScriptCallFrame: one active call of a ZelScriptProcessor.
//
// Pushed by ZelScriptProcessor::Call and popped by Return. The processor
// keeps its frames in a pool that never shrinks, so a frame and its result
// Variable are reused by later calls instead of being built each time.
//
// argumentBase is the index of the last argument pushed before the call
// (argument-stack size - 1 at entry); localBase is the value-stack top at
// entry, so the function's first local is slot localBase + 1. codeOffset is
// the byte offset of the next word to read in the function's code, kept up
// to date whenever the processor leaves its instruction loop (calls, yields,
// halts). result holds the function's result: an int 0 for result kind 5,
// else a Variable of the result kind with its own storage.
#pragma once

#include "Foundation/Variable.h"
#include "Script/ZelScriptPreparedCode.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace velmar
{

class ZelScriptFunction;

// One set-up of a call's slots: the function, its first slot, the
// processor's slot epoch, the stamp of the frame below at the time, and its
// own stamp. A record with no function is none.
struct ZelScriptSlotRecord
{
    const ZelScriptFunction* function = nullptr;
    int32_t position = -1;
    uint64_t epoch = 0;
    uint64_t parentStamp = 0;
    uint64_t stamp = 0;

    bool Matches(const ZelScriptFunction* callee, int32_t first, uint64_t currentEpoch, uint64_t parent) const
    {
        // The differences of all four joined, and one branch on them: each
        // test of its own would be a compare, a flag and a join.
        const uint64_t differences =
            (reinterpret_cast<uintptr_t>(function) ^ reinterpret_cast<uintptr_t>(callee)) |
            (static_cast<uint32_t>(position) ^ static_cast<uint32_t>(first)) | (epoch ^ currentEpoch) |
            (parentStamp ^ parent);
        return differences == 0;
    }
};

// Two functions whose first count locals are alike (kind, array size and
// run start), as a call at one depth found them in one slot epoch (see
// ZelScriptProcessor::ReenterSlots). A record with no function is none.
struct ZelScriptAlikeRecord
{
    const ZelScriptFunction* from = nullptr;
    const ZelScriptFunction* to = nullptr;
    uint64_t epoch = 0;
    size_t count = 0;

    bool Matches(const ZelScriptFunction* latest, const ZelScriptFunction* callee, uint64_t currentEpoch,
                 size_t slots) const
    {
        return from == latest && to == callee && epoch == currentEpoch && count == slots;
    }
};

struct ZelScriptCallFrame
{
    ZelScriptFunction* function = nullptr;
    int32_t argumentBase = -1;
    int32_t localBase = -1;
    int32_t codeOffset = 0;
    // The address of the argument stack's entry argumentBase (an integer: at
    // argumentBase -1 it is the one before the first): the stack never
    // moves (ZelScriptProcessor reserves all its room at once), so the fast
    // loop finds a parameter with one read from here.
    uintptr_t parameters = 0;
    Variable result;
    // Where the slot after localBase lies (ZelScriptProcessor::
    // GetFrameLocals): slots never move, so it holds for the whole call.
    char* locals = nullptr;

    // The fast loop's resume point in this frame's code while it calls a
    // compiled function from the loop: the cell after the Call in the fast
    // copy (codeOffset says the same as a byte offset), and the processor's
    // slot epoch at the call; the loop returns here directly only in that
    // same epoch, in which nothing but its own instructions ran (no native),
    // so the function's prepared cells are still the ones resumeCell points
    // into. The epoch is 0 otherwise (the processor's never is), and only
    // then may resumeCell be left behind.
    const ZelScriptCell* resumeCell = nullptr;
    uint64_t resumeEpoch = 0;
    // The pooled frame one depth below, the caller's while this one runs:
    // the pool never moves or drops a frame, so it is set once, when the
    // pool makes this one (null at depth 0).
    ZelScriptCallFrame* below = nullptr;
    // The pooled frame one depth above, once the pool has made it (null
    // until then): a call finds its frame without the pool's vector.
    ZelScriptCallFrame* above = nullptr;

    // What the slots above this frame's base were set up for by the fast
    // loop while this pooled frame was at this depth (see
    // ZelScriptProcessor::EnterSlotsTrusted): the latest set-up, and the one
    // before it with the number of its first slots that the latest one has
    // set up again since (the others it still holds). The latest is always
    // the first record, so that a call of the function just called at this
    // depth finds it at a fixed place.
    ZelScriptSlotRecord& LatestSlots() { return slotRecords[0]; }
    const ZelScriptSlotRecord& LatestSlots() const { return slotRecords[0]; }
    ZelScriptSlotRecord& PreviousSlots() { return slotRecords[1]; }
    // The previous record becomes the latest and the latest the previous.
    void SwapSlotRecords() { std::swap(slotRecords[0], slotRecords[1]); }
    int32_t previousSlotsTaken = 0;

    // The pairs of functions that calls at this depth took turns with and
    // found alike, the two latest (a pooled frame keeps them; only a pair
    // from the current slot epoch counts, when no function can have changed).
    bool KnowsAlike(const ZelScriptFunction* latest, const ZelScriptFunction* callee, uint64_t epoch,
                    size_t slots) const
    {
        return alikeRecords[0].Matches(latest, callee, epoch, slots) ||
               alikeRecords[1].Matches(latest, callee, epoch, slots);
    }
    void RememberAlike(const ZelScriptFunction* latest, const ZelScriptFunction* callee, uint64_t epoch, size_t slots)
    {
        alikeRecords[nextAlike] = ZelScriptAlikeRecord{latest, callee, epoch, slots};
        nextAlike ^= 1u;
    }

private:
    ZelScriptAlikeRecord alikeRecords[2];
    uint32_t nextAlike = 0;
    ZelScriptSlotRecord slotRecords[2];
};

} // namespace velmar
