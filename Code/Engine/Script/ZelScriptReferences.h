// ZelScriptReferences: what the compiler leaves for the linker to settle.
//
// A world's script files are compiled one after the other, and a function
// may name a global or call a function that a later file defines. Where the
// compiler cannot settle such a name it writes a placeholder and records
// one of these; ZelScriptLinker::Link completes the byte code from them
// once every file is compiled.
//
//   ZelScriptVariableReference  an operand naming a global that did not
//                               exist yet (its word is 0, its mode 1)
//   ZelScriptLocalReference     a call whose value is used: the result
//                               temporary takes the callee's result kind
//   ZelScriptFunctionReference  a Call of a function not registered yet
//                               (its function word is 0)
//
// Records that name a ZelScriptFunction by pointer are only valid while that
// function lives: the linker's lists are emptied by every link, by every
// failed compile and at the start of every load, before the functions of a
// failed world can be released.
#pragma once

#include "Foundation/String.h"

#include <cstdint>

namespace velmar
{

class ZelScriptFunction;

struct ZelScriptVariableReference
{
    // As resolved: "a", or "a[3]" for a folded literal subscript.
    String name;
    ZelScriptFunction* function = nullptr;
    // Byte offset of the instruction word in the function's code.
    int32_t instructionPosition = 0;
    // 0 to 3: which operand's mode bits to set.
    int32_t operandPosition = 0;
    // Byte offset of the operand word from the instruction word.
    int32_t operandOffset = 0;
    int32_t line = 0;
    // The operand must be an int or float variable.
    bool numeric = false;
};

struct ZelScriptLocalReference
{
    // Index of the result temporary in the calling function's local kinds.
    int32_t slot = 0;
    String callingFunction;
    String calledFunction;
    int32_t line = 0;
};

struct ZelScriptFunctionReference
{
    String calledFunction;
    int32_t argumentCount = 0;
    ZelScriptFunction* callingFunction = nullptr;
    // Byte offset of the Call's function word in the calling function's code.
    int32_t wordPosition = 0;
    int32_t line = 0;
};

} // namespace velmar
