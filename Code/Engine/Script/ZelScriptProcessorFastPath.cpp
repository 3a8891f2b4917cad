// ZelScriptProcessor: the fast instruction loop. See ZelScriptProcessor.h.
//
// The loop runs the fast copy of a function's prepared cells
// (ZelScriptPreparedCode::GetFastCells): instructions in their direct forms
// (operands read from tagged cells, no mode decoding), and runs of two to
// four instructions headed by a ZelScriptFastOpcode, each executed in one
// go with every write the instructions make alone. Dispatch is by computed
// goto, one indirect jump at the end of each instruction. The loop keeps
// the code position, the frame and its slot base in locals, and writes the
// position back (as the offset into the stored code, the same number in
// both copies) whenever it leaves the loop or calls anything that may look
// at it.
//
// Calls of compiled functions and their returns are done inside the loop;
// a call's frame comes from the pool and its slots are set up only as far
// as they are not already (EnterSlotsTrusted, ReenterSlots). Where a run
// hands a value straight from one instruction to the next (a temporary and
// its assignment, a comparison and its test), the temporary is still
// written, and only a value stored exactly as computed is handed over.
//
// Each ZelScriptFastOpcode's code is under the label of its name, and the
// label table is made from the list (ZelScriptFastOpcodes.h). The parts the
// instructions share are forced-inline functions; a part that ends in a
// dispatch stays a macro, as a label's address cannot leave the loop.
//
// The rarely used instructions are not repeated here: they run through the
// literal handlers (InterpretLiteral), which are also the reference this
// loop is tested against (ZelScriptExecution::Reference runs whole scripts
// through them).
#include "Script/ZelScriptProcessor.h"

