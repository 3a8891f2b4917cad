// Variable: setters, conversions and descriptions. See Variable.h.
//
// What each setter stores, by the kind it stores:
//
//   setter      int / uint target          bool target   float target      string target  notifies
//   SetInt      the value (uint: its bits) value != 0    converted         "%d"           yes
//   SetUint     the value's bits           value != 0    converted         "%d" (signed)  yes
//   SetFloat    truncated (see below)      value != 0    the value         "%f"           yes
//   SetDouble   as SetFloat                value != 0    converted         "%f"           yes
//   SetText     atoi of the text           atoi != 0     atof, as float    a copy         no
//   SetString   as SetText
//
// Float to int truncates toward zero and saturates; float to uint truncates
// through a 64-bit integer and keeps the low 32 bits; NaN gives 0 in both
// (NumericConversion.h). An undefined kind stores nothing but still notifies.
#include "Foundation/Variable.h"

#include "Foundation/LogFile.h"
#include "Foundation/NumericConversion.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace velmar
{

namespace
{

// Room for "%f" of any double (309 digits, sign, point and six decimals).
constexpr size_t NumberBufferSize = 512;

// Comparing as unsigned sends a negative code, as well as one above Undefined, to Undefined. This
// has to happen before the kind is stored: Retag narrows the kind to eight bits, so a code of 256
// would otherwise be tagged as code 0.
VariableType Normalised(VariableType kind)
{
    return static_cast<uint32_t>(kind) <= static_cast<uint32_t>(VariableType::Undefined) ? kind
                                                                                           : VariableType::Undefined;
}

} // namespace

Variable::Variable() : Resource(ResourceType::Variable) {}

Variable::~Variable() = default;

// CopyFrom leaves the array fields alone, so a head has to drop its element table first and
// becomes a plain variable. An element that is not a head keeps its place in its array. The
// constant flag does not protect the target here; it is overwritten along with the name and value.
Variable& Variable::operator=(const Variable& source)
{
    // Without this test, assigning a head to itself would lose its element table.
    if (&source == this)
    {
        return *this;
    }
    FreeElements();
    CopyFrom(source);
    return *this;
}

void Variable::OnChanged() {}

// ---- stored value, by the width of its kind ---------------------------------

bool Variable::ReadBool() const
{
    // Four bytes would reach past a bound bool field into its neighbours. Going through uint8_t
    // lets any nonzero byte count as true.
    uint8_t value = 0;
    std::memcpy(&value, Word(), sizeof(value));
    return value != 0;
}

const String& Variable::ReadString() const
{
    // An unbound variable's storage points at ownWord, which is not a String, so the cast is valid
    // only while bound.
    return IsBound() ? *static_cast<const String*>(storage) : ownText;
}

void Variable::WriteInt(int32_t value)
{
    std::memcpy(Word(), &value, sizeof(value));
}

void Variable::WriteUint(uint32_t value)
{
    std::memcpy(Word(), &value, sizeof(value));
}

void Variable::WriteFloat(float value)
{
    // ownWord is declared as an integer, so the float's bits are copied in; writing through a
    // float pointer would break the aliasing rules.
    std::memcpy(Word(), &value, sizeof(value));
}

void Variable::WriteBool(bool value)
{
    // Only the own word is cleared, since the bytes after a bound bool belong to something else.
    // Clearing removes what a wider value left behind, which matters because copies and GetOwnWord
    // take the whole word.
    if (!IsBound())
    {
        ownWord = 0;
    }
    // One byte, 0 or 1: a bound bool field is one byte wide and 0 and 1 are
    // its only valid representations.
    const uint8_t byte = value ? 1 : 0;
    std::memcpy(Word(), &byte, sizeof(byte));
}

void Variable::WriteString(const char* text)
{
    String& target = IsBound() ? *static_cast<String*>(storage) : ownText;
    target = text != nullptr ? text : "";
}

// ---- setters -----------------------------------------------------------------

void Variable::SetIntFully(VariableType requested, int32_t value)
{
    // Tested before SetKind, so that a constant keeps its kind as well as its value and OnChanged
    // is not called.
    if (IsConstant())
    {
        return;
    }
    // The switch below must test the stored kind, not the requested one. SetInt(Int, 3) on a
    // variable bound to a float field keeps kind Float and writes 3.0f; the same call on an
    // unbound one makes it an Int.
    SetKind(StoreKind(Normalised(requested)));
    switch (kind)
    {
    case VariableType::Int:
        WriteInt(value);
        break;
    case VariableType::Uint:
        WriteUint(static_cast<uint32_t>(value));
        break;
    case VariableType::Bool:
        WriteBool(value != 0);
        break;
    case VariableType::Float:
        // Above 2^24 not every int has an exact float: 16777217 is stored as 16777216.
        WriteFloat(static_cast<float>(value));
        break;
    case VariableType::String:
    {
        char text[NumberBufferSize];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
        WriteString(text);
        break;
    }
    case VariableType::Undefined:
        break;
    }
    // Called last, so an override already sees the new kind and value.
    OnChanged();
}

void Variable::SetUint(VariableType requested, uint32_t value)
{
    if (IsConstant())
    {
        return;
    }
    SetKind(StoreKind(Normalised(requested)));
    switch (kind)
    {
    case VariableType::Int:
        WriteInt(static_cast<int32_t>(value));
        break;
    case VariableType::Uint:
        WriteUint(value);
        break;
    case VariableType::Bool:
        WriteBool(value != 0);
        break;
    case VariableType::Float:
        // Converted as unsigned: 4294967295 becomes 4294967296.0f, while the String case below
        // writes "-1" for the same value.
        WriteFloat(static_cast<float>(value));
        break;
    case VariableType::String:
    {
        char text[NumberBufferSize];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(static_cast<int32_t>(value)));
        WriteString(text);
        break;
    }
    case VariableType::Undefined:
        break;
    }
    OnChanged();
}

