// ZelScriptPreparedCode: a function's byte code made ready to run.
//
// The stored byte code keeps 32-bit words (see ZelScriptByteCode.h), and the
// words that name a Variable or a function hold ResourceManager handles.
// Preparing turns the code once into cells of pointer width, one cell per
// word at the same position (cell i is the word at byte offset 4 i), so a
// code offset in bytes stays the same number it is in the stored code:
//   - a mode-1 operand cell holds the resolved Variable*;
//   - a Call cell holds the resolved ZelScriptFunction*;
//   - the first cell of an inline text holds a pointer to the text, kept by
//     the prepared code (the text's own words stay as they were);
//   - a branch cell holds its distance in cells;
//   - every other cell holds its word unchanged.
// One extra cell after the code holds an instruction word that no opcode
// has, so that running off the end of a function halts instead of reading
// past its code.
//
// Preparing checks the code as well, so the processor need not check on
// every instruction: every opcode exists, every instruction's words lie in
// the code, each text ends inside it, each handle names a live object of
// the right kind, each branch lands on the start of an instruction (or on
// the end), local slots lie in the function's own locals and argument
// offsets in its parameters. A failure names the byte offset and the cause.
//
// The cells refer to other resources by pointer: the code must be prepared
// again (ZelScriptFunction::SetCode drops it) whenever one of them may have
// been deleted, which a world's release does to its functions and globals
// together.
#pragma once

#include "Foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace velmar
{

class Variable;
class ZelScriptFunction;

union ZelScriptCell
{
    uint32_t word;
    int32_t value;
    float number;
    Variable* variable;
    ZelScriptFunction* function;
    const String* text;
};

class ZelScriptPreparedCode
{
public:
    // The instruction word of the cell after the end: opcode 0xFFFF.
    static constexpr uint32_t EndWord = 0xFFFFu;

    // Builds the cells from the function's code, locals and parameters; on
    // failure leaves the prepared code empty and writes why into error.
    bool Prepare(const ZelScriptFunction& function, String& error);
    void Clear();

    bool IsEmpty() const { return cells.empty(); }
    const ZelScriptCell* GetCells() const { return cells.data(); }
    // Cells of the code, without the one after the end.
    size_t GetCodeCellCount() const { return cells.empty() ? 0 : cells.size() - 1; }

private:
    std::vector<ZelScriptCell> cells;
    // The texts of ":=String"; a deque keeps them in place as it grows.
    std::deque<String> texts;
};

} // namespace velmar