#include "Script/ZelScriptArithmetic.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptStackSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace velmar
{

namespace
{

using ZelScriptArithmetic::Epsilon;
using ZelScriptArithmetic::WrapAdd;
using ZelScriptArithmetic::WrapMul;
using ZelScriptArithmetic::WrapSub;

// An int or a float in its own word: what GetFloat reads without a call.
__attribute__((always_inline)) inline bool IsOwnNumber(const Variable* v)
{
    return v->IsOwnNumber();
}

// T(x): a non-zero int, uint, bool or float (NaN included); never a string.
__attribute__((always_inline)) inline bool Truth(const Variable& value)
{
    // An own int or float, without a branch on which: an int is true for
    // any bit, a float for any but the sign's (both zeros are false).
    if (__builtin_expect(IsOwnNumber(&value), 1))
    {
        const uint32_t floatMask = 0u - static_cast<uint32_t>(value.IsOwnFloat());
        const uint32_t significant = ~(floatMask & 0x80000000u);
        return (value.GetOwnWord() & significant) != 0;
    }
    switch (value.GetKind())
    {
    case VariableType::Float:
        return value.GetFloat() != 0.0f;
    case VariableType::Int:
    case VariableType::Uint:
    case VariableType::Bool:
        return value.GetNumber() != 0;
    default:
        return false;
    }
}

// The arithmetic opcodes: the int form for an int destination, else the
// float form, which gives the destination the float kind.
enum class Arithmetic
{
    Add,
    Sub,
    Mul
};

template <Arithmetic Operation>
__attribute__((always_inline)) inline float ApplyFloat(float x, float y)
{
    return Operation == Arithmetic::Add ? x + y : Operation == Arithmetic::Sub ? x - y : x * y;
}

template <Arithmetic Operation>
__attribute__((always_inline)) inline int32_t ApplyInt(int32_t x, int32_t y)
{
    return Operation == Arithmetic::Add ? WrapAdd(x, y) : Operation == Arithmetic::Sub ? WrapSub(x, y) : WrapMul(x, y);
}

// GetFloat of an own number. Both cases are worked out and one of the two
// words is kept, so that the code has no path of its own for either kind:
// operands of both kinds come mixed, as often one as the other.
__attribute__((always_inline)) inline float OwnNumberAsFloat(const Variable* v)
{
    const uint32_t word = v->GetOwnWord();
    const float converted = static_cast<float>(static_cast<int32_t>(word));
    uint32_t convertedWord = 0;
    std::memcpy(&convertedWord, &converted, sizeof(convertedWord));
    // Neither kind is the expected one.
    const uint32_t bits = __builtin_expect_with_probability(v->IsOwnFloat(), true, 0.5) ? word : convertedWord;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

template <Arithmetic Operation>
__attribute__((always_inline)) inline void StoreArithmetic(Variable* d, const Variable* a, const Variable* b)
{
    // Floats into a float and ints into an int, the common cases, are one
    // word each way; the general rule below gives the same there.
    if (__builtin_expect(d->TakesFloatInPlace() && a->IsOwnFloat() && b->IsOwnFloat(), 1))
    {
        d->PutOwnFloat(ApplyFloat<Operation>(a->GetOwnFloat(), b->GetOwnFloat()));
        return;
    }
    if (d->TakesIntInPlace() && a->IsOwnInt() && b->IsOwnInt())
    {
        d->PutOwnInt(ApplyInt<Operation>(a->GetOwnInt(), b->GetOwnInt()));
        return;
    }
    // Mixed operands into a float (an int parameter less an int constant
    // into a temporary): the general rule stores the word alone there too.
    if (__builtin_expect(d->TakesFloatInPlace() && IsOwnNumber(a) && IsOwnNumber(b), 1))
    {
        d->PutOwnFloat(ApplyFloat<Operation>(OwnNumberAsFloat(a), OwnNumberAsFloat(b)));
        return;
    }
    // The same with an operand that GetFloat reads by a call (bound, a
    // uint, a bool).
    if (d->TakesFloatInPlace())
    {
        d->PutOwnFloat(ApplyFloat<Operation>(a->GetFloat(), b->GetFloat()));
        return;
    }
    if (d->GetKind() == VariableType::Int)
    {
        const int32_t x = a->GetNumber();
        const int32_t y = b->GetNumber();
        const int32_t value = Operation == Arithmetic::Add   ? WrapAdd(x, y)
                              : Operation == Arithmetic::Sub ? WrapSub(x, y)
                                                             : WrapMul(x, y);
        d->StoreInt(value);
        return;
    }
    const float x = a->GetFloat();
    const float y = b->GetFloat();
    const float value = Operation == Arithmetic::Add ? x + y : Operation == Arithmetic::Sub ? x - y : x * y;
    d->SetFloat(VariableType::Float, value);
}

// SetFloat(Float, value) into a temporary t and the assignment of t to
// target, handing the value over where t takes it in place.
__attribute__((always_inline)) inline void StoreFloatAndAssign(Variable* t, float value, Variable* target)
{
    if (__builtin_expect(t->TakesFloatInPlace(), 1))
    {
        t->PutOwnFloat(value);
        target->StoreFloat(value);
        return;
    }
    if (t->SetFloatInPlace(value))
    {
        target->StoreFloat(value);
        return;
    }
    t->SetFloat(VariableType::Float, value);
    target->AssignFrom(*t);
}

// An operation into a temporary and the assignment of that temporary to
// target (d := t right after t := a op b): when t takes the result in
// place, t then holds exactly that value, so target is given it from the
// register instead of being read back from t.
template <Arithmetic Operation>
__attribute__((always_inline)) inline void StoreArithmeticAndAssign(Variable* t, const Variable* a, const Variable* b,
                                                                   Variable* target)
{
    if (__builtin_expect(t->TakesFloatInPlace() && a->IsOwnFloat() && b->IsOwnFloat() && target->TakesFloatInPlace(),
                         1))
    {
        const float value = ApplyFloat<Operation>(a->GetOwnFloat(), b->GetOwnFloat());
        t->PutOwnFloat(value);
        target->PutOwnFloat(value);
        return;
    }
    // Ints into the float temporary the language gives them and back into
    // an int ("j := j + i"): the general rule's steps, none of them behind
    // a test of a kind.
    if (__builtin_expect(t->TakesFloatInPlace() && a->IsOwnInt() && b->IsOwnInt() && target->TakesIntInPlace(), 1))
    {
        const float x = static_cast<float>(a->GetOwnInt());
        const float y = static_cast<float>(b->GetOwnInt());
        const float value = ApplyFloat<Operation>(x, y);
        t->PutOwnFloat(value);
        target->PutOwnInt(FloatToIntTruncate(value));
        return;
    }
    if (t->TakesIntInPlace() && a->IsOwnInt() && b->IsOwnInt() && target->TakesIntInPlace())
    {
        const int32_t value = ApplyInt<Operation>(a->GetOwnInt(), b->GetOwnInt());
        t->PutOwnInt(value);
        target->PutOwnInt(value);
        return;
    }
    // Ints or a mix into a float temporary (the language's "i + 1"): the
    // general rule below, its reads without a branch on their kinds.
    if (__builtin_expect(t->TakesFloatInPlace() && IsOwnNumber(a) && IsOwnNumber(b), 1))
    {
        const float value = ApplyFloat<Operation>(OwnNumberAsFloat(a), OwnNumberAsFloat(b));
        t->PutOwnFloat(value);
        target->StoreFloat(value);
        return;
    }
    if (t->GetKind() == VariableType::Int)
    {
        const int32_t x = a->GetNumber();
        const int32_t y = b->GetNumber();
        const int32_t value = Operation == Arithmetic::Add   ? WrapAdd(x, y)
                              : Operation == Arithmetic::Sub ? WrapSub(x, y)
                                                             : WrapMul(x, y);
        if (t->StoreIntInPlace(value))
        {
            target->StoreInt(value);
            return;
        }
        t->StoreInt(value);
        target->AssignFrom(*t);
        return;
    }
    const float x = a->GetFloat();
    const float y = b->GetFloat();
    StoreFloatAndAssign(t, ApplyFloat<Operation>(x, y), target);
}

// The comparison opcodes "=" to ">=", in opcode order, on F widened to double.
template <ZelScriptOpcodeId Relation>
__attribute__((always_inline)) inline bool Holds(const Variable* a, const Variable* b)
{
    // Ints become whole floats, which are equal or at least 1 apart, and
    // below 2^31 a double's step is far below the epsilon: it changes no
    // answer for them, so ints, floats and a mix take the one comparison.
    float fx = 0.0f;
    float fy = 0.0f;
    if (__builtin_expect(IsOwnNumber(a) & IsOwnNumber(b), 1))
    {
        fx = OwnNumberAsFloat(a);
        fy = OwnNumberAsFloat(b);
    }
    else
    {
        fx = a->GetFloat();
        fy = b->GetFloat();
    }
    const double x = static_cast<double>(fx);
    const double y = static_cast<double>(fy);
    switch (Relation)
    {
    case ZelScriptOpcodeId::Equal:
        return y - Epsilon <= x && x <= y + Epsilon;
    case ZelScriptOpcodeId::NotEqual:
        return !(y - Epsilon <= x && x <= y + Epsilon);
    case ZelScriptOpcodeId::Less:
        return x < y - Epsilon;
    case ZelScriptOpcodeId::Greater:
        return x > y + Epsilon;
    case ZelScriptOpcodeId::LessEqual:
        return x < y + Epsilon;
    default:
        return x > y - Epsilon;
    }
}

// StoreIntInPlace of a comparison's 0 or 1. Its temporary is a float as
// often as an int, so the word of each is worked out and one kept (see
// OwnNumberAsFloat).
__attribute__((always_inline)) inline bool StoreTruthInPlace(Variable* d, int32_t holds)
{
    if (__builtin_expect(d->TakesIntInPlace() | d->TakesFloatInPlace(), 1))
    {
        constexpr uint32_t FloatOne = 0x3F800000u; // 1.0f
        const uint32_t floatWord = holds != 0 ? FloatOne : 0u;
        d->PutOwnWord(d->TakesFloatInPlace() ? floatWord : static_cast<uint32_t>(holds));
        return true;
    }
    return false;
}

// The branch conditions, by the branch opcode.
template <ZelScriptOpcodeId Branch>
__attribute__((always_inline)) inline bool Jumps(int32_t comparison)
{
    switch (Branch)
    {
    case ZelScriptOpcodeId::BranchEqual:
        return comparison == 0;
    case ZelScriptOpcodeId::BranchNotEqual:
        return comparison != 0;
    case ZelScriptOpcodeId::BranchLess:
        return comparison < 0;
    case ZelScriptOpcodeId::BranchGreater:
        return comparison > 0;
    case ZelScriptOpcodeId::BranchLessEqual:
        return comparison <= 0;
    case ZelScriptOpcodeId::BranchGreaterEqual:
        return comparison >= 0;
    default:
        return true;
    }
}

__attribute__((always_inline)) inline int32_t Sign(float difference)
{
    return difference < 0.0f ? -1 : (difference > 0.0f ? 1 : 0);
}

// Cmp's register: the sign of F(a) - F(b). Two ints become whole floats,
// whose difference has the sign of their order (and is 0 only when they
// are equal), so they are ordered without the subtraction.
__attribute__((always_inline)) inline int32_t CompareValues(const Variable* a, const Variable* b)
{
    // A loop's counter and bound, most of all: that case is tested first,
    // and its sign is worked out without a test of its own.
    if (__builtin_expect(a->IsOwnInt() && b->IsOwnInt(), 1))
    {
        const float x = static_cast<float>(a->GetOwnInt());
        const float y = static_cast<float>(b->GetOwnInt());
        return static_cast<int32_t>(x > y) - static_cast<int32_t>(x < y);
    }
    return Sign(a->GetFloat() - b->GetFloat());
}

// The float form of Div (x / y) or Mod (x - y floor(x / y)).
template <bool Divide>
__attribute__((always_inline)) inline float FloatQuotient(float x, float y)
{
    return Divide ? DivideFloat(x, y) : x - y * FloorFloat(DivideFloat(x, y));
}

} // namespace

__attribute__((always_inline)) inline Variable* ZelScriptProcessor::DirectOperand(uintptr_t tagged, char* locals,
                                                                                uintptr_t parameters)
{
    if (__builtin_expect((tagged & ZelScriptTaggedOperand::LocalTag) != 0, 1))
    {
        // Checked against the function's locals when the code was prepared;
        // the cell less its tag is the slot's byte offset from the first.
        return reinterpret_cast<ZelScriptStackSlot*>(locals + (tagged - ZelScriptTaggedOperand::LocalTag));
    }
    if ((tagged & ZelScriptTaggedOperand::ArgumentTag) != 0)
    {
        // The loop runs a frame only while all its parameters are on the
        // argument stack (ParametersMayBeGone), and the offset was checked
        // against the function's parameters when the code was prepared.
        // The cell less its tag is the entry's byte offset from the
        // frame's last argument.
        return *reinterpret_cast<Variable**>(parameters + (tagged - ZelScriptTaggedOperand::ArgumentTag));
    }
    return reinterpret_cast<Variable*>(tagged);
}

// An element reached through a global or a parameter: GetArrayElement's
// rule, halting outside the array.
Variable* ZelScriptProcessor::ElementOrFault(Variable& base, int32_t index)
{
    Variable* element = GetArrayElement(base, index);
    if (element == nullptr)
    {
        return Fault("Index %d is outside an array of %d elements", static_cast<int>(index),
                     static_cast<int>(GetArrayLength(base)));
    }
    return element;
}

// The rule of DecodeIndexedAt on tagged cells: a base, then its index or
// the no-index word.
__attribute__((always_inline)) inline Variable* ZelScriptProcessor::DirectIndexedOperand(
    const ZelScriptCell*& pc, char* locals, uintptr_t parameters, const ZelScriptCallFrame* frame)
{
    const uintptr_t baseCell = pc[0].tagged;
    const uintptr_t indexCell = pc[1].tagged;
    pc += 2;
    if (indexCell == ZelScriptTaggedOperand::NoIndex)
    {
        return DirectOperand(baseCell, locals, parameters);
    }
    return DirectElement(baseCell, indexCell, locals, parameters, frame);
}

__attribute__((always_inline)) inline Variable* ZelScriptProcessor::DirectLocalElement(
    uintptr_t baseCell, uintptr_t indexCell, char* locals, uintptr_t parameters, const ZelScriptCallFrame* frame)
{
    // A float subscript counts by its value truncated, not by its bits.
    const int32_t index = DirectOperand(indexCell, locals, parameters)->GetNumber();
    // A local array: consecutive slots from the base on, inside its run.
    char* const first = locals + (baseCell - ZelScriptTaggedOperand::LocalTag);
    const ZelScriptStackSlot* slot = reinterpret_cast<const ZelScriptStackSlot*>(first);
    if (__builtin_expect(index < 0 || index >= slot->GetSlotReach(), 0))
    {
        const uint32_t size = slot->GetSlotArraySize();
        // The halt names the loop's function, which the loop keeps to itself.
        currentFunction = frame->function;
        return Fault("Index %d is outside an array of %d elements", static_cast<int>(index),
                     static_cast<int>(size == 0 ? 1 : size));
    }
    return reinterpret_cast<ZelScriptStackSlot*>(first + static_cast<ptrdiff_t>(index) *
                                                             static_cast<ptrdiff_t>(ZelScriptSlotStride));
}

__attribute__((always_inline)) inline Variable* ZelScriptProcessor::DirectElement(
    uintptr_t baseCell, uintptr_t indexCell, char* locals, uintptr_t parameters, const ZelScriptCallFrame* frame)
{
    if ((baseCell & ZelScriptTaggedOperand::LocalTag) != 0)
    {
        // Reading a local base itself cannot halt: only its index is read.
        return DirectLocalElement(baseCell, indexCell, locals, parameters, frame);
    }
    Variable* base = DirectOperand(baseCell, locals, parameters);
    const int32_t index = DirectOperand(indexCell, locals, parameters)->GetNumber();
    // An array of the caller's reached through a parameter: GetArrayElement's
    // rule for a slot of ours, inside its run and below the stack top. Our
    // slots are all there is in our slot region, so a variable that lies
    // there is one of them: the test its class tag and owner would make,
    // without reading either.
    char* const region = slotRegion.Base();
    constexpr uintptr_t regionBytes = static_cast<uintptr_t>(MaxStackSlots) * ZelScriptSlotStride;
    if (__builtin_expect(reinterpret_cast<uintptr_t>(base) - reinterpret_cast<uintptr_t>(region) < regionBytes, 1))
    {
        const auto* slot = static_cast<const ZelScriptStackSlot*>(base);
        const uint32_t size = slot->GetSlotArraySize();
        const uint64_t target = static_cast<uint64_t>(slot->GetSlotArrayBase()) + static_cast<uint32_t>(index);
        // The stack always holds the slots up to the top, so a target at or
        // below the top is one of them, found at its place from its index.
        if (__builtin_expect((static_cast<uint32_t>(index) < size) & (static_cast<int64_t>(target) <= stackTop), 1))
        {
            return reinterpret_cast<ZelScriptStackSlot*>(region + static_cast<ptrdiff_t>(target) *
                                                                      static_cast<ptrdiff_t>(ZelScriptSlotStride));
        }
    }
    // As in DirectLocalElement: the halt names the function.
    currentFunction = frame->function;
    return ElementOrFault(*base, index);
}

// For EnterFrame and a native's call; the fast loop's calls have
// PushFrameAt inlined.
ZelScriptCallFrame* ZelScriptProcessor::PushFrame(ZelScriptFunction* function)
{
    ZelScriptCallFrame* below = frameIndex >= 0 ? frames[static_cast<size_t>(frameIndex)] : nullptr;
    return PushFrameAt(function, below, frameIndex, stackTop, GetArgumentCount());
}

// PushFrame with the frame at depth (the caller's, null at -1), the depth,
// the stack top and the argument count as the caller has them already:
// the stores before a call (to the caller's frame, through its pointer)
// may be to any of those fields, which would have to be read again.
__attribute__((always_inline)) inline ZelScriptCallFrame* ZelScriptProcessor::PushFrameAt(ZelScriptFunction* function,
                                                                                        ZelScriptCallFrame* below,
                                                                                        int32_t depth, int32_t top,
                                                                                        int32_t argumentCount)
{
    frameIndex = depth + 1;
    // below is the frame at depth (null at -1): the next one is its above,
    // or the pool's first.
    ZelScriptCallFrame* frame = below != nullptr ? below->above : (frames.empty() ? nullptr : frames[0]);
    if (__builtin_expect(frame == nullptr, 0))
    {
        auto made = std::make_unique<ZelScriptCallFrame>();
        made->result.SetQuiet();
        made->below = below;
        frames.push_back(made.get());
        frame = made.release();
        if (below != nullptr)
        {
            below->above = frame;
        }
    }
    frame->function = function;
    frame->argumentBase = argumentCount - 1;
    frame->parameters = reinterpret_cast<uintptr_t>(arguments.data()) +
                        static_cast<uintptr_t>(static_cast<intptr_t>(argumentCount - 1)) * sizeof(Variable*);
    frame->localBase = top;
    frame->codeOffset = 0;
    frame->locals = GetFrameLocals(frame);

    // A pooled result looks exactly like a fresh one: own storage, the
    // result kind, a zero value.
    Variable& result = frame->result;
    const VariableType kind = function->GetResultKind();
    // The number kinds, Int to Float, are tested first.
    static_assert(static_cast<int32_t>(VariableType::Int) == 0 && static_cast<int32_t>(VariableType::Float) == 3);
    if (__builtin_expect(static_cast<uint32_t>(kind) <= static_cast<uint32_t>(VariableType::Float), 1))
    {
        result.ResetNumber(kind);
        frame->resumeEpoch = 0;
        return frame;
    }
    switch (kind)
    {
    case VariableType::String:
        result.Bind(kind, nullptr);
        result.SetText(kind, "");
        break;
    default:
        // No result (or a kind that is none of ours): an int 0.
        result.ResetNumber(VariableType::Int);
        break;
    }
    frame->resumeEpoch = 0;
    return frame;
}

// The end of a call's entry whose slots are in place already: the caller's
// previous record is forgotten (the call takes slots above the caller's),
// the locals of other kinds are bound again and the stack top moves past
// the callee's locals.
__attribute__((always_inline)) inline void ZelScriptProcessor::TakeSlotsAsTheyAre(const ZelScriptPreparedCode& code,
                                                                                ZelScriptCallFrame* caller,
                                                                                int32_t first)
{
    caller->PreviousSlots().function = nullptr;
    if (code.HasOtherKindLocals())
    {
        RebindOtherKinds(code, first, 0);
    }
    stackTop += code.GetLocalCount();
}

// EnterSlotsTrusted when the frame's latest record says the same
// function's slots are still in place (see there): only the locals of other
// kinds are bound again. False, with nothing done, otherwise.
__attribute__((always_inline)) inline bool ZelScriptProcessor::ReenterSlots(const ZelScriptFunction* function,
                                                                            ZelScriptCallFrame* frame,
                                                                            ZelScriptCallFrame* caller, int32_t first,
                                                                            uint64_t epoch)
{
    const ZelScriptPreparedCode& code = function->GetPreparedCode();
    if (__builtin_expect(frame->LatestSlots().Matches(function, first, epoch, caller->LatestSlots().stamp), 1))
    {
        TakeSlotsAsTheyAre(code, caller, first);
        return true;
    }
    return ReenterSlotsAlike(function, frame, caller, first, epoch);
}

// ReenterSlots when the latest record is for another function or call: a
// call of its own, never inlined, so that the loop's code at each call is
// the common case alone.
__attribute__((noinline)) bool ZelScriptProcessor::ReenterSlotsAlike(const ZelScriptFunction* function,
                                                                     ZelScriptCallFrame* frame,
                                                                     ZelScriptCallFrame* caller, int32_t first,
                                                                     uint64_t epoch)
{
    const ZelScriptPreparedCode& code = function->GetPreparedCode();
    // Helpers called in turn, one of them calling nothing, with its locals
    // laid out as the first ones of the other's (two float helpers, most
    // often): slots set up for the other's are in place for it, and as it
    // sets up none above its own, the record holds for the other still once
    // it has returned. The record is left as it is, so both calls find
    // their slots without a set-up, whichever comes first.
    const ZelScriptSlotRecord& latest = frame->LatestSlots();
    if (!code.MakesCalls() && latest.function != nullptr &&
        latest.Matches(latest.function, first, epoch, caller->LatestSlots().stamp))
    {
        const auto count = static_cast<size_t>(code.GetLocalCount());
        bool alike = frame->KnowsAlike(latest.function, function, epoch, count);
        if (!alike && code.LaysOutLocalsAsFirstOf(latest.function->GetPreparedCode()))
        {
            frame->RememberAlike(latest.function, function, epoch, count);
            alike = true;
        }
        if (alike)
        {
            TakeSlotsAsTheyAre(code, caller, first);
            return true;
        }
    }
    // The call before the latest at this depth, when the latest took only
    // slots that it set up in this epoch: those get this function's kinds
    // and array runs back, the rest are as they were left.
    if (!frame->PreviousSlots().Matches(function, first, epoch, caller->LatestSlots().stamp))
    {
        return false;
    }
    const auto taken = static_cast<size_t>(std::min(frame->previousSlotsTaken, code.GetLocalCount()));
    ZelScriptStackSlot* const* stack = valueStack.data() + first;
    const ZelScriptSlotLayout* entries = code.GetSlotLayout().data();
    const auto runBaseOf = [first](const ZelScriptSlotLayout* entry) {
        return entry->arraySize != 0 ? static_cast<uint32_t>(first) + entry->runStart : 0;
    };
    // Most often the call in between had locals alike where it took these
    // slots (two small functions called in turn), so they are set up for
    // this function's locals already: an int or float one then has its kind
    // (see EnterSlotsTrusted), any other kind is bound again below. When
    // that call's own record still holds, its slots are as it set them up,
    // so a pair of functions found alike once in this epoch is alike again.
    const bool latestHolds = latest.Matches(latest.function, first, epoch, caller->LatestSlots().stamp);
    size_t alike = 0;
    if (latestHolds && frame->KnowsAlike(latest.function, function, epoch, taken))
    {
        alike = taken;
    }
    else
    {
        while (alike < taken && stack[alike]->IsSetUpFor(entries[alike].kind, entries[alike].arraySize,
                                                         runBaseOf(entries + alike), epoch))
        {
            ++alike;
        }
        if (latestHolds && alike == taken)
        {
            frame->RememberAlike(latest.function, function, epoch, taken);
        }
    }
    for (size_t i = alike; i < taken; ++i)
    {
        if (!stack[i]->IsSetUpIn(epoch))
        {
            return false;
        }
    }
    caller->PreviousSlots().function = nullptr;
    for (size_t i = alike; i < taken; ++i)
    {
        ZelScriptStackSlot* slot = stack[i];
        const ZelScriptSlotLayout* entry = entries + i;
        slot->BindOwn(entry->kind);
        const uint32_t runBase = runBaseOf(entry);
        if (!slot->IsSetUpFor(entry->kind, entry->arraySize, runBase, epoch))
        {
            if (!slot->HasSlotArray(entry->arraySize, runBase))
            {
                SetUpSlotArray(slot, entry->arraySize, runBase);
            }
            slot->SetSetUpFor(entry->kind, entry->arraySize, runBase, epoch);
        }
    }
    if (code.HasOtherKindLocals())
    {
        RebindOtherKinds(code, first, 0);
    }
    stackTop += code.GetLocalCount();
    frame->SwapSlotRecords();
    // The call in between may have set up slots past this call's own,
    // which calls above this one had: a new stamp makes their records
    // fail.
    frame->LatestSlots().stamp = ++slotStamp;
    frame->previousSlotsTaken = static_cast<int32_t>(taken);
    return true;
}

// The frame, its function and the position, written back as the processor
// has them outside the loop (the loop's own calls and returns keep them in
// its locals only): the position as the literal code's pointer and the
// frame's offset; both copies of the cells have the same layout.
__attribute__((always_inline)) inline void ZelScriptProcessor::WriteBackLoopState(ZelScriptCallFrame* frame,
                                                                                  const ZelScriptCell* pc,
                                                                                  const ZelScriptCell* fastBase)
{
    currentFrame = frame;
    currentFunction = frame->function;
    codeBase = frame->function->GetPreparedCode().GetCells();
    codePointer = codeBase + (pc - fastBase);
    frame->codeOffset = static_cast<int32_t>(pc - fastBase) * ZelScriptOperandSize;
}

// The loop's part of Call, for a callee whose function cell was at pc - 1:
// a compiled function that Call would let in at once is entered without
// leaving the loop (the same checks, the same frame, the same slots), and
// the loop's frame, code and operand bases become the callee's. False, with
// nothing done, for a call that Call itself must make.
__attribute__((always_inline)) inline bool ZelScriptProcessor::EnterCallInLoop(ZelScriptFunction* callee,
                                                                               const ZelScriptCell*& pc,
                                                                               ZelScriptCallFrame*& frame,
                                                                               const ZelScriptCell*& fastBase,
                                                                               char*& locals, uintptr_t& parameters)
{
    const ZelScriptPreparedCode& code = callee->GetPreparedCode();
    const int32_t depth = frameIndex;
    const int32_t top = stackTop;
    const auto argumentCount = static_cast<int32_t>(arguments.size());
    // Only a compiled function's code is ever prepared; code that is not
    // ready needs more arguments than any stack holds. The tests are
    // combined by "&", all of them worked out, into one condition.
    if (!__builtin_expect((code.GetArgumentsNeeded() <= argumentCount) & (depth < fastCallDepthLimit) &
                              (top < MaxStackSlots - code.GetLocalCount()),
                          1))
    {
        return false;
    }
    // Behind the Call word: the callee returns here.
    ZelScriptCallFrame* caller = frame;
    caller->codeOffset = static_cast<int32_t>(pc - fastBase) * ZelScriptOperandSize;
    caller->resumeCell = pc;
    const uint64_t epoch = slotEpoch;
    caller->resumeEpoch = epoch;
    frame = PushFrameAt(callee, caller, depth, top, argumentCount);
    if (!ReenterSlots(callee, frame, caller, top + 1, epoch))
    {
        EnterSlotsTrusted(callee, frame);
    }
    fastBase = code.GetFastCells();
    pc = fastBase;
    locals = frame->locals;
    parameters = frame->parameters;
    return true;
}

// Div or Mod in its direct form, operands at pc, moving pc past them. An
// int division by zero or of INT_MIN by -1 halts, with the loop's state
// written back, and answers false.
template <bool Divide>
__attribute__((always_inline)) inline bool ZelScriptProcessor::DivideDirect(const ZelScriptCell*& pc, char* locals,
                                                                            uintptr_t parameters,
                                                                            ZelScriptCallFrame* frame,
                                                                            const ZelScriptCell* fastBase)
{
    Variable* d = DirectOperand(pc[0].tagged, locals, parameters);
    Variable* a = DirectOperand(pc[1].tagged, locals, parameters);
    Variable* b = DirectOperand(pc[2].tagged, locals, parameters);
    pc += 3;
    if (d->GetKind() == VariableType::Int)
    {
        const int32_t x = a->GetNumber();
        const int32_t y = b->GetNumber();
        if (y == 0)
        {
            WriteBackLoopState(frame, pc, fastBase);
            Halt(Divide ? "Integer division by zero" : "Integer modulo by zero");
            return false;
        }
        if (x == std::numeric_limits<int32_t>::min() && y == -1)
        {
            WriteBackLoopState(frame, pc, fastBase);
            Halt(Divide ? "Integer division of %d by -1 overflows" : "Integer modulo of %d by -1 overflows",
                 static_cast<int>(x));
            return false;
        }
        d->SetInt(VariableType::Int, Divide ? x / y : x % y);
    }
    else
    {
        const float x = a->GetFloat();
        const float y = b->GetFloat();
        d->SetFloat(VariableType::Float, FloatQuotient<Divide>(x, y));
    }
    return true;
}

// The float form of a Div or Mod in a temporary form (the cells: word, t,
// a, b, ":=" word, target, source), moving pc past the run; false, with
// nothing done, for a temporary of the int kind, whose division may halt.
template <bool Divide, bool GlobalSecond>
__attribute__((always_inline)) inline bool ZelScriptProcessor::DivideAssignTemporaryFloat(const ZelScriptCell*& pc,
                                                                                          char* locals,
                                                                                          uintptr_t parameters)
{
    Variable* t = DirectOperand(pc[0].tagged, locals, parameters);
    if (t->GetKind() == VariableType::Int)
    {
        return false;
    }
    const float x = DirectOperand(pc[1].tagged, locals, parameters)->GetFloat();
    // A second operand that the code's preparation found to be a global or
    // a constant (the "Global" forms): its cell is its address.
    const float y = (GlobalSecond ? reinterpret_cast<Variable*>(pc[2].tagged)
                                  : DirectOperand(pc[2].tagged, locals, parameters))
                        ->GetFloat();
    const float value = FloatQuotient<Divide>(x, y);
    Variable* target = DirectOperand(pc[4].tagged, locals, parameters);
    pc += 6;
    StoreFloatAndAssign(t, value, target);
    return true;
}

// A for loop's test and step (ForStepUp and the like; the cells: word, v,
// bound, branch word, distance, Add word, d, a, step), its word behind pc,
// moving pc to where the loop goes on. LocalCounter: a local counter that
// the Add takes and writes (v, d and a one cell), stepped by a global or a
// constant: its cell is read once, and the step's by its address.
template <ZelScriptOpcodeId Branch, bool LocalCounter>
__attribute__((always_inline)) inline ZelScriptProcessor::ForStepEnd ZelScriptProcessor::ForStep(
    const ZelScriptCell*& pc, char* locals, uintptr_t parameters)
{
    Variable* v =
        LocalCounter ? reinterpret_cast<ZelScriptStackSlot*>(locals + (pc[0].tagged - ZelScriptTaggedOperand::LocalTag))
                     : DirectOperand(pc[0].tagged, locals, parameters);
    Variable* bound = DirectOperand(pc[1].tagged, locals, parameters);
    pc += 2;
    comparison = CompareValues(v, bound);
    // The loop's last test is the one that leaves it.
    if (__builtin_expect(Jumps<Branch>(comparison), 0))
    {
        pc += 2 + pc[1].value;
        return ForStepEnd::Left;
    }
    // The Add's word, then d, a and the step.
    Variable* d = LocalCounter ? v : DirectOperand(pc[3].tagged, locals, parameters);
    Variable* a = LocalCounter ? v : DirectOperand(pc[4].tagged, locals, parameters);
    Variable* b =
        LocalCounter ? reinterpret_cast<Variable*>(pc[5].tagged) : DirectOperand(pc[5].tagged, locals, parameters);
    pc += 6;
    // A loop counts by ints most of all: that case is tested first. The
    // branch back (its word, then its distance) is read after the store.
    if (__builtin_expect(d->TakesIntInPlace() && a->IsOwnInt() && b->IsOwnInt(), 1))
    {
        d->PutOwnInt(WrapAdd(a->GetOwnInt(), b->GetOwnInt()));
        const int32_t distance = pc[1].value;
        pc += 2;
        pc += distance;
        return ForStepEnd::Ints;
    }
    StoreArithmetic<Arithmetic::Add>(d, a, b);
    const int32_t distance = pc[1].value;
    pc += 2;
    pc += distance;
    return ForStepEnd::Other;
}

void ZelScriptProcessor::RunFast()
{
    // Whatever touched the slots before this slice is behind a new epoch.
    ++slotEpoch;
    trustSlots = true;
    RunFastLoop();
    trustSlots = false;
    ++slotEpoch;
    if (leftForReference)
    {
        // The literal handlers check each parameter as they read it.
        leftForReference = false;
        RunReference();
    }
}

// The test build counts each number's dispatches, for the test that finds
// a fast opcode the path comparison leaves unrun; elsewhere the dispatch is
// the same without.
#if defined(QUILLON_COUNT_FAST_OPCODES)
namespace
{
uint64_t fastOpcodeCounts[ZelScriptFastOpcodeCount] = {};
} // namespace

const uint64_t* ZelScriptProcessor::GetFastOpcodeCounts()
{
    return fastOpcodeCounts;
}
#define ZS_COUNT(word) ++fastOpcodeCounts[(word) & 0xFFFFu]
#else
const uint64_t* ZelScriptProcessor::GetFastOpcodeCounts()
{
    return nullptr;
}
#define ZS_COUNT(word) static_cast<void>(0)
#endif

// Labels as values let each instruction end in a dispatch of its own, an
// indirect jump through the label table (the file's compiler flags keep
// those apart, Code/Engine/Script/CMakeLists.txt); the extension is GCC's
// and Clang's, hence the local pragma.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

void ZelScriptProcessor::RunFastLoop()
{
    // One label per ZelScriptFastOpcode, in number order, from the list
    // (ZelScriptFastOpcodes.h): the byte code's own numbers go to the
    // literal handler or to their own code, each form to its own.
#define ZS_LABEL_Literal(opcode) &&Literal
#define ZS_LABEL_Plain(opcode) &&opcode
#define ZS_BYTE_CODE_LABEL(opcode, kind) ZS_LABEL_##kind(opcode),
#define ZS_FORM_LABEL(name, ...) &&name,
    static void* const labels[] = {ZELSCRIPT_FAST_BYTE_CODE(ZS_BYTE_CODE_LABEL) ZELSCRIPT_FAST_FORMS(ZS_FORM_LABEL)};
#undef ZS_LABEL_Literal
#undef ZS_LABEL_Plain
#undef ZS_BYTE_CODE_LABEL
#undef ZS_FORM_LABEL
    static_assert(sizeof(labels) / sizeof(labels[0]) == ZelScriptFastOpcodeCount, "one label per fast opcode");

    ZelScriptCallFrame* frame = currentFrame;
    const ZelScriptCell* fastBase = currentFunction->GetPreparedCode().GetFastCells();
    const ZelScriptCell* pc = fastBase + (codePointer - codeBase);
    char* locals = frame->locals;
    // The frame's parameters' place (ZelScriptCallFrame::parameters), kept
    // beside locals: a parameter is then read without reading the frame
    // first.
    uintptr_t parameters = frame->parameters;
    uint32_t word = 0;

#define ZS_D(cell) DirectOperand((cell).tagged, locals, parameters)
// An operand that the code's preparation found to be a global or a constant
// (the "Global" forms of ZelScriptFastOpcode): its cell is its address.
#define ZS_G(cell) reinterpret_cast<Variable*>((cell).tagged)
// The dispatch of the next instruction; every instruction's code ends in
// one of its own. It stays a macro: a label's address is the loop's alone.
#define ZS_NEXT()                                                                                                      \
    word = pc->word;                                                                                                   \
    ++pc;                                                                                                              \
    ZS_COUNT(word);                                                                                                    \
    goto* labels[word & 0xFFFFu]
// After an instruction with an element operand: an index outside its
// array is the one way an instruction in a direct form halts without
// leaving at once (a Push onto a full stack and an int division fault go
// straight to Leave; a parameter is always there, ParametersMayBeGone).
#define ZS_NEXT_CHECKED()                                                                                              \
    if (stopped)                                                                                                       \
    {                                                                                                                  \
        goto Leave;                                                                                                    \
    }                                                                                                                  \
    ZS_NEXT()
// The loop's state written back (WriteBackLoopState).
#define ZS_SYNC() WriteBackLoopState(frame, pc, fastBase)
// After anything that can change frames: leave (the state is consistent),
// or pick up the frame that is current now.
#define ZS_RESUME()                                                                                                    \
    if (stopped || yielded || currentFrame == nullptr || codeBase == nullptr)                                          \
    {                                                                                                                  \
        return;                                                                                                        \
    }                                                                                                                  \
    if (ParametersMayBeGone(currentFrame))                                                                             \
    {                                                                                                                  \
        leftForReference = true;                                                                                       \
        return;                                                                                                        \
    }                                                                                                                  \
    frame = currentFrame;                                                                                              \
    fastBase = currentFunction->GetPreparedCode().GetFastCells();                                                      \
    pc = fastBase + (codePointer - codeBase);                                                                          \
    locals = frame->locals;                                                                                            \
    parameters = frame->parameters;                                                                                    \
    ZS_NEXT()
// A branch instruction at pc (its word, then its distance in cells from the
// end of the distance cell), taken when condition holds.
#define ZS_BRANCH_AT_PC(condition)                                                                                     \
    {                                                                                                                  \
        const int32_t distance = pc[1].value;                                                                          \
        pc += 2;                                                                                                       \
        if (condition)                                                                                                 \
        {                                                                                                              \
            pc += distance;                                                                                            \
        }                                                                                                              \
    }
// Call with the Call instruction's function cell at pc: entered in the loop
// where it can be (EnterCallInLoop), else through Call. A macro for the
// dispatches at its ends (ZS_NEXT, ZS_RESUME).
#define ZS_CALL()                                                                                                      \
    {                                                                                                                  \
        ZelScriptFunction* callee = pc->function;                                                                      \
        ++pc;                                                                                                          \
        if (EnterCallInLoop(callee, pc, frame, fastBase, locals, parameters))                                          \
        {                                                                                                              \
            ZS_NEXT();                                                                                                 \
        }                                                                                                              \
        ZS_SYNC();                                                                                                     \
        Call(callee);                                                                                                  \
        ZS_RESUME();                                                                                                   \
    }
// Back into the caller (see ZS_RETURN), once the returned value is set.
#define ZS_RETURN_INTO_CALLER()                                                                                        \
    {                                                                                                                  \
        stackTop = frame->localBase;                                                                                   \
        --frameIndex;                                                                                                  \
        frame = caller;                                                                                                \
        fastBase = caller->function->GetPreparedCode().GetFastCells();                                                 \
        pc = caller->resumeCell;                                                                                       \
        caller->resumeEpoch = 0;                                                                                       \
        locals = frame->locals;                                                                                        \
        parameters = frame->parameters;                                                                                \
        ZS_NEXT();                                                                                                     \
    }
// Return at pc (just behind the Return word). Back into a caller that the
// loop left by a call of its own it is done here, without leaving the loop.
#define ZS_RETURN()                                                                                                    \
    {                                                                                                                  \
        ZelScriptCallFrame* caller = frame->below;                                                                     \
        if (__builtin_expect(caller != nullptr && caller->resumeEpoch == slotEpoch, 1))                                \
        {                                                                                                              \
            /* A result of a number kind is an own number (PushFrameAt). */                                            \
            const VariableType resultKind = frame->function->GetResultKind();                                          \
            if (__builtin_expect(static_cast<uint32_t>(resultKind) <= static_cast<uint32_t>(VariableType::Float), 1))  \
            {                                                                                                          \
                returnValue.CopyOwnNumberFrom(frame->result);                                                          \
            }                                                                                                          \
            else if (resultKind != VariableType::Undefined)                                                            \
            {                                                                                                          \
                returnValue.CopyFrom(frame->result);                                                                   \
            }                                                                                                          \
            ZS_RETURN_INTO_CALLER()                                                                                    \
        }                                                                                                              \
        ZS_SYNC();                                                                                                     \
        Return();                                                                                                      \
        ZS_RESUME();                                                                                                   \
    }
// A Return right after its value is assigned to the result: assign is that
// assignment into target. When the loop returns into the caller itself and
// the result is a number, target is the returned value made the result's
// kind: the value the copy from the result would give it, without going
// through the result, which no one reads once the frame is gone.
#define ZS_RETURN_ASSIGNED(assign)                                                                                     \
    {                                                                                                                  \
        {                                                                                                              \
            ZelScriptCallFrame* caller = frame->below;                                                                 \
            const VariableType resultKind = frame->function->GetResultKind();                                          \
            if (__builtin_expect(caller != nullptr &&                                                                  \
                                     ((caller->resumeEpoch == slotEpoch) &                                             \
                                      (static_cast<uint32_t>(resultKind) <=                                            \
                                       static_cast<uint32_t>(VariableType::Float)) &                                   \
                                      returnValue.IsPlainCopyTarget()),                                                \
                                 1))                                                                                   \
            {                                                                                                          \
                Variable* target = &returnValue;                                                                       \
                target->ResetPlainNumber(resultKind);                                                                  \
                assign;                                                                                                \
                ZS_RETURN_INTO_CALLER()                                                                                \
            }                                                                                                          \
        }                                                                                                              \
        Variable* target = &frame->result;                                                                             \
        assign;                                                                                                        \
        ZS_RETURN()                                                                                                    \
    }
// Pop with its count cell at pc.
#define ZS_POP()                                                                                                       \
    {                                                                                                                  \
        /* The fast copy holds no count below 0. */                                                                    \
        const auto count = static_cast<uint32_t>(pc->value);                                                           \
        ++pc;                                                                                                          \
        const auto held = static_cast<uint32_t>(arguments.size());                                                     \
        /* What stays is above the frame's last argument, so the Pop took */                                          \
        /* no more than there is, nor than this call pushed. */                                                        \
        if (__builtin_expect(static_cast<int64_t>(held) - count > frame->argumentBase, 1))                             \
        {                                                                                                              \
            arguments.DropHeld(count);                                                                                 \
        }                                                                                                              \
        else                                                                                                           \
        {                                                                                                              \
            arguments.Drop(count);                                                                                     \
            if (ParametersMayBeGone(frame))                                                                            \
            {                                                                                                          \
                /* The Pop took more than this call pushed. */                                                         \
                ZS_SYNC();                                                                                             \
                leftForReference = true;                                                                               \
                return;                                                                                                \
            }                                                                                                          \
        }                                                                                                              \
    }
// Push in its direct form, its operand cell at pc.
#define ZS_PUSH()                                                                                                      \
    {                                                                                                                  \
        Variable* a = ZS_D(pc[0]);                                                                                     \
        ++pc;                                                                                                          \
        if (!arguments.PushCapped(a, MaxStackSlots))                                                                   \
        {                                                                                                              \
            ZS_SYNC();                                                                                                 \
            Halt("The argument stack is full (%d entries)", static_cast<int>(MaxStackSlots));                          \
            goto Leave;                                                                                                \
        }                                                                                                              \
    }
// Div or Mod and the assignment of its result, as the two alone
// (DivideDirect).
#define ZS_DIVIDE_ASSIGN(divide)                                                                                       \
    {                                                                                                                  \
        if (!DivideDirect<divide>(pc, locals, parameters, frame, fastBase))                                            \
        {                                                                                                              \
            goto Leave;                                                                                                \
        }                                                                                                              \
        ZS_ASSIGN_AT_PC()                                                                                              \
        ZS_NEXT();                                                                                                     \
    }
// ":=" in its direct form, its word at pc.
#define ZS_ASSIGN_AT_PC()                                                                                              \
    {                                                                                                                  \
        Variable* target = ZS_D(pc[1]);                                                                                \
        Variable* source = ZS_D(pc[2]);                                                                                \
        pc += 3;                                                                                                       \
        target->AssignFrom(*source);                                                                                   \
    }

    if (ParametersMayBeGone(frame))
    {
        leftForReference = true;
        return;
    }
    ZS_NEXT();

    // ---- the byte code's own instructions ------------------------------------
Pop:
    ZS_POP()
    ZS_NEXT();
Call:
    ZS_CALL()
Return:
    ZS_RETURN()
#define ZS_BRANCH_LABEL(name)                                                                                          \
    name:                                                                                                              \
    {                                                                                                                  \
        const int32_t distance = pc->value;                                                                            \
        ++pc;                                                                                                          \
        if (Jumps<ZelScriptOpcodeId::name>(comparison))                                                                \
        {                                                                                                              \
            pc += distance;                                                                                            \
        }                                                                                                              \
        ZS_NEXT();                                                                                                     \
    }
    ZS_BRANCH_LABEL(Branch)
    ZS_BRANCH_LABEL(BranchEqual)
    ZS_BRANCH_LABEL(BranchNotEqual)
    ZS_BRANCH_LABEL(BranchLess)
    ZS_BRANCH_LABEL(BranchGreater)
    ZS_BRANCH_LABEL(BranchLessEqual)
    ZS_BRANCH_LABEL(BranchGreaterEqual)
#undef ZS_BRANCH_LABEL

Literal:
    // Everything else in its plain form (an operand in mode R, a rarely used
    // opcode): the literal handler, on the literal code at the same place.
    ZS_SYNC();
    InterpretLiteral(word);
    ZS_RESUME();

End:
    // The cell after the end of the function.
    --pc;
    ZS_SYNC();
    Halt("Function %s ran past the end of its code", currentFunction->GetName().GetText());
    return;

    // ---- direct forms ----------------------------------------------------------
PushDirect:
    ZS_PUSH()
    ZS_NEXT();
AssignDirect:
    {
        Variable* d = ZS_D(pc[0]);
        Variable* a = ZS_D(pc[1]);
        pc += 2;
        d->AssignFrom(*a);
        ZS_NEXT();
    }
AssignIntDirect:
    {
        Variable* d = ZS_D(pc[0]);
        const int32_t value = pc[1].value;
        pc += 2;
        d->StoreInt(value);
        ZS_NEXT();
    }
AssignFloatDirect:
    {
        Variable* d = ZS_D(pc[0]);
        const float value = pc[1].number;
        pc += 2;
        d->StoreFloat(value);
        ZS_NEXT();
    }
AssignIndexedDirect:
    {
        Variable* d = DirectIndexedOperand(pc, locals, parameters, frame);
        Variable* a = DirectIndexedOperand(pc, locals, parameters, frame);
        d->AssignFrom(*a);
        ZS_NEXT_CHECKED();
    }
// "[]:=" with one index (ZelScriptFastOpcode): the cells are the
// destination's base and index, the source's, read in that order.
#define ZS_ASSIGN_ELEMENT(name, destination, source)                                                                   \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* d = destination;                                                                                     \
        Variable* a = source;                                                                                          \
        pc += 4;                                                                                                       \
        d->AssignFrom(*a);                                                                                             \
        ZS_NEXT_CHECKED();                                                                                             \
    }
    ZS_ASSIGN_ELEMENT(AssignToLocalElement, DirectLocalElement(pc[0].tagged, pc[1].tagged, locals, parameters, frame),
                      ZS_D(pc[2]))
    ZS_ASSIGN_ELEMENT(AssignFromLocalElement, ZS_D(pc[0]),
                      DirectLocalElement(pc[2].tagged, pc[3].tagged, locals, parameters, frame))
    ZS_ASSIGN_ELEMENT(AssignToElement, DirectElement(pc[0].tagged, pc[1].tagged, locals, parameters, frame),
                      ZS_D(pc[2]))
    ZS_ASSIGN_ELEMENT(AssignFromElement, ZS_D(pc[0]),
                      DirectElement(pc[2].tagged, pc[3].tagged, locals, parameters, frame))
#undef ZS_ASSIGN_ELEMENT
AssignToResult:
    {
        Variable* a = ZS_D(pc[0]);
        ++pc;
        frame->result.AssignFrom(*a);
        ZS_NEXT();
    }
AssignFromReturned:
    {
        Variable* d = ZS_D(pc[0]);
        ++pc;
        d->AssignFrom(returnValue);
        ZS_NEXT();
    }
NegateDirect:
    {
        Variable* d = ZS_D(pc[0]);
        Variable* a = ZS_D(pc[1]);
        pc += 2;
        d->StoreFloat(-a->GetFloat());
        ZS_NEXT();
    }
#define ZS_ARITHMETIC_DIRECT(name, operation, second)                                                                  \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* d = ZS_D(pc[0]);                                                                                     \
        Variable* a = ZS_D(pc[1]);                                                                                     \
        Variable* b = second(pc[2]);                                                                                   \
        pc += 3;                                                                                                       \
        StoreArithmetic<operation>(d, a, b);                                                                           \
        ZS_NEXT();                                                                                                     \
    }
    ZS_ARITHMETIC_DIRECT(AddDirect, Arithmetic::Add, ZS_D)
    ZS_ARITHMETIC_DIRECT(SubDirect, Arithmetic::Sub, ZS_D)
    ZS_ARITHMETIC_DIRECT(MulDirect, Arithmetic::Mul, ZS_D)
    ZS_ARITHMETIC_DIRECT(AddDirectGlobal, Arithmetic::Add, ZS_G)
    ZS_ARITHMETIC_DIRECT(SubDirectGlobal, Arithmetic::Sub, ZS_G)
    ZS_ARITHMETIC_DIRECT(MulDirectGlobal, Arithmetic::Mul, ZS_G)
#undef ZS_ARITHMETIC_DIRECT
DivDirect:
    if (!DivideDirect<true>(pc, locals, parameters, frame, fastBase))
    {
        goto Leave;
    }
    ZS_NEXT();
ModDirect:
    if (!DivideDirect<false>(pc, locals, parameters, frame, fastBase))
    {
        goto Leave;
    }
    ZS_NEXT();
CmpDirect:
    {
        Variable* a = ZS_D(pc[0]);
        Variable* b = ZS_D(pc[1]);
        pc += 2;
        comparison = CompareValues(a, b);
        ZS_NEXT();
    }
TrueDirect:
    {
        Variable* a = ZS_D(pc[0]);
        ++pc;
        comparison = Truth(*a) ? 0 : 1;
        ZS_NEXT();
    }
#define ZS_RELATION_DIRECT(name, relation)                                                                             \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* d = ZS_D(pc[0]);                                                                                     \
        Variable* a = ZS_D(pc[1]);                                                                                     \
        Variable* b = ZS_D(pc[2]);                                                                                     \
        pc += 3;                                                                                                       \
        d->StoreInt(Holds<ZelScriptOpcodeId::relation>(a, b) ? 1 : 0);                                                 \
        ZS_NEXT();                                                                                                     \
    }
    ZS_RELATION_DIRECT(EqualDirect, Equal)
    ZS_RELATION_DIRECT(NotEqualDirect, NotEqual)
    ZS_RELATION_DIRECT(LessDirect, Less)
    ZS_RELATION_DIRECT(GreaterDirect, Greater)
    ZS_RELATION_DIRECT(LessEqualDirect, LessEqual)
    ZS_RELATION_DIRECT(GreaterEqualDirect, GreaterEqual)
