// ZelScriptFastOpcodes: the fast loop's instruction numbers, from one list.
//
// The fast copy of prepared code (ZelScriptPreparedCode.h) holds in each
// instruction word either the byte code's own opcode number, read with its
// operand modes, or a number of the fast loop's own: End in the cell after
// the code, a direct form of one instruction, the head of a run of
// instructions done in one go, or a narrower case of one of those. The two
// lists below are everything the program knows of those numbers, one line
// each: the enum, the loop's label table, the names, and what each form
// stands for and when the preparation writes it (ZelScriptFastOpcodeInfos).
// The loop's code of a number is under the label of its name, so a form
// without code, or code without a form, does not build.
//
// Adding a form: its line, in the place its kind asks for (the checks at
// the end say where), and its code in the loop; a form whose kind has a
// condition of its own needs that test in the preparation too.
#pragma once

#include "Script/ZelScriptByteCode.h"

#include <cstddef>
#include <cstdint>

// ZELSCRIPT-FAST-BYTE-CODE: X(opcode, kind), one line per ZelScriptOpcodeId
// in number order. Literal: the loop hands the instruction to its literal
// handler. Plain: the loop has code of its own, under the opcode's name, for
// the instruction as it is (none of these has an operand to decode).
#define ZELSCRIPT_FAST_BYTE_CODE(X)                                                                                    \
    X(Push, Literal)                                                                                                   \
    X(Pop, Plain)                                                                                                      \
    X(Assign, Literal)                                                                                                 \
    X(AssignInt, Literal)                                                                                              \
    X(AssignFloat, Literal)                                                                                            \
    X(AssignString, Literal)                                                                                           \
    X(AssignComparison, Literal)                                                                                       \
    X(AssignIndexed, Literal)                                                                                          \
    X(Call, Plain)                                                                                                     \
    X(Return, Plain)                                                                                                   \
    X(Negate, Literal)                                                                                                 \
    X(Add, Literal)                                                                                                    \
    X(Sub, Literal)                                                                                                    \
    X(Mul, Literal)                                                                                                    \
    X(Div, Literal)                                                                                                    \
    X(Mod, Literal)                                                                                                    \
    X(Cmp, Literal)                                                                                                    \
    X(AssignCmp, Literal)                                                                                              \
    X(True, Literal)                                                                                                   \
    X(Equal, Literal)                                                                                                  \
    X(NotEqual, Literal)                                                                                               \
    X(Less, Literal)                                                                                                   \
    X(Greater, Literal)                                                                                                \
    X(LessEqual, Literal)                                                                                              \
    X(GreaterEqual, Literal)                                                                                           \
    X(Or, Literal)                                                                                                     \
    X(And, Literal)                                                                                                    \
    X(Xor, Literal)                                                                                                    \
    X(Not, Literal)                                                                                                    \
    X(BitOr, Literal)                                                                                                  \
    X(BitAnd, Literal)                                                                                                 \
    X(BitXor, Literal)                                                                                                 \
    X(Zero, Literal)                                                                                                   \
    X(One, Literal)                                                                                                    \
    X(Branch, Plain)                                                                                                   \
    X(BranchEqual, Plain)                                                                                              \
    X(BranchNotEqual, Plain)                                                                                           \
    X(BranchLess, Plain)                                                                                               \
    X(BranchGreater, Plain)                                                                                            \
    X(BranchLessEqual, Plain)                                                                                          \
    X(BranchGreaterEqual, Plain)