void Variable::SetDouble(VariableType requested, double value)
{
    if (IsConstant())
    {
        return;
    }
    SetKind(StoreKind(Normalised(requested)));
    switch (kind)
    {
    case VariableType::Int:
        // 3.9 gives 3, -3.9 gives -3, and 1e10 stops at 2147483647.
        WriteInt(FloatToIntTruncate(value));
        break;
    case VariableType::Uint:
        // Wraps where the int case saturates: -1.0 gives 4294967295 and 4294967297.0 gives 1.
        WriteUint(FloatToUintTruncate(value));
        break;
    case VariableType::Bool:
        // The test is on the untruncated value, so 0.5 is true although it would store 0 as an
        // int. NaN is true as well, because it compares unequal to zero.
        WriteBool(value != 0.0);
        break;
    case VariableType::Float:
        // IEEE rounding: a double beyond the float range becomes an infinity.
        WriteFloat(static_cast<float>(value));
        break;
    case VariableType::String:
    {
        char text[NumberBufferSize];
        std::snprintf(text, sizeof(text), "%f", value);
        WriteString(text);
        break;
    }
    case VariableType::Undefined:
        break;
    }
    OnChanged();
}

void Variable::SetText(VariableType requested, const char* text)
{
    if (IsConstant())
    {
        return;
    }
    SetKind(StoreKind(Normalised(requested)));
    switch (kind)
    {
    case VariableType::Int:
        WriteInt(TextToInt(text));
        break;
    case VariableType::Uint:
        // Parsed as a signed number first, so "-1" stores 4294967295.
        WriteUint(static_cast<uint32_t>(TextToInt(text)));
        break;
    case VariableType::Bool:
        // Only the leading integer counts: "0.5" reads as 0 and stores false, whereas SetDouble
        // stores true for 0.5.
        WriteBool(TextToInt(text) != 0);
        break;
    case VariableType::Float:
        WriteFloat(static_cast<float>(TextToDouble(text)));
        break;
    case VariableType::String:
        WriteString(text);
        break;
    case VariableType::Undefined:
        break;
    }
}

void Variable::SetString(VariableType requested, const String& text)
{
    SetText(requested, text.GetText());
}

// ---- binding and copying -------------------------------------------------------

void Variable::AssignFully(VariableType requested, const Variable& source)
{
    if (IsConstant())
    {
        return;
    }
    // The source's kind picks the setter, and that setter converts to the target's kind. A true
    // bool assigned to a string therefore gives "1", and a string source brings SetText's rule of
    // not calling OnChanged.
    switch (source.kind)
    {
    case VariableType::Int:
        SetInt(requested, source.ReadInt());
        break;
    case VariableType::Bool:
        SetInt(requested, source.ReadBool() ? 1 : 0);
        break;
    case VariableType::Uint:
        SetUint(requested, source.ReadUint());
        break;
    case VariableType::Float:
        SetFloat(requested, source.ReadFloat());
        break;
    case VariableType::String:
        SetText(requested, source.ReadString().GetText());
        break;
    case VariableType::Undefined:
        break;
    }
}