#undef ZS_RELATION_DIRECT

    // ---- heads of runs: each instruction as it runs alone, one after the other
// As the two alone; where the assignment's source is the operation's own
// local temporary, the temporary forms below hand the value over.
#define ZS_ARITHMETIC_ASSIGN(name, operation)                                                                          \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* d = ZS_D(pc[0]);                                                                                     \
        Variable* a = ZS_D(pc[1]);                                                                                     \
        Variable* b = ZS_D(pc[2]);                                                                                     \
        pc += 3;                                                                                                       \
        StoreArithmetic<operation>(d, a, b);                                                                           \
        ZS_ASSIGN_AT_PC()                                                                                              \
        ZS_NEXT();                                                                                                     \
    }
    ZS_ARITHMETIC_ASSIGN(AddAssign, Arithmetic::Add)
    ZS_ARITHMETIC_ASSIGN(SubAssign, Arithmetic::Sub)
    ZS_ARITHMETIC_ASSIGN(MulAssign, Arithmetic::Mul)
#undef ZS_ARITHMETIC_ASSIGN
DivAssign:
    ZS_DIVIDE_ASSIGN(true)
ModAssign:
    ZS_DIVIDE_ASSIGN(false)
// The temporary forms (ZelScriptFastOpcode): the value is handed over;
// nothing can halt but the int form of a division, which runs as in the
// run of the plain form.
#define ZS_HAND_OVER(operation, second)                                                                                \
    {                                                                                                                  \
        Variable* t = ZS_D(pc[0]);                                                                                     \
        Variable* a = ZS_D(pc[1]);                                                                                     \
        Variable* b = second(pc[2]);                                                                                   \
        Variable* target = ZS_D(pc[4]);                                                                                \
        pc += 6;                                                                                                       \
        StoreArithmeticAndAssign<operation>(t, a, b, target);                                                          \
    }
