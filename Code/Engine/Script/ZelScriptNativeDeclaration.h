// ZelScriptNativeDeclaration: one native function as a row of data, and the
// routine that declares a table of such rows in the function registry.
//
// The script function library keeps its natives in per-family tables of
// rows (name, handler, result kind, parameters) and replays them in
// registration order; declaring a row is the three steps every native goes
// through: Create (name, empty type name), SetHandler (handler, result
// kind), then AddArguments per run of equal parameters.
//
// Parameters are written as a short signature, one token per parameter run,
// separated by single spaces (an empty text: no parameters):
//
//     token   := [count "*"] kind [ "[" size "]" | "[]" ]
//     kind    := "i" int | "f" float | "s" string | "a" any
//     size    := the array size: 2, 3, 9, 16 for Vector2, Vector3, Matrix3,
//                Matrix4, or another positive size; "[]" is -1 (any size)
//
//     "f f f"           three floats              (Clamp)
//     "a[] a i"         any array, any value, int (ArrayFindFirst)
//     "f[16] 16*f"      a Matrix4, then sixteen floats (SetMatrix4)
//
// The constructor is consteval: a table row with a malformed signature, a
// null handler or a result kind other than int, float, string or none does
// not compile. Only the number of parameters binds scripts (the compiler and
// the linker count them); kinds and sizes document what the handler reads.
//
// Declaring refuses a name that the registry already holds (natives and
// compiled functions share one namespace): the first declaration stays, the
// second is logged as an error and not registered.
#pragma once

#include "Foundation/VariableType.h"
#include "Script/ZelScriptNative.h"

#include <cstdint>
#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

// One run of equal parameters of a signature.
struct ZelScriptParameterRun
{
    int32_t count;
    VariableType kind;
    int32_t arraySize;
};

class ZelScriptNativeDeclaration
{
public:
    // The longest run of parameters a signature token may give.
    static constexpr int32_t MaxRunCount = 64;

    consteval ZelScriptNativeDeclaration(const char* functionName, ZelScriptNativeHandler functionHandler,
                                         VariableType resultKind, const char* signature)
        : name(functionName), handler(functionHandler), result(resultKind), parameters(signature)
    {
        if (functionName == nullptr || functionName[0] == '\0')
        {
            Reject("a native needs a name");
        }
        if (functionHandler == nullptr)
        {
            Reject("a native needs a handler");
        }
        if (resultKind != VariableType::Int && resultKind != VariableType::Float &&
            resultKind != VariableType::String && resultKind != VariableType::Undefined)
        {
            Reject("a native returns int, float, string or nothing");
        }
        if (!IsValidSignature(signature))
        {
            Reject("malformed parameter signature");
        }
    }

    const char* GetName() const { return name; }
    ZelScriptNativeHandler GetHandler() const { return handler; }
    VariableType GetResultKind() const { return result; }
    const char* GetSignature() const { return parameters; }

    // The number of parameters the signature gives.
    int32_t GetParameterCount() const;

    // Calls visit (run) for each run of the signature, first to last.
    template <typename Visit>
    void ForEachRun(Visit visit) const
    {
        const char* cursor = parameters;
        ZelScriptParameterRun run{};
        while (NextRun(cursor, run))
        {
            visit(run);
        }
    }

    // Create, SetHandler and the parameter runs. False (and an error line in
    // the log) when the name is taken; the registry is then unchanged.
    bool Declare(ZelScriptFunctionContainer& functions) const;

    // Declares each row in order; returns how many were declared.
    static int32_t DeclareAll(ZelScriptFunctionContainer& functions,
                              std::span<const ZelScriptNativeDeclaration> rows);

    // The grammar above; usable at compile time.
    static constexpr bool IsValidSignature(const char* signature)
    {
        if (signature == nullptr)
        {
            return false;
        }
        const char* cursor = signature;
        ZelScriptParameterRun run{};
        bool valid = true;
        while (*cursor != '\0')
        {
            if (!ParseRun(cursor, run))
            {
                valid = false;
                break;
            }
            if (*cursor == ' ')
            {
                ++cursor;
                if (*cursor == '\0')
                {
                    valid = false; // a trailing blank
                    break;
                }
            }
            else if (*cursor != '\0')
            {
                valid = false;
                break;
            }
        }
        return valid;
    }

private:
    // Not constexpr: reaching it in a consteval constructor stops the build
    // with the reason in the diagnostic.
    static void Reject(const char* reason);

    static constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Reads a decimal number of at most four digits.
    static constexpr bool ParseNumber(const char*& cursor, int32_t& value)
    {
        if (!IsDigit(*cursor))
        {
            return false;
        }
        value = 0;
        int digits = 0;
        while (IsDigit(*cursor))
        {
            if (++digits > 4)
            {
                return false;
            }
            value = value * 10 + (*cursor - '0');
            ++cursor;
        }
        return true;
    }

    // One token at cursor; leaves cursor after it.
    static constexpr bool ParseRun(const char*& cursor, ZelScriptParameterRun& run)
    {
        run.count = 1;
        run.arraySize = 0;
        if (IsDigit(*cursor))
        {
            if (!ParseNumber(cursor, run.count) || *cursor != '*' || run.count < 1 || run.count > MaxRunCount)
            {
                return false;
            }
            ++cursor;
        }
        switch (*cursor)
        {
        case 'i':
            run.kind = VariableType::Int;
            break;
        case 'f':
            run.kind = VariableType::Float;
            break;
        case 's':
            run.kind = VariableType::String;
            break;
        case 'a':
            run.kind = VariableType::Undefined;
            break;
        default:
            return false;
        }
        ++cursor;
        if (*cursor == '[')
        {
            ++cursor;
            if (*cursor == ']')
            {
                run.arraySize = -1;
            }
            else if (!ParseNumber(cursor, run.arraySize) || run.arraySize < 1 || *cursor != ']')
            {
                return false;
            }
            ++cursor;
        }
        return true;
    }

    // The next run of a valid signature; false at its end.
    static bool NextRun(const char*& cursor, ZelScriptParameterRun& run);

    const char* name;
    ZelScriptNativeHandler handler;
    VariableType result;
    const char* parameters;
};

} // namespace velmar
