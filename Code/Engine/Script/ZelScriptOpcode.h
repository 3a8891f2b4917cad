// ZelScriptOpcode: one entry of the instruction set.
//
// A handler executes one instruction on the running processor: the
// instruction word is in ZelScriptProcessor::GetInstruction and the code
// position already points behind it, at the first operand word. The
// processor's own loop dispatches by a switch on the opcode number and does
// not go through the handlers; the handlers run the same code one
// instruction at a time, for tools and tests that step through byte code.
#pragma once

#include "Foundation/String.h"

#include <cstdint>

namespace velmar
{

class ZelScriptProcessor;

using ZelScriptOpcodeHandler = void (*)(ZelScriptProcessor& processor);

struct ZelScriptOpcode
{
    String name;
    int32_t number = 0;
    ZelScriptOpcodeHandler handler = nullptr;
};

} // namespace velmar