#define ZS_ARITHMETIC_ASSIGN_TEMPORARY(name, operation, second)                                                        \
    name:                                                                                                              \
    ZS_HAND_OVER(operation, second)                                                                                    \
    ZS_NEXT();
    ZS_ARITHMETIC_ASSIGN_TEMPORARY(AddAssignTemporary, Arithmetic::Add, ZS_D)
    ZS_ARITHMETIC_ASSIGN_TEMPORARY(SubAssignTemporary, Arithmetic::Sub, ZS_D)
    ZS_ARITHMETIC_ASSIGN_TEMPORARY(MulAssignTemporary, Arithmetic::Mul, ZS_D)
    ZS_ARITHMETIC_ASSIGN_TEMPORARY(AddAssignTemporaryGlobal, Arithmetic::Add, ZS_G)
    ZS_ARITHMETIC_ASSIGN_TEMPORARY(SubAssignTemporaryGlobal, Arithmetic::Sub, ZS_G)
    ZS_ARITHMETIC_ASSIGN_TEMPORARY(MulAssignTemporaryGlobal, Arithmetic::Mul, ZS_G)
#undef ZS_ARITHMETIC_ASSIGN_TEMPORARY
#define ZS_DIVIDE_ASSIGN_TEMPORARY(name, divide, plain, global)                                                        \
    name:                                                                                                              \
    if (DivideAssignTemporaryFloat<divide, global>(pc, locals, parameters))                                            \
    {                                                                                                                  \
        ZS_NEXT();                                                                                                     \
    }                                                                                                                  \
    goto plain;
    ZS_DIVIDE_ASSIGN_TEMPORARY(DivAssignTemporary, true, DivAssign, false)
    ZS_DIVIDE_ASSIGN_TEMPORARY(ModAssignTemporary, false, ModAssign, false)
    ZS_DIVIDE_ASSIGN_TEMPORARY(DivAssignTemporaryGlobal, true, DivAssign, true)
    ZS_DIVIDE_ASSIGN_TEMPORARY(ModAssignTemporaryGlobal, false, ModAssign, true)