// The kind is set directly, without StoreKind, so a bound target takes the source's kind; its
// location is then replaced, and the field it was bound to is never written. The quiet flag is not
// copied, because it describes the target's own class.
void Variable::CopyFromFully(const Variable& source)
{
    if (&source == this)
    {
        return;
    }
    SetName(source.GetName());
    SetKind(source.kind);
    SetConstant(source.IsConstant());
    if (!source.IsBound())
    {
        // The target must point at its own word; taking source.storage here would tie it to the
        // source object's memory.
        SetLocation(nullptr);
        if (kind == VariableType::String)
        {
            ownText = source.ownText;
        }
        else
        {
            ownWord = source.ownWord;
        }
    }
    else
    {
        // From here on both variables read and write the same native field, so it has to outlive
        // both.
        SetLocation(source.storage);
    }
}

// ---- reading ---------------------------------------------------------------------

String Variable::ToString() const
{
    if (kind == VariableType::String)
    {
        return ReadString();
    }
    char text[NumberTextSize];
    // The view may point into the local buffer, so its text is copied into the result before
    // returning.
    const TextView view = ViewText(text);
    String result;
    result.Append(view.text, view.length);
    return result;
}

Variable::TextView Variable::ViewText(char (&buffer)[NumberTextSize]) const
{
    switch (kind)
    {
    case VariableType::Int:
    case VariableType::Uint:
    case VariableType::Bool:
    {
        // to_chars writes the digits "%d" writes, without a trip through printf.
        const std::to_chars_result end =
            std::to_chars(buffer, buffer + NumberTextSize - 1, static_cast<int>(GetNumber()));
        *end.ptr = 0;
        // to_chars adds no terminator, which is why it was given one byte less than the buffer and
        // a zero was written at its end. The length leaves that zero out: -12 gives 3.
        return {buffer, static_cast<uint32_t>(end.ptr - buffer)};
    }
    case VariableType::Float:
    {
        const int written = std::snprintf(buffer, NumberTextSize, "%f", static_cast<double>(ReadFloat()));
        if (written < 0)
        {
            buffer[0] = 0;
            return {buffer, 0};
        }
        return {buffer, static_cast<uint32_t>(std::strlen(buffer))};
    }
    case VariableType::String:
    {
        const String& text = ReadString();
        return {text.GetText(), text.Length()};
    }
    case VariableType::Undefined:
        break;
    }
    buffer[0] = 0;
    return {buffer, 0};
}

// GetNumber comes here for whatever is not an int or float in its own word, bound ints and floats
// included. A string is not parsed: "12" gives 0.
int32_t Variable::GetNumberFully() const
{
    switch (kind)
    {
    case VariableType::Int:
        return ReadInt();
    case VariableType::Uint:
        return static_cast<int32_t>(ReadUint());
    case VariableType::Bool:
        return ReadBool() ? 1 : 0;
    case VariableType::Float:
        return FloatToIntTruncate(ReadFloat());
    case VariableType::String:
    case VariableType::Undefined:
        break;
    }
    return 0;
}

uint32_t Variable::GetUint() const
{
    switch (kind)
    {
    case VariableType::Int:
        return static_cast<uint32_t>(ReadInt());
    case VariableType::Uint:
        return ReadUint();
    case VariableType::Bool:
        return ReadBool() ? 1 : 0;
    case VariableType::Float:
        // Wraps like the setter: -1.5 truncates to -1 and returns 4294967295.
        return FloatToUintTruncate(ReadFloat());
    case VariableType::String:
    case VariableType::Undefined:
        break;
    }
    return 0;
}

float Variable::GetFloatFully() const
{
    switch (kind)
    {
    case VariableType::Int:
        return static_cast<float>(ReadInt());
    case VariableType::Uint:
        return static_cast<float>(ReadUint());
    case VariableType::Bool:
        return ReadBool() ? 1.0f : 0.0f;
    case VariableType::Float:
        return ReadFloat();
    case VariableType::String:
    case VariableType::Undefined:
        break;
    }
    return 0.0f;
}

bool Variable::GetBool() const
{
    switch (kind)
    {
    case VariableType::Int:
    case VariableType::Uint:
        // Int and uint share a width, and zero is the same bits in both, so one read serves
        // either.
        return ReadUint() != 0;
    case VariableType::Bool:
        return ReadBool();
    case VariableType::Float:
        // Not the same as GetNumber() != 0: 0.5 is true here but truncates to 0 there.
        return ReadFloat() != 0.0f;
    case VariableType::String:
    case VariableType::Undefined:
        break;
    }
    return false;
}

const char* Variable::GetText() const
{
    return kind == VariableType::String ? ReadString().GetText() : "";
}

