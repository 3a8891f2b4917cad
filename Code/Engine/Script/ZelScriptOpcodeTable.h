// ZelScriptOpcodeTable: the instruction set by name and by number.
//
// The constructor registers the 41 opcodes of ZelScriptByteCode.h in number
// order, so that an opcode's number is its position in registration order
// and equals its ZelScriptOpcodeId. The compiler asks GetNumber for the
// opcodes it emits; tools ask Get for a number's name and handler.
#pragma once

#include "Foundation/String.h"
#include "Script/ZelScriptOpcode.h"

#include <cstdint>
#include <map>
#include <vector>

namespace velmar
{

class ZelScriptOpcodeTable
{
public:
    ZelScriptOpcodeTable();
    ~ZelScriptOpcodeTable();

    ZelScriptOpcodeTable(const ZelScriptOpcodeTable&) = delete;
    ZelScriptOpcodeTable& operator=(const ZelScriptOpcodeTable&) = delete;

    // Appends a record numbered by the current count; a name already present
    // keeps its first record in the name map.
    void Add(const String& name, ZelScriptOpcodeHandler handler);
    // The number of a name in the table, -1 for a name that is not.
    int32_t GetNumber(const String& name) const;
    // The record of a number, null outside the table.
    const ZelScriptOpcode* Get(int32_t number) const;
    int32_t GetCount() const { return static_cast<int32_t>(records.size()); }

private:
    std::map<String, int32_t, StringLessFn> byName;
    std::vector<ZelScriptOpcode> records;
};

} // namespace velmar