#undef ZS_DIVIDE_ASSIGN_TEMPORARY
AddBranch:
    {
        Variable* d = ZS_D(pc[0]);
        Variable* a = ZS_D(pc[1]);
        Variable* b = ZS_D(pc[2]);
        pc += 3;
        StoreArithmetic<Arithmetic::Add>(d, a, b);
        ZS_BRANCH_AT_PC(true)
        ZS_NEXT();
    }
#define ZS_ARITHMETIC_ASSIGN_BRANCH(name, operation)                                                                   \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* d = ZS_D(pc[0]);                                                                                     \
        Variable* a = ZS_D(pc[1]);                                                                                     \
        Variable* b = ZS_D(pc[2]);                                                                                     \
        pc += 3;                                                                                                       \
        StoreArithmetic<operation>(d, a, b);                                                                           \
        ZS_ASSIGN_AT_PC()                                                                                              \
        ZS_BRANCH_AT_PC(true)                                                                                          \
        ZS_NEXT();                                                                                                     \
    }
    ZS_ARITHMETIC_ASSIGN_BRANCH(AddAssignBranch, Arithmetic::Add)
    ZS_ARITHMETIC_ASSIGN_BRANCH(SubAssignBranch, Arithmetic::Sub)
#undef ZS_ARITHMETIC_ASSIGN_BRANCH
// In the temporary form (see AddAssignTemporary): nothing can halt.
#define ZS_ARITHMETIC_ASSIGN_BRANCH_TEMPORARY(name, operation)                                                         \
    name:                                                                                                              \
    ZS_HAND_OVER(operation, ZS_D)                                                                                      \
    ZS_BRANCH_AT_PC(true)                                                                                              \
    ZS_NEXT();
    ZS_ARITHMETIC_ASSIGN_BRANCH_TEMPORARY(AddAssignBranchTemporary, Arithmetic::Add)
    ZS_ARITHMETIC_ASSIGN_BRANCH_TEMPORARY(SubAssignBranchTemporary, Arithmetic::Sub)