// ZELSCRIPT-FAST-FORMS: X(name, kind, numbers...), one line per number of
// the loop's own, after the byte code's. The numbers say what the form
// stands for, by its kind (ZelScriptFastFormKind); they are names of this
// list, the byte code's ones included.
#define ZELSCRIPT_FAST_FORMS(X)                                                                                        \
    X(End, End)                                                                                                        \
    /* Direct forms of one instruction. */                                                                             \
    X(PushDirect, Direct, Push)                                                                                        \
    X(AssignDirect, Direct, Assign)                                                                                    \
    X(AssignIntDirect, Direct, AssignInt)                                                                              \
    X(AssignFloatDirect, Direct, AssignFloat)                                                                          \
    X(AssignIndexedDirect, Direct, AssignIndexed)                                                                      \
    X(AssignToResult, Chosen, Assign)     /* ":=" R, x: operand 1 the frame's result */                                \
    X(AssignFromReturned, Chosen, Assign) /* ":=" x, R: operand 2 the returned value */                                \
    X(NegateDirect, Direct, Negate)                                                                                    \
    X(AddDirect, Direct, Add)                                                                                          \
    X(SubDirect, Direct, Sub)                                                                                          \
    X(MulDirect, Direct, Mul)                                                                                          \
    X(DivDirect, Direct, Div)                                                                                          \
    X(ModDirect, Direct, Mod)                                                                                          \
    X(CmpDirect, Direct, Cmp)                                                                                          \
    X(TrueDirect, Direct, True)                                                                                        \
    X(EqualDirect, Direct, Equal)                                                                                      \
    X(NotEqualDirect, Direct, NotEqual)                                                                                \
    X(LessDirect, Direct, Less)                                                                                        \
    X(GreaterDirect, Direct, Greater)                                                                                  \
    X(LessEqualDirect, Direct, LessEqual)                                                                              \
    X(GreaterEqualDirect, Direct, GreaterEqual)                                                                        \
    /* "[]:=" with an index on one side only: into or out of an element of a */                                        \
    /* local array, or of an array reached through a global or a parameter. */                                         \
    X(AssignToLocalElement, Chosen, AssignIndexed)                                                                     \
    X(AssignFromLocalElement, Chosen, AssignIndexed)                                                                   \
    X(AssignToElement, Chosen, AssignIndexed)                                                                          \
    X(AssignFromElement, Chosen, AssignIndexed)                                                                        \
    /* Heads of runs: the compiler's common sequences (an operation into a */                                          \
    /* temporary and its assignment, the for loop's test and step, the test */                                         \
    /* of if and while, the back edge of while, a call with its last */                                                \
    /* argument, its last two or the operation that computes the last, and */                                          \
    /* a return with its value or the operation that computes it). */                                                  \
    X(ForStepUp, Run, CmpDirect, BranchGreaterEqual, AddDirect, Branch)                                                \
    X(ForStepDown, Run, CmpDirect, BranchLessEqual, AddDirect, Branch)                                                 \
    X(AddPushCall, RunReadingDestination, AddDirect, PushDirect, Call)                                                 \
    X(SubPushCall, RunReadingDestination, SubDirect, PushDirect, Call)                                                 \
    X(PushPushCall, Run, PushDirect, PushDirect, Call)                                                                 \
    X(AddReturn, RunReturningLocal, AddDirect, AssignToResult, Return)                                                 \
    X(SubReturn, RunReturningLocal, SubDirect, AssignToResult, Return)                                                 \
    X(MulReturn, RunReturningLocal, MulDirect, AssignToResult, Return)                                                 \
    X(AddAssignBranch, Run, AddDirect, AssignDirect, Branch)                                                           \
    X(SubAssignBranch, Run, SubDirect, AssignDirect, Branch)                                                           \
    X(EqualTrueBranch, RunReadingDestination, EqualDirect, TrueDirect, BranchNotEqual)                                 \
    X(NotEqualTrueBranch, RunReadingDestination, NotEqualDirect, TrueDirect, BranchNotEqual)                           \
    X(LessTrueBranch, RunReadingDestination, LessDirect, TrueDirect, BranchNotEqual)                                   \
    X(GreaterTrueBranch, RunReadingDestination, GreaterDirect, TrueDirect, BranchNotEqual)                             \
    X(LessEqualTrueBranch, RunReadingDestination, LessEqualDirect, TrueDirect, BranchNotEqual)                         \
    X(GreaterEqualTrueBranch, RunReadingDestination, GreaterEqualDirect, TrueDirect, BranchNotEqual)                   \
    X(AddAssign, Run, AddDirect, AssignDirect)                                                                         \
    X(SubAssign, Run, SubDirect, AssignDirect)                                                                         \
    X(MulAssign, Run, MulDirect, AssignDirect)                                                                         \
    X(DivAssign, Run, DivDirect, AssignDirect)                                                                         \
    X(ModAssign, Run, ModDirect, AssignDirect)                                                                         \
    X(AddBranch, Run, AddDirect, Branch)                                                                               \
    X(PopAssignFromReturned, Run, Pop, AssignFromReturned)                                                             \
    X(PushCall, Run, PushDirect, Call)                                                                                 \
    X(ReturnAssigned, Run, AssignToResult, Return)                                                                     \
    X(CmpBranchEqual, Run, CmpDirect, BranchEqual)                                                                     \
    X(CmpBranchNotEqual, Run, CmpDirect, BranchNotEqual)                                                               \
    X(CmpBranchLess, Run, CmpDirect, BranchLess)                                                                       \
    X(CmpBranchGreater, Run, CmpDirect, BranchGreater)                                                                 \
    X(CmpBranchLessEqual, Run, CmpDirect, BranchLessEqual)                                                             \
    X(CmpBranchGreaterEqual, Run, CmpDirect, BranchGreaterEqual)                                                       \
    X(TrueBranchNotEqual, Run, TrueDirect, BranchNotEqual)                                                             \
    /* An operation and its assignment that reads the operation's own local */                                         \
    /* temporary: the value is handed over. */                                                                         \
    X(AddAssignTemporary, Temporary, AddAssign)                                                                        \
    X(SubAssignTemporary, Temporary, SubAssign)                                                                        \
    X(MulAssignTemporary, Temporary, MulAssign)                                                                        \
    X(DivAssignTemporary, Temporary, DivAssign)                                                                        \
    X(ModAssignTemporary, Temporary, ModAssign)                                                                        \
    X(AddAssignBranchTemporary, Temporary, AddAssignBranch)                                                            \
    X(SubAssignBranchTemporary, Temporary, SubAssignBranch)                                                            \
    /* Second operand (the cell after d and a) a global or a constant, */                                              \
    /* whose address the cell holds: read without the tests of its mode. */                                            \
    X(AddDirectGlobal, GlobalOperand, AddDirect)                                                                       \
    X(SubDirectGlobal, GlobalOperand, SubDirect)                                                                       \
    X(MulDirectGlobal, GlobalOperand, MulDirect)                                                                       \
    X(AddAssignTemporaryGlobal, GlobalOperand, AddAssignTemporary)                                                     \
    X(SubAssignTemporaryGlobal, GlobalOperand, SubAssignTemporary)                                                     \
    X(MulAssignTemporaryGlobal, GlobalOperand, MulAssignTemporary)                                                     \
    X(DivAssignTemporaryGlobal, GlobalOperand, DivAssignTemporary)                                                     \
    X(ModAssignTemporaryGlobal, GlobalOperand, ModAssignTemporary)                                                     \
    X(AddPushCallGlobal, GlobalOperand, AddPushCall)                                                                   \
    X(SubPushCallGlobal, GlobalOperand, SubPushCall)                                                                   \
    X(EqualTrueBranchGlobal, GlobalOperand, EqualTrueBranch)                                                           \
    X(NotEqualTrueBranchGlobal, GlobalOperand, NotEqualTrueBranch)                                                     \
    X(LessTrueBranchGlobal, GlobalOperand, LessTrueBranch)                                                             \
    X(GreaterTrueBranchGlobal, GlobalOperand, GreaterTrueBranch)                                                       \
    X(LessEqualTrueBranchGlobal, GlobalOperand, LessEqualTrueBranch)                                                   \
    X(GreaterEqualTrueBranchGlobal, GlobalOperand, GreaterEqualTrueBranch)                                             \
    /* The for loop's run as the compiler writes it. */                                                                \
    X(ForStepUpLocal, LocalCounter, ForStepUp)                                                                         \
    X(ForStepDownLocal, LocalCounter, ForStepDown)

