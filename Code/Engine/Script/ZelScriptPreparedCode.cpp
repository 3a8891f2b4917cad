// ZelScriptPreparedCode: resolving and checking byte code once, before it
// runs. See ZelScriptPreparedCode.h.
#include "Script/ZelScriptPreparedCode.h"

#include "Foundation/ResourceManager.h"
#include "Foundation/Variable.h"
#include "Script/ZelScriptByteCode.h"
#include "Script/ZelScriptFunction.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace velmar
{

namespace
{

// ---- the fast loop's copy ------------------------------------------------------

constexpr uint16_t NoOpcode = 0xFFFFu;

constexpr uint16_t Id(ZelScriptOpcodeId id)
{
    return static_cast<uint16_t>(id);
}

constexpr uint16_t Id(ZelScriptFastOpcode id)
{
    return static_cast<uint16_t>(id);
}

constexpr uint32_t Number(ZelScriptFastOpcode id)
{
    return static_cast<uint32_t>(id);
}

using F = ZelScriptFastOpcode;
using Kind = ZelScriptFastFormKind;

// The direct form of each opcode of the instruction set, from the list
// (ZelScriptFastOpcodes.h), or NoOpcode.
struct DirectForms
{
    constexpr DirectForms()
    {
        for (uint16_t& form : of)
        {
            form = NoOpcode;
        }
        for (size_t i = 0; i < ZelScriptFastOpcodeCount; ++i)
        {
            const ZelScriptFastOpcodeInfo& info = ZelScriptFastOpcodeInfos[i];
            if (info.kind == Kind::Direct)
            {
                of[static_cast<size_t>(info.numbers.of[0])] = static_cast<uint16_t>(i);
            }
        }
    }

    uint16_t of[ZelScriptOpcodeCount] = {};
};

constexpr DirectForms DirectFormOf;

// The heads of runs and the narrowed forms, each in list order (the order
// the preparation tries them in).
struct FormsByKind
{
    constexpr FormsByKind()
    {
        for (size_t i = 0; i < ZelScriptFastOpcodeCount; ++i)
        {
            const Kind kind = ZelScriptFastOpcodeInfos[i].kind;
            if (ZelScriptFastListRules::IsRun(kind))
            {
                runs[runCount++] = static_cast<uint16_t>(i);
            }
            if (ZelScriptFastListRules::IsNarrowing(kind))
            {
                narrowings[narrowingCount++] = static_cast<uint16_t>(i);
            }
        }
    }

    uint16_t runs[ZelScriptFastOpcodeCount] = {};
    size_t runCount = 0;
    uint16_t narrowings[ZelScriptFastOpcodeCount] = {};
    size_t narrowingCount = 0;
};

constexpr FormsByKind Forms;

bool IsBranch(uint16_t opcode)
{
    return opcode >= Id(ZelScriptOpcodeId::Branch) && opcode <= Id(ZelScriptOpcodeId::BranchGreaterEqual);
}

// A result operand has no cell to tag; a global's Variable* leaves its
// three low bits free (it is always so aligned; checked all the same).
bool IsTaggable(ZelScriptOperandMode mode, const ZelScriptCell& cell)
{
    if (mode == ZelScriptOperandMode::Global)
    {
        return (reinterpret_cast<uintptr_t>(cell.variable) & ZelScriptTaggedOperand::TagBits) == 0;
    }
    return mode != ZelScriptOperandMode::Result;
}

uintptr_t Tag(ZelScriptOperandMode mode, const ZelScriptCell& cell)
{
    switch (mode)
    {
    case ZelScriptOperandMode::Local:
        return ZelScriptTaggedOperand::Local(cell.value);
    case ZelScriptOperandMode::Argument:
        return ZelScriptTaggedOperand::Argument(cell.value);
    default:
        return reinterpret_cast<uintptr_t>(cell.variable);
    }
}

// The fast copy of one instruction at cell start, in its direct form when
// it has one; the cells are the literal copy.
void MakeDirect(const std::vector<ZelScriptCell>& cells, size_t start, std::vector<ZelScriptCell>& fast)
{
    const uint32_t word = cells[start].word;
    const uint16_t opcode = static_cast<uint16_t>(word & 0xFFFFu);
    if (IsBranch(opcode))
    {
        return;
    }
    const ZelScriptOpcodeInfo& info = ZelScriptOpcodeInfos[opcode];
    const auto mode = [&](int operand) { return GetZelScriptOperandMode(word, operand); };
    const auto setNumber = [&](ZelScriptFastOpcode id) {
        fast[start].word = (word & ~0xFFFFu) | Number(id);
    };
    if (opcode == Id(ZelScriptOpcodeId::Assign) &&
        (mode(1) == ZelScriptOperandMode::Result) != (mode(2) == ZelScriptOperandMode::Result))
    {
        // Exactly one side is R: the frame's result (1) or the returned
        // value (2); the other has the one operand cell.
        const bool toResult = mode(1) == ZelScriptOperandMode::Result;
        const ZelScriptOperandMode other = toResult ? mode(2) : mode(1);
        if (!IsTaggable(other, cells[start + 1]))
        {
            return;
        }
        fast[start + 1].tagged = Tag(other, cells[start + 1]);
        setNumber(toResult ? F::AssignToResult : F::AssignFromReturned);
        return;
    }
    const uint16_t direct = DirectFormOf.of[opcode];
    if (direct == NoOpcode)
    {
        return;
    }
    // Every operand has its cell (no R), in order.
    for (int operand = 1; operand <= info.operandCount; ++operand)
    {
        if (!IsTaggable(mode(operand), cells[start + static_cast<size_t>(operand)]))
        {
            return;
        }
    }
    size_t position = start + 1;
    for (int operand = 1; operand <= info.operandCount; ++operand)
    {
        const bool noIndex = info.layout == ZelScriptOperandLayout::Indexed && (operand == 2 || operand == 4) &&
                             mode(operand) == ZelScriptOperandMode::Local &&
                             cells[position].value == ZelScriptNoIndexWord;
        fast[position].tagged = noIndex ? ZelScriptTaggedOperand::NoIndex : Tag(mode(operand), cells[position]);
        ++position;
    }
    setNumber(static_cast<ZelScriptFastOpcode>(direct));
    if (direct == Id(F::AssignIndexedDirect))
    {
        // The cells: the destination's base and index, the source's base
        // and index.
        const bool intoElement = fast[start + 2].tagged != ZelScriptTaggedOperand::NoIndex;
        const bool fromElement = fast[start + 4].tagged != ZelScriptTaggedOperand::NoIndex;
        if (intoElement != fromElement)
        {
            const uintptr_t base = fast[start + (intoElement ? 1 : 3)].tagged;
            const bool local = (base & ZelScriptTaggedOperand::LocalTag) != 0;
            setNumber(intoElement ? (local ? F::AssignToLocalElement : F::AssignToElement)
                                  : (local ? F::AssignFromLocalElement : F::AssignFromElement));
        }
    }
}

// Whether the run at cell start may take a head of that kind beyond its
// opcodes: an operation and the instruction after it that reads its
// destination (the Push of a call, True testing a comparison's result; the
// cells: word, d, a, b, the next word, x), and for a return a local one, as
// the assignment to the result then reads it (as Narrows' temporary).
bool RunFits(Kind kind, const std::vector<ZelScriptCell>& fast, size_t start)
{
    switch (kind)
    {
    case Kind::RunReadingDestination:
        return fast[start + 5].tagged == fast[start + 1].tagged;
    case Kind::RunReturningLocal:
        return fast[start + 5].tagged == fast[start + 1].tagged &&
               (fast[start + 1].tagged & ZelScriptTaggedOperand::LocalTag) != 0;
    default:
        return true;
    }
}

// Whether the instruction (or run) at cell start may take the narrower form
// of that kind, read only once its number is the one narrowed: a shorter
// instruction may end the code before the cells these look at.
bool Narrows(Kind kind, const std::vector<ZelScriptCell>& fast, size_t start)
{
    switch (kind)
    {
    case Kind::Temporary:
    {
        // An operation and its assignment (the cells: word, d, a, b, ":="
        // word, target, source; a branch may follow), for a local temporary
        // d that the assignment reads.
        const ZelScriptCell* cell = fast.data() + start + 1;
        return cell[5].tagged == cell[0].tagged && (cell[0].tagged & ZelScriptTaggedOperand::LocalTag) != 0;
    }
    case Kind::GlobalOperand:
        // A tagged cell with no tag bits is a Variable's address
        // (IsTaggable).
        return (fast[start + 3].tagged & ZelScriptTaggedOperand::TagBits) == 0;
    case Kind::LocalCounter:
    {
        // A for loop's run (the cells: word, v, bound, branch word,
        // distance, Add word, d, a, step).
        const uintptr_t counter = fast[start + 1].tagged;
        return (counter & ZelScriptTaggedOperand::LocalTag) != 0 && fast[start + 6].tagged == counter &&
               fast[start + 7].tagged == counter && (fast[start + 8].tagged & ZelScriptTaggedOperand::TagBits) == 0;
    }
    default:
        return false;
    }
}

// Writes the fast loop's copy of the cells. starts holds the cell of every
// instruction in order.
void BuildFastCells(const std::vector<ZelScriptCell>& cells, const std::vector<size_t>& starts,
                    std::vector<ZelScriptCell>& fast)
{
    fast = cells;
    fast.back().word = Number(F::End);
    for (size_t start : starts)
    {
        MakeDirect(cells, start, fast);
    }
    // Runs are found by the numbers the instructions have alone, so every
    // instruction of a run is in its direct form.
    std::vector<uint16_t> alone(starts.size());
    for (size_t k = 0; k < starts.size(); ++k)
    {
        alone[k] = static_cast<uint16_t>(fast[starts[k]].word & 0xFFFFu);
    }
    const auto aloneAt = [&](size_t k) -> uint16_t { return k < alone.size() ? alone[k] : NoOpcode; };
    for (size_t k = 0; k < starts.size(); ++k)
    {
        uint32_t& word = fast[starts[k]].word;
        // The list holds a run before any shorter one that begins it, so a
        // run is taken whole where it can be.
        for (size_t r = 0; r < Forms.runCount; ++r)
        {
            const uint16_t head = Forms.runs[r];
            const ZelScriptFastOpcodeInfo& info = ZelScriptFastOpcodeInfos[head];
            bool matches = true;
            for (size_t j = 0; j < info.numbers.count; ++j)
            {
                matches = matches && aloneAt(k + j) == Id(info.numbers.of[j]);
            }
            if (matches && RunFits(info.kind, fast, starts[k]))
            {
                word = (word & ~0xFFFFu) | static_cast<uint32_t>(head);
                break;
            }
        }
        // Narrowed forms follow what they narrow in the list: one pass
        // narrows a narrowed form again (an operation's temporary form with
        // a global second operand).
        for (size_t n = 0; n < Forms.narrowingCount; ++n)
        {
            const uint16_t form = Forms.narrowings[n];
            const ZelScriptFastOpcodeInfo& info = ZelScriptFastOpcodeInfos[form];
            if ((word & 0xFFFFu) == Number(info.numbers.of[0]) && Narrows(info.kind, fast, starts[k]))
            {
                word = (word & ~0xFFFFu) | static_cast<uint32_t>(form);
            }
        }
    }
    // A count below 0 pops nothing: the fast copy holds the count as Pop
    // takes it.
    for (size_t k = 0; k < starts.size(); ++k)
    {
        if ((cells[starts[k]].word & 0xFFFFu) == Id(ZelScriptOpcodeId::Pop) && fast[starts[k] + 1].value < 0)
        {
            fast[starts[k] + 1].value = 0;
        }
    }
}

// Walks the instructions of one function; the first error ends the walk.
class Preparer
{
public:
    Preparer(const ZelScriptFunction& source, std::vector<ZelScriptCell>& outCells, std::deque<String>& outTexts)
        : function(source), cells(outCells), texts(outTexts), registry(ResourceManager::GetInstance()),
          bytes(source.GetCode()), byteCount(static_cast<size_t>(source.GetCodeSize()))
    {
    }

    bool Run(String& error);
    const std::vector<size_t>& GetStarts() const { return starts; }

private:
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    size_t ByteOf(size_t cell) const { return cell * static_cast<size_t>(ZelScriptOperandSize); }
    bool NeedWord(const char* what);
    bool Operand(uint32_t word, int operand);
    bool IndexedOperands(uint32_t word, int base);
    bool RawWord(ZelScriptRawWord raw);

    const ZelScriptFunction& function;
    std::vector<ZelScriptCell>& cells;
    std::deque<String>& texts;
    ResourceManager* registry;
    const uint8_t* bytes;
    size_t byteCount;
    size_t wordCount = 0;
    size_t position = 0;
    size_t instructionStart = 0;
    std::vector<uint8_t> isInstructionStart;
    std::vector<size_t> starts;
    // (cell of the branch word, cell it lands on)
    std::vector<std::pair<size_t, int64_t>> branches;
    char message[256] = {};
};

bool Preparer::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    return false;
}

bool Preparer::NeedWord(const char* what)
{
    if (position >= wordCount)
    {
        return Fail("the %s of the instruction at byte %d lies past the end of the code", what,
                    static_cast<int>(ByteOf(instructionStart)));
    }
    return true;
}

bool Preparer::Operand(uint32_t word, int operand)
{
    const ZelScriptOperandMode mode = GetZelScriptOperandMode(word, operand);
    if (mode == ZelScriptOperandMode::Result)
    {
        return true;
    }
    if (!NeedWord("operand"))
    {
        return false;
    }
    ZelScriptCell& cell = cells[position];
    const int32_t value = cell.value;
    switch (mode)
    {
    case ZelScriptOperandMode::Local:
        if (value < 0 || value >= function.GetLocalCount())
        {
            return Fail("local slot %d at byte %d is not one of the function's %d locals", static_cast<int>(value),
                        static_cast<int>(ByteOf(position)), static_cast<int>(function.GetLocalCount()));
        }
        break;
    case ZelScriptOperandMode::Global:
    {
        Variable* variable = registry != nullptr ? registry->Get<Variable>(value, ResourceType::Variable) : nullptr;
        if (variable == nullptr)
        {
            return Fail("the operand at byte %d names no variable (handle %d)", static_cast<int>(ByteOf(position)),
                        static_cast<int>(value));
        }
        cell.variable = variable;
        break;
    }
    case ZelScriptOperandMode::Argument:
        // Parameter k of n is at k - (n - 1): from -(n - 1) to 0.
        if (value > 0 || value < 1 - function.GetParameterCount())
        {
            return Fail("argument offset %d at byte %d is not one of the function's %d parameters",
                        static_cast<int>(value), static_cast<int>(ByteOf(position)),
                        static_cast<int>(function.GetParameterCount()));
        }
        break;
    case ZelScriptOperandMode::Result:
        break;
    }
    ++position;
    return true;
}

bool Preparer::IndexedOperands(uint32_t word, int base)
{
    if (!Operand(word, base))
    {
        return false;
    }
    // A base in mode 3 is the operand itself: no index word follows it.
    if (GetZelScriptOperandMode(word, base) == ZelScriptOperandMode::Result)
    {
        return true;
    }
    if (GetZelScriptOperandMode(word, base + 1) == ZelScriptOperandMode::Local)
    {
        if (!NeedWord("index"))
        {
            return false;
        }
        if (cells[position].value == ZelScriptNoIndexWord)
        {
            ++position;
            return true;
        }
    }
    return Operand(word, base + 1);
}

bool Preparer::RawWord(ZelScriptRawWord raw)
{
    switch (raw)
    {
    case ZelScriptRawWord::None:
        return true;
    case ZelScriptRawWord::Int:
    case ZelScriptRawWord::Float:
    case ZelScriptRawWord::Count:
        if (!NeedWord("raw word"))
        {
            return false;
        }
        ++position;
        return true;
    case ZelScriptRawWord::Function:
    {
        if (!NeedWord("callee"))
        {
            return false;
        }
        ZelScriptCell& cell = cells[position];
        const int32_t handle = cell.value;
        ZelScriptFunction* callee =
            registry != nullptr ? registry->Get<ZelScriptFunction>(handle, ResourceType::ZelScriptFunction) : nullptr;
        if (callee == nullptr)
        {
            return Fail("the Call at byte %d names no function (handle %d)", static_cast<int>(ByteOf(instructionStart)),
                        static_cast<int>(handle));
        }
        cell.function = callee;
        ++position;
        return true;
    }
    case ZelScriptRawWord::Offset:
    {
        if (!NeedWord("branch offset"))
        {
            return false;
        }
        ZelScriptCell& cell = cells[position];
        const int32_t offset = cell.value;
        if (offset % ZelScriptOperandSize != 0)
        {
            return Fail("the branch at byte %d jumps %d bytes, not a whole number of words",
                        static_cast<int>(ByteOf(instructionStart)), static_cast<int>(offset));
        }
        ++position;
        const int32_t distance = offset / ZelScriptOperandSize;
        cell.value = distance;
        branches.emplace_back(instructionStart, static_cast<int64_t>(position) + distance);
        return true;
    }
    case ZelScriptRawWord::Text:
    {
        if (!NeedWord("text"))
        {
            return false;
        }
        const size_t start = ByteOf(position);
        const void* end = std::memchr(bytes + start, 0, byteCount - start);
        if (end == nullptr)
        {
            return Fail("the text at byte %d has no end inside the code", static_cast<int>(start));
        }
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (bytes + start));
        const size_t words = static_cast<size_t>(ZelScriptInlineTextSize(static_cast<int32_t>(length))) /
                             static_cast<size_t>(ZelScriptOperandSize);
        if (position + words > wordCount)
        {
            return Fail("the text at byte %d runs past the end of the code", static_cast<int>(start));
        }
        texts.emplace_back();
        texts.back().Assign(reinterpret_cast<const char*>(bytes + start), static_cast<uint32_t>(length));
        cells[position].text = &texts.back();
        position += words;
        return true;
    }
    }
    return true;
}

