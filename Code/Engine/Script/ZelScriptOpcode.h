// ZelScriptOpcode: one entry of the instruction set.
//
// A handler executes one instruction on the running processor: the
// instruction word is in ZelScriptProcessor::GetInstruction and the code
// position already points behind it, at the first operand word. Each
// handler runs the processor's literal code of its instruction
// (ZelScriptProcessor::InterpretLiteral), for tools and tests that step
// through byte code and for the reference path, which runs whole scripts
// through the table (ZelScriptExecution::Reference). The processor's fast
// loop runs code prepared for it instead and does not go through the
// handlers; tests run scripts both ways and compare the results.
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
