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

#include <cstdint>

namespace velmar
{

class ZelScriptFunction;

struct ZelScriptCallFrame
{
    ZelScriptFunction* function = nullptr;
    int32_t argumentBase = -1;
    int32_t localBase = -1;
    int32_t codeOffset = 0;
    Variable result;
};

} // namespace velmar