bool Preparer::Run(String& error)
{
    if (byteCount % static_cast<size_t>(ZelScriptOperandSize) != 0)
    {
        Fail("the code size %d is not a whole number of words", static_cast<int>(byteCount));
        error = message;
        return false;
    }
    wordCount = byteCount / static_cast<size_t>(ZelScriptOperandSize);
    cells.assign(wordCount + 1, ZelScriptCell{});
    for (size_t i = 0; i < wordCount; ++i)
    {
        // Little-endian words, whatever the host's byte order.
        const uint8_t* b = bytes + ByteOf(i);
        std::memset(&cells[i], 0, sizeof(ZelScriptCell));
        cells[i].word = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    std::memset(&cells[wordCount], 0, sizeof(ZelScriptCell));
    cells[wordCount].word = ZelScriptPreparedCode::EndWord;
    isInstructionStart.assign(wordCount + 1, 0);
    isInstructionStart[wordCount] = 1;

    bool ok = true;
    while (ok && position < wordCount)
    {
        instructionStart = position;
        isInstructionStart[position] = 1;
        starts.push_back(position);
        const uint32_t word = cells[position].word;
        const uint32_t number = word & 0xFFFFu;
        if (number >= ZelScriptOpcodeCount)
        {
            ok = Fail("unknown opcode %u at byte %d", static_cast<unsigned>(number),
                      static_cast<int>(ByteOf(position)));
            break;
        }
        ++position;
        const ZelScriptOpcodeInfo& info = ZelScriptOpcodeInfos[number];
        if (info.layout == ZelScriptOperandLayout::Indexed)
        {
            ok = IndexedOperands(word, 1) && IndexedOperands(word, 3);
        }
        else
        {
            for (int operand = 1; ok && operand <= info.operandCount; ++operand)
            {
                ok = Operand(word, operand);
            }
        }
        ok = ok && RawWord(info.raw);
    }
    for (size_t i = 0; ok && i < branches.size(); ++i)
    {
        const int64_t target = branches[i].second;
        if (target < 0 || target > static_cast<int64_t>(wordCount) ||
            isInstructionStart[static_cast<size_t>(target)] == 0)
        {
            ok = Fail("the branch at byte %d lands at byte %lld, not on an instruction",
                      static_cast<int>(ByteOf(branches[i].first)),
                      static_cast<long long>(target) * ZelScriptOperandSize);
        }
    }
    if (!ok)
    {
        error = message;
    }
    return ok;
}

} // namespace

