// ZelScriptCompiler: code emission. Instruction words with their operand
// modes, operand words (and the references left to the linker), raw words,
// branches and their back-patching, and the instruction sequences of
// assignments, operations and calls. The encoding is ZelScriptByteCode.h.
#include "Script/ZelScriptCompiler.h"

#include "Foundation/Variable.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptLinker.h"

#include <cstring>

namespace velmar
{

namespace
{

using Kind = ZelScriptTokenKind;

// Bytes are combined lowest first, the order EmitWord and WriteInt use, so FC FF FF FF reads back
// as -4. Nothing is checked here: at + 3 must lie inside the code.
int32_t ReadInt(const std::vector<uint8_t>& code, size_t at)
{
    const uint32_t word = static_cast<uint32_t>(code[at]) | (static_cast<uint32_t>(code[at + 1]) << 8) |
                          (static_cast<uint32_t>(code[at + 2]) << 16) | (static_cast<uint32_t>(code[at + 3]) << 24);
    return static_cast<int32_t>(word);
}

// Overwrites four bytes in place and does not grow the code, so the word must already have been
// emitted; PatchBranch checks this before it calls.
void WriteInt(std::vector<uint8_t>& code, size_t at, int32_t value)
{
    const auto word = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
    {
        code[at + i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

} // namespace

// ---- words ---------------------------------------------------------------------------

void ZelScriptCompiler::EmitWord(uint32_t word)
{
    for (int i = 0; i < 4; ++i)
    {
        code.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
}

void ZelScriptCompiler::EmitFloat(float value)
{
    uint32_t bits = 0;
    // The bit pattern is copied, because a cast would convert the number: 1.5 has to be stored as
    // 3FC00000, not as 1.
    std::memcpy(&bits, &value, sizeof(bits));
    EmitWord(bits);
}

void ZelScriptCompiler::EmitZeros(size_t count)
{
    code.insert(code.end(), count, 0);
}

void ZelScriptCompiler::EmitString(const String& text)
{
    // The characters, a zero and zero fill to the next whole word.
    const auto length = static_cast<int32_t>(text.Length());
    code.insert(code.end(), text.GetText(), text.GetText() + length);
    // Five characters take eight bytes, so three zeros follow them; the fill keeps the next
    // instruction on a word boundary.
    EmitZeros(static_cast<size_t>(ZelScriptInlineTextSize(length) - length));
}

// ---- instructions and operands ------------------------------------------------------

void ZelScriptCompiler::EmitOpcode(ZelScriptOpcodeId id, std::initializer_list<ZelScriptOperandMode> modes)
{
    EmitOpcodeNumber(opcodeNumbers[static_cast<size_t>(id)], modes);
}

// Packs the instruction word: the opcode number in bits 0 to 15, then two bits per operand mode,
// the first operand at bits 16 and 17. Number 5 with modes 1 and 3 gives 5 + (1 << 16) + (3 << 18)
// = 0x000D0005. A mode has to fit in two bits, or it would run into its neighbour.
void ZelScriptCompiler::EmitOpcodeNumber(int32_t number, std::initializer_list<ZelScriptOperandMode> modes)
{
    uint32_t word = static_cast<uint32_t>(number) & 0xFFFFu;
    uint32_t shift = 16;
    for (ZelScriptOperandMode mode : modes)
    {
        word |= static_cast<uint32_t>(mode) << shift;
        shift += 2;
    }
    // Taken before the word goes out, since EmitOperand measures its operand offsets from the
    // start of the instruction.
    instructionStart = static_cast<int32_t>(code.size());
    EmitWord(word);
    ++instructionCount;
    // EmitFinalReturn reads this instead of the last bytes of code, which may be an operand word
    // or inline text.
    lastInstruction = word;
}

bool ZelScriptCompiler::EmitOperand(const Operand& operand, int32_t position, bool numeric)
{
    if (operand.mode == ZelScriptOperandMode::Result)
    {
        return true;
    }
    if (operand.pending)
    {
        ZelScriptLinker* linker = Linker();
        if (linker == nullptr)
        {
            return false;
        }
        ZelScriptVariableReference reference;
        reference.name = operand.pendingName;
        reference.function = function;
        reference.instructionPosition = instructionStart;
        reference.operandPosition = position;
        // Bytes from the instruction word to this operand's word, taken before the placeholder is
        // written: 4 for the first operand, 8 for the second if the first has a word of its own.
        reference.operandOffset = static_cast<int32_t>(code.size()) - instructionStart;
        reference.line = line;
        reference.numeric = numeric;
        linker->AddVariableReference(reference);
        // The zero holds the place, so positions and branch offsets computed after it stay right
        // when the linker fills it in.
        EmitWord(0);
        return true;
    }
    EmitWord(static_cast<uint32_t>(operand.word));
    return true;
}

bool ZelScriptCompiler::EmitInstruction(ZelScriptOpcodeId id, std::initializer_list<OperandUse> operands)
{
    return EmitInstructionNumber(opcodeNumbers[static_cast<size_t>(id)], operands);
}

bool ZelScriptCompiler::EmitInstructionNumber(int32_t number, std::initializer_list<OperandUse> operands)
{
    // The modes are gathered in a first pass because the instruction word precedes its operands.
    // The array limits an instruction to four operands, and places left over are encoded as Local.
    ZelScriptOperandMode modes[4] = {ZelScriptOperandMode::Local, ZelScriptOperandMode::Local,
                                     ZelScriptOperandMode::Local, ZelScriptOperandMode::Local};
    size_t count = 0;
    for (const OperandUse& use : operands)
    {
        modes[count++] = use.operand.mode;
    }
    EmitOpcodeNumber(number, {modes[0], modes[1], modes[2], modes[3]});
    int32_t position = 0;
    for (const OperandUse& use : operands)
    {
        // The position counts operands, not words: a Result operand uses up a number though it
        // writes nothing.
        if (!EmitOperand(use.operand, position++, use.numeric))
        {
            return false;
        }
    }
    return true;
}

// ---- branches ----------------------------------------------------------------------

int32_t ZelScriptCompiler::EmitBranch(ZelScriptOpcodeId id, int32_t distance)
{
    // The branch is known by the position of its instruction word, and the caller gives the
    // distance from there. With four bytes each for instruction and offset, a distance of 20 is
    // stored as 12, and a distance of 8, the instruction right behind the branch, as 0.
    const auto position = static_cast<int32_t>(code.size());
    EmitOpcode(id);
    // The offset counts from the end of its own word.
    EmitWord(static_cast<uint32_t>(distance - (ZelScriptInstructionSize + ZelScriptOperandSize)));
    branches.push_back(position);
    return position;
}

// Makes an emitted branch land at the present end of the code, so it has to be called just before
// the target instruction is emitted. A branch at 40, patched when the code is 100 bytes long, gets
// 100 - 48 = 52. A position that cannot hold a complete branch is ignored.
void ZelScriptCompiler::PatchBranch(int32_t position)
{
    if (position < 0 || static_cast<size_t>(position) + 8 > code.size())
    {
        return;
    }
    const auto offset = static_cast<int32_t>(code.size()) - (position + ZelScriptInstructionSize + ZelScriptOperandSize);
    WriteInt(code, static_cast<size_t>(position) + ZelScriptInstructionSize, offset);
}

void ZelScriptCompiler::RecordJumpToEnd(Chain& chain, int32_t position)
{
    chain.jumpsToEnd.push_back(position);
}

void ZelScriptCompiler::PatchJumpsToEnd(const Chain& chain)
{
    for (int32_t position : chain.jumpsToEnd)
    {
        PatchBranch(position);
    }
}

bool ZelScriptCompiler::BranchLandsAtEnd() const
{
    for (int32_t position : branches)
    {
        const int64_t target = static_cast<int64_t>(position) + ZelScriptInstructionSize + ZelScriptOperandSize +
                               ReadInt(code, static_cast<size_t>(position) + ZelScriptInstructionSize);
        if (target == static_cast<int64_t>(code.size()))
        {
            return true;
        }
    }
    return false;
}

void ZelScriptCompiler::EmitFinalReturn()
{
    // Only the low 16 bits are compared, as the mode bits above them are not part of the opcode
    // number. A negative lastInstruction counts as no Return.
    const bool endsWithReturn =
        lastInstruction >= 0 &&
        static_cast<int32_t>(static_cast<uint32_t>(lastInstruction) & 0xFFFFu) ==
            opcodeNumbers[static_cast<size_t>(ZelScriptOpcodeId::Return)];
    // A closing Return is not enough if a branch targets the position after it, as with a return
    // inside a last conditional block: that path would run past the end of the code.
    if (!endsWithReturn || BranchLandsAtEnd())
    {
        EmitOpcode(ZelScriptOpcodeId::Return);
    }
}

// ---- sequences ----------------------------------------------------------------------

bool ZelScriptCompiler::EmitMove(const Operand& destination, const Operand& source)
{
    return EmitInstruction(ZelScriptOpcodeId::Assign, {{destination, false}, {source, false}});
}

bool ZelScriptCompiler::EmitAssignment(const Operand& destination, const ZelScriptToken& value)
{
    switch (value.kind)
    {
    case Kind::IntegerLiteral:
        if (!EmitInstruction(ZelScriptOpcodeId::AssignInt, {{destination, true}}))
        {
            return false;
        }
        EmitWord(static_cast<uint32_t>(value.intValue));
        return true;
    case Kind::FloatLiteral:
        if (!EmitInstruction(ZelScriptOpcodeId::AssignFloat, {{destination, true}}))
        {
            return false;
        }
        EmitFloat(value.floatValue);
        return true;
    case Kind::StringLiteral:
        if (!EmitInstruction(ZelScriptOpcodeId::AssignString, {{destination, true}}))
        {
            return false;
        }
        EmitString(value.text);
        return true;
    case Kind::Name:
    {
        Operand source;
        // Resolving comes first because it may emit instructions of its own, for an element of an
        // array parameter, and these must not fall inside the move.
        return ResolveOperand(source, value) && EmitMove(destination, source);
    }
    default:
        SetError("Variable assignment from an unrecognised type on line %d\r\n", line);
        return false;
    }
}

bool ZelScriptCompiler::EmitIndexedAssignment(const Operand& destination, const Operand* destinationIndex,
                                              const Operand& source, const Operand* sourceIndex)
{
    const Operand noIndex = LocalOperand(ZelScriptNoIndexWord, VariableType::Undefined, false);
    const Operand& first = destinationIndex != nullptr ? *destinationIndex : noIndex;
    const Operand& second = sourceIndex != nullptr ? *sourceIndex : noIndex;
    // All four modes are always written, and positions 0 to 3 stay fixed even where an index word
    // is left out below.
    EmitOpcode(ZelScriptOpcodeId::AssignIndexed, {destination.mode, first.mode, source.mode, second.mode});
    // A base in mode 3 is the operand itself: no index word follows it.
    if (!EmitOperand(destination, 0, false) ||
        (destination.mode != ZelScriptOperandMode::Result && !EmitOperand(first, 1, true)) ||
        !EmitOperand(source, 2, false) ||
        (source.mode != ZelScriptOperandMode::Result && !EmitOperand(second, 3, true)))
    {
        return false;
    }
    return true;
}

bool ZelScriptCompiler::EmitCompare(const Operand& left, const Operand& right)
{
    return EmitInstruction(ZelScriptOpcodeId::Cmp, {{left, true}, {right, true}});
}

// The result goes to a new temporary, so the operand itself is left as it was. An index outside
// the operator range and an operator whose table entry is negative end in the same error.
bool ZelScriptCompiler::EmitUnary(int32_t operatorIndex, const Operand& operand, Operand& result)
{
    const int32_t number = operatorIndex >= 0 && operatorIndex < ZelScriptOperatorCount
                               ? operatorOpcodes[operatorIndex]
                               : -1;
    if (number < 0)
    {
        SetError("Operator of unknown type on line %d\r\n", line);
        return false;
    }
    // Every result inside an expression is a float.
    return NewTemporary(VariableType::Float, result) &&
           EmitInstructionNumber(number, {{result, true}, {operand, true}});
}

bool ZelScriptCompiler::EmitBinary(int32_t operatorIndex, const Operand& left, const Operand& right, Operand& result)
{
    const int32_t number = operatorIndex >= 0 && operatorIndex < ZelScriptOperatorCount
                               ? operatorOpcodes[operatorIndex]
                               : -1;
    if (number < 0)
    {
        SetError("Operator of unknown type on line %d\r\n", line);
        return false;
    }
    return NewTemporary(VariableType::Float, result) &&
           EmitInstructionNumber(number, {{result, true}, {left, true}, {right, true}});
}

// Emits one Push per argument, Call with the callee's handle, a Pop of the argument count and, for
// a wanted value, a move out of the Result operand. For x = f(a, b) the part for the call is Push
// a, Push b, Call f, Pop 2, Assign temporary.
bool ZelScriptCompiler::EmitCall(const ZelScriptToken& callee, const std::vector<Operand>& arguments,
                                 bool valueWanted, Operand& result)
{
    ZelScriptLinker* linker = Linker();
    if (linker == nullptr)
    {
        return false;
    }
    const auto count = static_cast<int32_t>(arguments.size());
    ZelScriptFunctionContainer* container = ZelScriptFunctionContainer::GetInstance();
    ZelScriptFunction* called = container != nullptr ? container->Find(callee.text) : nullptr;
    if (called != nullptr && called->GetParameterCount() != count)
    {
        SetError("Incorrect number of function parameters on line %d\r\n", line);
        return false;
    }
    if (valueWanted)
    {
        // The temporary made next takes the callee's result kind at link time.
        ZelScriptLocalReference reference;
        // The local count is the slot the next new local gets, so no local may be made between
        // this line and NewTemporary.
        reference.slot = function->GetLocalCount();
        reference.callingFunction = function->GetName();
        reference.calledFunction = callee.text;
        reference.line = line;
        linker->AddLocalReference(reference);
    }
    // A call statement makes the temporary too, and never reads it.
    Operand temporary;
    if (!NewTemporary(VariableType::Float, temporary))
    {
        return false;
    }
    if (static_cast<size_t>(temporary.word) >= callTemporaries.size())
    {
        callTemporaries.resize(static_cast<size_t>(temporary.word) + 1, false);
    }
    callTemporaries[static_cast<size_t>(temporary.word)] = true;
    temporary.kindKnown = false;
    for (const Operand& argument : arguments)
    {
        // Source order matters: ResolveOperand numbers arguments back from the last one pushed.
        if (!EmitInstruction(ZelScriptOpcodeId::Push, {{argument, false}}))
        {
            return false;
        }
    }
    EmitOpcode(ZelScriptOpcodeId::Call);
    if (called != nullptr)
    {
        EmitWord(static_cast<uint32_t>(called->GetHandle()));
    }
    else
    {
        ZelScriptFunctionReference reference;
        reference.calledFunction = callee.text;
        reference.argumentCount = count;
        reference.callingFunction = function;
        // Points at the word behind the Call instruction, so it is read after EmitOpcode and
        // before the placeholder.
        reference.wordPosition = static_cast<int32_t>(code.size());
        reference.line = line;
        linker->AddFunctionReference(reference);
        EmitWord(0);
    }
    if (count > 0)
    {
        EmitOpcode(ZelScriptOpcodeId::Pop);
        EmitWord(static_cast<uint32_t>(count));
    }
    if (valueWanted)
    {
        Operand returned;
        returned.mode = ZelScriptOperandMode::Result;
        // Copying the value out at once lets f(a) + g(b) keep the first result while the second
        // call runs.
        if (!EmitMove(temporary, returned))
        {
            return false;
        }
    }
    result = temporary;
    return true;
}

} // namespace velmar
