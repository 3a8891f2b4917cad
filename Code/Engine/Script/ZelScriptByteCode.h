// ZelScriptByteCode: the encoding of compiled ZelScript, shared by the
// compiler, the linker and the processor.
//
// Byte code is a sequence of 32-bit little-endian words. An instruction is
// one instruction word followed by its operand words, in operand order, and
// then by its raw words (the opcode's own data, which carry no mode):
//
//     bits  0-15  opcode number (ZelScriptOpcodeId), the opcode table index
//     bits 16-17  ZelScriptOperandMode of operand 1
//     bits 18-19  mode of operand 2
//     bits 20-21  mode of operand 3
//     bits 22-23  mode of operand 4
//     bits 24-31  0
//
// Operand modes (an operand in modes 0, 1 and 2 has one word, mode 3 none):
//     0 Local     signed slot w: value-stack slot localBase + w + 1
//     1 Global    the handle of a Variable in the ResourceManager (globals,
//                 built-in constants); written by the compiler or the linker
//     2 Argument  signed offset w: argument-stack entry argumentBase + w
//                 (parameter k of n has w = k - (n - 1))
//     3 Result    no word: as operand 1 the frame's result, as operands 2-4
//                 the processor's returnValue
//
// The program is 64-bit while the words stay 32 bits wide (code sizes, word
// counts and branch distances are part of what the compiler and scripts
// see), so the words that name an object hold its ResourceManager handle:
// the mode-1 operand (a Variable) and the Call word (a ZelScriptFunction).
// ZelScriptPreparedCode resolves them once, before the code first runs.
//
// Raw words: the integer of ":=Int"; the float bits of ":=Float"; the
// inline text of ":=String" (the characters, a zero and zero fill to the
// next multiple of 4: a text of length L takes (L + 4) & ~3 bytes); the
// callee handle of Call; the count of Pop; the byte distance of a branch,
// counted from the end of its own word.
//
// "[]:=" has indexed operands: operand 1 with operand 2 as its index, and
// operand 3 with operand 4. After a base in modes 0-2 comes the index
// operand's word; the word -1 with the index in mode 0 means "no index".
// A base in mode 3 is the operand itself and has no index word at all.
//
// The opcode numbers are the order of registration in the opcode table and
// fix the byte code; never reorder them. Each opcode's effect is given in
// the enum below (d is operand 1, a operand 2, b operand 3; F, I and T are
// the float, int and truth values; see ZelScriptProcessor.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmar
{

enum class ZelScriptOpcodeId : uint16_t
{
    Push = 0,               // a: append a reference to a to the argument stack
    Pop = 1,                // raw n: remove n arguments, stopping when empty
    Assign = 2,             // ":="      d, a: d takes a's value under d's kind
    AssignInt = 3,          // ":=Int"   d, raw int: store int
    AssignFloat = 4,        // ":=Float" d, raw float: store float
    AssignString = 5,       // ":=String" d, raw text: SetText under d's kind
    AssignComparison = 6,   // ":=CR"    d: store int comparison
    AssignIndexed = 7,      // "[]:="    d, index, a, index: element := element
    Call = 8,               // raw function handle: call it
    Return = 9,             // leave the current function
    Negate = 10,            // "-"       d, a: store float -F(a)
    Add = 11,               // d, a, b: int d: I(a) + I(b), else float F(a) + F(b)
    Sub = 12,               // as Add with a - b
    Mul = 13,               // as Add with a x b
    Div = 14,               // as Add with a / b, int form truncating
    Mod = 15,               // int: remainder with a's sign; float: a - b floor(a / b)
    Cmp = 16,               // a, b: comparison := sign of F(a) - F(b) (as a float)
    AssignCmp = 17,         // "=Cmp"    d, a, b: store float F(a) - F(b)
    True = 18,              // a: comparison := 0 when T(a), else 1
    Equal = 19,             // "="  d, a, b: 1 when |F(a) - F(b)| <= 1e-6 (double)
    NotEqual = 20,          // "!=" d, a, b: the opposite
    Less = 21,              // "<"  d, a, b: 1 when F(a) < F(b) - 1e-6
    Greater = 22,           // ">"  d, a, b: 1 when F(a) > F(b) + 1e-6
    LessEqual = 23,         // "<=" d, a, b: 1 when F(a) < F(b) + 1e-6
    GreaterEqual = 24,      // ">=" d, a, b: 1 when F(a) > F(b) - 1e-6
    Or = 25,                // d, a, b: store int T(a) or T(b)
    And = 26,               // d, a, b: store int T(a) and T(b)
    Xor = 27,               // d, a, b: store int T(a) != T(b)
    Not = 28,               // d, a: store int not T(a)
    BitOr = 29,             // "|" d, a, b: store int I(a) | I(b)
    BitAnd = 30,            // "&" d, a, b: store int I(a) & I(b)
    BitXor = 31,            // "^" d, a, b: store int I(a) ^ I(b)
    Zero = 32,              // d: store int 0
    One = 33,               // d: store int 1
    Branch = 34,            // raw offset: jump
    BranchEqual = 35,       // jump when comparison = 0
    BranchNotEqual = 36,    // jump when comparison != 0
    BranchLess = 37,        // jump when comparison < 0
    BranchGreater = 38,     // jump when comparison > 0
    BranchLessEqual = 39,   // jump when comparison <= 0
    BranchGreaterEqual = 40 // jump when comparison >= 0
};

constexpr size_t ZelScriptOpcodeCount = 41;

enum class ZelScriptOperandMode : uint32_t
{
    Local = 0,
    Global = 1,
    Argument = 2,
    Result = 3,
};

// What an opcode reads after its operands.
enum class ZelScriptRawWord : uint8_t
{
    None,
    Int,      // one word, a signed integer
    Float,    // one word, float bits
    Text,     // (L + 4) & ~3 bytes of zero-terminated text
    Function, // one word, a ZelScriptFunction handle
    Count,    // one word, an unsigned count (Pop)
    Offset,   // one word, a signed byte distance from the end of the word
};

// How an opcode's operands are read.
enum class ZelScriptOperandLayout : uint8_t
{
    Plain,   // operandCount operands, each decoded by its mode
    Indexed, // "[]:=": base, index, base, index (see the head comment)
};

struct ZelScriptOpcodeInfo
{
    const char* name;
    uint8_t operandCount;
    ZelScriptOperandLayout layout;
    ZelScriptRawWord raw;
};

// ZELSCRIPT-OPCODES: one row per ZelScriptOpcodeId, in number order.
inline constexpr ZelScriptOpcodeInfo ZelScriptOpcodeInfos[] = {
    {"Push", 1, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Pop", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Count},
    {":=", 2, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {":=Int", 1, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Int},
    {":=Float", 1, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Float},
    {":=String", 1, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Text},
    {":=CR", 1, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"[]:=", 4, ZelScriptOperandLayout::Indexed, ZelScriptRawWord::None},
    {"Call", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Function},
    {"Return", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"-", 2, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Add", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Sub", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Mul", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Div", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Mod", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Cmp", 2, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"=Cmp", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"True", 1, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"=", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"!=", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"<", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {">", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"<=", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {">=", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Or", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"And", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Xor", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Not", 2, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"|", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"&", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"^", 3, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Zero", 1, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"One", 1, ZelScriptOperandLayout::Plain, ZelScriptRawWord::None},
    {"Branch", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Offset},
    {"BranchEqual", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Offset},
    {"BranchNotEqual", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Offset},
    {"BranchLess", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Offset},
    {"BranchGreater", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Offset},
    {"BranchLessEqual", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Offset},
    {"BranchGreaterEqual", 0, ZelScriptOperandLayout::Plain, ZelScriptRawWord::Offset},
};
static_assert(sizeof(ZelScriptOpcodeInfos) / sizeof(ZelScriptOpcodeInfos[0]) == ZelScriptOpcodeCount,
              "one info row per opcode");
static_assert(static_cast<size_t>(ZelScriptOpcodeId::BranchGreaterEqual) + 1 == ZelScriptOpcodeCount,
              "the last opcode closes the numbering");

// Word sizes; every advance of a code position adds one of them.
constexpr int32_t ZelScriptInstructionSize = 4;
constexpr int32_t ZelScriptOperandSize = 4;

// The index word of "[]:=" that says "no index" (with the index in mode 0).
constexpr int32_t ZelScriptNoIndexWord = -1;

inline const ZelScriptOpcodeInfo& GetZelScriptOpcodeInfo(ZelScriptOpcodeId id)
{
    return ZelScriptOpcodeInfos[static_cast<size_t>(id)];
}

// The mode of operand 1 to 4 of an instruction word.
constexpr ZelScriptOperandMode GetZelScriptOperandMode(uint32_t instruction, int operand)
{
    return static_cast<ZelScriptOperandMode>((instruction >> (16 + 2 * (operand - 1))) & 3u);
}

constexpr uint32_t MakeZelScriptInstruction(ZelScriptOpcodeId id,
                                            ZelScriptOperandMode mode1 = ZelScriptOperandMode::Local,
                                            ZelScriptOperandMode mode2 = ZelScriptOperandMode::Local,
                                            ZelScriptOperandMode mode3 = ZelScriptOperandMode::Local,
                                            ZelScriptOperandMode mode4 = ZelScriptOperandMode::Local)
{
    return static_cast<uint32_t>(id) | (static_cast<uint32_t>(mode1) << 16) |
           (static_cast<uint32_t>(mode2) << 18) | (static_cast<uint32_t>(mode3) << 20) |
           (static_cast<uint32_t>(mode4) << 22);
}

// Bytes that ":=String" takes for a text of length L.
constexpr int32_t ZelScriptInlineTextSize(int32_t length)
{
    return (length + 4) & ~3;
}

} // namespace velmar
