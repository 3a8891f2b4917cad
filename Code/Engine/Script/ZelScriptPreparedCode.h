// ZelScriptPreparedCode: a function's byte code made ready to run.
//
// The stored byte code keeps 32-bit words (see ZelScriptByteCode.h), and the
// words that name a Variable or a function hold ResourceManager handles.
// Preparing turns the code once into cells of pointer width, one cell per
// word at the same position (cell i is the word at byte offset 4 i), so a
// code offset in bytes stays the same number it is in the stored code:
//   - a mode-1 operand cell holds the resolved Variable*;
//   - a Call cell holds the resolved ZelScriptFunction*;
//   - the first cell of an inline text holds a pointer to the text, kept by
//     the prepared code (the text's own words stay as they were);
//   - a branch cell holds its distance in cells;
//   - every other cell holds its word unchanged.
// One extra cell after the code holds an instruction word that no opcode
// has, so that running off the end of a function halts instead of reading
// past its code.
//
// Two copies of the cells are kept. GetCells() is the code as stored, which
// the opcode table's handlers and the reference path step through one
// instruction at a time. GetFastCells() is the same code for the fast loop,
// with the same layout (a code offset means the same cell in both), in
// which the instruction word of an instruction may carry a
// ZelScriptFastOpcode instead of its own number (the forms and when each
// is written are the list in ZelScriptFastOpcodes.h):
//   - a direct form, for an instruction whose operands are all locals,
//     globals and parameters: its operand cells hold tagged operands
//     (ZelScriptTaggedOperand), read without looking at the modes;
//   - the head of a run of two to four instructions that the fast loop
//     executes in one go (an operation and the assignment of its
//     temporary, the for loop's test and step, the test of if and while, a
//     call with its last one or two arguments (or the operation that
//     computes the last) and its end, a return with its value (or the
//     operation that computes it)): every
//     instruction of the run still does everything it does alone (each
//     destination, the comparison register), in the same order, and each
//     is in its direct form. The words after the head keep their own
//     direct or plain numbers, so a branch into the middle of a run still
//     finds an instruction that runs alone;
//   - a narrower case of either, for operands that let it take less: an
//     assignment that reads the operation's own temporary, a global or a
//     constant as the second operand, a for loop's local counter.
//
// Preparing also works out, once, what a call of the function needs: its
// locals' layout on the value stack (kinds and array runs), the locals of
// kinds other than int and float, and its parameter and local counts.
//
// Preparing checks the code as well, so the processor need not check on
// every instruction: every opcode exists, every instruction's words lie in
// the code, each text ends inside it, each handle names a live object of
// the right kind, each branch lands on the start of an instruction (or on
// the end), local slots lie in the function's own locals and argument
// offsets in its parameters. A failure names the byte offset and the cause.
//
// The cells refer to other resources by pointer: the code must be prepared
// again (ZelScriptFunction::SetCode drops it) whenever one of them may have
// been deleted, which a world's release does to its functions and globals
// together.
#pragma once

#include "Foundation/String.h"
#include "Foundation/VariableType.h"
#include "Script/ZelScriptFastOpcodes.h"
#include "Script/ZelScriptStackSlot.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