namespace velmar
{

#define ZS_FAST_ENUM_BYTE_CODE(opcode, kind) opcode,
#define ZS_FAST_ENUM_FORM(name, ...) name,
// The fast loop's instruction numbers: the byte code's own, then the forms.
enum class ZelScriptFastOpcode : uint16_t
{
    ZELSCRIPT_FAST_BYTE_CODE(ZS_FAST_ENUM_BYTE_CODE) ZELSCRIPT_FAST_FORMS(ZS_FAST_ENUM_FORM) Count
};
#undef ZS_FAST_ENUM_BYTE_CODE
#undef ZS_FAST_ENUM_FORM

// What a number stands for (ZelScriptFastOpcodeInfo::numbers), and when the
// preparation writes it.
enum class ZelScriptFastFormKind : uint8_t
{
    // The byte code's own numbers: run by the literal handler, or (Plain) by
    // code of the loop's own. They stand for themselves.
    Literal,
    Plain,
    // The cell after the code; it stands for nothing.
    End,
    // The instruction given, when every operand is a local, a global or a
    // parameter: the operand cells hold tagged operands.
    Direct,
    // A direct form of the instruction given that the preparation picks by
    // the operands themselves (an R on one side of ":=", one index of
    // "[]:=").
    Chosen,
    // The head of the run of the instructions given, by the numbers each
    // has alone (a direct form, or Plain); where a run begins another, the
    // longer is listed first. Reading the destination: only where the
    // instruction after the operation reads the operation's destination;
    // returning a local: only where the assignment to the result reads the
    // operation's destination and that is a local.
    Run,
    RunReadingDestination,
    RunReturningLocal,
    // The form given, narrowed, listed after it: where its assignment reads
    // the operation's own local temporary; where its second operand is a
    // global or a constant; where it is a for loop's run of a local counter
    // that the Add takes and writes, stepped by a global or a constant.
    Temporary,
    GlobalOperand,
    LocalCounter,
};

// The numbers of one line of the list, in order.
struct ZelScriptFastNumbers
{
    static constexpr size_t Most = 4;

