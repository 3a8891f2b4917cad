// ZelScriptProcessor: the fast instruction loop. See ZelScriptProcessor.h.
//
// The loop runs the fast copy of a function's prepared cells
// (ZelScriptPreparedCode::GetFastCells): the byte code's own instructions,
// and runs of two or three instructions headed by a ZelScriptFastOpcode,
// each executed in one go, with every write the instructions make alone.
// It keeps the code position, the frame and its slot base in locals, and
// writes the position back (as the offset into the stored code, the same
// number in both copies) whenever it leaves the loop or calls anything that
// may look at it.
//
// The rarely used instructions are not repeated here: they run through the
// literal handlers (InterpretLiteral), which are also the reference this loop is
// tested against (ZelScriptExecution::Reference runs a whole script through
// them), so the two can only agree.
#include "Script/ZelScriptProcessor.h"

#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptStackSlot.h"

#include <cmath>
#include <limits>

namespace velmar
{

namespace
{

constexpr double Epsilon = 1e-6;

inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// T(x): a non-zero int, uint, bool or float (NaN included); never a string.
inline bool Truth(const Variable& value)
{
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
inline void StoreArithmetic(Variable* d, const Variable* a, const Variable* b)
{
    if (d->GetKind() == VariableType::Int)
    {
        const int32_t x = a->GetNumber();
        const int32_t y = b->GetNumber();
        const int32_t value = Operation == Arithmetic::Add   ? WrapAdd(x, y)
                              : Operation == Arithmetic::Sub ? WrapSub(x, y)
                                                             : WrapMul(x, y);
        d->SetInt(VariableType::Int, value);
        return;
    }
    const float x = a->GetFloat();
    const float y = b->GetFloat();
    const float value = Operation == Arithmetic::Add ? x + y : Operation == Arithmetic::Sub ? x - y : x * y;
    d->SetFloat(VariableType::Float, value);
}

// The comparison opcodes "=" to ">=", in opcode order, on F widened to double.
template <ZelScriptOpcodeId Relation>
inline bool Holds(const Variable* a, const Variable* b)
{
    const double x = static_cast<double>(a->GetFloat());
    const double y = static_cast<double>(b->GetFloat());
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

// The branch conditions, by the branch opcode.
template <ZelScriptOpcodeId Branch>
inline bool Jumps(int32_t comparison)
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

inline int32_t Sign(float difference)
{
    return difference < 0.0f ? -1 : (difference > 0.0f ? 1 : 0);
}

} // namespace

__attribute__((always_inline)) inline Variable* ZelScriptProcessor::DirectOperand(uintptr_t tagged,
                                                                                ZelScriptStackSlot* const* slots,
                                                                                const ZelScriptCallFrame* frame)
{
    if ((tagged & ZelScriptTaggedOperand::LocalTag) != 0)
    {
        // Checked against the function's locals when the code was prepared.
        return slots[ZelScriptTaggedOperand::Number(tagged)];
    }
    if ((tagged & ZelScriptTaggedOperand::ArgumentTag) != 0)
    {
        // The argument stack can shrink under a frame (Pop): checked here.
        const int32_t index = frame->argumentBase + ZelScriptTaggedOperand::Number(tagged);
        if (static_cast<uint32_t>(index) >= arguments.size())
        {
            return ArgumentFault(index);
        }
        return arguments[static_cast<size_t>(index)];
    }
    return reinterpret_cast<Variable*>(tagged);
}

// The rule of DecodeIndexedAt on tagged cells: a base, then its index or
// the no-index word.
Variable* ZelScriptProcessor::DirectIndexedOperand(const ZelScriptCell*& pc, ZelScriptStackSlot* const* slots,
                                                   const ZelScriptCallFrame* frame)
{
    const uintptr_t baseCell = pc[0].tagged;
    const uintptr_t indexCell = pc[1].tagged;
    pc += 2;
    Variable* base = DirectOperand(baseCell, slots, frame);
    if (indexCell == ZelScriptTaggedOperand::NoIndex)
    {
        return base;
    }
    // A float subscript counts by its value truncated, not by its bits.
    const int32_t index = DirectOperand(indexCell, slots, frame)->GetNumber();
    if ((baseCell & ZelScriptTaggedOperand::LocalTag) != 0)
    {
        // A local array: consecutive slots from the base on, inside its run.
        const int32_t localSlot = ZelScriptTaggedOperand::Number(baseCell);
        const ZelScriptStackSlot* slot = slots[localSlot];
        const uint32_t size = slot->GetSlotArraySize();
        const int64_t baseIndex = static_cast<int64_t>(frame->localBase) + 1 + localSlot;
        const int64_t reach = size == 0 ? 1 : static_cast<int64_t>(slot->GetSlotArrayBase()) + size - baseIndex;
        if (index < 0 || index >= reach)
        {
            return Fault("Index %d is outside an array of %d elements", static_cast<int>(index),
                         static_cast<int>(size == 0 ? 1 : size));
        }
        return slots[localSlot + index];
    }
    Variable* element = GetArrayElement(*base, index);
    if (element == nullptr)
    {
        return Fault("Index %d is outside an array of %d elements", static_cast<int>(index),
                     static_cast<int>(GetArrayLength(*base)));
    }
    return element;
}

// Labels as values make each instruction end in its own indirect jump,
// which the branch predictor learns per instruction; the extension is GCC's
// and Clang's, hence the local pragma.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

void ZelScriptProcessor::RunFast()
{
    // ZELSCRIPT-FAST-LABELS: one label per ZelScriptFastOpcode, in number order.
    static void* const labels[] = {
        &&Literal, &&Pop, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Call, &&Return,
        &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal,
        &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal, &&Literal,
        &&Literal, &&Literal, &&Literal, &&Literal, &&Branch, &&BranchEqual, &&BranchNotEqual, &&BranchLess,
        &&BranchGreater, &&BranchLessEqual, &&BranchGreaterEqual,
        // End and the direct forms
        &&End, &&PushDirect, &&AssignDirect, &&AssignIntDirect, &&AssignFloatDirect, &&AssignIndexedDirect,
        &&AssignToResult, &&AssignFromReturned, &&NegateDirect, &&AddDirect, &&SubDirect, &&MulDirect, &&DivDirect,
        &&ModDirect, &&CmpDirect, &&TrueDirect, &&EqualDirect, &&NotEqualDirect, &&LessDirect, &&GreaterDirect,
        &&LessEqualDirect, &&GreaterEqualDirect,
        // heads of runs
        &&AddAssign, &&SubAssign, &&MulAssign, &&AddBranch, &&CmpBranchEqual, &&CmpBranchNotEqual, &&CmpBranchLess,
        &&CmpBranchGreater, &&CmpBranchLessEqual, &&CmpBranchGreaterEqual, &&TrueBranchNotEqual, &&EqualTrueBranch,
        &&NotEqualTrueBranch, &&LessTrueBranch, &&GreaterTrueBranch, &&LessEqualTrueBranch,
        &&GreaterEqualTrueBranch};
    static_assert(sizeof(labels) / sizeof(labels[0]) == static_cast<size_t>(ZelScriptFastOpcode::Count),
                  "one label per fast opcode");

    ZelScriptCallFrame* frame = currentFrame;
    const ZelScriptCell* fastBase = currentFunction->GetPreparedCode().GetFastCells();
    const ZelScriptCell* pc = fastBase + (codePointer - codeBase);
    ZelScriptStackSlot* const* slots = GetFrameSlots(frame);
    uint32_t word = 0;

#define ZS_D(cell) DirectOperand((cell).tagged, slots, frame)
#define ZS_NEXT()                                                                                                          word = pc->word;                                                                                                       ++pc;                                                                                                                  goto* labels[word & 0xFFFFu]
// After an instruction that can halt (a parameter outside the argument
// stack, a division by zero) or yield.
#define ZS_NEXT_CHECKED()                                                                                                  if (stopped || yielded)                                                                                                {                                                                                                                          goto Leave;                                                                                                        }                                                                                                                      ZS_NEXT()
// Inside a run, after an instruction that reads a parameter: its halt ends
// the run where the instruction ends, as it would end alone.
#define ZS_CHECK_HALT()                                                                                                    if (stopped)                                                                                                           {                                                                                                                          goto Leave;                                                                                                        }
// The position, written back as the literal code's pointer and the frame's
// offset; both copies of the cells have the same layout.
#define ZS_SYNC()                                                                                                          codePointer = codeBase + (pc - fastBase);                                                                              frame->codeOffset = static_cast<int32_t>(pc - fastBase) * ZelScriptOperandSize
// After anything that can change frames: leave (the state is consistent),
// or pick up the frame that is current now.
#define ZS_RESUME()                                                                                                        if (stopped || yielded || currentFrame == nullptr || codeBase == nullptr)                                              {                                                                                                                          return;                                                                                                            }                                                                                                                      frame = currentFrame;                                                                                                  fastBase = currentFunction->GetPreparedCode().GetFastCells();                                                          pc = fastBase + (codePointer - codeBase);                                                                              slots = GetFrameSlots(frame);                                                                                          ZS_NEXT()
// A branch instruction at pc (its word, then its distance in cells from the
// end of the distance cell), taken when condition holds.
#define ZS_BRANCH_AT_PC(condition)                                                                                         {                                                                                                                          const int32_t distance = pc[1].value;                                                                                  pc += 2;                                                                                                               if (condition)                                                                                                         {                                                                                                                          pc += distance;                                                                                                    }                                                                                                                  }

    ZS_NEXT();

    // ---- plain instructions with their own code here -----------------------
Pop:
    {
        const int32_t count = pc->value;
        ++pc;
        const size_t removed = count > 0 ? static_cast<size_t>(count) : 0;
        arguments.resize(removed < arguments.size() ? arguments.size() - removed : 0);
        ZS_NEXT();
    }
Call:
    {
        ZelScriptFunction* callee = pc->function;
        ++pc;
        // Behind the Call word before entering: the callee returns here.
        ZS_SYNC();
        Call(callee);
        ZS_RESUME();
    }
Return:
    {
        ZS_SYNC();
        Return();
        ZS_RESUME();
    }
#define ZS_BRANCH_LABEL(name)                                                                                              name:                                                                                                                  {                                                                                                                          const int32_t distance = pc->value;                                                                                    ++pc;                                                                                                                  if (Jumps<ZelScriptOpcodeId::name>(comparison))                                                                        {                                                                                                                          pc += distance;                                                                                                    }                                                                                                                      ZS_NEXT();                                                                                                         }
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
    {
        Variable* a = ZS_D(pc[0]);
        ++pc;
        if (arguments.size() >= static_cast<size_t>(MaxStackSlots))
        {
            Halt("The argument stack is full (%d entries)", static_cast<int>(MaxStackSlots));
            goto Leave;
        }
        arguments.push_back(a);
        ZS_NEXT_CHECKED();
    }
AssignDirect:
    {
        Variable* d = ZS_D(pc[0]);
        Variable* a = ZS_D(pc[1]);
        pc += 2;
        d->Assign(d->GetKind(), *a);
        ZS_NEXT_CHECKED();
    }
AssignIntDirect:
    {
        Variable* d = ZS_D(pc[0]);
        const int32_t value = pc[1].value;
        pc += 2;
        d->SetInt(d->GetKind(), value);
        ZS_NEXT_CHECKED();
    }
AssignFloatDirect:
    {
        Variable* d = ZS_D(pc[0]);
        const float value = pc[1].number;
        pc += 2;
        d->SetFloat(d->GetKind(), value);
        ZS_NEXT_CHECKED();
    }
AssignIndexedDirect:
    {
        Variable* d = DirectIndexedOperand(pc, slots, frame);
        Variable* a = DirectIndexedOperand(pc, slots, frame);
        d->Assign(d->GetKind(), *a);
        ZS_NEXT_CHECKED();
    }
AssignToResult:
    {
        Variable* a = ZS_D(pc[0]);
        ++pc;
        frame->result.Assign(frame->result.GetKind(), *a);
        ZS_NEXT_CHECKED();
    }
AssignFromReturned:
    {
        Variable* d = ZS_D(pc[0]);
        ++pc;
        d->Assign(d->GetKind(), returnValue);
        ZS_NEXT_CHECKED();
    }
NegateDirect:
    {
        Variable* d = ZS_D(pc[0]);
        Variable* a = ZS_D(pc[1]);
        pc += 2;
        d->SetFloat(d->GetKind(), -a->GetFloat());
        ZS_NEXT_CHECKED();
    }
#define ZS_ARITHMETIC_DIRECT(name, operation)                                                                              name:                                                                                                                  {                                                                                                                          Variable* d = ZS_D(pc[0]);                                                                                             Variable* a = ZS_D(pc[1]);                                                                                             Variable* b = ZS_D(pc[2]);                                                                                             pc += 3;                                                                                                               StoreArithmetic<operation>(d, a, b);                                                                                   ZS_NEXT_CHECKED();                                                                                                 }
    ZS_ARITHMETIC_DIRECT(AddDirect, Arithmetic::Add)
    ZS_ARITHMETIC_DIRECT(SubDirect, Arithmetic::Sub)
    ZS_ARITHMETIC_DIRECT(MulDirect, Arithmetic::Mul)
#undef ZS_ARITHMETIC_DIRECT
DivDirect:
ModDirect:
    {
        const bool divide = (word & 0xFFFFu) == static_cast<uint32_t>(ZelScriptFastOpcode::DivDirect);
        Variable* d = ZS_D(pc[0]);
        Variable* a = ZS_D(pc[1]);
        Variable* b = ZS_D(pc[2]);
        pc += 3;
        if (d->GetKind() == VariableType::Int)
        {
            const int32_t x = a->GetNumber();
            const int32_t y = b->GetNumber();
            if (y == 0)
            {
                Halt(divide ? "Integer division by zero" : "Integer modulo by zero");
                goto Leave;
            }
            if (x == std::numeric_limits<int32_t>::min() && y == -1)
            {
                Halt(divide ? "Integer division of %d by -1 overflows" : "Integer modulo of %d by -1 overflows",
                     static_cast<int>(x));
                goto Leave;
            }
            d->SetInt(VariableType::Int, divide ? x / y : x % y);
        }
        else
        {
            const float x = a->GetFloat();
            const float y = b->GetFloat();
            d->SetFloat(VariableType::Float, divide ? x / y : x - y * std::floor(x / y));
        }
        ZS_NEXT_CHECKED();
    }
CmpDirect:
    {
        Variable* a = ZS_D(pc[0]);
        Variable* b = ZS_D(pc[1]);
        pc += 2;
        comparison = Sign(a->GetFloat() - b->GetFloat());
        ZS_NEXT_CHECKED();
    }
TrueDirect:
    {
        Variable* a = ZS_D(pc[0]);
        ++pc;
        comparison = Truth(*a) ? 0 : 1;
        ZS_NEXT_CHECKED();
    }
#define ZS_RELATION_DIRECT(name, relation)                                                                                 name:                                                                                                                  {                                                                                                                          Variable* d = ZS_D(pc[0]);                                                                                             Variable* a = ZS_D(pc[1]);                                                                                             Variable* b = ZS_D(pc[2]);                                                                                             pc += 3;                                                                                                               d->SetInt(d->GetKind(), Holds<ZelScriptOpcodeId::relation>(a, b) ? 1 : 0);                                             ZS_NEXT_CHECKED();                                                                                                 }
    ZS_RELATION_DIRECT(EqualDirect, Equal)
    ZS_RELATION_DIRECT(NotEqualDirect, NotEqual)
    ZS_RELATION_DIRECT(LessDirect, Less)
    ZS_RELATION_DIRECT(GreaterDirect, Greater)
    ZS_RELATION_DIRECT(LessEqualDirect, LessEqual)
    ZS_RELATION_DIRECT(GreaterEqualDirect, GreaterEqual)
#undef ZS_RELATION_DIRECT

    // ---- heads of runs: each instruction as it runs alone, one after the other
#define ZS_ARITHMETIC_ASSIGN(name, operation)                                                                              name:                                                                                                                  {                                                                                                                          Variable* d = ZS_D(pc[0]);                                                                                             Variable* a = ZS_D(pc[1]);                                                                                             Variable* b = ZS_D(pc[2]);                                                                                             pc += 3;                                                                                                               StoreArithmetic<operation>(d, a, b);                                                                                   ZS_CHECK_HALT()                                                                                                        Variable* target = ZS_D(pc[1]);                                                                                        Variable* source = ZS_D(pc[2]);                                                                                        pc += 3;                                                                                                               target->Assign(target->GetKind(), *source);                                                                            ZS_NEXT_CHECKED();                                                                                                 }
    ZS_ARITHMETIC_ASSIGN(AddAssign, Arithmetic::Add)
    ZS_ARITHMETIC_ASSIGN(SubAssign, Arithmetic::Sub)
    ZS_ARITHMETIC_ASSIGN(MulAssign, Arithmetic::Mul)
#undef ZS_ARITHMETIC_ASSIGN
AddBranch:
    {
        Variable* d = ZS_D(pc[0]);
        Variable* a = ZS_D(pc[1]);
        Variable* b = ZS_D(pc[2]);
        pc += 3;
        StoreArithmetic<Arithmetic::Add>(d, a, b);
        ZS_CHECK_HALT()
        ZS_BRANCH_AT_PC(true)
        ZS_NEXT();
    }
#define ZS_COMPARE_BRANCH(name, branch)                                                                                    name:                                                                                                                  {                                                                                                                          Variable* a = ZS_D(pc[0]);                                                                                             Variable* b = ZS_D(pc[1]);                                                                                             pc += 2;                                                                                                               comparison = Sign(a->GetFloat() - b->GetFloat());                                                                      ZS_CHECK_HALT()                                                                                                        ZS_BRANCH_AT_PC(Jumps<ZelScriptOpcodeId::branch>(comparison))                                                          ZS_NEXT();                                                                                                         }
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
        ZS_CHECK_HALT()
        ZS_BRANCH_AT_PC(comparison != 0)
        ZS_NEXT();
    }
#define ZS_RELATION_BRANCH(name, relation)                                                                                 name:                                                                                                                  {                                                                                                                          Variable* d = ZS_D(pc[0]);                                                                                             Variable* a = ZS_D(pc[1]);                                                                                             Variable* b = ZS_D(pc[2]);                                                                                             pc += 3;                                                                                                               d->SetInt(d->GetKind(), Holds<ZelScriptOpcodeId::relation>(a, b) ? 1 : 0);                                             ZS_CHECK_HALT()                                                                                                        Variable* tested = ZS_D(pc[1]);                                                                                        pc += 2;                                                                                                               comparison = Truth(*tested) ? 0 : 1;                                                                                   ZS_CHECK_HALT()                                                                                                        ZS_BRANCH_AT_PC(comparison != 0)                                                                                       ZS_NEXT();                                                                                                         }
    ZS_RELATION_BRANCH(EqualTrueBranch, Equal)
    ZS_RELATION_BRANCH(NotEqualTrueBranch, NotEqual)
    ZS_RELATION_BRANCH(LessTrueBranch, Less)
    ZS_RELATION_BRANCH(GreaterTrueBranch, Greater)
    ZS_RELATION_BRANCH(LessEqualTrueBranch, LessEqual)
    ZS_RELATION_BRANCH(GreaterEqualTrueBranch, GreaterEqual)
#undef ZS_RELATION_BRANCH

Leave:
    codePointer = codeBase + (pc - fastBase);
    frame->codeOffset = static_cast<int32_t>(pc - fastBase) * ZelScriptOperandSize;

#undef ZS_D
#undef ZS_NEXT
#undef ZS_NEXT_CHECKED
#undef ZS_CHECK_HALT
#undef ZS_SYNC
#undef ZS_RESUME
#undef ZS_BRANCH_AT_PC
}

#pragma GCC diagnostic pop

} // namespace velmar