namespace velmar
{

class Variable;
class ZelScriptFunction;

union ZelScriptCell
{
    uint32_t word;
    int32_t value;
    float number;
    Variable* variable;
    ZelScriptFunction* function;
    const String* text;
    uintptr_t tagged; // ZelScriptTaggedOperand, in the fast copy only
};

// An operand cell of a direct form in the fast copy: a global is its
// Variable* (aligned, so its three low bits are 0); a local is its slot
// number times ZelScriptSlotStride (the byte offset of the slot from the
// frame's first, ZelScriptSlotRegion) plus 1; a parameter its argument
// offset (0 or less) times 8 plus 2; the "no index" word of "[]:=" is all
// ones.
namespace ZelScriptTaggedOperand
{
constexpr uintptr_t LocalTag = 1;
constexpr uintptr_t ArgumentTag = 2;
constexpr uintptr_t TagBits = 7;
constexpr uintptr_t NoIndex = ~static_cast<uintptr_t>(0);
static_assert(ZelScriptSlotStride % 8 == 0, "a local's byte offset leaves the tag bits free");

constexpr uintptr_t Local(int32_t slot)
{
    return static_cast<uintptr_t>(static_cast<intptr_t>(slot)) * ZelScriptSlotStride + LocalTag;
}

constexpr uintptr_t Argument(int32_t offset)
{
    return (static_cast<uintptr_t>(static_cast<intptr_t>(offset)) << 3) | ArgumentTag;
}

// The argument offset of a tagged parameter.
constexpr intptr_t Number(uintptr_t tagged)
{
    return static_cast<intptr_t>(tagged) >> 3;
}
} // namespace ZelScriptTaggedOperand

// One value-stack slot that a call of the function creates, worked out
// once from its local kinds and sizes: the kind, and for a slot of an array
// run the run's size and the local index of its first slot (0 and 0 for a
// scalar).
struct ZelScriptSlotLayout
{
    VariableType kind = VariableType::Undefined;
    uint32_t arraySize = 0;
    uint32_t runStart = 0;
};

class ZelScriptPreparedCode
{
public:
    // The instruction word of the cell after the end: opcode 0xFFFF.
    static constexpr uint32_t EndWord = 0xFFFFu;

    // Builds the cells from the function's code, locals and parameters; on
    // failure leaves the prepared code empty and writes why into error.
    bool Prepare(const ZelScriptFunction& function, String& error);
    void Clear();

    bool IsEmpty() const { return !ready; }
    const ZelScriptCell* GetCells() const { return cells.data(); }
    // The fast loop's copy: as GetCells, with direct forms and runs.
    const ZelScriptCell* GetFastCells() const { return fastCells.data(); }
    // What a call needs to know, read once: the function's parameter and
    // local counts, its result kind.
    int32_t GetParameterCount() const { return parameterCount; }
    int32_t GetLocalCount() const { return localCount; }
    VariableType GetResultKind() const { return resultKind; }
    // The fewest arguments a call needs: the parameter count when the code
    // is ready, else more than any argument stack holds, so that one test
    // answers both.
    int32_t GetArgumentsNeeded() const { return argumentsNeeded; }
    // One entry per local, in order (see ZelScriptSlotLayout).
    const std::vector<ZelScriptSlotLayout>& GetSlotLayout() const { return slotLayout; }
    // The locals whose kind is neither int nor float, by index.
    const std::vector<uint32_t>& GetOtherKindLocals() const { return otherKindLocals; }
    bool HasOtherKindLocals() const { return hasOtherKindLocals; }
    // Whether the code has a Call at all (of a native or a compiled
    // function): one with none pushes no frame above its own while it runs.
    bool MakesCalls() const { return makesCalls; }
    // Whether this code's locals are laid out as the first ones of other's
    // (ZelScriptSlotLayout by ZelScriptSlotLayout): slots set up for
    // other's locals are then set up for these.
    bool LaysOutLocalsAsFirstOf(const ZelScriptPreparedCode& other) const;
    // Cells of the code, without the one after the end.
    size_t GetCodeCellCount() const { return cells.empty() ? 0 : cells.size() - 1; }

private:
    std::vector<ZelScriptCell> cells;
    std::vector<ZelScriptCell> fastCells;
    std::vector<ZelScriptSlotLayout> slotLayout;
    std::vector<uint32_t> otherKindLocals;
    int32_t parameterCount = 0;
    int32_t localCount = 0;
    int32_t argumentsNeeded = std::numeric_limits<int32_t>::max();
    VariableType resultKind = VariableType::Undefined;
    // Kept beside the counts, so that a call reads one byte for each.
    bool ready = false;
    bool hasOtherKindLocals = false;
    bool makesCalls = false;
    // The texts of ":=String"; a deque keeps them in place as it grows.
    std::deque<String> texts;
};

} // namespace velmar