    template <typename... Numbers>
    constexpr ZelScriptFastNumbers(Numbers... given) : count(sizeof...(given)), of{given...}
    {
        static_assert(sizeof...(given) <= Most, "a form stands for four numbers at most");
    }

    size_t count = 0;
    ZelScriptFastOpcode of[Most] = {};
};

struct ZelScriptFastOpcodeInfo
{
    const char* name;
    ZelScriptFastFormKind kind;
    ZelScriptFastNumbers numbers;
};

// The list's names are ZelScriptFastOpcode's own inside the lambda.
#define ZS_FAST_INFO_BYTE_CODE(opcode, kind) {#opcode, ZelScriptFastFormKind::kind, ZelScriptFastNumbers{}},
#define ZS_FAST_INFO_FORM(name, kind, ...)                                                                             \
    {#name, ZelScriptFastFormKind::kind, [] {                                                                          \
         using enum ZelScriptFastOpcode;                                                                               \
         return ZelScriptFastNumbers{__VA_ARGS__};                                                                     \
     }()},
// ZELSCRIPT-FAST-INFOS: one row per ZelScriptFastOpcode, in number order.
inline constexpr ZelScriptFastOpcodeInfo ZelScriptFastOpcodeInfos[] = {
    ZELSCRIPT_FAST_BYTE_CODE(ZS_FAST_INFO_BYTE_CODE) ZELSCRIPT_FAST_FORMS(ZS_FAST_INFO_FORM)};
#undef ZS_FAST_INFO_BYTE_CODE
#undef ZS_FAST_INFO_FORM

constexpr size_t ZelScriptFastOpcodeCount = static_cast<size_t>(ZelScriptFastOpcode::Count);

constexpr const ZelScriptFastOpcodeInfo& GetZelScriptFastOpcodeInfo(ZelScriptFastOpcode id)
{
    return ZelScriptFastOpcodeInfos[static_cast<size_t>(id)];
}

// ---- the list's rules, checked as it is compiled --------------------------------

#define ZS_FAST_CHECK_BYTE_CODE(opcode, kind)                                                                          \
    static_assert(static_cast<size_t>(ZelScriptFastOpcode::opcode) == static_cast<size_t>(ZelScriptOpcodeId::opcode),  \
                  "the byte code's lines are the instruction set's opcodes in number order");
ZELSCRIPT_FAST_BYTE_CODE(ZS_FAST_CHECK_BYTE_CODE)
#undef ZS_FAST_CHECK_BYTE_CODE
static_assert(static_cast<size_t>(ZelScriptFastOpcode::End) == ZelScriptOpcodeCount,
              "one byte code line per opcode of the instruction set");
static_assert(sizeof(ZelScriptFastOpcodeInfos) / sizeof(ZelScriptFastOpcodeInfos[0]) == ZelScriptFastOpcodeCount,
              "one info row per fast opcode");

