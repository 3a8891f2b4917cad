// ZelScriptOpcodeTable: registration of the instruction set.
#include "Script/ZelScriptOpcodeTable.h"

#include "Script/ZelScriptByteCode.h"
#include "Script/ZelScriptProcessor.h"

#include <array>
#include <cstddef>
#include <utility>

namespace velmar
{

namespace
{

// One handler per opcode. Each runs the processor's literal code for the
// instruction: the reference that the fast loop is tested against.
template <size_t Number>
void Handle(ZelScriptProcessor& processor)
{
    // The low 16 bits select the opcode and the upper half stays as fetched, so the handler for 5,
    // given 0x00030007, executes 0x00030005.
    processor.SetInstruction((processor.GetInstruction() & ~0xFFFFu) | static_cast<uint32_t>(Number));
    processor.ExecuteInstruction();
}

template <size_t... Numbers>
constexpr auto MakeHandlers(std::index_sequence<Numbers...>)
{
    return std::array<ZelScriptOpcodeHandler, sizeof...(Numbers)>{&Handle<Numbers>...};
}

// Built at compile time; entry N is Handle<N>, so an opcode's number indexes its own handler.
constexpr auto Handlers = MakeHandlers(std::make_index_sequence<ZelScriptOpcodeCount>());

} // namespace

ZelScriptOpcodeTable::ZelScriptOpcodeTable()
{
    records.reserve(ZelScriptOpcodeCount);
    // Ascending order matters: Add takes no number, so a skipped or reordered entry would shift
    // the numbers of those after it.
    for (size_t number = 0; number < ZelScriptOpcodeCount; ++number)
    {
        Add(ZelScriptOpcodeInfos[number].name, Handlers[number]);
    }
}

ZelScriptOpcodeTable::~ZelScriptOpcodeTable() = default;

void ZelScriptOpcodeTable::Add(const String& name, ZelScriptOpcodeHandler handler)
{
    ZelScriptOpcode record;
    record.name = name;
    // Read before the push_back below, so the first record gets 0.
    record.number = static_cast<int32_t>(records.size());
    record.handler = handler;
    byName.emplace(name, record.number);
    records.push_back(record);
}

int32_t ZelScriptOpcodeTable::GetNumber(const String& name) const
{
    auto found = byName.find(name);
    return found != byName.end() ? found->second : -1;
}

const ZelScriptOpcode* ZelScriptOpcodeTable::Get(int32_t number) const
{
    // The test for negatives also turns GetNumber's -1 into null.
    if (number < 0 || number >= GetCount())
    {
        return nullptr;
    }
    // Points into the vector: an Add that outgrows the reserved room moves the records and leaves
    // earlier pointers dangling.
    return &records[static_cast<size_t>(number)];
}

} // namespace velmar