// ---- arrays -------------------------------------------------------------------------

void Variable::SetArray(uint16_t size, Variable* head, uint16_t index)
{
    // The table holds plain pointers, so resetting it deletes no variable. With size 0 a head gets
    // no table, and IsArrayHead stays false. An element that is not the head only records its
    // membership here; the head learns of it through SetElement.
    elements.reset();
    arrayHead = head;
    arraySize = size;
    arrayIndex = index;
    if (head == this && size > 0)
    {
        elements = std::make_unique<Variable*[]>(size);
        elements[0] = this;
    }
}

void Variable::SetElement(uint16_t index, Variable* element)
{
    if (elements != nullptr && index < arraySize)
    {
        elements[index] = element;
    }
}

Variable* Variable::GetElement(uint16_t index) const
{
    // Null on an element that is not the head; to reach a sibling, go through GetArrayHead().
    return elements != nullptr && index < arraySize ? elements[index] : nullptr;
}

void Variable::FreeElements()
{
    // Leaves early for an element that is not a head, so its link to its head survives.
    if (elements == nullptr)
    {
        return;
    }
    elements.reset();
    // A head without its element array is no longer an array at all; leaving
    // the pointers would describe an array nothing holds.
    if (arrayHead == this)
    {
        arrayHead = nullptr;
        arraySize = 0;
        arrayIndex = 0;
    }
}

// ---- descriptions ----------------------------------------------------------------

void Variable::AppendFormatted(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // This pass only measures. It uses up its argument list, so it works on the copy and leaves
    // args for the pass that writes.
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed > 0)
    {
        const size_t start = out.size();
        // The extra byte takes the terminator vsnprintf writes and is cut off again afterwards.
        // Appending 42 to "ab" grows it to 5 characters, then trims it to the 4 of "ab42".
        out.resize(start + static_cast<size_t>(needed) + 1);
        std::vsnprintf(&out[start], static_cast<size_t>(needed) + 1, format, args);
        out.resize(start + static_cast<size_t>(needed));
    }
    va_end(args);
}

void Variable::AppendValue(std::string& out) const
{
    switch (kind)
    {
    case VariableType::Int:
    case VariableType::Uint:
    case VariableType::Bool:
        AppendFormatted(out, "%d", static_cast<int>(GetNumber()));
        break;
    case VariableType::Float:
        AppendFormatted(out, "%f", static_cast<double>(ReadFloat()));
        break;
    case VariableType::String:
        // Quotes inside the text are not escaped.
        out += '"';
        out += ReadString().GetText();
        out += '"';
        break;
    case VariableType::Undefined:
        break;
    }
}

// "%-7s" kind name, "%-25s" name, " = ", then the value; an array head shows
// its base name with the element count ("startPosition[ 3 ]") and up to six
// of its values in braces, "... }" standing for the rest.
String Variable::Describe() const
{
    constexpr uint32_t ShownValues = 6;
    std::string out;
    AppendFormatted(out, "%-7s", GetVariableTypeName(kind));

    const bool array = IsArrayHead();
    const char* nameText = GetName().GetText();
    // A head named "startPosition[0]" gives 13, the length of its base name. Without a bracket the
    // full name is printed, with no element count.
    const int bracket = array ? GetName().Find("[") : -1;
    if (bracket >= 0)
    {
        std::string shown(nameText, static_cast<size_t>(bracket));
        shown += '[';
        AppendFormatted(shown, " %d ", static_cast<int>(arraySize));
        shown += ']';
        AppendFormatted(out, "%-25s", shown.c_str());
    }
    else
    {
        AppendFormatted(out, "%-25s", nameText);
    }

    out += array ? " = { " : " = ";
    const uint32_t count = array ? arraySize : 1;
    for (uint32_t j = 0; j < count; ++j)
    {
        // Seven elements print six values, a comma and "... }"; exactly six never get here and are
        // closed by the branch below.
        if (j == ShownValues)
        {
            out += "... }";
            break;
        }
        const Variable* value = array ? elements[j] : this;
        // A place not yet filled by SetElement is null and prints as nothing between its
        // separators.
        if (value != nullptr)
        {
            value->AppendValue(out);
        }
        if (j + 1 < count)
        {
            out += ", ";
        }
        else if (array)
        {
            out += " }";
        }
    }
    return String(out.c_str());
}

void Variable::Log() const
{
    // Describe is virtual, so a subclass logs its own form. The text is passed as an argument, so
    // a percent sign in a value is not read as a format.
    LogLine("%s\r\n", Describe().GetText());
}

} // namespace velmar