#undef ZS_ARITHMETIC_ASSIGN_BRANCH_TEMPORARY
#undef ZS_HAND_OVER
PopAssignFromReturned:
    ZS_POP()
    {
        Variable* d = ZS_D(pc[1]);
        pc += 2;
        d->AssignFrom(returnValue);
        ZS_NEXT();
    }
PushCall:
    ZS_PUSH()
    ++pc; // the Call word
    ZS_CALL()
ReturnAssigned:
    {
        Variable* a = ZS_D(pc[0]);
        pc += 2; // and the Return word
        ZS_RETURN_ASSIGNED(target->AssignFrom(*a))
    }
// An operation whose destination the Push or the assignment to the result
// after it reads (RunFits): the value is handed on without that operand's
// cell being read again.
#define ZS_ARITHMETIC_PUSH_CALL(name, operation, second)                                                               \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* d = ZS_D(pc[0]);                                                                                     \
        Variable* a = ZS_D(pc[1]);                                                                                     \
        Variable* b = second(pc[2]);                                                                                   \
        pc += 6; /* and the Push word, its operand and the Call word */                                                \
        StoreArithmetic<operation>(d, a, b);                                                                           \
        if (!arguments.PushCapped(d, MaxStackSlots))                                                                   \
        {                                                                                                              \
            pc -= 1; /* a full stack halts where the Push would */                                                     \
            ZS_SYNC();                                                                                                 \
            Halt("The argument stack is full (%d entries)", static_cast<int>(MaxStackSlots));                          \
            goto Leave;                                                                                                \
        }                                                                                                              \
        ZS_CALL()                                                                                                      \
    }
    ZS_ARITHMETIC_PUSH_CALL(AddPushCall, Arithmetic::Add, ZS_D)
    ZS_ARITHMETIC_PUSH_CALL(SubPushCall, Arithmetic::Sub, ZS_D)
    ZS_ARITHMETIC_PUSH_CALL(AddPushCallGlobal, Arithmetic::Add, ZS_G)
    ZS_ARITHMETIC_PUSH_CALL(SubPushCallGlobal, Arithmetic::Sub, ZS_G)
