// ZelScriptAssembler: writes ZelScript byte code by hand for the tests,
// until the compiler exists.
//
// Each call appends one instruction in the stored encoding (32-bit
// little-endian words, operand modes in the instruction word, handles for
// globals and callees). Labels give branch targets; Finish patches each
// branch's byte distance from the end of its offset word.
//
//     ZelScriptAssembler code;
//     auto done = code.NewLabel();
//     code.Emit(ZelScriptOpcodeId::Cmp, {Global(x), Global(y)});
//     code.Branch(ZelScriptOpcodeId::BranchLess, done);
//     code.AssignInt(Global(x), 0);
//     code.Mark(done);
//     code.Emit(ZelScriptOpcodeId::Return);
//     code.Install(*function);
#pragma once

#include "Foundation/Variable.h"
#include "Script/ZelScriptByteCode.h"
#include "Script/ZelScriptFunction.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmar::test
{

// One operand as Emit takes it: the mode goes into the instruction word, and the word follows it
// in the stream unless the mode is Result. The defaults give a Result operand, whose word is
// ignored.
struct ZelScriptOperand
{
    ZelScriptOperandMode mode = ZelScriptOperandMode::Result;
    int32_t word = 0;
};

inline ZelScriptOperand Local(int32_t slot)
{
    return {ZelScriptOperandMode::Local, slot};
}

inline ZelScriptOperand Global(const Variable& variable)
{
    return {ZelScriptOperandMode::Global, variable.GetHandle()};
}

// The last parameter has offset 0 and earlier ones count down from it: in F(p, q), q is
// Argument(0) and p is Argument(-1).
inline ZelScriptOperand Argument(int32_t offset)
{
    return {ZelScriptOperandMode::Argument, offset};
}

inline ZelScriptOperand Result()
{
    return {ZelScriptOperandMode::Result, 0};
}

// The "no index" word of "[]:=".
inline ZelScriptOperand NoIndex()
{
    return {ZelScriptOperandMode::Local, ZelScriptNoIndexWord};
}

// Builds one function's code in a growing byte buffer. Positions are byte offsets into that
// buffer, so code is only appended and an earlier instruction never moves; only the offset words
// of label branches are rewritten, by Finish.
class ZelScriptAssembler
{
public:
    using Label = size_t;

    // Operands in order; modes 0-2 write their word, mode 3 none.
    ZelScriptAssembler& Emit(ZelScriptOpcodeId id, std::initializer_list<ZelScriptOperand> operands = {})
    {
        // Four modes fit the instruction word, so a call passes at most four operands. Positions
        // left unused keep Local, and a byte comparison with compiled code relies on the same
        // filler there.
        ZelScriptOperandMode modes[4] = {ZelScriptOperandMode::Local, ZelScriptOperandMode::Local,
                                         ZelScriptOperandMode::Local, ZelScriptOperandMode::Local};
        size_t i = 0;
        for (const ZelScriptOperand& operand : operands)
        {
            modes[i++] = operand.mode;
        }
        Word(MakeZelScriptInstruction(id, modes[0], modes[1], modes[2], modes[3]));
        // "[]:=": a base in mode 3 has no index word after it.
        const bool indexed = id == ZelScriptOpcodeId::AssignIndexed;
        i = 0;
        for (const ZelScriptOperand& operand : operands)
        {
            // Operands 1 and 3 are the indexes of bases 0 and 2. For {Result(), NoIndex(),
            // Local(0), Argument(0)} the result base writes nothing and its index is dropped, so
            // two words follow the instruction word: 12 bytes in all.
            const bool indexAfterResultBase = indexed && (i == 1 || i == 3) && modes[i - 1] == ZelScriptOperandMode::Result;
            if (operand.mode != ZelScriptOperandMode::Result && !indexAfterResultBase)
            {
                Word(static_cast<uint32_t>(operand.word));
            }
            ++i;
        }
        // Counts instructions, not words: raw words appended after Emit leave it unchanged.
        ++instructions;
        return *this;
    }

    ZelScriptAssembler& AssignInt(ZelScriptOperand d, int32_t value)
    {
        Emit(ZelScriptOpcodeId::AssignInt, {d});
        Word(static_cast<uint32_t>(value));
        return *this;
    }

    ZelScriptAssembler& AssignFloat(ZelScriptOperand d, float value)
    {
        Emit(ZelScriptOpcodeId::AssignFloat, {d});
        uint32_t bits = 0;
        // The bit pattern is copied, not converted, so the float is stored exactly.
        std::memcpy(&bits, &value, sizeof(bits));
        Word(bits);
        return *this;
    }

    ZelScriptAssembler& AssignString(ZelScriptOperand d, const std::string& text)
    {
        Emit(ZelScriptOpcodeId::AssignString, {d});
        // The stored size covers the text, its ending zero and the padding to a whole word: "abcd"
        // takes 8 bytes. The buffer starts as zeros, so only the characters need copying.
        const size_t size = static_cast<size_t>(ZelScriptInlineTextSize(static_cast<int32_t>(text.size())));
        std::vector<uint8_t> padded(size, 0);
        std::memcpy(padded.data(), text.data(), text.size());
        bytes.insert(bytes.end(), padded.begin(), padded.end());
        return *this;
    }

    ZelScriptAssembler& Call(const ZelScriptFunction& function) { return CallHandle(function.GetHandle()); }

    ZelScriptAssembler& CallHandle(int32_t handle)
    {
        Emit(ZelScriptOpcodeId::Call);
        Word(static_cast<uint32_t>(handle));
        return *this;
    }

    ZelScriptAssembler& Pop(int32_t count)
    {
        Emit(ZelScriptOpcodeId::Pop);
        Word(static_cast<uint32_t>(count));
        return *this;
    }

    ZelScriptAssembler& Return() { return Emit(ZelScriptOpcodeId::Return); }

    Label NewLabel()
    {
        // A label is an index into this table; -1 means it has no position yet.
        labels.push_back(-1);
        return labels.size() - 1;
    }

    ZelScriptAssembler& Mark(Label label)
    {
        // The label stands for the next instruction to be appended. It may be marked before or
        // after the branches that use it, so loops and forward skips work alike.
        labels[label] = static_cast<int64_t>(bytes.size());
        return *this;
    }

    ZelScriptAssembler& Branch(ZelScriptOpcodeId id, Label label)
    {
        Emit(id);
        // Recorded after Emit, so the position is that of the offset word and not of the
        // instruction word before it.
        fixups.emplace_back(bytes.size(), label);
        Word(0);
        return *this;
    }

    // A branch with a byte distance given as is.
    ZelScriptAssembler& BranchBy(ZelScriptOpcodeId id, int32_t distance)
    {
        // No fixup is recorded, so Finish leaves this distance as given.
        Emit(id);
        Word(static_cast<uint32_t>(distance));
        return *this;
    }

    ZelScriptAssembler& Word(uint32_t word)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Shifting puts the low byte first whatever the byte order of the host.
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        }
        return *this;
    }

    // Call it once all labels in use are marked; an unmarked one throws. The distances are
    // overwritten, not added to, so finishing again after marking the missing label gives the
    // right code. The reference is to the live buffer, which later calls still extend.
    const std::vector<uint8_t>& Finish()
    {
        for (const auto& [at, label] : fixups)
        {
            if (labels[label] < 0)
            {
                throw std::logic_error("branch to a label never marked");
            }
            // With the offset word at 4 and the label at 24, the distance is 24 - 8 = 16. A loop
            // whose offset word is at 64 and whose label is at 0 gets 0 - 68 = -68.
            const int64_t distance = labels[label] - static_cast<int64_t>(at + 4);
            const auto word = static_cast<uint32_t>(static_cast<int32_t>(distance));
            for (int i = 0; i < 4; ++i)
            {
                bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(word >> (8 * i));
            }
        }
        fixups.clear();
        return bytes;
    }

    void Install(ZelScriptFunction& function)
    {
        // Branches must be patched before the bytes are handed over, hence Finish comes first.
        const std::vector<uint8_t>& code = Finish();
        function.SetCode(code.data(), static_cast<int32_t>(code.size()));
        function.SetInstructionCount(instructions);
    }

    size_t Size() const { return bytes.size(); }

private:
    std::vector<uint8_t> bytes;
    std::vector<int64_t> labels;
    // Position of each offset word still to be patched, with its target label.
    std::vector<std::pair<size_t, Label>> fixups;
    int32_t instructions = 0;
};

} // namespace velmar::test
