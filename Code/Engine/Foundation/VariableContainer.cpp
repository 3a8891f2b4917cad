// VariableContainer: the global table and text expansion. See VariableContainer.h.
#include "Foundation/VariableContainer.h"

#include "Foundation/LogFile.h"
#include "Foundation/String.h"
#include "Foundation/WideText.h"

#include <vector>

namespace velmar
{

namespace
{

// Non-overlapping matches of "{" + name + "}", as ReplaceDelimited finds them.
int64_t CountBraced(const WideString& text, const char* name)
{
    // SafeLatinToWide turns bytes 0x80 to 0x9F into '?', so a name holding one is searched for
    // with '?' in that place.
    const WideString wideName = SafeLatinToWide(name);
    const int32_t nameLength = wideName.Length();
    const int32_t patternLength = nameLength + 2;
    const char16_t* units = text.GetText();
    const int32_t length = text.Length();
    int64_t count = 0;
    int32_t i = 0;
    // A text shorter than the pattern never enters the loop and counts 0. For "{a}{a}" and the
    // name "a" the pattern is 3 units long, with matches at 0 and 3.
    while (i + patternLength <= length)
    {
        bool match = units[i] == u'{' && units[i + patternLength - 1] == u'}';
        for (int32_t k = 0; match && k < nameLength; ++k)
        {
            match = units[i + 1 + k] == wideName.GetText()[k];
        }
        if (match)
        {
            ++count;
            i += patternLength;
        }
        else
        {
            ++i;
        }
    }
    return count;
}

} // namespace

VariableContainer::VariableContainer() = default;

VariableContainer::~VariableContainer() = default;

WideString VariableContainer::ExpandVariables(const char16_t* text) const
{
    WideString result(text != nullptr ? text : u"");
    // The names are collected once, from the unexpanded text. A braced name that a value brings in
    // is replaced only if it is also in this list and its turn is still to come.
    const std::vector<WideString> names = FindDelimited(result.GetText(), u'{', u'}');
    for (const WideString& wideName : names)
    {
        const String name(wideName.GetText());
        const Variable* variable = Get(name);
        if (variable == nullptr)
        {
            continue;
        }
        const String value = variable->ToString();
        const int64_t matches = CountBraced(result, name.GetText());
        // Each match swaps name length + 2 units for the value's length. "Score: {score}" with the
        // value "5" gives 14 + 1 * (1 - 5 - 2) = 8. The 64-bit arithmetic keeps the product from
        // overflowing.
        const int64_t length = result.Length() +
                               matches * (static_cast<int64_t>(value.Length()) - static_cast<int64_t>(name.Length()) - 2);
        // Tested before the replacement, so the oversized text is never built. The break also
        // leaves all later names unexpanded.
        if (length > MaxExpandedLength)
        {
            LogLine("Error: VariableContainer::ExpandVariables(), text too long after expanding %s\r\n",
                    name.GetText());
            break;
        }
        // The pattern is matched literally, never used as a format.
        WideString expanded = ReplaceDelimited(result.GetText(), name.GetText(), value.GetText(), u'{', u'}');
        result.Swap(expanded);
    }
    return result;
}

} // namespace velmar
