// ZelScriptToken: one token of a ZelScript source line, as the compiler
// sees it.
//
// The definition-file parser cuts a line into words, numbers, strings,
// operators and separators (ScriptToken); the compiler's tokeniser sorts
// those into the kinds below. The kind codes are fixed: the compiler's
// tables (operator precedence, operator opcodes) are indexed by them.
//
// A few kinds are given by context rather than by the text:
//   - a word right after "function" is a FunctionName, and so is a name that
//     the expression preparation finds right before a "(";
//   - "(" and ")" are CallOpen/CallClose on a "function" line and around a
//     call's arguments, Open/Close around a plain sub-expression;
//   - UnaryMinus is never produced by the tokeniser: a "-" becomes unary
//     only when the postfix evaluation finds a single operand for it.
// The type words "integer", "float" and "string" have "constant_" forms
// that give the same kinds with the constant flag set. "MAX_ARRAY_SIZE" is
// an integer literal worth 8192 whose text stays the word.
#pragma once

#include "Foundation/String.h"

#include <cstdint>

namespace velmar
{

enum class ZelScriptTokenKind : int32_t
{
    TypeInteger = 0,
    TypeFloat = 1,
    TypeString = 2,
    Function = 3,
    Return = 4,
    If = 5,
    Else = 6,
    ElseIf = 7,
    For = 8,
    From = 9,
    To = 10,
    Step = 11,
    While = 12,
    IntegerLiteral = 13,
    FloatLiteral = 14,
    StringLiteral = 15,
    Equal = 16,        // "="
    NotEqual = 17,     // "!="
    Less = 18,         // "<"
    Greater = 19,      // ">"
    LessEqual = 20,    // "<="
    GreaterEqual = 21, // ">="
    UnaryMinus = 22,
    Plus = 23,         // "+"
    Minus = 24,        // "-"
    Multiply = 25,     // "*"
    Divide = 26,       // "/"
    Modulo = 27,       // "%"
    Or = 28,
    And = 29,
    Xor = 30,
    Not = 31,
    BitOr = 32,        // "|"
    BitAnd = 33,       // "&"
    BitXor = 34,       // "^"
    Assign = 35,       // ":="
    Comma = 36,
    CallOpen = 37,
    CallClose = 38,
    Open = 39,
    Close = 40,
    SubscriptOpen = 41,  // "["
    SubscriptClose = 42, // "]"
    FunctionName = 43,
    Name = 44,
};

// The operators run from Equal to BitXor; the tables of operators are
// indexed by kind - FirstOperator.
constexpr int32_t ZelScriptFirstOperator = static_cast<int32_t>(ZelScriptTokenKind::Equal);
constexpr int32_t ZelScriptLastOperator = static_cast<int32_t>(ZelScriptTokenKind::BitXor);
constexpr int32_t ZelScriptOperatorCount = ZelScriptLastOperator - ZelScriptFirstOperator + 1;

struct ZelScriptToken
{
    ZelScriptTokenKind kind = ZelScriptTokenKind::Name;
    String text;
    // The value of an integer literal (truncated toward zero) ...
    int32_t intValue = 0;
    // ... and of a float literal, in single precision.
    float floatValue = 0.0f;
    // A "constant_" type word.
    bool constant = false;
    // For a FunctionName in an expression: the number of arguments that the
    // expression preparation counted.
    int32_t argumentCount = 0;

    bool Is(ZelScriptTokenKind k) const { return kind == k; }
    bool IsTypeWord() const
    {
        return kind == ZelScriptTokenKind::TypeInteger || kind == ZelScriptTokenKind::TypeFloat ||
               kind == ZelScriptTokenKind::TypeString;
    }
    bool IsLiteral() const
    {
        return kind == ZelScriptTokenKind::IntegerLiteral || kind == ZelScriptTokenKind::FloatLiteral ||
               kind == ZelScriptTokenKind::StringLiteral;
    }
    bool IsNumberLiteral() const
    {
        return kind == ZelScriptTokenKind::IntegerLiteral || kind == ZelScriptTokenKind::FloatLiteral;
    }
    bool IsOperator() const
    {
        const auto k = static_cast<int32_t>(kind);
        return k >= ZelScriptFirstOperator && k <= ZelScriptLastOperator;
    }
};

} // namespace velmar
