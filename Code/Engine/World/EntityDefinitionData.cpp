// EntityDefinitionData: the defaults of a definition record (see
// EntityDefinitionData.h).
#include "World/EntityDefinitionData.h"

namespace velmar
{

EntityDefinitionData::EntityDefinitionData()
{
    for (Range& rate : rates)
    {
        rate = Range{100.0f, 100.0f, 100.0f};
    }
    rates[Index(DefinitionRate::MovementAnimationSpeed)] = Range{0.01f, 0.01f, 0.01f};
}

void EntityDefinitionData::SetText(DefinitionText which, const String& key, const WideString& text)
{
    textKeys[Index(which)] = key;
    texts[Index(which)] = text;
}

} // namespace velmar
