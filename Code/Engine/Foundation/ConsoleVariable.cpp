// ConsoleVariable: ranges and clamping. See ConsoleVariable.h.
#include "Foundation/ConsoleVariable.h"

#include <cmath>
#include <cstring>
#include <string>

namespace velmar
{

namespace
{

// Keeps a variable's limits as two raw four-byte words tagged with the kind they were written for,
// and pulls the value back inside them after a change. Bind picks a default range through the
// Set*Range calls, which write both words and the tag together; the typed getters copy the bits
// back out for OnChanged and Describe. Limits count only while the tag equals the variable's
// current kind, so after a change of kind the old words remain but have no effect.
template <class T>
uint32_t ToWord(T value)
{
    static_assert(sizeof(T) == sizeof(uint32_t));
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// Reverses ToWord bit for bit. T must be the type the word was written with: 1.0f is stored as
// 0x3F800000, which read as an int is 1065353216.
template <class T>
T FromWord(uint32_t word)
{
    static_assert(sizeof(T) == sizeof(uint32_t));
    T value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

} // namespace

ConsoleVariable::ConsoleVariable() = default;

ConsoleVariable::~ConsoleVariable() = default;

void ConsoleVariable::Bind(VariableType newKind, const String& newDescription, void* newLocation)
{
    Variable::Bind(newKind, newLocation);
    description = newDescription;
    // The base Bind has to run first, because the switch asks GetKind for the kind now held.
    switch (GetKind())
    {
    case VariableType::Int:
        // The lower limit is one above the smallest int, so a typed set of -2147483648 ends as
        // -2147483647.
        SetIntRange(-2147483647, 2147483647);
        break;
    case VariableType::Uint:
        SetUintRange(0u, 4294967295u);
        break;
    case VariableType::Float:
        SetFloatRange(-1e12f, 1e12f);
        break;
    case VariableType::Bool:
    case VariableType::String:
    case VariableType::Undefined:
        // Drops the range of an earlier Bind; the two words keep their old values, but no kind
        // with limits matches them any more.
        rangeKind = VariableType::Undefined;
        break;
    }
}

void ConsoleVariable::SetIntRange(int32_t minimumValue, int32_t maximumValue)
{
    minimum = ToWord(minimumValue);
    maximum = ToWord(maximumValue);
    rangeKind = VariableType::Int;
}

void ConsoleVariable::SetUintRange(uint32_t minimumValue, uint32_t maximumValue)
{
    minimum = minimumValue;
    maximum = maximumValue;
    rangeKind = VariableType::Uint;
}

void ConsoleVariable::SetFloatRange(float minimumValue, float maximumValue)
{
    minimum = ToWord(minimumValue);
    maximum = ToWord(maximumValue);
    rangeKind = VariableType::Float;
}

int32_t ConsoleVariable::GetIntMinimum() const
{
    return FromWord<int32_t>(minimum);
}

int32_t ConsoleVariable::GetIntMaximum() const
{
    return FromWord<int32_t>(maximum);
}

float ConsoleVariable::GetFloatMinimum() const
{
    return FromWord<float>(minimum);
}

float ConsoleVariable::GetFloatMaximum() const
{
    return FromWord<float>(maximum);
}

void ConsoleVariable::OnChanged()
{
    const VariableType current = GetKind();
    if (current == VariableType::Bool)
    {
        if (ReadBool())
        {
            WriteBool(true);
        }
        return;
    }
    // An undefined variable without a range passes this test, both kinds being Undefined, and ends
    // in the empty cases below.
    if (current != rangeKind)
    {
        return;
    }
    switch (current)
    {
    case VariableType::Int:
    {
        const int32_t value = ReadInt();
        if (value < GetIntMinimum())
        {
            WriteInt(GetIntMinimum());
        }
        else if (value > GetIntMaximum())
        {
            WriteInt(GetIntMaximum());
        }
        break;
    }
    case VariableType::Uint:
    {
        const uint32_t value = ReadUint();
        // The raw words are already unsigned, so they are compared without conversion.
        if (value < minimum)
        {
            WriteUint(minimum);
        }
        else if (value > maximum)
        {
            WriteUint(maximum);
        }
        break;
    }
    case VariableType::Float:
    {
        const float value = ReadFloat();
        // NaN compares false both ways and would pass through any range.
        if (std::isnan(value) || value < GetFloatMinimum())
        {
            WriteFloat(GetFloatMinimum());
        }
        else if (value > GetFloatMaximum())
        {
            WriteFloat(GetFloatMaximum());
        }
        break;
    }
    case VariableType::Bool:
    case VariableType::String:
    case VariableType::Undefined:
        break;
    }
}

String ConsoleVariable::Describe() const
{
    // Copied into a std::string at once, since the temporary String ends with this statement.
    std::string out = Variable::Describe().GetText();
    const VariableType current = GetKind();
    if (current == rangeKind)
    {
        // The default uint range therefore reads "(0, -1)", as 4294967295 has the bits of -1.
        if (current == VariableType::Int || current == VariableType::Uint)
        {
            // Both printed signed, as every integer in a description is.
            AppendFormatted(out, "  (%d, %d)", static_cast<int>(GetIntMinimum()), static_cast<int>(GetIntMaximum()));
        }
        else if (current == VariableType::Float)
        {
            AppendFormatted(out, "  (%f, %f)", static_cast<double>(GetFloatMinimum()),
                            static_cast<double>(GetFloatMaximum()));
        }
    }
    out += " '";
    out += description.GetText();
    out += "'";
    return String(out.c_str());
}

} // namespace velmar