#undef ZS_ARITHMETIC_PUSH_CALL
PushPushCall:
    ZS_PUSH()
    ++pc; // the second Push word
    goto PushCall;
#define ZS_ARITHMETIC_RETURN(name, operation)                                                                          \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* d = ZS_D(pc[0]);                                                                                     \
        Variable* a = ZS_D(pc[1]);                                                                                     \
        Variable* b = ZS_D(pc[2]);                                                                                     \
        pc += 6; /* and the assignment's word, its operand and the Return word */                                      \
        ZS_RETURN_ASSIGNED((StoreArithmeticAndAssign<operation>(d, a, b, target)))                                     \
    }
    ZS_ARITHMETIC_RETURN(AddReturn, Arithmetic::Add)
    ZS_ARITHMETIC_RETURN(SubReturn, Arithmetic::Sub)
    ZS_ARITHMETIC_RETURN(MulReturn, Arithmetic::Mul)
#undef ZS_ARITHMETIC_RETURN
// ForStep, and a dispatch of its own for each way it ends.
#define ZS_FOR_STEP(name, branch, local)                                                                               \
    name:                                                                                                              \
    {                                                                                                                  \
        const ForStepEnd end = ForStep<ZelScriptOpcodeId::branch, local>(pc, locals, parameters);                      \
        if (end == ForStepEnd::Left)                                                                                   \
        {                                                                                                              \
            ZS_NEXT();                                                                                                 \
        }                                                                                                              \
        if (end == ForStepEnd::Ints)                                                                                   \
        {                                                                                                              \
            ZS_NEXT();                                                                                                 \
        }                                                                                                              \
        ZS_NEXT();                                                                                                     \
    }
    ZS_FOR_STEP(ForStepUp, BranchGreaterEqual, false)
    ZS_FOR_STEP(ForStepDown, BranchLessEqual, false)
    ZS_FOR_STEP(ForStepUpLocal, BranchGreaterEqual, true)
    ZS_FOR_STEP(ForStepDownLocal, BranchLessEqual, true)