bool ZelScriptPreparedCode::Prepare(const ZelScriptFunction& function, String& error)
{
    Clear();
    Preparer preparer(function, cells, texts);
    if (!preparer.Run(error))
    {
        Clear();
        return false;
    }
    BuildFastCells(cells, preparer.GetStarts(), fastCells);
    // The array runs as a call lays them out: a non-zero size n starts a
    // run of n slots (cut short at the last local).
    const std::vector<VariableType>& kinds = function.GetLocalKinds();
    const std::vector<int32_t>& sizes = function.GetLocalSizes();
    slotLayout.assign(kinds.size(), ZelScriptSlotLayout{});
    size_t i = 0;
    while (i < kinds.size())
    {
        const int32_t size = sizes[i];
        if (size <= 0)
        {
            slotLayout[i].kind = kinds[i];
            ++i;
            continue;
        }
        const auto start = static_cast<uint32_t>(i);
        for (int32_t j = 0; j < size && i < kinds.size(); ++j, ++i)
        {
            slotLayout[i] = ZelScriptSlotLayout{kinds[i], static_cast<uint32_t>(size), start};
        }
    }
    parameterCount = function.GetParameterCount();
    localCount = function.GetLocalCount();
    resultKind = function.GetResultKind();
    for (size_t k = 0; k < slotLayout.size(); ++k)
    {
        if (slotLayout[k].kind != VariableType::Int && slotLayout[k].kind != VariableType::Float)
        {
            otherKindLocals.push_back(static_cast<uint32_t>(k));
        }
    }
    hasOtherKindLocals = !otherKindLocals.empty();
    makesCalls = false;
    for (size_t start : preparer.GetStarts())
    {
        makesCalls = makesCalls || (cells[start].word & 0xFFFFu) == Id(ZelScriptOpcodeId::Call);
    }
    argumentsNeeded = parameterCount;
    ready = true;
    return true;
}

bool ZelScriptPreparedCode::LaysOutLocalsAsFirstOf(const ZelScriptPreparedCode& other) const
{
    if (slotLayout.size() > other.slotLayout.size())
    {
        return false;
    }
    for (size_t i = 0; i < slotLayout.size(); ++i)
    {
        const ZelScriptSlotLayout& mine = slotLayout[i];
        const ZelScriptSlotLayout& theirs = other.slotLayout[i];
        if (mine.kind != theirs.kind || mine.arraySize != theirs.arraySize || mine.runStart != theirs.runStart)
        {
            return false;
        }
    }
    return true;
}

void ZelScriptPreparedCode::Clear()
{
    ready = false;
    argumentsNeeded = std::numeric_limits<int32_t>::max();
    hasOtherKindLocals = false;
    makesCalls = false;
    cells.clear();
    fastCells.clear();
    slotLayout.clear();
    otherKindLocals.clear();
    texts.clear();
}

} // namespace velmar