namespace ZelScriptFastListRules
{
constexpr ZelScriptFastFormKind KindOf(ZelScriptFastOpcode id)
{
    return GetZelScriptFastOpcodeInfo(id).kind;
}

constexpr bool IsRun(ZelScriptFastFormKind kind)
{
    return kind == ZelScriptFastFormKind::Run || kind == ZelScriptFastFormKind::RunReadingDestination ||
           kind == ZelScriptFastFormKind::RunReturningLocal;
}

constexpr bool IsNarrowing(ZelScriptFastFormKind kind)
{
    return kind == ZelScriptFastFormKind::Temporary || kind == ZelScriptFastFormKind::GlobalOperand ||
           kind == ZelScriptFastFormKind::LocalCounter;
}

// Whether the run of a begins the run of b (or is it).
constexpr bool Begins(const ZelScriptFastNumbers& a, const ZelScriptFastNumbers& b)
{
    if (a.count > b.count)
    {
        return false;
    }
    for (size_t i = 0; i < a.count; ++i)
    {
        if (a.of[i] != b.of[i])
        {
            return false;
        }
    }
    return true;
}

// Every line stands for what its kind says: a direct form for an
// instruction the loop hands to the literal handler, one each; a run for
// two or more numbers that instructions have alone, never after a run it
// begins; a narrowing for one form listed above it (so that one pass in
// number order narrows a narrowed form again).
constexpr bool Holds()
{
    for (size_t i = 0; i < ZelScriptFastOpcodeCount; ++i)
    {
        const ZelScriptFastOpcodeInfo& info = ZelScriptFastOpcodeInfos[i];
        const ZelScriptFastNumbers& numbers = info.numbers;
        switch (info.kind)
        {
        case ZelScriptFastFormKind::Literal:
        case ZelScriptFastFormKind::Plain:
            if (i >= ZelScriptOpcodeCount || numbers.count != 0)
            {
                return false;
            }
            break;
        case ZelScriptFastFormKind::End:
            if (i != ZelScriptOpcodeCount || numbers.count != 0)
            {
                return false;
            }
            break;
        case ZelScriptFastFormKind::Direct:
        case ZelScriptFastFormKind::Chosen:
            if (numbers.count != 1 || KindOf(numbers.of[0]) != ZelScriptFastFormKind::Literal)
            {
                return false;
            }
            for (size_t j = 0; j < i && info.kind == ZelScriptFastFormKind::Direct; ++j)
            {
                if (ZelScriptFastOpcodeInfos[j].kind == ZelScriptFastFormKind::Direct &&
                    ZelScriptFastOpcodeInfos[j].numbers.of[0] == numbers.of[0])
                {
                    return false;
                }
            }
            break;
        case ZelScriptFastFormKind::Run:
        case ZelScriptFastFormKind::RunReadingDestination:
        case ZelScriptFastFormKind::RunReturningLocal:
            if (numbers.count < 2)
            {
                return false;
            }
            for (size_t k = 0; k < numbers.count; ++k)
            {
                const ZelScriptFastFormKind alone = KindOf(numbers.of[k]);
                if (alone != ZelScriptFastFormKind::Direct && alone != ZelScriptFastFormKind::Chosen &&
                    alone != ZelScriptFastFormKind::Plain)
                {
                    return false;
                }
            }
            for (size_t j = 0; j < i; ++j)
            {
                if (IsRun(ZelScriptFastOpcodeInfos[j].kind) && Begins(ZelScriptFastOpcodeInfos[j].numbers, numbers))
                {
                    return false;
                }
            }
            break;
        case ZelScriptFastFormKind::Temporary:
        case ZelScriptFastFormKind::GlobalOperand:
        case ZelScriptFastFormKind::LocalCounter:
            if (numbers.count != 1 || static_cast<size_t>(numbers.of[0]) >= i ||
                static_cast<size_t>(numbers.of[0]) <= ZelScriptOpcodeCount)
            {
                return false;
            }
            break;
        }
    }
    return true;
}
} // namespace ZelScriptFastListRules

static_assert(ZelScriptFastListRules::Holds(), "every line of ZELSCRIPT-FAST-FORMS stands for what its kind says");

} // namespace velmar