#undef ZS_FOR_STEP
#define ZS_COMPARE_BRANCH(name, branch)                                                                                \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* a = ZS_D(pc[0]);                                                                                     \
        Variable* b = ZS_D(pc[1]);                                                                                     \
        pc += 2;                                                                                                       \
        comparison = CompareValues(a, b);                                                                              \
        ZS_BRANCH_AT_PC(Jumps<ZelScriptOpcodeId::branch>(comparison))                                                  \
        ZS_NEXT();                                                                                                     \
    }
    ZS_COMPARE_BRANCH(CmpBranchEqual, BranchEqual)
    ZS_COMPARE_BRANCH(CmpBranchNotEqual, BranchNotEqual)
    ZS_COMPARE_BRANCH(CmpBranchLess, BranchLess)
    ZS_COMPARE_BRANCH(CmpBranchGreater, BranchGreater)
    ZS_COMPARE_BRANCH(CmpBranchLessEqual, BranchLessEqual)
    ZS_COMPARE_BRANCH(CmpBranchGreaterEqual, BranchGreaterEqual)
#undef ZS_COMPARE_BRANCH
TrueBranchNotEqual:
    {
        Variable* a = ZS_D(pc[0]);
        ++pc;
        comparison = Truth(*a) ? 0 : 1;
        ZS_BRANCH_AT_PC(comparison != 0)
        ZS_NEXT();
    }
#define ZS_RELATION_BRANCH(name, relation, second)                                                                     \
    name:                                                                                                              \
    {                                                                                                                  \
        Variable* d = ZS_D(pc[0]);                                                                                     \
        Variable* a = ZS_D(pc[1]);                                                                                     \
        Variable* b = second(pc[2]);                                                                                   \
        pc += 3;                                                                                                       \
        const int32_t holds = Holds<ZelScriptOpcodeId::relation>(a, b) ? 1 : 0;                                        \
        /* True tests the comparison's destination (RunFits): when it took */                                          \
        /* the value in place, its truth is the value's. */                                                            \
        if (StoreTruthInPlace(d, holds))                                                                               \
        {                                                                                                              \
            pc += 2;                                                                                                   \
            comparison = holds != 0 ? 0 : 1;                                                                           \
            ZS_BRANCH_AT_PC(comparison != 0)                                                                           \
            ZS_NEXT();                                                                                                 \
        }                                                                                                              \
        d->StoreInt(holds);                                                                                            \
        pc += 2;                                                                                                       \
        comparison = Truth(*d) ? 0 : 1;                                                                                \
        ZS_BRANCH_AT_PC(comparison != 0)                                                                               \
        ZS_NEXT();                                                                                                     \
    }
    ZS_RELATION_BRANCH(EqualTrueBranch, Equal, ZS_D)
    ZS_RELATION_BRANCH(NotEqualTrueBranch, NotEqual, ZS_D)
    ZS_RELATION_BRANCH(LessTrueBranch, Less, ZS_D)
    ZS_RELATION_BRANCH(GreaterTrueBranch, Greater, ZS_D)
    ZS_RELATION_BRANCH(LessEqualTrueBranch, LessEqual, ZS_D)
    ZS_RELATION_BRANCH(GreaterEqualTrueBranch, GreaterEqual, ZS_D)
    ZS_RELATION_BRANCH(EqualTrueBranchGlobal, Equal, ZS_G)
    ZS_RELATION_BRANCH(NotEqualTrueBranchGlobal, NotEqual, ZS_G)
    ZS_RELATION_BRANCH(LessTrueBranchGlobal, Less, ZS_G)
    ZS_RELATION_BRANCH(GreaterTrueBranchGlobal, Greater, ZS_G)
    ZS_RELATION_BRANCH(LessEqualTrueBranchGlobal, LessEqual, ZS_G)
    ZS_RELATION_BRANCH(GreaterEqualTrueBranchGlobal, GreaterEqual, ZS_G)
#undef ZS_RELATION_BRANCH

Leave:
    ZS_SYNC();

#undef ZS_D
#undef ZS_G
#undef ZS_NEXT
#undef ZS_COUNT
#undef ZS_NEXT_CHECKED
#undef ZS_SYNC
#undef ZS_RESUME
#undef ZS_BRANCH_AT_PC
#undef ZS_CALL
#undef ZS_RETURN
#undef ZS_RETURN_INTO_CALLER
#undef ZS_RETURN_ASSIGNED
#undef ZS_POP
#undef ZS_PUSH
#undef ZS_DIVIDE_ASSIGN
#undef ZS_ASSIGN_AT_PC
}

#pragma GCC diagnostic pop

} // namespace velmar
